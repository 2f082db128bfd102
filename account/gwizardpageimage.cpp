/*
 * Shows the wizard's document step: two browse fields, one for an image and one for a PDF, both
 * starting in the current project's PATH or else the main window's folder. Choosing a file accepts
 * the form at once, and the accepted rows go to OpenDoc. If no project is open, OpenDoc creates
 * one first, then opens each row that names an existing file.
 */
#include "gwizardpageimage.h"
#include "ui_gwizardpageimage.h"

#include "commonhelpers.h"
#include "gmainwindowaccess.h"
#include "gtextinput.h"
#include "mainwindowcommands.h"
#include "project.h"
#include "results.h"
#include "styleregistry.h"

#include <QFileInfo>

#include <vector>

GWizardPageImage::GWizardPageImage(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWizardPageImage)
{
    ui->setupUi(this);
    // The project's PATH wins over the main window's folder when a project is open and has one.
    QString start = GMainWindowAccess::Folder();
    if (Project *project = Project::Current()) {
        if (const char *path = project->Value("PATH"))
            start = QString::fromUtf8(path);
    }
    const QString folder = StyleRegistry::ResourcePath(0);
    GtextInput *image = ui->wInput->AddField(StyleRegistry::Text(6), start, folder);
    image->SetBrowseFilter(StyleRegistry::Text(9), QStringLiteral("GlyphImage"),
                           QStringLiteral("(*.png *.jpg *.jpeg *.tif *.tiff *.bmp)"));
    connect(image, &GtextInput::buttonPressed, ui->wInput, &gInputWidget::OpenFile);
    GtextInput *pdf = ui->wInput->AddField(StyleRegistry::Text(54), start, folder);
    pdf->SetBrowseFilter(StyleRegistry::Text(55), QStringLiteral("GlyphPdf"),
                         QStringLiteral("(*.pdf)"));
    connect(pdf, &GtextInput::buttonPressed, ui->wInput, &gInputWidget::OpenFile);
    // The rows are copied so that the pointers handed to OpenDoc point into strings that outlive
    // the call.
    connect(ui->wInput, &gInputWidget::UserAccepted, this, [this](const QStringList &rows) {
        QStringList copy = rows;
        std::vector<QString *> paths;
        for (QString &row : copy)
            paths.push_back(&row);
        OpenDoc(paths.data(), uint32_t(paths.size()));
    });
    ui->wInput->HideButtons(true, true);
    ui->wInput->SetAcceptOnBrowse(true);
}

GWizardPageImage::~GWizardPageImage()
{
    delete ui;
}

void GWizardPageImage::OpenDoc(QString *const *paths, uint32_t count)
{
    // Exactly two rows are expected, image first and PDF second, in the order the fields were
    // added.
    if (count != 2 || !paths || !paths[0] || !paths[1])
        return;
    if (!Project::Current()) {
        // A non-zero answer from ShowResult stops here, with no project and nothing opened.
        if (ShowResult(0x80002000, this) != 0)
            return;
        // New Project makes the folder when it is missing, and says why when it cannot.
        MainWindowCommands::Run("NewProject",
                                {DefaultProjectFolder(), QStringLiteral("QuilloraProject")});
        // If NewProject did not leave a project open, neither document is opened.
        if (!Project::Current())
            return;
    }
    // Each row is opened only if it names an existing file, so an image is still opened when the
    // PDF row is empty.
    if (QFileInfo(*paths[0]).isFile())
        MainWindowCommands::Run("OpenImage", {*paths[0]});
    if (QFileInfo(*paths[1]).isFile())
        MainWindowCommands::Run("OpenPdf", {*paths[1]});
}
