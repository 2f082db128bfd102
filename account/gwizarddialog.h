#pragma once

#include "gwidget.h"

#include <QPointF>
#include <QTimer>

#include <vector>

class GDialogItem;
class GGraphicsView;
class WizardState;

namespace Ui {
class GWizardDialog;
}

// The start-up guide on the welcome page: a row of step labels above a small scene; choosing
// a label slides the page of the step shown out and, 200 ms later, the chosen step's page in.
class GWizardDialog : public GWidget
{
    Q_OBJECT

public:
    enum { StepCount = 5, OpenDelayMs = 200 };

    explicit GWizardDialog(QWidget *parent);
    ~GWizardDialog() override;

    void SetWidth(int width);

    int CurrentStep() const { return currentStep; }
    // The scene object of a step, null until the step was first chosen.
    WizardState *State(int step) const;
    QWidget *Label(int step) const;
    Ui::GWizardDialog *Form() const { return ui; }
    GGraphicsView *View() const;

public Q_SLOTS:
    void ChangeState();
    void HandleAction(const Action &action) override;

private:
    struct WizardStep
    {
        WizardState *state = nullptr;
        QWidget *label = nullptr;
    };

    int CreateStep(int step);
    void OpenRequested();

    std::vector<WizardStep> steps;
    int currentStep = 0;
    int requestedStep = 0;
    Ui::GWizardDialog *ui;
    // One timer owned by the wizard: it dies with it, and a later choice replaces a pending one.
    QTimer openTimer;
};
