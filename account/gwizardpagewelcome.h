#pragma once

#include "gwidget.h"

namespace Ui {
class GWizardPageWelcome;
}

// A wizard page that only describes; it keeps nothing.
class GWizardPageWelcome : public GWidget
{
    Q_OBJECT

public:
    explicit GWizardPageWelcome(QWidget *parent = nullptr);
    ~GWizardPageWelcome() override;

public Q_SLOTS:
    void HandleAction(const Action &) override {}

private:
    Ui::GWizardPageWelcome *ui;
};
