#pragma once

#include "gwidget.h"

// Stand-in for the account panel of the side bar until it is built: its size, its action slot
// and the bus kinds it handles.
class GLoginDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GLoginDialog(QWidget *parent = nullptr);
    ~GLoginDialog() override;

    void HandleAction(const Action &action) override;
};
