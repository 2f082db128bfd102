/*
 * Tests the welcome page: its recent-project and recent-document lists, the current project's
 * document list, the greeting, the project label, the web tabs and the buttons. Each test fills
 * the settings through AddRecent, then builds a fresh GWelcome and drives it through its click
 * slots or by handing actions straight to HandleAction. Results are read from the form, the
 * FakeMainWindow's recorded calls, an ActionRecorder and the RecordingPresenter's messages. init
 * resets the presenter and settings and makes the fake window; cleanup deletes the page, closes
 * any project unmodified and destroys the settings, so tests share only the temporary directory.
 */
#include "actionrecorder.h"
#include "dbprovider.h"
#include "fakebrowser.h"
#include "fakemainwindow.h"
#include "geventmanager.h"
#include "glyphuser.h"
#include "gwebviewer.h"
#include "gwelcome.h"
#include "image.h"
#include "pdf.h"
#include "project.h"
#include "projectdocument.h"
#include "projectelements.h"
#include "recordingpresenter.h"
#include "settings.h"
#include "styleregistry.h"
#include "ui_gwelcome.h"
#include "xmlprovider.h"

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Calls HandleAction directly instead of posting through the event manager, so the page has
// reacted when Deliver returns. The sender stays at its default.
void Deliver(GTab *page, int kind, const QVariant &data = QVariant())
{
    Action action;
    action.kind = kind;
    action.data = data;
    page->HandleAction(action);
}

} // namespace

class tst_GWelcome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void listHeights_data();
    void listHeights();
    void nameAndPathRowsActAlike_data();
    void nameAndPathRowsActAlike();
    void projectDocumentByExactPath();
    void withoutProject_data();
    void withoutProject();
    void failedAddIsShown();
    void unreadablePdfToldOnce();
    void sixthDocumentWhileOpen();
    void tabSwitchLoadsAgain();
    void greeting_data();
    void greeting();
    void projectLabel();
    void buttons();

private:
    QString Picture(const QString &name);
    void AddRecent(int kind, const QString &path, const char *name, const char *type);

    QTemporaryDir dir;
    RecordingPresenter presenter;
    // Created in init and deleted in cleanup. page stays null until a test builds one, and
    // deleting null in cleanup does nothing.
    FakeMainWindow *window = nullptr;
    GWelcome *page = nullptr;
};

void tst_GWelcome::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The type strings registered here are the ones AddRecent and AddDocument pass. Entries with
    // "image" or "pdf" can become documents, and an entry with no type cannot.
    RegisterDocumentType("image",
                         [](Project *owner) -> Document * { return Image::Create(owner); });
    RegisterDocumentType("pdf", [](Project *owner) -> Document * { return Pdf::Create(owner); });
    RegisterProjectElements(new XMLProvider);
    // Web views get the fake backend, whose PageCalls list records navigations without loading
    // anything.
    SetBrowserBackendFactory(FakeBrowser::Make);
    Settings::SetFilePath(dir.filePath("settings.xml"));
}

void tst_GWelcome::cleanupTestCase()
{
    // Database providers are released once, after every test has closed its project.
    DBProvider::ReleaseAll();
}

void tst_GWelcome::init()
{
    presenter.shown.clear();
    presenter.details.clear();
    // Destroying the settings before each test gives it empty recent lists, filled afresh by
    // AddRecent.
    Settings::Destroy();
    window = new FakeMainWindow;
    window->createProjects = false;
}

void tst_GWelcome::cleanup()
{
    delete page;
    page = nullptr;
    if (Project *project = Project::Current())
        project->SetModified(false);
    Project::Close(false);
    QTest::qWait(10); // the window's collector takes the closed project
    delete window;
    Settings::Destroy();
}

// Writes an 8 by 8 white PNG and returns its path. Tests that add or open a document need a file
// that really exists.
QString tst_GWelcome::Picture(const QString &name)
{
    const QString path = dir.filePath(name);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(path, "PNG");
    return path;
}

// FILE_PATH and NAME are always set. The type is set only when given, so a null type makes an
// entry the project refuses to add. kind picks the recent list.
void tst_GWelcome::AddRecent(int kind, const QString &path, const char *name, const char *type)
{
    StringProperty entry;
    entry.Set("FILE_PATH", path.toUtf8().constData());
    entry.Set("NAME", name);
    if (type)
        entry.Set("type", type);
    Settings::Instance()->AddRecent(kind, &entry);
}

void tst_GWelcome::listHeights_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<int>("documents");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one each") << 1 << 1;
    QTest::newRow("full") << 5 << 3;
}

// Each entry is two rows; a list is exactly as high as its rows, an empty one collapses.
void tst_GWelcome::listHeights()
{
    QFETCH(int, projects);
    QFETCH(int, documents);
    for (int i = 0; i < projects; ++i)
        AddRecent(ActionProjectOpened, QStringLiteral("/p/%1.qxp").arg(i), "project", nullptr);
    for (int i = 0; i < documents; ++i)
        AddRecent(ActionDocumentAdded, QStringLiteral("/d/%1.png").arg(i), "doc", "image");
    page = new GWelcome;
    page->resize(1000, 800);
    // Fills the lists from the settings. The project-document list stays empty because no project
    // is open.
    page->RefreshRecentTab();
    Ui::GWelcome *form = page->Form();
    const struct
    {
        QListView *list;
        int entries;
    } lists[]
        = {{form->lstProject, projects}, {form->lstImages, documents}, {form->lstProjectImages, 0}};
    for (const auto &shown : lists) {
        // Two rows per entry, name then path: 5 projects give 10 rows, and no entries give 0.
        QCOMPARE(shown.list->model()->rowCount(), 2 * shown.entries);
        // Row height is taken from the first row and is 0 for an empty list, so an empty list's
        // expected maximum height is 0. For example, 5 entries with 17-pixel rows give 2 × 5 × 17
        // = 170.
        const int row = shown.entries ? shown.list->sizeHintForRow(0) : 0;
        QVERIFY(!shown.entries || row > 0);
        QCOMPARE(shown.list->maximumHeight(), 2 * shown.entries * row);
        // Each list may take half the page width less 30: (1000 − 30) / 2 = 485.
        QCOMPARE(shown.list->maximumWidth(), (1000 - 30) / 2);
    }
    // Laid out, each is given just that height: no least height of the form's pushes a short
    // list over the heading below it.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    for (const auto &shown : lists)
        QCOMPARE(shown.list->height(), shown.list->maximumHeight());
    // Entries list newest first, so with 5 projects row 1 is the path of the last added,
    // "/p/4.qxp".
    if (projects) // newest first, name above path
        QCOMPARE(form->lstProject->model()->index(1, 0).data().toString(),
                 QStringLiteral("/p/%1.qxp").arg(projects - 1));
}

void tst_GWelcome::nameAndPathRowsActAlike_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    for (const char *list : {"lstProject", "lstImages"}) {
        // Rows 2 and 3 are the name and path of the second entry.
        QTest::addRow("%s name", list) << list << 2;
        QTest::addRow("%s path", list) << list << 3;
    }
}

void tst_GWelcome::nameAndPathRowsActAlike()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    const QString older = Picture("older.png");
    const QString wanted = Picture("wanted.png");
    // Added in this order and listed newest first, "wanted" is the second entry in both lists. The
    // document named newest.png points at older.png's file.
    AddRecent(ActionProjectOpened, "/p/wanted.qxp", "wanted", nullptr);
    AddRecent(ActionProjectOpened, "/p/newest.qxp", "newest", nullptr);
    AddRecent(ActionDocumentAdded, wanted, "wanted.png", "image");
    AddRecent(ActionDocumentAdded, older, "newest.png", "image");
    // A project must be open, or a document click would not add anything.
    QCOMPARE(Project::New(dir.filePath("p").toUtf8().constData()), 0);
    page = new GWelcome;
    auto *view = page->findChild<QListView *>(list);
    const QModelIndex index = view->model()->index(row, 0);
    // The slot name is built from the list name, so one body covers all four rows.
    QMetaObject::invokeMethod(page, qPrintable("on_" + list + "_clicked"),
                              Q_ARG(QModelIndex, index));
    if (list == "lstProject") {
        // A project row only asks the window to open that path; either row of the entry gives the
        // same call.
        QCOMPARE(window->calls, QStringList{"OpenProject /p/wanted.qxp"});
    } else {
        const std::vector<ProjectDocument *> &documents = Project::Current()->Documents();
        QCOMPARE(int(documents.size()), 1);
        QCOMPARE(QString::fromUtf8(documents[0]->Value("FILE_PATH")), wanted);
    }
    QCOMPARE(presenter.shown, QStringList());
}

// "/a/p.png" is its own document, never the "/a/p.png2" added before it.
void tst_GWelcome::projectDocumentByExactPath()
{
    QCOMPARE(Project::New(dir.filePath("q").toUtf8().constData()), 0);
    Project *project = Project::Current();
    const QString longer = Picture("p.png2");
    const QString shorter = Picture("p.png");
    QCOMPARE(project->AddDocument(longer.toUtf8().constData(), "image"), 0);
    QCOMPARE(project->AddDocument(shorter.toUtf8().constData(), "image"), 0);
    page = new GWelcome;
    ActionRecorder recorder({ActionOpenWebDocument});
    recorder.SetCopier(ActionOpenWebDocument, [](const Action &a) {
        Document *document = a.data.value<Document *>();
        return QVariantMap{{"path", QString::fromUtf8(document->Value("FILE_PATH"))}};
    });
    QAbstractItemModel *model = page->Form()->lstProjectImages->model();
    QCOMPARE(model->rowCount(), 4);
    page->on_lstProjectImages_clicked(model->index(3, 0));
    page->on_lstProjectImages_clicked(model->index(0, 0));
    // The opening goes through the event bus, so the recorder waits for both actions instead of
    // reading them at once.
    QVERIFY(recorder.WaitFor(ActionOpenWebDocument, 2));
    QCOMPARE(recorder.At(0).fields.value("path").toString(), shorter);
    QCOMPARE(recorder.At(1).fields.value("path").toString(), longer);
    QCOMPARE(int(project->Documents().size()), 2); // shown, not added again
}

void tst_GWelcome::withoutProject_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("recent documents") << "lstImages";
    QTest::newRow("project documents") << "lstProjectImages";
}

void tst_GWelcome::withoutProject()
{
    QFETCH(QString, list);
    AddRecent(ActionDocumentAdded, Picture("a.png"), "a.png", "image");
    page = new GWelcome;
    QMetaObject::invokeMethod(page, qPrintable("on_" + list + "_clicked"),
                              Q_ARG(QModelIndex, page->Form()->lstImages->model()->index(0, 0)));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(!Project::Current());
}

// An entry the project refuses (no type) says so instead of doing nothing.
void tst_GWelcome::failedAddIsShown()
{
    AddRecent(ActionDocumentAdded, Picture("untyped.png"), "untyped.png", nullptr);
    QCOMPARE(Project::New(dir.filePath("r").toUtf8().constData()), 0);
    page = new GWelcome;
    // Row 1 is the path row of the only entry, whose missing type makes the project refuse it.
    page->on_lstImages_clicked(page->Form()->lstImages->model()->index(1, 0));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(Project::Current()->Documents().empty());
}

// A recent PDF that has become unreadable: one box, the one that names the file.
void tst_GWelcome::unreadablePdfToldOnce()
{
    const QString path = dir.filePath("notes.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are not a PDF, so the "pdf" type cannot read the file.
    file.write("not a PDF at all\n");
    file.close();
    AddRecent(ActionDocumentAdded, path, "notes.pdf", "pdf");
    QCOMPARE(Project::New(dir.filePath("p").toUtf8().constData()), 0);
    // Cleared here so the final check shows that the failed add left the project unmodified.
    Project::Current()->SetModified(false);
    page = new GWelcome;
    page->on_lstImages_clicked(page->Form()->lstImages->model()->index(1, 0));
    QCOMPARE(presenter.shown.size(), 1);
    // The one message's details name the file with native separators.
    QVERIFY(presenter.details.value(0).contains(QDir::toNativeSeparators(path)));
    QVERIFY(Project::Current()->Documents().empty());
    QVERIFY(!Project::Current()->IsModified());
}

// The settings drop the oldest of six recent documents while the page shows them: the page
// keeps drawing and answering clicks from its own copies.
void tst_GWelcome::sixthDocumentWhileOpen()
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << Picture(QStringLiteral("doc%1.png").arg(i));
    for (int i = 0; i < 5; ++i)
        AddRecent(ActionDocumentAdded, paths[i], "doc", "image");
    QCOMPARE(Project::New(dir.filePath("s").toUtf8().constData()), 0);
    page = new GWelcome;
    page->resize(1000, 800);
    page->show();
    QListView *list = page->Form()->lstImages;
    page->Form()->tbWelcome->setCurrentIndex(1);
    // Grabbing forces the list to paint now, before and after the settings change under it.
    list->grab();
    // A sixth document reaches the settings over the bus, and they keep only five of six.
    QCOMPARE(Project::Current()->AddDocument(paths[5].toUtf8().constData(), "image"), 0);
    QTest::qWait(20); // the settings take the new document from the bus
    QCOMPARE(int(Settings::Instance()->recentImages.size()), 5);
    // The page still shows ten rows from its own copies of the five entries, none of them empty.
    QCOMPARE(list->model()->rowCount(), 10);
    for (int row = 0; row < 10; ++row)
        QVERIFY(!list->model()->index(row, 0).data().toString().isEmpty());
    list->grab();
    // Row 9 is the path row of the fifth and oldest entry, paths[0], which the settings have just
    // dropped.
    page->on_lstImages_clicked(list->model()->index(9, 0)); // the dropped oldest entry
    QCOMPARE(QString::fromUtf8(Project::Current()->Documents().back()->Value("FILE_PATH")),
             paths[0]);
    // The settings learn of the re-added document through the bus, so the check retries until
    // paths[0] is first again.
    QTRY_COMPARE(QString::fromUtf8(Settings::Instance()->recentImages.front()->Value("FILE_PATH")),
                 paths[0]);
    Deliver(page, ActionShowAccount);
    // After ActionShowAccount the list is rebuilt from the settings, and row 1 now holds paths[0]
    // as the newest path.
    QCOMPARE(list->model()->index(1, 0).data().toString(), paths[0]);
    // The project holds two documents, doc5 and doc0, giving four rows.
    QCOMPARE(page->Form()->lstProjectImages->model()->rowCount(), 4);
    list->grab();
}

// Every switch to the help or news tab loads its page again, over https; the wizard's tab
// loads nothing.
void tst_GWelcome::tabSwitchLoadsAgain()
{
    page = new GWelcome;
    QTabWidget *tabs = page->Form()->tbWelcome;
    QCOMPARE(tabs->currentIndex(), 1);
    FakeBrowser *help = FakeBrowser::Of(page->HelpView()->WebView());
    FakeBrowser *news = FakeBrowser::Of(page->NewsView()->WebView());
    QVERIFY(help->PageCalls().isEmpty());
    // Starting from index 1, each index differs from the one before it, so every assignment is a
    // real switch. Indexes 0 and 2 are entered twice each, matching the two navigations expected
    // per web view, and the returns to index 1 add none.
    for (int index : {0, 1, 0, 2, 1, 2})
        tabs->setCurrentIndex(index);
    QCOMPARE(help->PageCalls().filter("navigate").size(), 2);
    QCOMPARE(news->PageCalls().filter("navigate").size(), 2);
    QVERIFY(help->PageCalls().first().startsWith("navigate https://"));
    QCOMPARE(news->PageCalls().first(), QStringLiteral("navigate ") + GWelcome::NewsUrl());
    QVERIFY(GWelcome::NewsUrl().startsWith("https://") && GWelcome::NewsUrl().endsWith("/blog"));
}

void tst_GWelcome::greeting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("greeting");
    // The base greeting is the style registry's text entry 16; the rows add to it or keep it as it
    // is.
    const QString welcome = StyleRegistry::Text(16);
    QTest::newRow("logged in") << int(ActionAccountChanged) << 0
                               << welcome + " <b>&lt;b&gt;x&lt;/b&gt;</b>";
    // A nonzero status, or a login-state action, leaves just the base greeting.
    QTest::newRow("failed login") << int(ActionAccountChanged) << 112 << welcome;
    QTest::newRow("login state") << int(ActionLoginState) << 0 << welcome;
}

// A user name from the server shows as typed, never as markup.
void tst_GWelcome::greeting()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, greeting);
    page = new GWelcome;
    GlyphUser user;
    user.SetLogin(QStringLiteral("<b>x</b>"), QString());
    user.SetStatus(0);
    // The first delivery logs the user in, so each row starts from the bold greeting and the
    // second action changes it or not.
    Deliver(page, ActionAccountChanged, QVariant::fromValue(&user));
    user.SetStatus(status);
    Deliver(page, kind, QVariant::fromValue(&user));
    QCOMPARE(page->Greeting(), greeting);
    QCOMPARE(page->Form()->lbQuillora->text(), greeting);
    // A null user afterwards changes nothing, so the row's greeting remains.
    Deliver(page, ActionAccountChanged, QVariant::fromValue<GlyphUser *>(nullptr));
    QCOMPARE(page->Greeting(), greeting);
}

void tst_GWelcome::projectLabel()
{
    page = new GWelcome;
    QLabel *label = page->Form()->lbCurrentProject;
    QCOMPARE(Project::New(dir.filePath("<i>named</i>").toUtf8().constData()), 0);
    Project *project = Project::Current();
    // A project name with markup checks that the label shows it as plain text.
    project->Set("NAME", "<i>named</i>");
    Deliver(page, ActionProjectOpened, QVariant::fromValue(project));
    QCOMPARE(label->text(), QStringLiteral("<i>named</i>"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    label->ensurePolished();
    // 75 and 50 are Qt's Bold and Normal weights: bold while a project is open, normal after it
    // closes.
    QCOMPARE(label->font().weight(), 75);
    QCOMPARE(page->Form()->lstProjectImages->model()->rowCount(), 0);
    Deliver(page, ActionProjectClosed, QVariant::fromValue(project));
    // After closing, the label falls back to the registry's text entry 30.
    QCOMPARE(label->text(), StyleRegistry::Text(30));
    label->ensurePolished();
    QCOMPARE(label->font().weight(), 50);
    QCOMPARE(page->GetTitle(), QStringLiteral("      Welcome      "));
}

void tst_GWelcome::buttons()
{
    page = new GWelcome;
    ActionRecorder recorder({ActionOpenWebDocument});
    recorder.SetCopier(ActionOpenWebDocument, [](const Action &a) {
        Document *document = a.data.value<Document *>();
        QVariantMap fields{{"url", QString::fromUtf8(document->Value("url"))}};
        // The copier deletes the document after reading its url, so the recorder keeps only the
        // string.
        delete document;
        return fields;
    });
    page->Form()->btnNewProject->click();
    page->Form()->btnOpenProject->click();
    page->Form()->btnFeedback->click();
    // Only the two project buttons reach the window. Feedback goes out over the bus as a web
    // document.
    QCOMPARE(window->calls, (QStringList{"on_actionNew_Project", "on_actionOpen_Project"}));
    QVERIFY(recorder.WaitFor(ActionOpenWebDocument));
    QCOMPARE(recorder.At(0).fields.value("url").toString(), GWelcome::FeedbackUrl());
    QVERIFY(GWelcome::FeedbackUrl().startsWith("https://"));
}

QTEST_MAIN(tst_GWelcome)
#include "tst_gwelcome.moc"
