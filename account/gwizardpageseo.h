#pragma once

#include "gwidget.h"

namespace Ui {
class GWizardPageSEO;
}

// A wizard page that only describes; it keeps nothing.
class GWizardPageSEO : public GWidget
{
    Q_OBJECT

public:
    explicit GWizardPageSEO(QWidget *parent = nullptr);
    ~GWizardPageSEO() override;

public Q_SLOTS:
    void HandleAction(const Action &) override {}

private:
    Ui::GWizardPageSEO *ui;
};
