#pragma once

#include "gwidget.h"

namespace Ui {
class GWizardPageProject;
}

// The wizard page that creates a project from a folder and a name.
class GWizardPageProject : public GWidget
{
    Q_OBJECT

public:
    explicit GWizardPageProject(QWidget *parent = nullptr);
    ~GWizardPageProject() override;

    Ui::GWizardPageProject *Form() const { return ui; }

public Q_SLOTS:
    void HandleAction(const Action &) override {}

private:
    Ui::GWizardPageProject *ui;
};
