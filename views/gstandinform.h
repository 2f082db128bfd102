#pragma once

#include "gform.h"

#include <QVariant>

// Stand-in for the editing forms until the editors register theirs with GFormFactory:
// keeps the object it was opened on and, on the first Close, raises the kind's committed
// action (if any) and ActionFormClosed, then goes away.
class GStandInForm : public GForm
{
    Q_OBJECT

public:
    // committedKind: what Close raises with the object first; -1 for nothing.
    GStandInForm(int committedKind, bool needsObject, QWidget *parent = nullptr);

    bool Open(const QVariant &data) override;
    void Close() override;
    void HandleAction(const Action &) override {}

    const QVariant &Object() const { return object; }
    int OpenCount() const { return opened; }

private:
    int committedKind;
    bool needsObject;
    QVariant object;
    int opened = 0;
};
