#pragma once

#include "gmainwindow.h"
#include "gmainwindowaccess.h"

#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <utility>

class GExportedHTML;
class GHideButtonView;
class GImageViewer;
class QAction;
class QWindow;
class GLoginDialog;
class GTab;
class GTabBar;
class GtextInput;
class Project;
class StyleRegistry;

namespace Ui {
class Quillora;
}

// The application's single top-level window: the menus, the document tab bar, the search
// field and the side bar. It keeps the menu actions in step with the project and the current
// page and deletes, in batches, the objects other parts hand over with action 70.
class Quillora : public GMainWindow
{
    Q_OBJECT

public:
    explicit Quillora(QWidget *parent = nullptr);
    ~Quillora() override;

    // Each is safe to call while no window exists.
    static Quillora *Instance();
    static GTabBar *TabBar();
    // The current page when it is a document view, else null.
    static GImageViewer *CurrentImageViewer();
    static GExportedHTML *CurrentExportedHTML();
    static QString &CurrentFolder();
    static QSize CurrentViewSize();

    void UpdateActions(int tabKind);
    Ui::Quillora *Form() const { return form; }
    // Entries waiting for the deferred deletion.
    int QueuedForDeletion();

public Q_SLOTS:
    void GlyphSearch(GtextInput *gSearch, QString data);
    void NewProject(QString *const *paths, uint32_t size);
    void OpenProject(QString *const *paths, uint32_t size);
    void OpenImage(QString *const *paths, uint32_t size);
    void OpenPdf(QString *const *paths, uint32_t size);
    void on_actionNew_Project_triggered();
    void on_actionOpen_Project_triggered();
    void on_actionSave_Project_triggered();
    void HandleAction(const Action &action) override;
    void DisplayLogin();
    void RunGC();
    void on_actionAbout_Quillora_triggered();
    void on_actionIdentifyGlyph_triggered();
    void on_actionRecognizeWords_triggered();
    void on_actionCreateTranslations_triggered();
    void on_actionTranslateMultipleLanguages_triggered();
    void on_actionEraseText_triggered();
    void on_actionTranslateDocument_triggered();
    void on_actionSearchHieroglyphs_triggered();
    void on_actionAddImage_triggered();
    void on_actionRemoveImage_triggered();
    void on_actionViewGlyphs_triggered();
    void on_actionViewWords_triggered();
    void on_actionViewTranslations_triggered();
    void on_actionViewErase_triggered();
    void on_actionExportAsImage_triggered();
    void on_actionExportAsHTML_triggered();
    void on_actionExportAsPDF_triggered();
    void on_actionSoftware_Update_triggered();
    void on_actionNorvaneAccount_triggered();
    void on_gTabImage_destroyed();
    void on_actionPublish_HTML_triggered();
    void on_actionClose_Project_triggered();
    void on_actionGoogle_Translate_triggered();
    void on_actionMicrosoft_Bing_triggered();
    void on_actionOpenPdf_triggered();

protected:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What panels and dialogs see of this window.
    class Access : public GMainWindowAccess
    {
    public:
        explicit Access(Quillora *window)
            : window(window)
        {
        }
        QWidget *MainWidget() override;
        GWidget *TabBar() override;
        GTab *CurrentTab() override;
        QSize CurrentViewSize() override;
        QString &CurrentFolder() override;

    private:
        Quillora *window;
    };

    void BuildSideBar(Ui::Quillora *ui);
    // Answers every close request of the window system: the modal window, if one shows,
    // comes to the front; one during the window's own close changes nothing; a close while a
    // project command runs follows the command; one while the project is asked about outside
    // any command is refused; else the window closes, asking first.
    void AnswerCloseRequest();
    // True when a close, whatever asked for it, must not close the window now (and was seen
    // to): the rule of the window system's requests and of closeEvent alike.
    bool HoldCloseRequest();
    // Raises a modal window and gives it the keyboard focus.
    static void BringToFront(QWindow *modal);
    // How a Yes to the save question waits for the project's work: a small modal box tells
    // how many jobs are left and has Cancel; false when the person gave the wait up.
    static bool WaitForProjectWork(const Project &project);

    // Held by the project commands (new, open, close, add document) while they run: they
    // may wait in event loops of their own (questions, prompts, running work), beneath
    // which the window must not close. A close asked for meanwhile follows the command.
    class ProjectCommand
    {
    public:
        explicit ProjectCommand(Quillora *window);
        ~ProjectCommand();
        ProjectCommand(const ProjectCommand &) = delete;
        ProjectCommand &operator=(const ProjectCommand &) = delete;

    private:
        Quillora *window;
    };
    // Whether an entry must wait for a later pass: its object is still in use by a job.
    static bool StillInUse(const QVariant &entry);

    Ui::Quillora *form;
    StyleRegistry *styleRegistry;
    QList<QVariant> deletionQueue;
    QString currentFolder;
    QString projectsFolder;
    GLoginDialog *accountPanel = nullptr;
    GHideButtonView *restoreButton = nullptr;
    Access access;
    // A modal window blocks this one: Qt drops the close requests the window system sends.
    bool blockedByModal = false;
    // closeEvent is running (and may be asking about the project).
    bool closing = false;
    int projectCommands = 0;
    // A close came while a project command ran; the command's end carries it out.
    bool closeWhenCommandsEnd = false;
    // The close went ahead: the program is ending.
    bool closed = false;

    // Helpers of the command slots.
    struct PathRow
    {
        QString label;
        QString text;
        QString picture;
        const char *slot; // the dialog slot the row's button runs
    };
    void ShowPathDialog(const QString &title, const QList<PathRow> &rows,
                        const QString &browseTitle, const QString &kind, const QString &extension,
                        void (Quillora::*accepted)(QString *const *, uint32_t));
    void AddDocumentAt(QString *const *paths, uint32_t size, const char *type);
    // Tells that saving the project failed, naming its file and the system's reason: every
    // command that saves (and the window's close) says it alike.
    void ShowSaveFailure(const Project *project, int code);
    void EnableProjectActions();
    void ShowSideBarPanels(std::initializer_list<std::pair<int, bool>> toggles);
    void PostLanguage(const char *name);
    void SetLayer(QAction *toggle, const char *key, int layer);
    void ExportCurrent(int mode);
};
