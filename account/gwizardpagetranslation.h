#pragma once

#include "gwidget.h"

namespace Ui {
class GWizardPageTranslation;
}

// A wizard page that only describes; it keeps nothing.
class GWizardPageTranslation : public GWidget
{
    Q_OBJECT

public:
    explicit GWizardPageTranslation(QWidget *parent = nullptr);
    ~GWizardPageTranslation() override;

public Q_SLOTS:
    void HandleAction(const Action &) override {}

private:
    Ui::GWizardPageTranslation *ui;
};
