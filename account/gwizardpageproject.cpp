/*
 * Builds the page that creates a project: a location field prefilled with the main window's folder
 * and a browse button, and a name field with a clear button. When the user accepts, the rows go to
 * the main window's NewProject command.
 */
#include "gwizardpageproject.h"
#include "ui_gwizardpageproject.h"

#include "gmainwindowaccess.h"
#include "gtextinput.h"
#include "mainwindowcommands.h"
#include "styleregistry.h"

GWizardPageProject::GWizardPageProject(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWizardPageProject)
{
    ui->setupUi(this);
    GtextInput *location = ui->wInput->AddField(StyleRegistry::Text(4), GMainWindowAccess::Folder(),
                                                StyleRegistry::ResourcePath(0));
    location->SetBrowseFilter(StyleRegistry::Text(7), QStringLiteral("Quillora"),
                              QStringLiteral(".qxp"));
    connect(location, &GtextInput::buttonPressed, ui->wInput, &gInputWidget::OpenDirectory);
    GtextInput *name
        = ui->wInput->AddField(StyleRegistry::Text(5), QStringLiteral("Quillora"), QString());
    connect(name, &GtextInput::buttonPressed, ui->wInput, &gInputWidget::ClearInputField);
    // The page is the connection's context, so the connection ends when the page is destroyed. Run
    // does nothing and returns false when there is no main window.
    connect(ui->wInput, &gInputWidget::UserAccepted, this,
            [](const QStringList &rows) { MainWindowCommands::Run("NewProject", rows); });
    ui->wInput->HideButtons(true, false);
}

GWizardPageProject::~GWizardPageProject()
{
    delete ui;
}
