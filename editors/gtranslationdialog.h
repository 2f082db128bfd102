#pragma once

#include "gwidget.h"

// Stand-in for the translation panel of the side bar until the panel itself is built: the size and
// the action slot that the side bar and the main window rely on. Made without parent; the side bar
// takes it over.
class GTranslationDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GTranslationDialog(QWidget *parent = nullptr);

    void HandleAction(const Action &action) override;
};
