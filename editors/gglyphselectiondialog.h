#pragma once

#include "gwidget.h"

// Stand-in for the glyph panel of the side bar until the panel itself is built: the size and the
// action slot that the side bar and the main window rely on. Made without parent; the side bar
// takes it over.
class GGlyphSelectionDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GGlyphSelectionDialog(QWidget *parent = nullptr);

    void HandleAction(const Action &action) override;
};
