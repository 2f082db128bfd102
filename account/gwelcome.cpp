#include "gwelcome.h"
#include "ui_gwelcome.h"

#include "geventmanager.h"
#include "glistitemdelegate.h"
#include "glistmodel.h"
#include "glyphuser.h"
#include "gmainwindowaccess.h"
#include "gwebviewer.h"
#include "gwizarddialog.h"
#include "mainwindowcommands.h"
#include "maker.h"
#include "project.h"
#include "projectdocument.h"
#include "results.h"
#include "settings.h"
#include "styleregistry.h"
#include "webpage.h"

#include <QResizeEvent>
#include <QTabBar>

namespace {

const int WelcomeKinds[] = {ActionAccountChanged, ActionLoginState,      ActionProjectOpened,
                            ActionProjectClosed,  ActionDocumentRemoved, ActionShowAccount};

const char NameStyle[] = "background:rgba(255,255,255,0);color:rgb(50, 50, 50); font:12px; "
                         "margin: 4px 0px 0px 4px; border:0px; padding:0px;";
const char ProjectNameStyle[] = "background:rgba(255,255,255,0);color:rgb(50, 50, 50); font:bold "
                                "12px; margin: 4px 0px 0px 4px; border:0px; padding:0px;";
const char PathStyle[] = "background:rgba(255,255,255,0);color:gray; font:10px; margin: 0px 0px "
                         "0px 10px; border:0px; padding:0px;";
const char SelectedStyle[] = "color:rgb(0, 0, 0);";

const int NoProject = 0x2000;

QString Address(const char *variable, const char *path)
{
    const QByteArray set = qgetenv(variable);
    if (!set.isEmpty())
        return QString::fromUtf8(set);
    return QStringLiteral(QUILLORA_MAKER_WEB_ADDRESS) + QLatin1String(path);
}

GListItemDelegate *MakeDelegate(const char *nameStyle, QObject *parent)
{
    return new GListItemDelegate(QLatin1String(nameStyle), QLatin1String(PathStyle),
                                 QLatin1String(SelectedStyle), parent);
}

} // namespace

GWelcome::GWelcome(QWidget *parent)
    : GTab(TabWelcome, nullptr)
    , ui(new Ui::GWelcome)
{
    if (parent)
        setParent(parent);
    ui->setupUi(this);
    // Made here, not by the form: the web tabs take their document and border at birth.
    webHelp = new GWebViewer(ui->tabHelp, nullptr, false);
    ui->layWebHelp->addWidget(webHelp);
    webNews = new GWebViewer(ui->tabNews, nullptr, false);
    ui->layNews->addWidget(webNews);

    SetGreeting(StyleRegistry::Text(16));
    ui->tbWelcome->tabBar()->setCursor(Qt::PointingHandCursor);
    ui->tbWelcome->tabBar()->setFocusPolicy(Qt::NoFocus);
    connect(ui->btnNewProject, &QPushButton::clicked, this,
            [] { MainWindowCommands::Run("on_actionNew_Project_triggered"); });
    connect(ui->btnOpenProject, &QPushButton::clicked, this,
            [] { MainWindowCommands::Run("on_actionOpen_Project_triggered"); });
    if (QWidget *window = GMainWindowAccess::Window())
        ConnectActions(window, this);

    projectDelegate = MakeDelegate(ProjectNameStyle, this);
    projectImagesDelegate = MakeDelegate(NameStyle, this);
    imagesDelegate = MakeDelegate(NameStyle, this);
    ui->lstProject->setViewMode(QListView::ListMode);
    ui->lstProject->setItemDelegate(projectDelegate);
    ui->lstProjectImages->setViewMode(QListView::ListMode);
    ui->lstProjectImages->setItemDelegate(projectImagesDelegate);
    ui->lstImages->setViewMode(QListView::ListMode);
    ui->lstImages->setItemDelegate(imagesDelegate);
    for (QListView *list : {ui->lstProject, ui->lstImages, ui->lstProjectImages})
        formMinimumHeights.insert(list, list->minimumHeight());
    ui->lstProject->viewport()->installEventFilter(this);
    RefreshRecentTab();

    // Outside the layout and beneath the lists: its left half is transparent.
    wizard = new GWizardDialog(ui->tabNorvane);
    wizard->lower();
    // The headings span the whole tab and so lie over the wizard's half too, over its step
    // links or its page wherever the lists above push them: drawn there, they leave the
    // pointer to the wizard. The lists keep to the left half.
    for (QWidget *heading : {ui->lbProjects, ui->lbImages, ui->lbProjectImages})
        heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The tab's own size settles after the page's: follow it directly.
    ui->tabNorvane->installEventFilter(this);

    for (int kind : WelcomeKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GWelcome::~GWelcome()
{
    for (int kind : WelcomeKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
    delete ui;
}

QString GWelcome::HelpUrl()
{
    return Address("QUILLORA_HELP_URL", "/help");
}

QString GWelcome::NewsUrl()
{
    return Address("QUILLORA_NEWS_URL", "/blog");
}

QString GWelcome::FeedbackUrl()
{
    return Address("QUILLORA_FEEDBACK_URL", "/appqx/feedback");
}

void GWelcome::SetLayerVisible(int, bool) {}

void GWelcome::SetLanguage(Norvane::Language *) {}

QString GWelcome::GetTitle()
{
    return QStringLiteral("      Welcome      ");
}

QColor GWelcome::GetTitleColor()
{
    return QColor(Qt::black);
}

void GWelcome::SetGreeting(const QString &text)
{
    greeting = text;
    ui->lbQuillora->setText(greeting);
}

void GWelcome::SetProjectLabel(const QString &text, bool bold)
{
    // The page's style sheet sets the labels' font: the weight goes through the label's own.
    ui->lbCurrentProject->setStyleSheet(
        bold ? QStringLiteral("color: rgb(85, 85, 85); font-weight: bold;")
             : QStringLiteral("color: rgb(85, 85, 85); font-weight: normal;"));
    ui->lbCurrentProject->setText(text);
}

void GWelcome::ShowList(QListView *list, GListItemDelegate *delegate,
                        const std::list<StringProperty *> &entries, int width)
{
    QAbstractItemModel *old = list->model();
    // The model copies every text now: an entry freed later is never read through it.
    list->setModel(new GListModel(entries, {"NAME", "FILE_PATH"}, list));
    for (const StringProperty *entry : entries) {
        const char *path = entry->Value("FILE_PATH");
        const char *type = entry->Value("type");
        if (path && type && !entryTypes.contains(QString::fromUtf8(path)))
            entryTypes.insert(QString::fromUtf8(path), QByteArray(type));
    }
    if (old)
        old->deleteLater();
    delegate->ClearCache();
    list->setMinimumWidth(width);
    list->setMaximumWidth(width);
    const int rowHeight = entries.empty() ? 0 : list->sizeHintForRow(0);
    const int height = int(entries.size()) * 2 * rowHeight;
    list->setMaximumHeight(height);
    // The form's least height holds only up to the rows' own: above it, the list would stand
    // out of its place in the layout over the heading below.
    list->setMinimumHeight(qMin(formMinimumHeights.value(list), height));
    list->updateGeometry();
}

void GWelcome::RefreshRecentTab()
{
    Settings *settings = Settings::Instance();
    if (!settings)
        return;
    const int width = (this->width() - 30) / 2;
    ShowList(ui->lstProject, projectDelegate, settings->recentProjects, width);
    entryTypes.clear();
    projectDocuments.clear();
    if (Project *project = Project::Current()) {
        for (ProjectDocument *document : project->Documents())
            projectDocuments.push_back(document);
    }
    ShowList(ui->lstProjectImages, projectImagesDelegate, projectDocuments, width);
    ShowList(ui->lstImages, imagesDelegate, settings->recentImages, width);
}

namespace {
// The entry's path: the FILE_PATH row below a NAME row, or the clicked FILE_PATH row.
QString EntryPath(const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    const QModelIndex pathRow = index.row() % 2 == 0 ? index.sibling(index.row() + 1, 0) : index;
    return pathRow.data(Qt::DisplayRole).toString();
}
} // namespace

void GWelcome::on_lstProject_clicked(const QModelIndex &index)
{
    if (doubleClicking)
        return;
    const QString path = EntryPath(index);
    if (!GMainWindowAccess::Window() || path.isEmpty())
        return;
    MainWindowCommands::Run("OpenProject", {path});
    RefreshRecentTab();
}

void GWelcome::AddToProject(const QString &path)
{
    // The type as the list showed it: the settings may have dropped the entry since.
    const QByteArray type = entryTypes.value(path);
    const int code = Project::Current()->AddDocument(path.toUtf8().constData(),
                                                     type.isEmpty() ? nullptr : type.constData());
    // A PDF that cannot be read has already been named in the PDF error box: a second,
    // vaguer box would only repeat it.
    const bool toldByPdf = code == ResultFileInvalid && type == "pdf";
    if (code != 0 && !toldByPdf)
        ShowResult(code, GMainWindowAccess::Window());
}

void GWelcome::on_lstImages_clicked(const QModelIndex &index)
{
    if (!Project::Current()) {
        ShowResult(NoProject, GMainWindowAccess::Window());
        return;
    }
    const QString path = EntryPath(index);
    if (!path.isEmpty())
        AddToProject(path);
}

void GWelcome::on_lstProjectImages_clicked(const QModelIndex &index)
{
    Project *project = Project::Current();
    if (!project) {
        ShowResult(NoProject, GMainWindowAccess::Window());
        return;
    }
    const QString path = EntryPath(index);
    if (path.isEmpty())
        return;
    // The exact path: "/a/p.png" is not "/a/p.png2".
    const QByteArray wanted = path.toUtf8();
    for (ProjectDocument *document : project->Documents()) {
        const char *known = document->Value("FILE_PATH");
        if (known && wanted == known) {
            PostWebDocument(this, document);
            return;
        }
    }
    AddToProject(path);
}

void GWelcome::on_tbWelcome_currentChanged(int index)
{
    if (index == 0)
        webHelp->LoadUrl(HelpUrl());
    else if (index == 2)
        webNews->LoadUrl(NewsUrl());
}

void GWelcome::on_btnFeedback_clicked()
{
    OpenWebPage(this, FeedbackUrl());
}

void GWelcome::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionDocumentRemoved:
    case ActionShowAccount:
        RefreshRecentTab();
        break;
    case ActionProjectOpened: {
        auto *project = action.data.value<Project *>();
        if (!project)
            break;
        if (const char *name = project->Value("NAME")) {
            SetProjectLabel(QString::fromUtf8(name), true);
        }
        RefreshRecentTab();
        break;
    }
    case ActionProjectClosed: {
        SetProjectLabel(StyleRegistry::Text(30), false);
        RefreshRecentTab();
        break;
    }
    case ActionAccountChanged: {
        auto *user = action.data.value<GlyphUser *>();
        if (!user)
            break;
        if (user->Status() == 0)
            SetGreeting(StyleRegistry::Text(16) + QStringLiteral(" <b>")
                        + user->User().toHtmlEscaped() + QStringLiteral("</b>"));
        else
            SetGreeting(StyleRegistry::Text(16));
        break;
    }
    case ActionLoginState:
        SetGreeting(StyleRegistry::Text(16));
        break;
    default:
        break;
    }
}

bool GWelcome::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tabNorvane && event->type() == QEvent::Resize)
        FitToTab();
    // The first click of a double click opens the project and rebuilds the list; the view then
    // takes the second press, on the new model, for a click of its own. It is no new request.
    const bool press
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && watched == ui->lstProject->viewport())
        doubleClicking = event->type() == QEvent::MouseButtonDblClick;
    return GTab::eventFilter(watched, event);
}

void GWelcome::resizeEvent(QResizeEvent *event)
{
    GTab::resizeEvent(event);
    FitToTab();
}

void GWelcome::FitToTab()
{
    const int pageWidth = ui->tabNorvane->width();
    if (wizard)
        wizard->SetWidth(pageWidth);
    const int width = (pageWidth - 30) / 2;
    for (QListView *list : {ui->lstProject, ui->lstImages, ui->lstProjectImages}) {
        list->setMinimumWidth(width);
        list->setMaximumWidth(width);
    }
}
