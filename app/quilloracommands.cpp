// The slots behind the menus, the search field and the path dialogs of the main window.

#include "quillora.h"

#include "bingtranslatedoc.h"
#include "commonhelpers.h"
#include "gaboutdialog.h"
#include "gaccountsettings.h"
#include "gbuttonview.h"
#include "gdownloaddialog.h"
#include "geventmanager.h"
#include "gexportedhtml.h"
#include "gexportimage.h"
#include "ghidebuttonview.h"
#include "gimageviewer.h"
#include "ginputdialog.h"
#include "googletranslatedoc.h"
#include "gtabbar.h"
#include "gtextinput.h"
#include "project.h"
#include "projectdocument.h"
#include "publishwebdoc.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "qnorvaneaccount.h"
#include "results.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_quillora.h"
#include "webpage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <vector>

#include <cerrno>

namespace {

// Paths that begin with this marker have it replaced by the application's folder.
// sizeof(AppPrefix) - 1 is its length without the terminator, 6 characters, so "${app}/work"
// becomes the program folder followed by "/work".
const char AppPrefix[] = "${app}";
// This object name marks the running updater process, so on_actionSoftware_Update_triggered can
// find it with findChild and refuse a second start.
const char UpdaterObject[] = "updater";
// Milliseconds an updater may stay in the Starting state before it is killed.
constexpr int UpdaterStartMs = 2000;

// Result codes that the path commands below hand to ShowResult and ResultMessageIndex.
enum : int {
    FileMissing = 0x100,
    PathInvalid = 0x300,
    OverwriteQuestion = 0x20000200,
};

// The error text for a folder given where a file is wanted.
constexpr int FolderGivenText = 20;

// The side-bar buttons by the panel they open.
enum : int { OcrPanel = 0, ExportPanel = 1, TranslationPanel = 2, AccountPanel = 3, WordPanel = 5 };

// Joins the dialog's rows into one path. Every row but the last is followed by a slash unless it
// already ends in one, and null rows are skipped. Rows "docs" and "Quillora" give "docs/Quillora",
// and so do "docs/" and "Quillora". A null last row leaves a trailing slash ("docs/"). Null input,
// zero size or all rows null give an empty string, which every caller rejects as PathInvalid.
QString JoinRows(QString *const *paths, uint32_t size)
{
    QString joined;
    if (!paths || size == 0)
        return joined;
    // i + 1 < size stops before the last row, which is appended on its own without a slash; with
    // size 1 the loop body never runs.
    for (uint32_t i = 0; i + 1 < size; ++i) {
        if (!paths[i])
            continue;
        joined += *paths[i];
        if (!joined.endsWith(QLatin1Char('/')))
            joined += QLatin1Char('/');
    }
    if (paths[size - 1])
        joined += *paths[size - 1];
    return joined;
}

// Cuts at the last forward slash: "a/b/c" gives "a/b", and a path with no slash comes back whole.
// Only '/' is searched for, so backslash separators are not split.
QString FolderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.left(slash);
}

// Why a path names no file that can be read, in the system's words; empty for a file.
QString NoFileReason(const QFileInfo &file)
{
    // The checks go from most to least specific. A folder gets the system's is-a-directory text
    // and a missing path gets no-such-file. Anything that exists yet is neither file nor folder
    // falls back to the stock invalid-file message.
    if (file.isFile())
        return QString();
    if (file.isDir())
        return qt_error_string(EISDIR);
    if (!file.exists())
        return qt_error_string(ENOENT);
    return StyleRegistry::ErrorText(ResultMessageIndex(ResultFileInvalid));
}

// An address from the environment in place of a built-in one, for local servers.
QString Address(const char *variable, int resource)
{
    // The value is trimmed, so a variable set to blanks falls back to the resource path just as an
    // unset one does.
    const QString given = qEnvironmentVariable(variable).trimmed();
    return given.isEmpty() ? StyleRegistry::ResourcePath(resource) : given;
}

} // namespace

// Builds a self-deleting input dialog with one field per row and wires each field's button to the
// dialog slot named in that row. On acceptance it hands the field values to the member function
// accepted as an array of string pointers and a count. The connections use string-based
// SIGNAL/SLOT, so a slot name that does not match is only reported at run time, and that button
// then does nothing.
void Quillora::ShowPathDialog(const QString &title, const QList<PathRow> &rows,
                              const QString &browseTitle, const QString &kind,
                              const QString &extension,
                              void (Quillora::*accepted)(QString *const *, uint32_t))
{
    auto *dialog = new gInputDialog(this, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    for (const PathRow &row : rows) {
        GtextInput *input = dialog->AddField(row.label, row.text, row.picture);
        connect(input, SIGNAL(buttonPressed(GtextInput *, QString)), dialog, row.slot);
    }
    dialog->SetBrowseFilter(browseTitle, kind, extension);
    connect(dialog, &gInputDialog::UserAccepted, this, [this, accepted](const QStringList &values) {
        // All texts are copied first and pointers are taken only afterwards, so the vector never
        // reallocates under them. Both vectors live until the handler returns, which is as long as
        // accepted may use the pointers. A null value becomes a null row, which JoinRows skips.
        std::vector<QString> texts(values.begin(), values.end());
        std::vector<QString *> rows;
        for (QString &text : texts)
            rows.push_back(text.isNull() ? nullptr : &text);
        // An empty value list calls nothing, so the commands never get size zero from here.
        if (!rows.empty())
            (this->*accepted)(rows.data(), uint32_t(rows.size()));
    });
    dialog->show();
}

// Enables the five project-bound actions that setupUi creates disabled.
void Quillora::EnableProjectActions()
{
    for (QAction *action : {form->actionAddImage, form->actionRemoveImage, form->actionOpenPdf,
                            form->actionSave_Project, form->actionClose_Project})
        action->setEnabled(true);
}

// Shows the side panel, then sets each button in the order given. Every caller lists the one panel
// to open last, after the others are switched off.
void Quillora::ShowSideBarPanels(std::initializer_list<std::pair<int, bool>> toggles)
{
    restoreButton->ShowPanel(true);
    for (const auto &toggle : toggles)
        form->gButtonView->ToggleButton(toggle.first, toggle.second);
}

// Looks the language up by name and posts ActionLanguageChosen with it as payload. An unknown name
// posts nothing, and the calling command still goes on to open its panels.
void Quillora::PostLanguage(const char *name)
{
    Norvane::Language *language = qGlyphManager::Instance()->GetLanguage(name);
    if (language)
        GEventManager::Instance()->Post(Action(
            ActionLanguageChosen, static_cast<GMainWindow *>(this), QVariant::fromValue(language)));
}

// Reads the toggle's checked state, stores it as the text "true" or "false" under key, and shows
// or hides that layer of the current tab. Without a Settings instance the layer still changes, but
// the choice is not stored.
void Quillora::SetLayer(QAction *toggle, const char *key, int layer)
{
    const bool visible = toggle->isChecked();
    if (Settings *settings = Settings::Instance())
        settings->Set(key, visible ? "true" : "false");
    form->gTabImage->SetCurrentLayerVisible(layer, visible);
}

// Opens an export dialog for the current image view, with mode 0, 1 or 2 coming from the image,
// HTML and PDF actions. With no current view nothing opens. The dialog's actions are connected to
// both the window and the tab bar, and the dialog deletes itself on close.
void Quillora::ExportCurrent(int mode)
{
    GImageViewer *view = CurrentImageViewer();
    if (!view)
        return;
    auto *dialog = new GExportImage(view, mode, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ConnectActions(dialog, this);
    ConnectActions(dialog, form->gTabImage);
    dialog->show();
}

// Each space-separated word is percent-encoded, and the words are joined with '+' and appended to
// the search address. "ankh  wedja" gives "ankh+wedja", and "a&b" gives "a%26b". Runs of spaces
// make no empty words.
void Quillora::GlyphSearch(GtextInput *gSearch, QString data)
{
    QStringList words;
    for (const QString &word : data.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << QString::fromLatin1(QUrl::toPercentEncoding(word));
    // Input made only of spaces returns here and leaves the field as typed; the field is cleared
    // only when a search is opened.
    if (words.isEmpty())
        return;
    if (gSearch)
        gSearch->setText(QString());
    OpenWebPage(this, Address("QUILLORA_SEARCH_URL", 7) + words.join(QLatin1Char('+')));
}

// Creates a project at the path joined from the dialog's folder and name rows. Only a zero result
// from Project::New updates currentFolder and enables the project actions.
void Quillora::NewProject(QString *const *paths, uint32_t size)
{
    const ProjectCommand command(this);
    const QString path = JoinRows(paths, size);
    if (path.isEmpty()) {
        ShowResult(PathInvalid, this);
        return;
    }
    // Either the bare path or the path with Project::FileSuffix counts as taken, and any nonzero
    // answer to the question ends the command.
    if (QFileInfo::exists(path) || QFileInfo::exists(path + QLatin1String(Project::FileSuffix))) {
        if (ShowResult(OverwriteQuestion, this) != 0)
            return;
    }
    // Before Project::New retires the open project: a project that could never be saved
    // must not take its place. The file goes beside the path's last part.
    QString file = path;
    // Trailing slashes are cut so that the last part names the file: "docs/Quillora/" becomes
    // "docs/Quillora", and the folder worked out below is "docs".
    while (file.endsWith(QLatin1Char('/')))
        file.chop(1);
    if (file.startsWith(QLatin1String(AppPrefix)))
        file.replace(0, int(sizeof(AppPrefix) - 1), QCoreApplication::applicationDirPath());
    const QString folder = QFileInfo(file + QLatin1String(Project::FileSuffix)).path();
    const auto refuse = [this, &folder](const QString &reason) {
        ShowWarning(StyleRegistry::ErrorText(1),
                    QDir::toNativeSeparators(folder) + QLatin1Char('\n') + reason, this);
    };
    // A place that plainly cannot hold the project is refused before any question.
    const QString refusal = WritableFolderRefusal(folder);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    // The folder is made only once the question about the open project is answered: a
    // cancelled command leaves nothing behind.
    bool folderRefused = false;
    // The callback runs inside Project::New: returning 0 lets it go on, and returning PathInvalid
    // stops it. folderRefused records that the callback has already warned, so the failure below
    // is not reported a second time as a save failure.
    const int code = Project::New(path.toUtf8().constData(), [&]() {
        const QString reason = MakeWritableFolder(folder);
        if (reason.isEmpty())
            return 0;
        folderRefused = true;
        refuse(reason);
        return int(PathInvalid);
    });
    if (code) {
        // A failed save of the open project keeps it open; the user is told why.
        if (!folderRefused && code != ResultCancelled)
            ShowSaveFailure(Project::Current(), code);
        return;
    }
    // FolderOf("docs/Quillora") gives "docs", the folder where the next New Project dialog starts.
    currentFolder = FolderOf(path);
    EnableProjectActions();
}

// Opens the project file at the joined path after closing the open project. The "${app}" prefix is
// replaced before the empty check, so currentFolder later holds the expanded folder.
void Quillora::OpenProject(QString *const *paths, uint32_t size)
{
    const ProjectCommand command(this);
    QString path = JoinRows(paths, size);
    if (path.startsWith(QLatin1String(AppPrefix)))
        path.replace(0, int(sizeof(AppPrefix) - 1), QCoreApplication::applicationDirPath());
    if (path.isEmpty()) {
        ShowResult(PathInvalid, this);
        return;
    }
    // The open project goes first. Cancelled at the save question, or kept because its save
    // failed, it stays and the file is not read.
    if (Project *open = Project::Current()) {
        if (const int closed = Project::Close(true)) {
            if (closed != ResultCancelled)
                ShowSaveFailure(open, closed);
            return;
        }
    }
    const int code = Project::Open(path.toUtf8().constData());
    if (code != 0 && !Project::Current()) {
        // Nothing was read: say which file, and why when it is no file at all (a recent
        // project whose file is gone, say).
        QString details = QDir::toNativeSeparators(path);
        const QString reason = NoFileReason(QFileInfo(path));
        if (!reason.isEmpty())
            details += QLatin1Char('\n') + reason;
        // The code is masked with ResultConditionMask to choose the message. The details carry the
        // native path and, if there is one, the reason it is no file.
        ShowWarning(
            StyleRegistry::ErrorText(ResultMessageIndex(unsigned(code) & ResultConditionMask)),
            details, this);
    } else if (code != 0) {
        // A failure that still left a project open goes to ShowResult with the full code.
        ShowResult(code, this);
    }
    // A project read with some of its pictures missing is still open.
    if (code == 0 || Project::Current()) {
        currentFolder = FolderOf(path);
        EnableProjectActions();
    }
}

// Adds the file at the joined path to the current project as the given type, "image" or "pdf". The
// path must be an existing regular file. With no open project nothing is added and no message is
// shown, and currentFolder changes only after a successful add.
void Quillora::AddDocumentAt(QString *const *paths, uint32_t size, const char *type)
{
    const ProjectCommand command(this);
    const QString path = JoinRows(paths, size);
    if (path.isEmpty()) {
        ShowResult(PathInvalid, this);
        return;
    }
    const QFileInfo file(path);
    if (!file.isFile()) {
        // Name the path and why it is no file, so a folder given by mistake is seen as one.
        ShowWarning(StyleRegistry::ErrorText(file.isDir() ? FolderGivenText
                                                          : ResultMessageIndex(FileMissing)),
                    QDir::toNativeSeparators(path) + QLatin1Char('\n') + NoFileReason(file), this);
        return;
    }
    Project *project = Project::Current();
    if (project && project->AddDocument(path.toUtf8().constData(), type) == 0)
        currentFolder = FolderOf(path);
}

void Quillora::OpenImage(QString *const *paths, uint32_t size)
{
    AddDocumentAt(paths, size, "image");
}

void Quillora::OpenPdf(QString *const *paths, uint32_t size)
{
    AddDocumentAt(paths, size, "pdf");
}

// Two rows: a folder that starts at currentFolder and has a browse button, and a name that starts
// as "Quillora". NewProject gets them in that order, and JoinRows puts a slash between them.
void Quillora::on_actionNew_Project_triggered()
{
    ShowPathDialog(StyleRegistry::Text(1),
                   {{StyleRegistry::Text(4), currentFolder, StyleRegistry::ResourcePath(0),
                     SLOT(OpenDirectory(GtextInput *, QString))},
                    {StyleRegistry::Text(5), QStringLiteral("Quillora"), QString(),
                     SLOT(ClearInputField(GtextInput *, QString))}},
                   StyleRegistry::Text(7), QStringLiteral("Quillora"), QStringLiteral(".qxp"),
                   &Quillora::NewProject);
}

// One row holds the whole file path, so OpenProject gets a single row and JoinRows returns it
// unchanged.
void Quillora::on_actionOpen_Project_triggered()
{
    ShowPathDialog(StyleRegistry::Text(2),
                   {{StyleRegistry::Text(4), currentFolder, StyleRegistry::ResourcePath(0),
                     SLOT(OpenFile(GtextInput *, QString))}},
                   StyleRegistry::Text(8), QStringLiteral("Quillora"), QStringLiteral(".qxp"),
                   &Quillora::OpenProject);
}

// The dialog starts in the folder stored under "PATH" in the project when it has one, otherwise in
// currentFolder. With no open project the menu entry does nothing.
void Quillora::on_actionAddImage_triggered()
{
    Project *project = Project::Current();
    if (!project)
        return;
    const char *folder = project->Value("PATH");
    ShowPathDialog(StyleRegistry::Text(3),
                   {{StyleRegistry::Text(6), folder ? QString::fromUtf8(folder) : currentFolder,
                     StyleRegistry::ResourcePath(0), SLOT(OpenFile(GtextInput *, QString))}},
                   StyleRegistry::Text(9), QStringLiteral("GlyphImage"),
                   QStringLiteral("(*.png *.jpg *.jpeg *.tif *.tiff *.bmp)"), &Quillora::OpenImage);
}

// Works like adding an image, with the PDF filter and OpenPdf as the accepting command.
void Quillora::on_actionOpenPdf_triggered()
{
    Project *project = Project::Current();
    if (!project)
        return;
    const char *folder = project->Value("PATH");
    ShowPathDialog(StyleRegistry::Text(53),
                   {{StyleRegistry::Text(54), folder ? QString::fromUtf8(folder) : currentFolder,
                     StyleRegistry::ResourcePath(0), SLOT(OpenFile(GtextInput *, QString))}},
                   StyleRegistry::Text(55), QStringLiteral("GlyphPdf"), QStringLiteral("(*.pdf)"),
                   &Quillora::OpenPdf);
}

// With no project, the bare code goes to ShowResult. Otherwise the project's own save error is
// preferred, and the masked code picks a stock text only when that error is empty. The file name
// comes first in the details.
void Quillora::ShowSaveFailure(const Project *project, int code)
{
    // A failed save must not pass unnoticed: the user would believe the work kept.
    // It names the file and the system's reason, so the user can mend the place.
    if (!project) {
        ShowResult(code, this);
        return;
    }
    QString reason = project->SaveError();
    if (reason.isEmpty())
        reason = StyleRegistry::ErrorText(ResultMessageIndex(unsigned(code) & ResultConditionMask));
    ShowWarning(StyleRegistry::ErrorText(1),
                QDir::toNativeSeparators(project->SaveFileName()) + QLatin1Char('\n') + reason,
                this);
}

void Quillora::on_actionSave_Project_triggered()
{
    if (Project *project = Project::Current()) {
        if (const int code = project->Save())
            ShowSaveFailure(project, code);
    }
}

// ResultNoProject and ResultCancelled pass without a message; any other nonzero code is treated as
// a failed save.
void Quillora::on_actionClose_Project_triggered()
{
    const ProjectCommand command(this);
    const int code = Project::Close(true);
    // A failed save keeps the project open; the user is told why.
    if (code && code != ResultNoProject && code != ResultCancelled)
        ShowSaveFailure(Project::Current(), code);
}

// Removes the document in the current tab only when it is a ProjectDocument; any other tab content
// is left alone.
void Quillora::on_actionRemoveImage_triggered()
{
    Project *project = Project::Current();
    if (!project)
        return;
    if (auto *document = dynamic_cast<ProjectDocument *>(form->gTabImage->CurrentDocument()))
        project->RemoveDocument(document);
}

// Each view toggle is paired with its own settings key and layer number (1, 2, 3 or 6), which go
// straight to SetLayer.
void Quillora::on_actionViewGlyphs_triggered()
{
    SetLayer(form->actionViewGlyphs, StyleKey::gGlyphSettings, 1);
}

void Quillora::on_actionViewWords_triggered()
{
    SetLayer(form->actionViewWords, StyleKey::gWordSettings, 2);
}

void Quillora::on_actionViewTranslations_triggered()
{
    SetLayer(form->actionViewTranslations, StyleKey::gTranslationSettings, 3);
}

void Quillora::on_actionViewErase_triggered()
{
    SetLayer(form->actionViewErase, StyleKey::gAreaImageSettings, 6);
}

// Both recognition commands post a language and open the OCR panel; they differ only in the
// language name, "HieroGlyph" or "English".
void Quillora::on_actionIdentifyGlyph_triggered()
{
    PostLanguage("HieroGlyph");
    ShowSideBarPanels(
        {{TranslationPanel, false}, {ExportPanel, false}, {AccountPanel, false}, {OcrPanel, true}});
}

void Quillora::on_actionRecognizeWords_triggered()
{
    PostLanguage("English");
    ShowSideBarPanels(
        {{TranslationPanel, false}, {ExportPanel, false}, {AccountPanel, false}, {OcrPanel, true}});
}

void Quillora::on_actionEraseText_triggered()
{
    ShowSideBarPanels(
        {{AccountPanel, false}, {TranslationPanel, false}, {ExportPanel, false}, {OcrPanel, true}});
}

void Quillora::on_actionCreateTranslations_triggered()
{
    ShowSideBarPanels(
        {{ExportPanel, false}, {AccountPanel, false}, {OcrPanel, false}, {TranslationPanel, true}});
}

void Quillora::on_actionTranslateDocument_triggered()
{
    ShowSideBarPanels(
        {{OcrPanel, false}, {TranslationPanel, false}, {ExportPanel, false}, {AccountPanel, true}});
}

void Quillora::on_actionTranslateMultipleLanguages_triggered()
{
    ShowSideBarPanels(
        {{AccountPanel, false}, {OcrPanel, false}, {TranslationPanel, false}, {ExportPanel, true}});
}

// This is the only command in this file that opens WordPanel, and it closes the four other panels
// first.
void Quillora::on_actionSearchHieroglyphs_triggered()
{
    ShowSideBarPanels({{AccountPanel, false},
                       {OcrPanel, false},
                       {TranslationPanel, false},
                       {ExportPanel, false},
                       {WordPanel, true}});
}

void Quillora::on_actionExportAsImage_triggered()
{
    ExportCurrent(0);
}

void Quillora::on_actionExportAsHTML_triggered()
{
    ExportCurrent(1);
}

void Quillora::on_actionExportAsPDF_triggered()
{
    ExportCurrent(2);
}

// Needs both an exported HTML page and an account of type qNorvaneAccount; if either is missing,
// nothing happens. The token is percent-encoded and put in place of every "%1" in the publish
// address. The raw token is also passed to the document.
void Quillora::on_actionPublish_HTML_triggered()
{
    GExportedHTML *page = CurrentExportedHTML();
    if (!page)
        return;
    auto *account
        = dynamic_cast<qNorvaneAccount *>(qGlyphManager::Instance()->FindAccount(nullptr));
    if (!account)
        return;
    const QString token = account->GetToken();
    QString url = Address("QUILLORA_PUBLISH_URL", 9);
    url.replace(QLatin1String("%1"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    PublishWebDoc *document = page->NewPublishDocument(url, token);
    PostWebDocument(this, document);
}

void Quillora::on_actionGoogle_Translate_triggered()
{
    PostWebDocument(this, new GoogleTranslateDoc);
}

void Quillora::on_actionMicrosoft_Bing_triggered()
{
    PostWebDocument(this, new BingTranslateDoc);
}

void Quillora::on_actionAbout_Quillora_triggered()
{
    auto *about = new GAboutDialog(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

// Opens the account panel, closing the others, and also opens a self-deleting account settings
// dialog.
void Quillora::on_actionNorvaneAccount_triggered()
{
    ShowSideBarPanels(
        {{OcrPanel, false}, {TranslationPanel, false}, {ExportPanel, false}, {AccountPanel, true}});
    auto *settings = new GAccountSettings(this, 0);
    settings->setAttribute(Qt::WA_DeleteOnClose);
    settings->show();
}

// Starts the unpacker from GDownloadDialog::UnpackerPath as a child process, with its output
// channels merged. A normal exit with code 0 closes all windows. A failed start, or any other
// finish, shows a warning that carries the process output, or its error text when there is no
// output.
void Quillora::on_actionSoftware_Update_triggered()
{
    // One updater at a time; the window keeps working while it runs.
    if (findChild<QProcess *>(QLatin1String(UpdaterObject)))
        return;
    auto *process = new QProcess(this);
    process->setObjectName(QLatin1String(UpdaterObject));
    process->setProcessChannelMode(QProcess::MergedChannels);
    // fail clears the object name at once, so a new update can start even before deleteLater has
    // freed this process.
    auto fail = [this, process](const QString &details) {
        process->setObjectName(QString());
        process->deleteLater();
        ShowWarning(StyleRegistry::ErrorText(23), details, this);
    };
    // Only FailedToStart is reported here, because a process that never starts emits no finished
    // signal.
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(process->errorString());
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [process, fail](int exitCode, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && exitCode == 0) {
                    process->setObjectName(QString());
                    process->deleteLater();
                    QApplication::closeAllWindows();
                    return;
                }
                // MergedChannels makes readAll return error output too; when there is no output at
                // all, errorString fills the details.
                QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
                if (output.isEmpty())
                    output = process->errorString();
                fail(output);
            });
    // The process is the timer's context object, so the callback is dropped if the process is
    // deleted first. After 2000 ms, a start that is still pending is killed.
    QTimer::singleShot(UpdaterStartMs, process, [process]() {
        if (process->state() == QProcess::Starting)
            process->kill();
    });
    process->start(GDownloadDialog::UnpackerPath(), QStringList(), QIODevice::ReadWrite);
}
