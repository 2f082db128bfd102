/*
 * Exercises the settings singleton: recent project and document lists, login credentials driven by
 * actions, saving and reloading through an XML provider, and damaged files, planted links,
 * unwritable paths, the default location and a file beside the executable. Before each test, init
 * points the settings at a fresh temporary folder and creates an XMLProvider ahead of any Instance
 * call. After each test, cleanup destroys the singleton, releases the providers and deletes files
 * left outside that folder. Actions reach the settings either directly through HandleAction or
 * posted through GEventManager and then flushed, while readAccount, steered by g_loggedIn, answers
 * for the account.
 */
#include "geventmanager.h"
#include "logincredentials.h"
#include "recordingpresenter.h"
#include "settings.h"
#include "xmlprovider.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

// Stands in for a project or document: the model hands such bags to the settings as
// pointers of its own types, convertible to StringProperty*.
struct FakeDocument : StringProperty
{
};

// Maps each bag, in list order, to its FILE_PATH decoded as UTF-8, or "-" when the key is unset,
// so a recent list compares directly with rows where "-" stands for a project opened without a
// path.
QStringList paths(const std::list<StringProperty *> &list)
{
    QStringList out;
    for (const StringProperty *bag : list) {
        const char *path = bag->Value("FILE_PATH");
        out << (path ? QString::fromUtf8(path) : QStringLiteral("-"));
    }
    return out;
}

// Lists a bag's entries as "key=value" in its own iteration order, which the expected lists below
// give sorted by key; a null bag yields the single entry "null" so an absent credential still
// compares as a list.
QStringList keys(const StringProperty *bag)
{
    QStringList out;
    if (!bag)
        return {"null"};
    for (const auto &entry : *bag)
        out << QString::fromStdString(entry.first + "=" + entry.second);
    return out;
}

// Builds an Action of the given kind; data defaults to an invalid QVariant for actions that carry
// nothing.
Action action(int kind, const QVariant &data = QVariant())
{
    Action a;
    a.kind = kind;
    a.data = data;
    return a;
}

// Wraps the bag as StringProperty* itself, so the receiver needs no conversion, unlike the
// FakeDocument* payloads in recentProjects that rely on the converter registered in initTestCase.
QVariant bagPayload(StringProperty *bag)
{
    return QVariant::fromValue(bag);
}

// The account's answer for kind 59: a logged-in user "ann" with digest "d1", or a failure.
bool g_loggedIn = true;
// Fills in the user and digest even when returning false, so the login test shows that a failed
// answer's values are not taken.
bool readAccount(const QVariant &, QString *user, QString *digest)
{
    *user = QStringLiteral("ann");
    *digest = QStringLiteral("d1");
    return g_loggedIn;
}

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only, so on failure the calling test records the
// failure but runs on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// Where a settings file beside the executable would sit; that lies outside the temporary folder,
// which is why cleanup removes such files by hand.
QString besideExecutable()
{
    return QCoreApplication::applicationDirPath() + "/.mysettings";
}

// Every file of the settings' name beside the executable, kept copies and half-written
// ones included.
QStringList filesBesideExecutable()
{
    // Hidden is needed because the name starts with a dot; sorting by name keeps before-and-after
    // lists comparable.
    return QDir(QCoreApplication::applicationDirPath())
        .entryList({".mysettings*"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

int fileMode(const QString &path)
{
    struct stat st;
    // Only the permission bits, so 0600 and 0644 compare directly, or -1 when stat fails; stat
    // follows links, which is why plantedLinkIsReplaced also checks that the path is no longer a
    // link.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// Lets QVariant hold FakeDocument*, the source type of the converter registered in initTestCase.
Q_DECLARE_METATYPE(FakeDocument *)

class tst_Settings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void recentProjects_data();
    void recentProjects();
    void recentDocumentsKeepType();
    void login();
    void saveAndLoad();
    void sevenRecentElementsKeepLastFive();
    void malformedFileIsKeptAside();
    void keptCopySurvivesMissingFile();
    void plantedLinkIsReplaced();
    void savedOnClosing();
    void unwritableFileToldOnce_data();
    void unwritableFileToldOnce();
    void defaultLocation();
    void fileBesideExecutable_data();
    void fileBesideExecutable();
    void withoutProvider();

private:
    // Replaced in each init; QTemporaryDir removes its folder and contents when destroyed, so no
    // file carries over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Settings::initTestCase()
{
    // Redirects QStandardPaths to test locations, so the default settings path never touches the
    // real user configuration and cleanup may delete that folder.
    QStandardPaths::setTestModeEnabled(true);
    QMetaType::registerConverter<FakeDocument *, StringProperty *>();
    // Every ActionAccountChanged in these tests is answered by readAccount.
    Settings::SetAccountReader(readAccount);
}

void tst_Settings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before any Instance call, so each test's first load looks in an empty folder unless the
    // test writes a file first.
    Settings::SetFilePath(m_dir->filePath(".mysettings"));
    new XMLProvider;
    // Reset because the login test turns it off.
    g_loggedIn = true;
}

void tst_Settings::cleanup()
{
    // After Destroy, the next Instance builds and loads the settings anew.
    Settings::Destroy();
    DBProvider::ReleaseAll();
    // Files beside the executable and in the user's configuration folder lie outside m_dir, so
    // they are removed here.
    for (const QString &name : filesBesideExecutable())
        QFile::remove(QCoreApplication::applicationDirPath() + '/' + name);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).removeRecursively();
}

void tst_Settings::recentProjects_data()
{
    QTest::addColumn<QStringList>("opened"); // "-" opens a project without FILE_PATH
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("newest first") << QStringList{"a", "b"} << QStringList{"b", "a"};
    // After a, b, c the list is c, b, a; opening a again matches its entry, so nothing is added
    // and the order stays.
    QTest::newRow("reopened keeps its place")
        << QStringList{"a", "b", "c", "a"} << QStringList{"c", "b", "a"};
    // The list holds five: opening 6 drops 1, the oldest.
    QTest::newRow("five newest of six")
        << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"6", "5", "4", "3", "2"};
    // A project without FILE_PATH matches nothing, not even another such project, so both are
    // added: the later one first, the earlier one last.
    QTest::newRow("without a path never matches")
        << QStringList{"-", "a", "-"} << QStringList{"-", "a", "-"};
    // Paths are compared byte for byte, so two paths differing only in case make two entries.
    QTest::newRow("byte comparison")
        << QStringList{"/p/A.qxp", "/p/a.qxp"} << QStringList{"/p/a.qxp", "/p/A.qxp"};
}

void tst_Settings::recentProjects()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, expected);

    Settings *settings = Settings::Instance();
    for (const QString &path : opened) {
        // Each project is destroyed at the end of its iteration while the list is read afterwards,
        // so the test passes only if the settings keep their own copies.
        FakeDocument project;
        project.Set("NAME", "name");
        project.Set("type", "not copied for projects");
        if (path != "-")
            project.Set("FILE_PATH", path.toUtf8().constData());
        settings->HandleAction(action(ActionProjectOpened, QVariant::fromValue(&project)));
    }
    QCOMPARE(paths(settings->recentProjects), expected);
    // Project opens leave the recent image list untouched.
    QVERIFY(settings->recentImages.empty());
    // The newest entry has no "type" key: for projects that key is not kept.
    QCOMPARE(keys(settings->recentProjects.front()).filter("type").size(), 0);
}

void tst_Settings::recentDocumentsKeepType()
{
    Settings *settings = Settings::Instance();
    StringProperty document;
    document.Set("FILE_PATH", "/data/scan.png");
    document.Set("NAME", "scan.png");
    document.Set("type", "image");
    document.Set("VIEW", "10 10");
    settings->HandleAction(action(ActionDocumentAdded, bagPayload(&document)));
    settings->HandleAction(action(ActionDocumentAdded, QVariant(42))); // not a bag: ignored
    QCOMPARE(int(settings->recentImages.size()), 1);
    // Only FILE_PATH, NAME and type are kept from the document; VIEW is dropped.
    QCOMPARE(keys(settings->recentImages.front()),
             (QStringList{"FILE_PATH=/data/scan.png", "NAME=scan.png", "type=image"}));
}

void tst_Settings::login()
{
    Settings *settings = Settings::Instance();

    // A successful login without saved credentials changes nothing.
    settings->HandleAction(action(ActionAccountChanged));
    QVERIFY(!settings->loginCredential);

    // Auto-login off: no "AUTO" at all.
    settings->HandleAction(action(ActionLoginCredentialsChanged,
                                  QVariant::fromValue(LoginCredentials{"bob", "d0", false})));
    // With auto-login off, USER and PASS are kept and no AUTO key is written.
    QCOMPARE(keys(settings->loginCredential), (QStringList{"PASS=d0", "USER=bob"}));

    // A failed login keeps them; a successful one takes the account's user and "AUTO" "N".
    g_loggedIn = false;
    settings->HandleAction(action(ActionAccountChanged));
    QCOMPARE(keys(settings->loginCredential), (QStringList{"PASS=d0", "USER=bob"}));
    g_loggedIn = true;
    settings->HandleAction(action(ActionAccountChanged));
    // The account's user and digest replace the saved ones, and AUTO becomes N since auto-login
    // was not on.
    QCOMPARE(keys(settings->loginCredential), (QStringList{"AUTO=N", "PASS=d1", "USER=ann"}));

    settings->HandleAction(action(ActionLoginCredentialsChanged,
                                  QVariant::fromValue(LoginCredentials{"bob", "", true})));
    // An empty digest leaves PASS out entirely, and auto-login on writes AUTO as Y.
    QCOMPARE(keys(settings->loginCredential), (QStringList{"AUTO=Y", "USER=bob"}));
    settings->HandleAction(action(ActionAccountChanged));
    // A successful login keeps the Y and fills PASS from the account.
    QCOMPARE(keys(settings->loginCredential), (QStringList{"AUTO=Y", "PASS=d1", "USER=ann"}));

    // Nothing given: no login stays saved.
    settings->HandleAction(
        action(ActionLoginCredentialsChanged, QVariant::fromValue(LoginCredentials{})));
    QVERIFY(!settings->loginCredential);
}

void tst_Settings::saveAndLoad()
{
    Settings *settings = Settings::Instance();
    // Quotes, angle brackets and an ampersand must survive escaping in the XML file and come back
    // unchanged.
    settings->Set("author", "Ann \"A\" <ann@example.org> & co");
    settings->Set("gGlyphSettings", "false");
    settings->SetTranslateOption("Ancient Greek", "Y");
    // A value containing the sequence that closes a CDATA section must survive the round trip too.
    settings->SetTranslateOption("GoogleKey", "k]]>ey");
    settings->SetTranslateOption("French", "Y");
    // Removed before the save, so it must be absent after the reload.
    settings->RemoveTranslateOption("French");
    for (const char *path : {"/p/one.qxp", "/p/Ελληνικά.qxp"}) {
        StringProperty project;
        project.Set("FILE_PATH", path);
        settings->AddRecent(ActionProjectOpened, &project);
    }
    StringProperty login;
    login.Set("USER", "ann");
    // AddRecent with the login kind sets the saved credential, as the reload below shows.
    settings->AddRecent(ActionLoginCredentialsChanged, &login);

    QCOMPARE(settings->Save(), 0);
    const QString path = Settings::FilePath();
    // The settings file is created owner-only.
    QCOMPARE(fileMode(path), 0600);
    const QByteArray data = readFile(path);
    // Element order in the file: recent projects, then the login, then the translate options.
    QVERIFY(data.indexOf("<RecentProject") < data.indexOf("<LoginCredential"));
    QVERIFY(data.indexOf("<LoginCredential") < data.indexOf("<TranslateOptions"));

    Settings::Destroy();
    settings = Settings::Instance();
    QCOMPARE(QString::fromUtf8(settings->Value("author")),
             QStringLiteral("Ann \"A\" <ann@example.org> & co"));
    QCOMPARE(keys(settings->translateOptions),
             (QStringList{"Ancient Greek=Y", "GoogleKey=k]]>ey"}));
    // The path added last still comes first, so list order survives the save and load, non-ASCII
    // path included.
    QCOMPARE(paths(settings->recentProjects), (QStringList{"/p/Ελληνικά.qxp", "/p/one.qxp"}));
    QCOMPARE(keys(settings->loginCredential), QStringList{"USER=ann"});
}

void tst_Settings::sevenRecentElementsKeepLastFive()
{
    // A hand-written file with seven recent projects, two logins and a second, empty Settings
    // element.
    QByteArray file = "<XMLProvider><Settings source=\"English\">";
    for (int i = 1; i <= 7; ++i)
        file += "<RecentProject FILE_PATH=\"" + QByteArray::number(i) + "\"/>";
    file += "<LoginCredential USER=\"a\"/><LoginCredential USER=\"b\"/>";
    file += "</Settings><Settings source=\"second\"/></XMLProvider>";
    QFile f(Settings::FilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    Settings *settings = Settings::Instance();
    QCOMPARE(settings->Value("source"), "English");
    // Loading keeps the last five in file order, so 1 and 2 are dropped.
    QCOMPARE(paths(settings->recentProjects), (QStringList{"3", "4", "5", "6", "7"}));
    // Only the last LoginCredential element is kept.
    QCOMPARE(keys(settings->loginCredential), QStringList{"USER=b"});
}

void tst_Settings::malformedFileIsKeptAside()
{
    const QString path = Settings::FilePath();
    const QByteArray damaged = "<XMLProvider><Settings source=\"Eng";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(damaged);
    f.close();

    Settings *settings = Settings::Instance();
    // The unreadable file yields empty settings rather than a failure.
    QVERIFY(settings->IsEmpty());
    QCOMPARE(settings->Save(), 0);
    // The damaged bytes end up unchanged in the ".broken" copy, which is owner-only like the
    // settings file.
    QCOMPARE(readFile(path + ".broken"), damaged);
    QCOMPARE(fileMode(path + ".broken"), 0600);
}

// The kept copy of a damaged file stays until the next damaged file replaces it, also
// across runs in which the settings file is simply missing.
void tst_Settings::keptCopySurvivesMissingFile()
{
    const QString path = Settings::FilePath();
    const QByteArray kept = "<XMLProvider><Settings source=\"Eng";
    QFile f(path + ".broken");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kept);
    f.close();
    QVERIFY(!QFile::exists(path));

    // Load reports 0x300 when only the kept copy exists, and leaves that copy as it was.
    QCOMPARE(Settings::Load(), 0x300);
    QCOMPARE(readFile(path + ".broken"), kept);
}

// A link at the settings file is neither read nor written through: the save puts an
// owner-only file in its place and the link's target keeps its content and mode.
void tst_Settings::plantedLinkIsReplaced()
{
    const QString path = Settings::FilePath();
    const QString target = m_dir->filePath("target");
    const QByteArray original = "<XMLProvider><Settings author=\"planted\"/></XMLProvider>";
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write(original);
    t.close();
    // The target gets 0644 so the test can later tell that its mode was not changed.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(QFile::link(target, path));

    Settings *settings = Settings::Instance();
    // The link is not followed on load, so the planted author is not read.
    QCOMPARE(settings->Value("author"), nullptr);
    settings->Set("author", "me");
    QCOMPARE(settings->Save(), 0);

    // The save replaced the link with a regular file rather than writing through it.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(fileMode(path), 0600);
    QVERIFY(readFile(path).contains("author=\"me\""));
    QCOMPARE(readFile(target), original);
    QCOMPARE(fileMode(target), 0644);
}

void tst_Settings::savedOnClosing()
{
    Settings *settings = Settings::Instance();
    settings->Set("target", "Ancient Greek");
    // Set alone writes nothing to disk.
    QVERIFY(!QFile::exists(Settings::FilePath()));
    GEventManager::Instance()->Post(action(ActionAppClosing));
    // QTRY_VERIFY spins the event loop until the posted closing action has saved the file, or its
    // default timeout ends.
    QTRY_VERIFY(QFile::exists(Settings::FilePath()));
    QVERIFY(readFile(Settings::FilePath()).contains("target=\"Ancient Greek\""));
}

void tst_Settings::unwritableFileToldOnce_data()
{
    QTest::addColumn<QString>("file"); // in the test's folder, where "blocker" is a file
    QTest::addColumn<int>("reason");   // the system's error number
    // "blocker" is a plain file, so making a folder under it fails with ENOTDIR.
    QTest::newRow("its folder cannot be made") << "blocker/Quillora/.mysettings" << ENOTDIR;
    // A folder at the settings file's own name makes opening it fail with EISDIR.
    QTest::newRow("a folder in its place") << "taken/.mysettings" << EISDIR;
}

// Settings that cannot be written are told once a run, naming the file and the system's
// reason; the program goes on with them in memory and keeps them once the file can be written.
void tst_Settings::unwritableFileToldOnce()
{
    QFETCH(QString, file);
    QFETCH(int, reason);
    const QString path = m_dir->filePath(file);
    Settings::SetFilePath(path);
    RecordingPresenter presenter;
    Settings *settings = Settings::Instance();
    settings->Set("author", "me");
    // Made after the settings were read, which set aside what they cannot read.
    writeFile(m_dir->filePath("blocker"), "a file, not a folder");
    // Creates the folder that takes the settings file's name for the second row.
    QVERIFY(QDir(m_dir->path()).mkpath("taken/.mysettings"));

    GEventManager::Instance()->Post(action(ActionSaveSettings));
    // Delivers the posted action now, so its save has run before the checks.
    QCoreApplication::sendPostedEvents();
    // One message detail: the file path, a newline and the system's text for the expected error
    // number.
    QCOMPARE(presenter.details, QStringList{path + "\n" + qt_error_string(reason)});
    QCOMPARE(settings->SaveError(), qt_error_string(reason));
    GEventManager::Instance()->Post(action(ActionAppClosing));
    QCoreApplication::sendPostedEvents();
    // The second failure is not shown again: still one message.
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(!settings->SaveError().isEmpty()); // the second save failed too, untold

    // The settings stay in memory despite both failed saves.
    QCOMPARE(settings->Value("author"), "me");
    const QString writable = m_dir->filePath(".mysettings");
    Settings::SetFilePath(writable);
    GEventManager::Instance()->Post(action(ActionSaveSettings));
    QCoreApplication::sendPostedEvents();
    QVERIFY(readFile(writable).contains("author=\"me\""));
    // A successful save clears the stored error and shows nothing.
    QCOMPARE(settings->SaveError(), QString());
    QCOMPARE(presenter.shown.size(), 1);
}

void tst_Settings::defaultLocation()
{
    // The user's own, though the executable's folder is writable (as the build tree is).
    Settings::SetFilePath(QString());
    QCOMPARE(Settings::FilePath(),
             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/.mysettings");
}

void tst_Settings::fileBesideExecutable_data()
{
    QTest::addColumn<QByteArray>("beside"); // the file beside the executable; empty: none
    QTest::addColumn<QByteArray>("user");   // the user's file; empty: none
    QTest::addColumn<QByteArray>("author"); // read at start
    QTest::addColumn<bool>("userSetAside");

    const QByteArray shipped = "<XMLProvider><Settings author=\"shipped\"/></XMLProvider>";
    const QByteArray mine = "<XMLProvider><Settings author=\"mine\"/></XMLProvider>";
    const QByteArray damaged = "<XMLProvider><Settings author=\"sh";
    QTest::newRow("none anywhere") << QByteArray() << QByteArray() << QByteArray() << false;
    QTest::newRow("no user file: starts from the one beside")
        << shipped << QByteArray() << QByteArray("shipped") << false;
    QTest::newRow("user file over the one beside")
        << shipped << mine << QByteArray("mine") << false;
    // A damaged file beside the executable is ignored and, since it is never renamed, not set
    // aside.
    QTest::newRow("damaged file beside: left alone")
        << damaged << QByteArray() << QByteArray() << false;
    // A damaged user file is set aside in its own folder, and the file beside is not read in its
    // place: no author.
    QTest::newRow("damaged user file: set aside in the user's folder")
        << shipped << damaged << QByteArray() << true;
}

// The file beside the executable is read only while the user has none, and never written,
// renamed or copied beside; every save goes to the user's own owner-only file.
void tst_Settings::fileBesideExecutable()
{
    QFETCH(QByteArray, beside);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, author);
    QFETCH(bool, userSetAside);

    Settings::SetFilePath(QString());
    // With the default path selected, this is the user's file in the test-mode configuration
    // folder.
    const QString userPath = Settings::FilePath();
    if (!beside.isEmpty()) {
        writeFile(besideExecutable(), beside);
        QVERIFY(QFile::setPermissions(besideExecutable(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    if (!user.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(userPath).path()));
        writeFile(userPath, user);
    }
    // Snapshot of every settings-named file beside the executable, to show the run adds, renames
    // or removes none.
    const QStringList besideBefore = filesBesideExecutable();

    Settings *settings = Settings::Instance();
    // Value gives null when no author is set; a QByteArray made from null is empty, matching the
    // empty rows.
    QCOMPARE(QByteArray(settings->Value("author")), author);
    settings->Set("source", "Coptic");
    QCOMPARE(settings->Save(), 0);

    QCOMPARE(filesBesideExecutable(), besideBefore);
    if (!beside.isEmpty()) {
        QCOMPARE(readFile(besideExecutable()), beside);
        QCOMPARE(fileMode(besideExecutable()), 0644);
    }
    QCOMPARE(fileMode(userPath), 0600);
    QVERIFY(readFile(userPath).contains("source=\"Coptic\""));
    // The set-aside copy exists only in the damaged-user row, and then holds the damaged bytes
    // unchanged.
    QCOMPARE(QFile::exists(userPath + ".broken"), userSetAside);
    if (userSetAside)
        QCOMPARE(readFile(userPath + ".broken"), user);

    // Read once: from now on the user's file is the one read.
    Settings::Destroy();
    // The file beside now says "changed", but the user's file saved above exists, so the reload
    // still gives the author first read: none in the first row, "shipped" in the second.
    writeFile(besideExecutable(), "<XMLProvider><Settings author=\"changed\"/></XMLProvider>");
    settings = Settings::Instance();
    QCOMPARE(settings->Value("source"), "Coptic");
    QCOMPARE(QByteArray(settings->Value("author")), author);
}

void tst_Settings::withoutProvider()
{
    DBProvider::ReleaseAll();
    // Without a provider Load reports 0x50000, yet Instance still hands out settings.
    QCOMPARE(Settings::Load(), 0x50000);
    Settings *settings = Settings::Instance();
    QVERIFY(settings);
    QCOMPARE(settings->Save(), 0x50000);
    // The failed save writes no file.
    QVERIFY(!QFile::exists(Settings::FilePath()));
}

// QTEST_GUILESS_MAIN runs with a QCoreApplication, since these tests open no widgets.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
