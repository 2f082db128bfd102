#pragma once

#include "dataoperations.h"

class LangNode;

// Links every glyph of a node to its horizontal and vertical neighbours within a window.
class LangNeighbour : public DataOperation<LangNode *>
{
public:
    enum Flag { ForwardX = 1, BackwardX = 2, BackwardY = 4, ForwardY = 8 };

    LangNeighbour(int flags, int window);

    int Link(LangNode *node) override;

private:
    int m_flags;
    int m_window;
};
