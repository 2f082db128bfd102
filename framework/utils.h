#pragma once

#include "gobject.h"

// Shows result codes at most once until the next form closes, so a stream of equal
// failures (one per translated item, say) gives one message.
class Utils : public GObject
{
    Q_OBJECT

public:
    static Utils *Instance();

    // Shows code unless its condition was remembered before; then nothing is shown and 0
    // returned. A code of another condition whose presentation kind was remembered is shown
    // as a plain warning. Questions (kinds 2, 3, 7 and 8) are asked every time. The flags
    // choose which parts of this code are remembered from now on.
    int ShowResultOnce(int code, bool rememberCondition, bool rememberKind);

    // ActionFormClosed forgets what was remembered.
    void HandleAction(const Action &action) override;

private:
    Utils() = default;

    unsigned m_condition = 0;
    unsigned m_kind = 0;
};
