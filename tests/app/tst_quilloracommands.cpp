/*
 * Tests the main window's menu commands: making, opening and saving projects, adding images and
 * PDFs, search, display toggles, side-bar panels, software update and publishing. One
 * AnsweringPresenter is installed for the whole run and reset in init, so every test can read the
 * texts and details of all boxes shown and choose the answer to questions; whileAsking lets a test
 * act while a question is open. Rows turns strings into the pointer array the window's dialog
 * slots take, FilePath reads the current project's FILE_PATH, and OpenPanelClass reports the open
 * side-bar panels. cleanup drops any project unsaved before it destroys the window.
 */
#include "apptestsupport.h"
#include "dbprovider.h"
#include "exportedimage.h"
#include "exportedpdf.h"
#include "exportedwebdoc.h"
#include "gaccountsettings.h"
#include "gbuttonview.h"
#include "gdialogitem.h"
#include "gexportedhtml.h"
#include "glogindialog.h"
#include "gpresenter.h"
#include "gtabbar.h"
#include "gtabviewmanager.h"
#include "gtextinput.h"
#include "menudriver.h"
#include "norvane/norvaneaccount.h"
#include "pdffixtures.h"
#include "project.h"
#include "projectdocument.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "qnorvaneaccount.h"
#include "quillora.h"
#include "results.h"
#include "settings.h"
#include "startup.h"
#include "styleregistry.h"
#include "ui_quillora.h"
#include <QGraphicsProxyWidget>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

#include <cerrno>

namespace {

// Answers every box at once and remembers what it showed.
class AnsweringPresenter : public GPresenter
{
public:
    // Only a box offering Yes counts as a question: it runs whileAsking first and then returns the
    // chosen answer. Every other box gets Ok. texts and details grow together, one entry per box.
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        texts << message.text;
        details << message.informativeText;
        if (message.buttons & QMessageBox::Yes) {
            if (whileAsking)
                whileAsking();
            return answer;
        }
        return QMessageBox::Ok;
    }
    QStringList texts;
    QStringList details;
    // Yes by default; tests set No or Cancel to refuse or abandon a question.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // What happens while a question waits for its answer.
    std::function<void()> whileAsking;
};

// The rows of a path dialog as the slots receive them; a null text is a row without input.
class Rows
{
public:
    // The texts are copied first and the pointers taken into this object's own copy, so they stay
    // valid as long as the Rows lives. A null QString becomes a null pointer, while an empty
    // non-null one keeps its pointer. A copy of a Rows would still point at the original's
    // strings.
    explicit Rows(const QStringList &texts)
        : texts(texts)
    {
        for (QString &text : this->texts)
            pointers.push_back(text.isNull() ? nullptr : &text);
    }
    // The array the dialog slots take, used together with size().
    QString *const *data() const { return pointers.data(); }
    uint32_t size() const { return uint32_t(pointers.size()); }

private:
    QStringList texts;
    std::vector<QString *> pointers;
};

// An account service whose token holds characters a query must not carry raw.
class TokenService : public Norvane::NorvaneAccount
{
public:
    const char *GetName() override { return "Token"; }
    int Login(const char *, const char *) override { return 0; }
    int Logout() override { return 0; }
    // Answers only the token key; any other key gets a nonzero result. The copy has no terminating
    // zero, so its length is known only from outLength.
    int GetData(const char *key, void **out, int *outLength) override
    {
        if (qstrcmp(key, "token") != 0)
            return 0x30000;
        auto *copy = new char[token.size()];
        memcpy(copy, token.constData(), size_t(token.size()));
        *out = copy;
        *outLength = token.size();
        return 0;
    }
    // A blank, ampersand, equals sign, slash and plus, each of which must be percent-encoded
    // inside a query value.
    QByteArray token = "a b&c=d/e+f";
};

// text() hands back a pointer to a QString that the unique_ptr frees after the copy is returned.
QString RowText(const GtextInput *row)
{
    const std::unique_ptr<QString> text(row->text());
    return *text;
}

// Null when no project is open or it has no FILE_PATH value, so comparing it with an expected path
// then fails.
QString FilePath()
{
    Project *project = Project::Current();
    const char *path = project ? project->Value("FILE_PATH") : nullptr;
    return path ? QString::fromUtf8(path) : QString();
}

// The classes of the side-bar panels that are open, in button order.
QString OpenPanelClass(Quillora *window)
{
    QStringList open;
    for (const ButtonDialog *record : window->Form()->gButtonView->Records()) {
        // A record counts only when it is open and its dialog item's proxy holds a widget; the
        // class names are joined with commas.
        if (record->open && record->dialogItem && record->dialogItem->Proxy()->widget())
            open << record->dialogItem->Proxy()->widget()->metaObject()->className();
    }
    return open.join(QLatin1Char(','));
}

} // namespace

// Fixture: presenter is a member installed for the whole run, so it outlives every window; dir
// holds the settings file and the files tests make.
class tst_QuilloraCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;

    // Delivers posted actions so their effects are visible to the next check.
    void Settle() { QCoreApplication::sendPostedEvents(); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
        // Document types and project elements are registered once, before any project is made or
        // opened.
        Startup::RegisterDocumentTypes();
        Startup::RegisterProjectElements();
        GPresenter::Install(&presenter);
    }

    void cleanupTestCase()
    {
        // Uninstalled before the member presenter is destroyed; the database providers are
        // released last.
        GPresenter::Install(nullptr);
        DBProvider::ReleaseAll();
    }

    void init()
    {
        // Presenter state is reset, so each test sees only its own boxes and the default Yes
        // answer.
        presenter.texts.clear();
        presenter.details.clear();
        presenter.answer = QMessageBox::Yes;
        presenter.whileAsking = nullptr;
        window = std::make_unique<Quillora>();
        Settle();
    }

    void cleanup()
    {
        // Dropped unsaved, without a question: a test may leave it changed.
        if (Project::Current()) {
            Project::Current()->SetModified(false);
            Project::Close(false);
        }
        Settle();
        window.reset();
        // Environment variables set by tests are cleared, so a later window does not reach a
        // test's program or URL.
        qunsetenv("QUILLORA_INSTALL_MANAGER");
        qunsetenv("QUILLORA_SEARCH_URL");
    }

    // The rows are location then name. The name plus .qxp is joined to the location with exactly
    // one slash: C:/p/ and C:/p both give C:/p/Book.qxp with folder C:/p. With a null location the
    // file is Book.qxp and the current folder becomes Book.
    void newProjectJoinsRows_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::newRow("location with slash") << QStringList{"C:/p/", "Book"} << "C:/p/Book.qxp"
                                             << "C:/p";
        QTest::newRow("location without slash") << QStringList{"C:/p", "Book"} << "C:/p/Book.qxp"
                                                << "C:/p";
        QTest::newRow("no location") << QStringList{QString(), "Book"} << "Book.qxp"
                                     << "Book";
    }
    void newProjectJoinsRows()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        // Save stays disabled until a project exists.
        QVERIFY(!window->Form()->actionSave_Project->isEnabled());
        // Relative locations are made under the working folder: keep them in the test's own.
        const QString working = QDir::currentPath();
        // The null-location row works relative to the working folder, so the test folder is made
        // current and the old one restored before any check can fail.
        QVERIFY(QDir::setCurrent(dir.path()));
        Rows given(rows);
        window->NewProject(given.data(), given.size());
        QVERIFY(QDir::setCurrent(working));
        QCOMPARE(FilePath(), file);
        QCOMPARE(Quillora::CurrentFolder(), folder);
        Ui::Quillora *f = window->Form();
        // Every project command becomes enabled once a project exists, and no box is shown.
        for (QAction *action : {f->actionAddImage, f->actionRemoveImage, f->actionOpenPdf,
                                f->actionSave_Project, f->actionClose_Project})
            QVERIFY(action->isEnabled());
        QVERIFY(presenter.texts.isEmpty());
    }

    // existing is appended to the project path. .qxp puts a file where the project file would go,
    // and an empty string puts one at the bare path; both set off the single question.
    void newProjectAsksBeforeOverwriting_data()
    {
        QTest::addColumn<QString>("existing"); // relative to the project path
        QTest::addColumn<bool>("yes");
        QTest::newRow("project file, no") << ".qxp" << false;
        QTest::newRow("project file, yes") << ".qxp" << true;
        QTest::newRow("bare path, no") << "" << false;
    }
    void newProjectAsksBeforeOverwriting()
    {
        QFETCH(QString, existing);
        QFETCH(bool, yes);
        const QString base = dir.filePath(QStringLiteral("Taken"));
        QFile file(base + existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        const QString folderBefore = Quillora::CurrentFolder();
        // The overwrite question is answered from the row.
        presenter.answer = yes ? QMessageBox::Yes : QMessageBox::No;

        Rows given({dir.path(), QStringLiteral("Taken")});
        window->NewProject(given.data(), given.size());
        QCOMPARE(presenter.texts.size(), 1);
        QCOMPARE(Project::Current() != nullptr, yes);
        QCOMPARE(window->Form()->actionSave_Project->isEnabled(), yes);
        // Refusing keeps the earlier folder; agreeing moves it to the location row.
        QCOMPARE(Quillora::CurrentFolder(), yes ? dir.path() : folderBefore);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep")); // nothing written before a save
        // Removed so later rows find the path free.
        file.remove();
    }

    // Yes at the question about a changed project whose save then fails: the project stays
    // open and changed, and the user is told why, in the words of Save Project (the file and
    // the system's reason) rather than left guessing.
    void failedSaveIsTold_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Close Project") << "close";
        QTest::newRow("New Project") << "new";
        QTest::newRow("Open Project") << "open";
        QTest::newRow("window close") << "window";
    }
    // Each command meets the changed project first: the presenter answers Yes, the save into the
    // unwritable folder fails, and the command stops there.
    void failedSaveIsTold()
    {
        QFETCH(QString, command);
        // A project whose folder cannot be written.
        QCOMPARE(Project::New("/proc/quillora-nowhere/project"), 0);
        Project *changed = Project::Current();
        changed->SetModified(true);
        // Only New and Open read these rows; the failed save stops them before they are used.
        Rows given({dir.path(), QStringLiteral("Other")});
        if (command == "close")
            window->Form()->actionClose_Project->trigger();
        else if (command == "new")
            window->NewProject(given.data(), given.size());
        else if (command == "open")
            window->OpenProject(given.data(), given.size());
        else
            QVERIFY(!window->close());
        Settle();
        QCOMPARE(Project::Current(), changed);
        QVERIFY(changed->IsModified());
        // The question, then why the save failed.
        QCOMPARE(presenter.texts.size(), 2);
        QCOMPARE(presenter.texts[0],
                 StyleRegistry::ErrorText(ResultMessageIndex(ResultProjectChanged)));
        // A direct Save Project must fail the same way. The second and third boxes match in text
        // and details, and the details start with the save file's name and a line break.
        window->Form()->actionSave_Project->trigger();
        QCOMPARE(presenter.texts.size(), 3);
        QVERIFY2(presenter.details[2].startsWith(changed->SaveFileName() + "\n"),
                 qPrintable(presenter.details[2]));
        QCOMPARE(presenter.texts[1], presenter.texts[2]);
        QCOMPARE(presenter.details[1], presenter.details[2]);
    }

    // OK on the defaults of New Project keeps the project in the user's documents folder,
    // made when missing, which Open Project offers too; the program's folder, shared by all
    // users and not writable once installed, gets nothing.
    void newProjectDefaultsToTheUsersDocuments()
    {
        QTemporaryDir home;
        // HOME points to a temporary folder, so the documents folder is made there and not in the
        // real home.
        const QByteArray homeBefore = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Put back also when a check fails: the later tests must not live in a gone folder.
        const auto restoreHome = qScopeGuard([&homeBefore] { qputenv("HOME", homeBefore); });
        window.reset(); // one window at a time
        // Built after HOME changes, so its default folder comes from the temporary home.
        window = std::make_unique<Quillora>();
        const QDir program(QCoreApplication::applicationDirPath());
        // Everything in the program's folder, hidden entries included, so anything written there
        // shows up as a difference at the end.
        const auto programEntries = [&program] {
            return program.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList programBefore = programEntries();
        const QString folder = home.path() + "/Documents/Quillora";

        // Open Project's dialog has one row, already filled with the documents folder.
        window->on_actionOpen_Project_triggered();
        gInputDialog *open = MenuDriver::OpenInputDialog();
        QVERIFY(open);
        QList<GtextInput *> rows = open->findChildren<GtextInput *>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(RowText(rows[0]), folder);
        open->close();

        // New Project's dialog has two rows, with the location first; OK on the defaults makes the
        // project named Quillora in that folder.
        window->on_actionNew_Project_triggered();
        gInputDialog *create = MenuDriver::OpenInputDialog();
        QVERIFY(create);
        rows = create->findChildren<GtextInput *>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(RowText(rows[0]), folder);
        create->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        Settle();

        QCOMPARE(FilePath(), folder + "/Quillora.qxp");
        // New Project itself makes the folder, before any save.
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(Project::Current()->Save(), 0);
        QVERIFY(QFileInfo(folder + "/Quillora.qxp").isFile());
        QCOMPARE(programEntries(), programBefore);
        QVERIFY(presenter.texts.isEmpty());
    }

    // OpenProject must expand ${app} to the program's folder, as the expected FILE_PATH in the
    // opening row shows.
    void openProject_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("opens");
        QTest::newRow("application folder") << "${app}/projects/demo.qxp" << true;
        QTest::newRow("missing file") << "${app}/projects/none.qxp" << false;
    }
    void openProject()
    {
        QFETCH(QString, given);
        QFETCH(bool, opens);
        const QString projects = QCoreApplication::applicationDirPath() + "/projects";
        QVERIFY(QDir().mkpath(projects));
        // A saved and closed project gives the application-folder row a real file to open.
        QVERIFY(Project::New((projects + "/demo").toUtf8().constData()) == 0);
        QCOMPARE(Project::Current()->Save(), 0);
        Project::Close(false);
        Settle();

        Rows rows({given});
        window->OpenProject(rows.data(), rows.size());
        Settle();
        // Removed right after the open, so no row leaves the file behind.
        QFile::remove(projects + "/demo.qxp");
        QCOMPARE(Project::Current() != nullptr, opens);
        QCOMPARE(presenter.texts.isEmpty(), opens);
        if (opens) {
            QCOMPARE(FilePath(), projects + "/demo.qxp");
            QCOMPARE(Quillora::CurrentFolder(), projects);
        } else {
            // Which file, and why: a recent project whose file is gone is seen as such.
            QCOMPARE(presenter.texts, QStringList{StyleRegistry::ErrorText(1)});
            QCOMPARE(presenter.details,
                     QStringList{projects + "/none.qxp\n" + qt_error_string(ENOENT)});
        }
        QCOMPARE(window->Form()->actionClose_Project->isEnabled(), opens);
    }

    // The missing file warns and adds nothing; without a project the command does nothing and
    // shows no box.
    void addImage_data()
    {
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("warned");
        QTest::newRow("added") << true << true << true << false;
        QTest::newRow("missing file") << true << false << false << true;
        QTest::newRow("no project") << false << true << false << false;
    }
    void addImage()
    {
        QFETCH(bool, project);
        QFETCH(bool, exists);
        QFETCH(bool, added);
        QFETCH(bool, warned);
        // A real 40 by 30 white PNG, so the image can be read when it is added.
        QDir(dir.path()).mkpath(QStringLiteral("pages"));
        const QString page = dir.filePath(QStringLiteral("pages/page.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(page));
        if (project) {
            Rows rows({dir.path(), QStringLiteral("Pages")});
            window->NewProject(rows.data(), rows.size());
        }
        Listener listener({ActionDocumentAdded});
        Rows rows({exists ? page : page + ".gone"});
        window->OpenImage(rows.data(), rows.size());
        Settle();
        QCOMPARE(listener.received.size(), added ? 1 : 0);
        QCOMPARE(!presenter.texts.isEmpty(), warned);
        if (added) {
            // The picture becomes the only document, the current folder moves to its folder, and
            // its tab becomes current.
            QCOMPARE(Project::Current()->Documents().size(), size_t(1));
            QCOMPARE(Quillora::CurrentFolder(), dir.filePath(QStringLiteral("pages")));
            QCOMPARE(window->TabBar()->CurrentDocument(),
                     static_cast<Document *>(Project::Current()->DocumentAt(0)));
        }
    }

    // A path that names no file is named in the warning with the reason: a folder given by
    // mistake says it is a folder. Nothing is added and the current folder stays.
    void addDocumentNamesWhatIsNoFile_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("given"); // in the test's folder
        QTest::addColumn<int>("reason");    // the system's error number
        QTest::addColumn<int>("text");      // the error text of the box's first line
        // folder and missing are the indexes of the error texts expected for the two cases.
        const int folder = 20, missing = ResultMessageIndex(ResultFileMissing);
        QTest::newRow("image: folder") << false << "pages" << EISDIR << folder;
        // The PDF row gives the folder with a trailing slash, which must still be reported as a
        // folder.
        QTest::newRow("pdf: folder") << true << "pages/" << EISDIR << folder;
        QTest::newRow("image: missing") << false << "pages/gone.png" << ENOENT << missing;
        // The PDF's parent folder is missing too, and the reason is the same no-such-file error.
        QTest::newRow("pdf: missing") << true << "gone/b.pdf" << ENOENT << missing;
    }
    void addDocumentNamesWhatIsNoFile()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, given);
        QFETCH(int, reason);
        QFETCH(int, text);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pages")));
        Rows project({dir.path(), QStringLiteral("NoFile")});
        window->NewProject(project.data(), project.size());
        QVERIFY(Project::Current());
        presenter.texts.clear(); // an earlier row saved its project: the overwrite question
        presenter.details.clear();
        const QString folderBefore = Quillora::CurrentFolder();
        Listener listener({ActionDocumentAdded});

        const QString path = dir.filePath(given);
        Rows rows({path});
        if (pdf)
            window->OpenPdf(rows.data(), rows.size());
        else
            window->OpenImage(rows.data(), rows.size());
        Settle();
        QVERIFY(listener.received.isEmpty());
        QCOMPARE(Project::Current()->Documents().size(), size_t(0));
        QCOMPARE(presenter.texts, QStringList{StyleRegistry::ErrorText(text)});
        // The details are the path, a line break, then the system's text for the error number.
        QCOMPARE(presenter.details, QStringList{path + "\n" + qt_error_string(reason)});
        QCOMPARE(Quillora::CurrentFolder(), folderBefore);
    }

    // query is the expected text after the search URL. Blanks are trimmed and each run of them
    // becomes one plus, reserved characters are percent-encoded, and non-ASCII text is
    // percent-encoded as UTF-8 bytes. Blanks alone open nothing.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query"); // null: nothing opens
        QTest::newRow("two blanks") << "a  b"
                                    << "a+b";
        QTest::newRow("ampersand") << "x&y"
                                   << "x%26y";
        QTest::newRow("query syntax") << " c=d#e "
                                      << "c%3Dd%23e";
        QTest::newRow("greek") << QString::fromUtf8("λόγος") << "%CE%BB%CF%8C%CE%B3%CE%BF%CF%82";
        QTest::newRow("blanks only") << "   " << QString();
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, query);
        // The check reads only the URL of the posted document.
        qputenv("QUILLORA_SEARCH_URL", "http://127.0.0.1:9/find?q=");
        GtextInput *field = window->Form()->gtxtSearch;
        field->setText(typed);
        Listener listener({ActionOpenWebDocument});
        // Done posts one ActionOpenWebDocument whose document's url is the base plus the query,
        // and empties the field. For blanks alone nothing is posted and the field keeps its text.
        field->on_btnDone_clicked();
        Settle();
        std::unique_ptr<QString> left(field->text());
        if (query.isNull()) {
            QVERIFY(listener.received.isEmpty());
            QCOMPARE(*left, typed);
            return;
        }
        QCOMPARE(listener.received.size(), 1);
        auto *document = listener.received[0].data.value<Document *>();
        QVERIFY(document);
        QCOMPARE(QString::fromUtf8(document->Value("url")), "http://127.0.0.1:9/find?q=" + query);
        QVERIFY(left->isEmpty());
    }

    // Each toggle is tied to a settings key and a layer number sent to the current page.
    void displayToggles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("layer");
        QTest::newRow("glyphs") << "actionViewGlyphs" << QByteArray("gGlyphSettings") << 1;
        QTest::newRow("words") << "actionViewWords" << QByteArray("gWordSettings") << 2;
        QTest::newRow("translations")
            << "actionViewTranslations" << QByteArray("gTranslationSettings") << 3;
        QTest::newRow("original text")
            << "actionViewErase" << QByteArray("gAreaImageSettings") << 6;
    }
    void displayToggles()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, key);
        QFETCH(int, layer);
        // Two pages, so the test can see the toggle reach only the second one added, which is
        // expected to be current.
        auto *other = new RecordingPage;
        auto *current = new RecordingPage;
        window->TabBar()->AddTab(other);
        window->TabBar()->AddTab(current);
        other->events.clear();
        current->events.clear();
        auto *toggle = window->findChild<QAction *>(action);
        QVERIFY(toggle && toggle->isChecked());
        // Enabled directly, since these toggles are off when no document view is current.
        toggle->setEnabled(true);
        // Unchecking writes false under the key and sends layerN=0 to the current page only: for
        // glyphs, layer1=0. The second trigger writes true and sends layer1=1.
        toggle->trigger();
        QCOMPARE(QByteArray(Settings::Instance()->Value(key.constData())), QByteArray("false"));
        QCOMPARE(current->events, QStringList{QStringLiteral("layer%1=0").arg(layer)});
        QVERIFY(other->events.isEmpty());
        toggle->trigger();
        QCOMPARE(QByteArray(Settings::Instance()->Value(key.constData())), QByteArray("true"));
        QCOMPARE(current->events.last(), QStringLiteral("layer%1=1").arg(layer));
    }

    // panel is the class that must be the only open side-bar panel afterwards; language is the one
    // language announced through ActionLanguageChosen, or none.
    void sideBarCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("language"); // announced first; empty: none
        QTest::newRow("identify") << "actionIdentifyGlyph"
                                  << "GLanguageDialog"
                                  << "HieroGlyph";
        QTest::newRow("recognize") << "actionRecognizeWords"
                                   << "GLanguageDialog"
                                   << "English";
        QTest::newRow("erase") << "actionEraseText"
                               << "GLanguageDialog" << QString();
        QTest::newRow("create") << "actionCreateTranslations"
                                << "GTranslationDialog" << QString();
        QTest::newRow("translate") << "actionTranslateDocument"
                                   << "GLoginDialog" << QString();
        QTest::newRow("multiple") << "actionTranslateMultipleLanguages"
                                  << "GGlyphSelectionDialog" << QString();
        QTest::newRow("search") << "actionSearchHieroglyphs"
                                << "GWordSymbolsDialog" << QString();
    }
    void sideBarCommands()
    {
        QFETCH(QString, action);
        QFETCH(QString, panel);
        QFETCH(QString, language);
        // In a new window the login panel is the only one open.
        QCOMPARE(OpenPanelClass(window.get()), QStringLiteral("GLoginDialog")); // at start
        Listener chosen({ActionLanguageChosen});
        window->findChild<QAction *>(action)->trigger();
        QCOMPARE(OpenPanelClass(window.get()), panel);
        Settle();
        QStringList names;
        // Each announcement carries a Norvane::Language pointer, and its name is compared.
        for (const Action &a : qAsConst(chosen.received))
            names << QString::fromUtf8(a.data.value<Norvane::Language *>()->GetName());
        QCOMPARE(names, language.isEmpty() ? QStringList() : QStringList{language});
    }

    // Account settings opens as a dialog of its own, while the login panel stays the open side-bar
    // panel.
    void accountSettingsKeepsAccountPanelOpen()
    {
        QCOMPARE(OpenPanelClass(window.get()), QStringLiteral("GLoginDialog"));
        window->Form()->actionNorvaneAccount->trigger();
        QCOMPARE(OpenPanelClass(window.get()), QStringLiteral("GLoginDialog"));
        auto *dialog = window->findChild<GAccountSettings *>();
        QVERIFY(dialog && dialog->isVisible());
        dialog->close();
    }

    // script becomes the body of a shell script at the install-manager path. Exit 0 closes the
    // window; a nonzero exit shows one error box whose details are the script's output; a missing
    // program shows the same box with some nonempty reason.
    void softwareUpdate_data()
    {
        QTest::addColumn<QString>("script"); // null: no program there
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("detail");
        QTest::newRow("exit 3") << "echo no updates here; exit 3" << false << "no updates here";
        QTest::newRow("exit 0") << "exit 0" << true << QString();
        QTest::newRow("missing") << QString() << false << QString();
    }
    void softwareUpdate()
    {
        QFETCH(QString, script);
        QFETCH(bool, closes);
        QFETCH(QString, detail);
        QTemporaryDir app;
        // QUILLORA_INSTALL_MANAGER points the command at this path; the missing row writes nothing
        // here.
        const QString program = app.filePath(QStringLiteral("QXinstallManager"));
        if (!script.isNull()) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            file.close();
            // Execute permission for the owner is enough for this process to run the script.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("QUILLORA_INSTALL_MANAGER", program.toUtf8());
        window->show();
        window->Form()->actionSoftware_Update->trigger();
        QVERIFY(window->isVisible()); // the window does not wait for the updater
        if (closes) {
            // Once the updater exits with 0, the window hides by itself and shows no box.
            QTRY_VERIFY(!window->isVisible());
            QVERIFY(presenter.texts.isEmpty());
            return;
        }
        QTRY_COMPARE(presenter.texts.size(), 1);
        QCOMPARE(presenter.texts[0], StyleRegistry::ErrorText(23));
        if (!detail.isNull())
            QCOMPARE(presenter.details[0], detail);
        else
            QVERIFY(!presenter.details[0].isEmpty());
        QVERIFY(window->isVisible());
    }

    void publishEncodesTheToken()
    {
        // %1 is replaced by the account token, percent-encoded: the blank becomes %20, not plus,
        // and &, =, / and + are encoded, so the from parameter stays intact. The published
        // document also keeps the raw token, htmlPath and keywords.
        qputenv("QUILLORA_PUBLISH_URL", "http://127.0.0.1:9/upload?token=%1&from=app");
        // The stack-held service is registered for this test only, and the accounts are closed
        // before it goes out of scope.
        qNorvaneAccount::Install();
        TokenService service;
        qGlyphManager *manager = qGlyphManager::Instance();
        QCOMPARE(manager->RegisterAccount(&service), 0);
        auto *exported = new ExportedWebDoc;
        exported->SetProperty("htmlPath", QStringLiteral("/tmp/x/page.html"));
        exported->SetProperty("keywords", QStringLiteral("stele"));
        // Adding the page makes it the current exported HTML page that Publish acts on.
        auto *page = new GExportedHTML(nullptr, exported);
        window->TabBar()->AddTab(page);
        QCOMPARE(Quillora::CurrentExportedHTML(), page);
        Listener listener({ActionOpenWebDocument});
        // Enabled directly rather than relying on a tab change to enable it.
        window->Form()->actionPublish_HTML->setEnabled(true);
        window->Form()->actionPublish_HTML->trigger();
        Settle();
        manager->CloseAccounts();
        qunsetenv("QUILLORA_PUBLISH_URL");
        QCOMPARE(listener.received.size(), 1);
        auto *published = listener.received[0].data.value<Document *>();
        QVERIFY(published && published->IsA("published"));
        QCOMPARE(QByteArray(published->Value("url")),
                 QByteArray("http://127.0.0.1:9/upload?token=a%20b%26c%3Dd%2Fe%2Bf&from=app"));
        QCOMPARE(QByteArray(published->Value("token")), service.token);
        QCOMPARE(QByteArray(published->Value("htmlPath")), QByteArray("/tmp/x/page.html"));
        QCOMPARE(QByteArray(published->Value("keywords")), QByteArray("stele"));
    }

    // A failed save says which file and why, in the system's words.
    void saveReportsFailure_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("removed"); // the folder goes after the project was made
        QTest::addColumn<QString>("reason");
        QTest::newRow("writable") << "kept" << false << QString();
        // The project is made in gone/deeper and that folder is then deleted, so the save finds no
        // folder; the details must name the file and give the no-such-file text.
        QTest::newRow("folder removed") << "gone/deeper" << true << qt_error_string(ENOENT);
    }
    void saveReportsFailure()
    {
        QFETCH(QString, folder);
        QFETCH(bool, removed);
        QFETCH(QString, reason);
        const QString location = dir.filePath(folder);
        Rows rows({location, QStringLiteral("Kept")});
        window->NewProject(rows.data(), rows.size());
        QVERIFY(Project::Current());
        if (removed)
            QVERIFY(QDir(location).removeRecursively());
        window->Form()->actionSave_Project->trigger();
        // The save writes Kept.qxp only where its folder still exists.
        QCOMPARE(QFile::exists(location + "/Kept.qxp"), !removed);
        if (!removed) {
            QVERIFY(presenter.texts.isEmpty());
            return;
        }
        QCOMPARE(presenter.texts, QStringList{StyleRegistry::ErrorText(1)});
        QVERIFY2(presenter.details.first().contains(location + "/Kept.qxp"),
                 qPrintable(presenter.details.first()));
        QVERIFY2(presenter.details.first().contains(reason), qPrintable(presenter.details.first()));
    }

    // New Project makes the folders its location lacks before anything else; where they cannot
    // be made it says where and why at once, and the open project stays.
    void newProjectMakesItsFolder_data()
    {
        // refused is the path the warning must name. With a file named file, making file/below
        // fails at the file. With plain being a file, the location itself is refused.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("blocker"); // a file made first, relative to the folder
        QTest::addColumn<QString>("refused"); // the folder named by the warning; empty: made
        QTest::addColumn<int>("answer");      // to the question about the open project
        const int no = QMessageBox::No;
        QTest::newRow("missing folders") << "made/deeper" << QString() << QString() << no;
        QTest::newRow("file in the way") << "file/below"
                                         << "file"
                                         << "file/below" << no;
        QTest::newRow("location is a file") << "plain"
                                            << "plain"
                                            << "plain" << no;
        // The open project stays, and the new one's folders are not made.
        QTest::newRow("question cancelled")
            << "made/deeper" << QString() << QString() << int(QMessageBox::Cancel);
    }
    void newProjectMakesItsFolder()
    {
        QFETCH(QString, location);
        QFETCH(QString, blocker);
        QFETCH(QString, refused);
        QFETCH(int, answer);
        QTemporaryDir root;
        if (!blocker.isEmpty()) {
            QFile file(root.filePath(blocker));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A first project is made and marked changed, so any question about it would show as a
        // box.
        Rows before({root.filePath(QStringLiteral("open")), QStringLiteral("Before")});
        window->NewProject(before.data(), before.size());
        Project *open = Project::Current();
        QVERIFY(open);
        open->SetModified(true); // a refusal must not even ask about it
        presenter.answer = QMessageBox::StandardButton(answer);
        // A snapshot of the root, so the cancelled row can show that no folder was made.
        const QStringList entries
            = QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

        Rows rows({root.filePath(location), QStringLiteral("Book")});
        window->NewProject(rows.data(), rows.size());
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(Project::Current(), open);
            QVERIFY(open->IsModified());
            QCOMPARE(presenter.texts, QStringList{StyleRegistry::ErrorText(
                                          ResultMessageIndex(ResultProjectChanged))});
            QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
            open->SetModified(false);
            return;
        }
        // Without a refusal, the missing levels are made and the new project replaces the old one,
        // which the No answer leaves unsaved; its saved file lands inside.
        if (refused.isEmpty()) {
            QVERIFY(QFileInfo(root.filePath(location)).isDir());
            QVERIFY(Project::Current() != open);
            QCOMPARE(FilePath(), root.filePath(location + "/Book.qxp"));
            QCOMPARE(Project::Current()->Save(), 0);
            QVERIFY(QFile::exists(FilePath()));
            return;
        }
        // A refusal keeps the old project, still changed, and shows one box whose details name the
        // blocked path and the not-a-directory reason; the current folder stays the first
        // project's.
        QCOMPARE(Project::Current(), open);
        QVERIFY(open->IsModified());
        QCOMPARE(presenter.texts, QStringList{StyleRegistry::ErrorText(1)});
        const QString details = presenter.details.first();
        QVERIFY2(details.contains(root.filePath(refused)), qPrintable(details));
        QVERIFY2(details.contains(qt_error_string(ENOTDIR)), qPrintable(details));
        QCOMPARE(Quillora::CurrentFolder(), root.filePath(QStringLiteral("open")));
        open->SetModified(false);
    }

    // New takes two null rows and Open takes one.
    void emptyPathsAreRefused_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("new") << false;
        QTest::newRow("open") << true;
    }
    void emptyPathsAreRefused()
    {
        QFETCH(bool, open);
        Rows rows(open ? QStringList{QString()} : QStringList{QString(), QString()});
        if (open)
            window->OpenProject(rows.data(), rows.size());
        else
            window->NewProject(rows.data(), rows.size());
        // Null paths open nothing, show one box and leave Save disabled.
        QVERIFY(!Project::Current());
        QCOMPARE(presenter.texts.size(), 1);
        QVERIFY(!window->Form()->actionSave_Project->isEnabled());
    }

    // view is the viewer class expected. Documents of a project belong to it, while exported ones
    // are owned by the page that shows them.
    void pageViewsOwnDocumentsOutsideAProject_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("inProject");
        QTest::addColumn<QByteArray>("view");
        QTest::newRow("project picture")
            << QByteArray("image") << true << QByteArray("GGlyphImageViewer");
        QTest::newRow("project pdf") << QByteArray("pdf") << true << QByteArray("GPdfiumViewer");
        QTest::newRow("exported picture")
            << QByteArray("exported_image") << false << QByteArray("GExportedImageViewer");
        QTest::newRow("exported pdf")
            << QByteArray("exportedpdf") << false << QByteArray("GExportedPdfiumViewer");
    }
    void pageViewsOwnDocumentsOutsideAProject()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, inProject);
        QFETCH(QByteArray, view);
        // Project pictures and exported documents are made from a path with no file behind it;
        // only the project PDF is written first.
        const QByteArray path = dir.filePath(QStringLiteral("page.x")).toUtf8();
        Document *document = nullptr;
        if (inProject) {
            // A PDF joins a project only when it can be read.
            if (type == "pdf")
                QVERIFY(PdfFixtures::WritePdf(QString::fromUtf8(path), {QSizeF(612, 792)}));
            QCOMPARE(Project::New(dir.filePath(QStringLiteral("Views")).toUtf8().constData()), 0);
            QCOMPARE(Project::Current()->AddDocument(path.constData(), type.constData()), 0);
            document = Project::Current()->DocumentAt(0);
        } else if (type == "exported_image") {
            document = new ExportedImage(path.constData());
        } else {
            document = new ExportedPdf(path.constData());
        }
        // The page is owned by the unique_ptr. ownsDocument must be set only for documents outside
        // a project.
        std::unique_ptr<GTab> page(GTabViewManager::Instance()->CreateView(document, nullptr));
        QVERIFY(page);
        QCOMPARE(QByteArray(page->metaObject()->className()), view);
        QCOMPARE(page->ownsDocument, !inProject);
    }

    // A close that comes while the project is asked about follows the project command that
    // asks, and is then asked about itself, or is refused when no command asks. Once the
    // person has cancelled it, nothing is left over to close the window when a later command
    // ends.
    void cancelledCloseLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("command"); // asked by New Project, or by a Close outside one
        QTest::newRow("during New Project's question") << true;
        QTest::newRow("during a question outside any command") << false;
    }
    // The first question is cancelled, and whileAsking closes the window once while it is open.
    // With a command running, that close waits for the command and then asks its own question,
    // also cancelled, giving two boxes; without a command it is refused and only one box shows.
    void cancelledCloseLeavesNothingBehind()
    {
        QFETCH(bool, command);
        window->show();
        Listener closing({ActionAppClosing});
        Rows first({dir.path(), QStringLiteral("Asked")});
        window->NewProject(first.data(), first.size());
        Project *project = Project::Current();
        QVERIFY(project);
        project->SetModified(true);
        presenter.answer = QMessageBox::Cancel;
        bool closed = false;
        // std::exchange makes only the first question close the window, so the close's own
        // question does not close it again.
        presenter.whileAsking = [&] {
            if (!std::exchange(closed, true))
                window->close();
        };
        Rows next({dir.path(), QStringLiteral("Next")});
        if (command)
            window->NewProject(next.data(), next.size());
        else
            QCOMPARE(Project::Close(true), int(ResultCancelled));
        // A close that followed the command has had its turn, and its question was cancelled.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(presenter.texts.size(), command ? 2 : 1);
        QVERIFY(window->isVisible());
        QCOMPARE(Project::Current(), project);

        presenter.whileAsking = nullptr;
        presenter.answer = QMessageBox::No;
        // A later successful New Project must not set off a close left over from the cancelled
        // one: the window stays visible and no ActionAppClosing is heard.
        window->NewProject(next.data(), next.size());
        QVERIFY(Project::Current() != project);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        QCOMPARE(closing.Kinds(), QList<int>());
    }

    // Without a project, each project command, forced on and triggered, posts nothing, shows no
    // box and opens no window. Only the main window and side-bar panels inside graphics proxies
    // may be visible.
    void projectCommandsWithoutProjectDoNothing()
    {
        Listener listener({ActionProjectClosed, ActionDocumentRemoved, ActionOpenWebDocument});
        Ui::Quillora *f = window->Form();
        for (QAction *action :
             {f->actionSave_Project, f->actionClose_Project, f->actionRemoveImage,
              f->actionAddImage, f->actionOpenPdf, f->actionExportAsImage, f->actionPublish_HTML}) {
            action->setEnabled(true);
            action->trigger();
        }
        Settle();
        QVERIFY(listener.received.isEmpty());
        QVERIFY(presenter.texts.isEmpty());
        // No dialog opened (the side-bar panels live in the bar's scene).
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible() || top == window.get() || top->graphicsProxyWidget(),
                     top->metaObject()->className());
    }
};

QTEST_MAIN(tst_QuilloraCommands)
#include "tst_quilloracommands.moc"
