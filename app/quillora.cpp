#include "quillora.h"

#include "closinglog.h"
#include "commonhelpers.h"
#include "document.h"
#include "gbuttonview.h"
#include "gcobject.h"
#include "geventmanager.h"
#include "gexportedhtml.h"
#include "gform.h"
#include "gglyphselectiondialog.h"
#include "ghidebuttonview.h"
#include "gimageviewer.h"
#include "glanguagedialog.h"
#include "glogindialog.h"
#include "glyphuser.h"
#include "gselectionview.h"
#include "gselectitem.h"
#include "gtab.h"
#include "gtabbar.h"
#include "gtextinput.h"
#include "gtranslationdialog.h"
#include "gwordsymbolsdialog.h"
#include "project.h"
#include "qglyphengine.h"
#include "results.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_quillora.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <QX11Info>

#include <cstdlib>
#include <cstring>
#include <limits>

#include <xcb/xcb.h>

namespace {

Quillora *instance = nullptr;
// Guards the deletion queue; exists before the window does.
QMutex queueMutex;

const int windowKinds[] = {ActionShowAccount, ActionProjectOpened, ActionProjectClosed,
                           ActionTabChanged,  ActionDeleteLater,   ActionAccountChanged};

constexpr int gcDelayMs = 1000;
// "Could not find any login account service"
constexpr int NoAccountServiceText = 24;

const int metaTypes[]
    = {qRegisterMetaType<Project *>("Project*"), qRegisterMetaType<GTab *>("GTab*"),
       qRegisterMetaType<Document *>("Document*"), qRegisterMetaType<GCobject *>("GCobject*"),
       qRegisterMetaType<GWidget *>("GWidget*")};

struct CloseAtoms
{
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

// The numbers of the close request's atoms on the connection Qt reads its events from.
const CloseAtoms &WindowManagerAtoms()
{
    static const CloseAtoms atoms = [] {
        CloseAtoms found;
        xcb_connection_t *connection = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
        if (!connection)
            return found;
        auto intern = [connection](const char *name) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                nullptr);
            const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return atom;
        };
        found.protocols = intern("WM_PROTOCOLS");
        found.deleteWindow = intern("WM_DELETE_WINDOW");
        return found;
    }();
    return atoms;
}

// Whether a native event is the window manager's request to close the window (the close
// button of its frame): WM_DELETE_WINDOW of the WM_PROTOCOLS.
bool IsCloseRequest(const QByteArray &eventType, void *message, WId window)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    if (request->format != 32 || request->window != window)
        return false;
    const CloseAtoms &atoms = WindowManagerAtoms();
    return atoms.protocols != XCB_ATOM_NONE && request->type == atoms.protocols
           && request->data.data32[0] == atoms.deleteWindow;
}

GCobject *CollectableOf(const QVariant &entry)
{
    static const int type = qMetaTypeId<GCobject *>();
    return entry.userType() == type ? entry.value<GCobject *>() : nullptr;
}

GWidget *WidgetOf(const QVariant &entry)
{
    if (CollectableOf(entry))
        return nullptr;
    return qobject_cast<GWidget *>(entry.value<QObject *>());
}

// A button's outline: its corners from the top left, down, across and up.
QPolygonF Outline(qreal left, qreal top, qreal right, qreal bottom)
{
    return QPolygonF(
        {QPointF(left, top), QPointF(left, bottom), QPointF(right, bottom), QPointF(right, top)});
}

const void *AddressOf(const QVariant &entry)
{
    if (GCobject *object = CollectableOf(entry))
        return object;
    return WidgetOf(entry);
}

} // namespace

QWidget *Quillora::Access::MainWidget()
{
    return window;
}

GWidget *Quillora::Access::TabBar()
{
    return window->form->gTabImage;
}

GTab *Quillora::Access::CurrentTab()
{
    GTabBar *tabs = window->form->gTabImage;
    return tabs ? tabs->CurrentTab() : nullptr;
}

QSize Quillora::Access::CurrentViewSize()
{
    GTabBar *tabs = window->form->gTabImage;
    return tabs ? tabs->CurrentViewSize() : QSize(500, 500);
}

QString &Quillora::Access::CurrentFolder()
{
    return window->currentFolder;
}

Quillora::Quillora(QWidget *parent)
    : GMainWindow(parent)
    , form(new Ui::Quillora)
    , styleRegistry(nullptr)
    , access(this)
{
    Q_UNUSED(metaTypes);
    instance = this;
    styleRegistry = StyleRegistry::Instance();
    GMainWindowAccess::Install(&access);
    Project::SetWorkWait(&Quillora::WaitForProjectWork);
    Project::SetEditCommit(&GForm::CloseAll);
    projectsFolder = DefaultProjectFolder();
    currentFolder = projectsFolder;

    form->setupUi(this);
    BuildSideBar(form);
    connect(form->gtxtSearch, SIGNAL(buttonPressed(GtextInput *, QString)), this,
            SLOT(GlyphSearch(GtextInput *, QString)));
    setWindowIcon(QIcon(StyleRegistry::ResourcePath(2)));
    form->gtxtSearch->clearFocus();
    setFocus(Qt::OtherFocusReason);

    GEventManager *bus = GEventManager::Instance();
    for (int kind : windowKinds)
        bus->Subscribe(kind, this);
    bus->Post(Action(ActionShowAccount, static_cast<GMainWindow *>(this)));
}

Quillora::~Quillora()
{
    GEventManager *bus = GEventManager::Instance();
    for (int kind : windowKinds)
        bus->Unsubscribe(kind, this);
    // Queued objects may still point into the pages and panels: they go first. Then the
    // pages and panels, while the style registry they draw with still exists.
    RunGC();
    if (instance == this) {
        instance = nullptr;
        Project::SetWorkWait(nullptr);
        Project::SetEditCommit(nullptr);
    }
    GMainWindowAccess::Install(nullptr);
    delete form->centralWidget;
    delete form;
    form = nullptr;
    delete styleRegistry;
    styleRegistry = nullptr;
}

Quillora *Quillora::Instance()
{
    return instance;
}

GTabBar *Quillora::TabBar()
{
    return instance && instance->form ? instance->form->gTabImage : nullptr;
}

GImageViewer *Quillora::CurrentImageViewer()
{
    GTabBar *tabs = TabBar();
    return tabs ? qobject_cast<GImageViewer *>(tabs->CurrentTab()) : nullptr;
}

GExportedHTML *Quillora::CurrentExportedHTML()
{
    GTabBar *tabs = TabBar();
    return tabs ? qobject_cast<GExportedHTML *>(tabs->CurrentTab()) : nullptr;
}

QString &Quillora::CurrentFolder()
{
    static QString none;
    if (!instance) {
        none.clear();
        return none;
    }
    return instance->currentFolder;
}

QSize Quillora::CurrentViewSize()
{
    GTabBar *tabs = TabBar();
    return tabs ? tabs->CurrentViewSize() : QSize(0, 0);
}

void Quillora::BuildSideBar(Ui::Quillora *ui)
{
    ui->gtxtSearch->setClearHover(true);
    ui->gtxtSearch->setText(StyleRegistry::Text(23));
    ui->gtxtSearch->setButtonPicture(StyleRegistry::ResourcePath(1));
    // The search hint takes the bar's whole width: narrower side margins give it the last
    // two pixels it needs.
    ui->gtxtSearch->SetSideMargins(3);
    restoreButton = new GHideButtonView(ui->frRight, ui->frCentral);

    GButtonView *bar = ui->gButtonView;
    bar->SetBackground(QColor(228, 228, 228, 255), QColor(65, 94, 95, 255),
                       QColor(255, 255, 255, 255), QPointF(0, 0), 200, 220);

    // Made without parent: the side bar's proxy items take the panels over.
    auto *ocrPanel = new GLanguageDialog;
    auto *glyphPanel = new GGlyphSelectionDialog;
    auto *translationPanel = new GTranslationDialog;
    accountPanel = new GLoginDialog;
    auto *searchPanel = new GWordSymbolsDialog;
    const QColor light(QStringLiteral("#eef"));
    const QColor blueGrey(209, 218, 222, 255);
    const QColor green(170, 209, 120, 255);
    const QColor clear(255, 255, 255, 0);
    bar->AddButton(Outline(110, 10, 190, 90), light, light, blueGrey, 0.55, 0.8, 1.0,
                   tr("Click to recognize text"), tr("OCR"), ocrPanel, 10, 0);
    bar->AddButtonImage(QStringLiteral(":/images/ocr_button.png"), QPointF(118, 18), 10);
    bar->AddButton(Outline(110, 100, 190, 180), light, light, green, 0.55, 0.8, 1.0,
                   tr("Click to export document"), tr("Export"), glyphPanel, 5, 0);
    bar->AddButtonImage(QStringLiteral(":/images/glyph_button.png"), QPointF(118, 108), 10);
    bar->AddButton(Outline(20, 100, 100, 180), light, light, green, 0.55, 0.8, 1.0,
                   tr("Click to create translations"), tr("Translation"), translationPanel, 5, 0);
    bar->AddButtonImage(QStringLiteral(":/images/tran_button.png"), QPointF(28, 108), 10);
    bar->AddButton(Outline(20, 10, 100, 90), light, light, blueGrey, 0.55, 0.8, 1.0,
                   tr("Click to view account"), tr("Account"), accountPanel, 5, 0);
    bar->AddButtonImage(QStringLiteral(":/images/wizzard.png"), QPointF(28, 18), 10);
    bar->AddCloseButton(Outline(0, 10, 25, 180), clear, clear, clear, 0.5, 0.9, 1.0,
                        tr("Click close the bar"), restoreButton);
    bar->AddCloseButtonImage(QStringLiteral(":/images/arrow_right1.png"), QPointF(0, 32), 10);
    bar->AddButton(Outline(60, 55, 140, 135), clear, light, blueGrey, 0.55, 0.8, 1.0,
                   tr("Click to write Hieroglyphic"), tr("Search Hieroglyph Words"), searchPanel,
                   15, 1);
    bar->AddButtonImage(QStringLiteral(":/images/eyera.png"), QPointF(75, 74), 15);

    GTabBar *tabs = ui->gTabImage;
    ConnectActions(ocrPanel, tabs);
    ConnectActions(ocrPanel, this);
    ConnectActions(glyphPanel, tabs);
    ConnectActions(translationPanel, tabs);
    ConnectActions(translationPanel, this);
    ConnectActions(accountPanel, tabs);
    ConnectActions(accountPanel, this);
    ConnectActions(ocrPanel, accountPanel);

    Settings *settings = Settings::Instance();
    const std::pair<const char *, QAction *> toggles[]
        = {{StyleKey::gGlyphSettings, ui->actionViewGlyphs},
           {StyleKey::gWordSettings, ui->actionViewWords},
           {StyleKey::gTranslationSettings, ui->actionViewTranslations},
           {StyleKey::gAreaImageSettings, ui->actionViewErase}};
    for (const auto &toggle : toggles) {
        if (const char *value = settings ? settings->Value(toggle.first) : nullptr)
            toggle.second->setChecked(qstrncmp(value, "true", 4) == 0);
    }
}

void Quillora::UpdateActions(int tabKind)
{
    const bool project = Project::Current() != nullptr;
    const bool documentView = tabKind == TabImageDocument || tabKind == TabPdfDocument;
    form->actionAddImage->setEnabled(project);
    form->actionOpenPdf->setEnabled(project);
    form->actionRemoveImage->setEnabled(project && documentView);
    for (QAction *action : {form->actionExportAsImage, form->actionExportAsHTML,
                            form->actionExportAsPDF, form->actionViewGlyphs, form->actionViewWords,
                            form->actionViewTranslations, form->actionViewErase})
        action->setEnabled(documentView);
    form->actionPublish_HTML->setEnabled(tabKind == TabExportedHtml);
}

void Quillora::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionProjectOpened:
    case ActionProjectClosed: {
        if (action.kind == ActionProjectClosed) {
            form->gButtonView->ShowInfo(tr("No Selected Project"));
        } else {
            Project *project = action.data.value<Project *>();
            const char *name = project ? project->Value("NAME") : nullptr;
            if (name)
                form->gButtonView->ShowInfo(QString::fromUtf8(name));
        }
        if (GTab *page = form->gTabImage->CurrentTab())
            UpdateActions(page->kind);
        break;
    }
    case ActionTabChanged:
        if (GTab *page = action.data.value<GTab *>())
            UpdateActions(page->kind);
        break;
    case ActionShowAccount:
        DisplayLogin();
        break;
    case ActionAccountChanged: {
        // A login that the close cut short is not told to the user who is leaving.
        if (closed)
            break;
        // 0 is a login, 112 a logout: neither is an error. A refused login has its own
        // warning; any other code says what went wrong. A login that got no answer from the
        // service has the same code, but the password is not to blame: say so, and why.
        GlyphUser *user = action.data.value<GlyphUser *>();
        const int status = user ? user->Status() : 0;
        const QString noAnswer = user ? user->NoAnswer() : QString();
        if (status == ResultLoginRefused && !noAnswer.isEmpty())
            ShowWarning(StyleRegistry::ErrorText(NoAccountServiceText), noAnswer, this);
        else if (status != 0 && status != GlyphUser::LoggedOut)
            ShowResult(status, this);
        break;
    }
    case ActionDeleteLater: {
        const void *address = AddressOf(action.data);
        if (!address)
            break;
        QMutexLocker lock(&queueMutex);
        for (const QVariant &queued : qAsConst(deletionQueue)) {
            if (AddressOf(queued) == address)
                return; // queued twice: deleted once
        }
        deletionQueue.append(action.data);
        if (deletionQueue.size() == 1)
            QTimer::singleShot(gcDelayMs, this, SLOT(RunGC()));
        break;
    }
    default:
        break;
    }
}

void Quillora::DisplayLogin()
{
    restoreButton->ShowPanel(true);
    form->gButtonView->ToggleButton(3, true);
}

int Quillora::QueuedForDeletion()
{
    QMutexLocker lock(&queueMutex);
    return deletionQueue.size();
}

bool Quillora::StillInUse(const QVariant &entry)
{
    if (GCobject *object = CollectableOf(entry)) {
        auto *document = dynamic_cast<Document *>(object);
        return document && qGlyphEngine::HasJobsFor(document);
    }
    auto *view = dynamic_cast<GSelectionView *>(WidgetOf(entry));
    if (!view || !qGlyphEngine::HasRunningJobs())
        return false;
    // A running job may still write the state of one of the page's areas.
    const qreal far = std::numeric_limits<int>::max();
    std::list<GGraphicsItem *> areas;
    view->GetSelectionsInArea(QRectF(-far, -far, 2 * far, 2 * far), areas);
    for (GGraphicsItem *area : areas) {
        auto *selection = qobject_cast<GSelectItem *>(area);
        if (selection && !GSelectionView::IsIdleArea(selection))
            return true;
    }
    return false;
}

void Quillora::RunGC()
{
    QMutexLocker lock(&queueMutex);
    QList<QVariant> waiting;
    for (const QVariant &entry : qAsConst(deletionQueue)) {
        if (StillInUse(entry)) {
            waiting.append(entry);
            continue;
        }
        if (GCobject *object = CollectableOf(entry))
            delete object;
        else if (GWidget *widget = WidgetOf(entry))
            delete widget;
    }
    deletionQueue = waiting;
    if (!deletionQueue.isEmpty())
        QTimer::singleShot(gcDelayMs, this, SLOT(RunGC()));
}

void Quillora::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete)
        GEventManager::Instance()->Post(
            Action(ActionDeleteSelected, static_cast<GMainWindow *>(this)));
}

void Quillora::resizeEvent(QResizeEvent *event)
{
    GMainWindow::resizeEvent(event);
    if (restoreButton)
        restoreButton->FitWidth(width());
}

bool Quillora::event(QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked)
        blockedByModal = true;
    else if (event->type() == QEvent::WindowUnblocked)
        blockedByModal = false;
    return GMainWindow::event(event);
}

bool Quillora::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (IsCloseRequest(eventType, message, internalWinId())) {
        AnswerCloseRequest();
        return true;
    }
    return GMainWindow::nativeEvent(eventType, message, result);
}

void Quillora::AnswerCloseRequest()
{
    qCDebug(closingLog) << "close request received";
    if (HoldCloseRequest())
        return;
    // The window closes itself rather than through Qt, which drops a request for a window
    // it takes as blocked by a modal window. Not from inside the window system's event: the
    // close may ask in an event loop of its own; by then a modal window may have come.
    QTimer::singleShot(0, this, [this] {
        if (HoldCloseRequest())
            return;
        qCDebug(closingLog) << "closing";
        close();
    });
}

bool Quillora::HoldCloseRequest()
{
    QWindow *modal = QGuiApplication::modalWindow();
    qCDebug(closingLog) << "modal window:" << (modal ? modal->objectName() : QStringLiteral("none"))
                        << "blocked:" << blockedByModal << "closing:" << closing
                        << "project question:" << Project::Asking()
                        << "project commands running:" << projectCommands;
    if (modal) {
        // Whatever the modal window waits for decides first; closing beneath it would pull
        // its data away while it still runs.
        BringToFront(modal);
        qCDebug(closingLog) << "modal window brought to the front";
        return true;
    }
    if (closing) {
        // This window's own close is under way (it waits for running work): it ends anyway.
        qCDebug(closingLog) << "close already under way";
        return true;
    }
    if (projectCommands > 0) {
        // A project command is asking about the project or waiting for its work: the close
        // follows it.
        closeWhenCommandsEnd = true;
        qCDebug(closingLog) << "close deferred until the project command ends";
        return true;
    }
    if (Project::Asking()) {
        // Whoever asks about the project decides what becomes of it; there is no command
        // whose end could carry the close out, and the person can close again after.
        qCDebug(closingLog) << "close refused: the project is being asked about";
        return true;
    }
    return false;
}

void Quillora::BringToFront(QWindow *modal)
{
    QWidget *widget = QApplication::activeModalWidget();
    if (widget && widget->windowHandle() == modal) {
        widget->raise();
        widget->activateWindow();
        // A window shown without a focus widget still takes the keys.
        if (!widget->focusWidget())
            widget->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    modal->raise();
    modal->requestActivate();
}

bool Quillora::WaitForProjectWork(const Project &project)
{
    if (!project.HasPendingWork())
        return true;
    // Modal, so a close request raises it and nothing else starts meanwhile; the jobs go on
    // delivering their results through this loop.
    QProgressDialog box(instance);
    box.setObjectName(QStringLiteral("workWait"));
    box.setWindowTitle(tr("Quillora"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setRange(0, 0);
    box.setAutoClose(false);
    box.setAutoReset(false);
    box.setMinimumDuration(0);
    box.setCancelButtonText(tr("Cancel"));
    QEventLoop loop;
    auto look = [&project, &box, &loop] {
        const int jobs = project.PendingJobs();
        if (jobs == 0) {
            loop.exit(1);
            return;
        }
        box.setLabelText(tr("The project is saved once the work on it has ended.\n"
                            "Jobs still running: %1")
                             .arg(jobs));
    };
    look();
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, look);
    // Cancel, Escape and the box's own close give the wait up.
    connect(&box, &QProgressDialog::canceled, &loop, [&loop] { loop.exit(0); });
    connect(&box, &QDialog::rejected, &loop, [&loop] { loop.exit(0); });
    poll.start(50);
    box.show();
    qCDebug(closingLog) << "waiting for the project's work in a box";
    const bool ended = loop.exec() == 1;
    poll.stop();
    box.hide();
    if (ended) {
        // The results the last jobs posted reach their documents before anything is saved.
        QCoreApplication::sendPostedEvents();
    }
    return ended;
}

Quillora::ProjectCommand::ProjectCommand(Quillora *window)
    : window(window)
{
    ++window->projectCommands;
}

Quillora::ProjectCommand::~ProjectCommand()
{
    if (--window->projectCommands > 0 || !window->closeWhenCommandsEnd)
        return;
    window->closeWhenCommandsEnd = false;
    qCDebug(closingLog) << "project command ended: the close asked for meanwhile goes on";
    QTimer::singleShot(0, window, [w = window] { w->close(); });
}

void Quillora::closeEvent(QCloseEvent *event)
{
    qCDebug(closingLog) << "close event; spontaneous:" << event->spontaneous();
    // Every close obeys the rule of the window system's requests, whoever asks for it
    // (close(), the session, the end of a project command): never beneath a modal window or
    // a project command.
    if (HoldCloseRequest()) {
        event->ignore();
        return;
    }
    // This close is the one any deferred close stood for, whatever the person answers now.
    closeWhenCommandsEnd = false;
    const QScopedValueRollback<bool> asking(closing, true);
    if (Project::Current()) {
        const int result = Project::Close(false);
        // The user cancelled, or asked for a save that failed: nothing may be lost by
        // closing, so the program stays.
        if (result && result != ResultNoProject) {
            if (result != ResultCancelled)
                ShowSaveFailure(Project::Current(), result);
            event->ignore();
            qCDebug(closingLog) << "close refused; result" << Qt::hex << result;
            return;
        }
    }
    closed = true;
    GEventManager::Instance()->Post(Action(ActionAppClosing, static_cast<GMainWindow *>(this)));
    event->accept();
    qCDebug(closingLog) << "close accepted";
}

void Quillora::on_gTabImage_destroyed() {}
