#include "gwizarddialog.h"
#include "ui_gwizarddialog.h"

#include "gpushlabel.h"
#include "gwizardpageimage.h"
#include "gwizardpageproject.h"
#include "gwizardpageseo.h"
#include "gwizardpagetranslation.h"
#include "gwizardpagewelcome.h"
#include "wizardstate.h"

namespace {

struct StepPage
{
    QWidget *(*make)();
    QPointF start; // pages from the left start at x -300, those from the right at 400
};

template<class Page> QWidget *MakePage()
{
    return new Page(nullptr);
}

const StepPage StepPages[GWizardDialog::StepCount] = {
    {MakePage<GWizardPageWelcome>, {-300, 0}}, {MakePage<GWizardPageProject>, {-300, 0}},
    {MakePage<GWizardPageImage>, {400, 0}},    {MakePage<GWizardPageTranslation>, {400, 0}},
    {MakePage<GWizardPageSEO>, {-300, 0}},
};

} // namespace

GWizardDialog::GWizardDialog(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWizardDialog)
{
    ui->setupUi(this);
    ui->graphicsView->setSceneRect(0, 0, 350, 350);
    // The pages hang from the step labels: the view reaches below the welcome page's foot,
    // and a page centred in it lost its last lines there.
    ui->graphicsView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    openTimer.setSingleShot(true);
    openTimer.setInterval(OpenDelayMs);
    connect(&openTimer, &QTimer::timeout, this, &GWizardDialog::OpenRequested);

    QWidget *labels[StepCount]
        = {ui->lbGreeting, ui->lbStep2, ui->lbStep3, ui->lbStep4, ui->lbStep5};
    steps.resize(StepCount);
    for (int i = 0; i < StepCount; ++i)
        steps[i].label = labels[i];
    ChangeState();
    for (QWidget *label : labels)
        ConnectActions(label, this);
}

GWizardDialog::~GWizardDialog()
{
    openTimer.stop();
    for (WizardStep &step : steps) {
        delete step.state;
        step.state = nullptr;
    }
    if (QGraphicsScene *scene = ui->graphicsView->scene())
        scene->clear();
    delete ui;
}

GGraphicsView *GWizardDialog::View() const
{
    return ui->graphicsView;
}

WizardState *GWizardDialog::State(int step) const
{
    return step >= 0 && step < int(steps.size()) ? steps[step].state : nullptr;
}

QWidget *GWizardDialog::Label(int step) const
{
    return step >= 0 && step < int(steps.size()) ? steps[step].label : nullptr;
}

void GWizardDialog::SetWidth(int width)
{
    resize(width, height());
    updateGeometry();
}

void GWizardDialog::HandleAction(const Action &action)
{
    if (action.kind != ActionButtonToggled)
        return;
    int step = -1;
    for (int i = 0; i < int(steps.size()); ++i) {
        if (steps[i].label == action.sender)
            step = i;
    }
    if (step < 0)
        return;
    requestedStep = step;
    // The label of the step being left loses its highlight; a label that has none keeps it so
    // (the toggle flips, and the greeting's label is never switched on by the start).
    auto *left = qobject_cast<GPushLabel *>(steps[currentStep].label);
    if (requestedStep != currentStep && left && left->Clicked()) {
        Action off;
        off.kind = ActionButtonToggled;
        off.sender = this;
        off.senderClass = SenderWidget;
        off.data = false;
        left->HandleAction(off);
    }
    ChangeState();
}

void GWizardDialog::ChangeState()
{
    if (requestedStep == currentStep)
        requestedStep = 0;
    if (CreateStep(requestedStep) != 0)
        return;
    // A page still waiting to open is dropped; every open page slides out, so whatever the
    // clicks, only the last chosen page ends up open.
    openTimer.stop();
    for (WizardStep &step : steps) {
        if (step.state && step.state->IsOpen())
            step.state->ChangeState();
    }
    openTimer.start();
    currentStep = requestedStep;
}

void GWizardDialog::OpenRequested()
{
    WizardState *state = State(currentStep);
    if (state && !state->IsOpen())
        state->ChangeState();
}

int GWizardDialog::CreateStep(int step)
{
    if (step < 0 || step >= StepCount)
        return 0x10000;
    WizardStep &entry = steps[step];
    if (entry.state)
        return 0;
    auto *state = new WizardState(this, ui->graphicsView);
    state->SetPage(StepPages[step].make(), StepPages[step].start);
    entry.state = state;
    return 0;
}
