/*
 * Tests the qNorvaneAccount wrapper against a scripted FakeService. init() builds a fresh wrapper
 * and an ActionRecorder for each test. Each test then posts actions through GEventManager or calls
 * the wrapper directly, and checks the recorded ActionAccountChanged and ActionLoginState
 * snapshots, the settings, and the list of calls the fake saw. Settings live in a temporary
 * directory chosen once in initTestCase(). cleanup() destroys the wrapper before the recorder,
 * flushes posted events and destroys the Settings, so each test starts without leftovers. Several
 * checks need two rounds of sendPostedEvents, because the wrapper's copy of the settings follows
 * only after the settings have handled the action.
 */
#include "actionrecorder.h"

#include "geventmanager.h"
#include "logincredentials.h"
#include "logininfo.h"
#include "qglyphmanager.h"
#include "qnorvaneaccount.h"
#include "settings.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// An account service that answers as told and records what it was asked.
class FakeService : public Norvane::NorvaneAccount
{
public:
    const char *GetName() override { return "FakeAccount"; }
    // Records the exact user and digest so tests can compare them, then answers with loginResult.
    // The mutex matters because loginRacesTheGuiReading calls this from a worker thread while the
    // GUI thread reads.
    int Login(const char *user, const char *digest) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls << QStringLiteral("login %1 %2").arg(user, digest);
        return loginResult;
    }
    int Logout() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls << QStringLiteral("logout");
        return logoutResult;
    }
    // Only the "thumb" key with a non-null thumb yields data. Any other key, or no thumb, returns
    // 0x30000, the same code pseudoKeys expects from the wrapper for a setting that was never
    // saved.
    int GetData(const char *key, void **out, int *length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls << QStringLiteral("data %1").arg(key);
        if (std::strcmp(key, "thumb") != 0 || thumb.isNull())
            return 0x30000;
        // The copy takes one extra byte, the NUL QByteArray keeps after its data, so the buffer
        // reads as a C string. The length reported leaves that byte out. The buffer comes from
        // new[] and is not freed here.
        char *copy = new char[size_t(thumb.size()) + 1];
        std::memcpy(copy, thumb.constData(), size_t(thumb.size()) + 1);
        *out = copy;
        *length = thumb.size();
        return 0;
    }
    QStringList Calls()
    {
        // Returns a copy taken under the lock, so a reader on another thread never iterates the
        // list while Login or Logout appends to it.
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    std::mutex mutex;
    QStringList calls;
    int loginResult = 0;
    int logoutResult = 0;
    QByteArray thumb;
};

// Builds a data URL of a red image. format only names the MIME type and written picks the encoder,
// so the two can disagree, as the "says PNG, holds JPEG" row needs. For example, ("png", "PNG",
// 80x40) gives "data:image/png;base64," followed by the Base64 of an 80x40 PNG.
QByteArray DataUrl(const char *format, const char *written, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, written);
    return QByteArray("data:image/") + format + ";base64," + bytes.toBase64();
}

// Allocated on the heap because it travels inside a posted Action; Login() hands DeleteLoginInfo
// to Post along with it.
LoginInfo *Info(const QString &user, const QString &password)
{
    return new LoginInfo{user, HashPassword(password)};
}

} // namespace

class TestQNorvaneAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void hashPassword_data();
    void hashPassword();
    void loginAndLogoutByActions();
    void failures_data();
    void failures();
    void pseudoKeys_data();
    void pseudoKeys();
    void settingsChangesReachTheCopy();
    void picture_data();
    void picture();
    void closingStopsLogins();
    void automaticLogin_data();
    void automaticLogin();
    void destructorLogsOut();
    void managerWrapsAndClosesFirst();
    void loginRacesTheGuiReading();

private:
    void Login(const QString &user = QStringLiteral("alice"));

    // Set as the settings location in initTestCase, so it lives as long as the test object.
    QTemporaryDir m_dir;
    FakeService m_service;
    // Reset in cleanup before m_recorder and before the Settings are destroyed.
    std::unique_ptr<qNorvaneAccount> m_account;
    std::unique_ptr<ActionRecorder> m_recorder;
};

void TestQNorvaneAccount::initTestCase()
{
    // Qt's test mode keeps standard paths away from the user's real locations.
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(m_dir.filePath(QStringLiteral(".mysettings")));
    qNorvaneAccount::Install();
}

void TestQNorvaneAccount::init()
{
    m_service.calls.clear();
    m_service.loginResult = 0;
    m_service.logoutResult = 0;
    m_service.thumb.clear();
    // Every test gets a new wrapper around the same fake, whose state was reset just above.
    m_account.reset(new qNorvaneAccount(&m_service));
    m_recorder.reset(new ActionRecorder({ActionAccountChanged, ActionLoginState}));
    // Snapshots status and name when the action is recorded, instead of keeping the GlyphUser
    // pointer, which later logins change. A missing user is stored as status -1 and an empty name.
    const auto copyUser = [](const Action &action) {
        GlyphUser *user = action.data.value<GlyphUser *>();
        return QVariantMap{{QStringLiteral("status"), user ? user->Status() : -1},
                           {QStringLiteral("user"), user ? user->User() : QString()}};
    };
    m_recorder->SetCopier(ActionAccountChanged, copyUser);
    m_recorder->SetCopier(ActionLoginState, copyUser);
}

void TestQNorvaneAccount::cleanup()
{
    m_account.reset();
    m_recorder.reset();
    // Delivers whatever this test left queued now, so it cannot reach the next test's wrapper or a
    // destroyed Settings.
    QCoreApplication::sendPostedEvents();
    Settings::Destroy();
}

// Posts a login with password "secret" and waits for one more ActionAccountChanged than were
// recorded before, so it also works after earlier changes. A QVERIFY timeout only returns from
// this helper: the test is marked failed, but the caller goes on.
void TestQNorvaneAccount::Login(const QString &user)
{
    const int before = m_recorder->Count(ActionAccountChanged);
    GEventManager::Instance()->Post(
        Action(ActionLogin, m_account.get(), QVariant::fromValue(Info(user, "secret"))),
        DeleteLoginInfo);
    QVERIFY(m_recorder->WaitFor(ActionAccountChanged, before + 1));
}

void TestQNorvaneAccount::hashPassword_data()
{
    // Each row pairs a password with the lowercase hex MD5 digest HashPassword must return; the
    // first row uses a null QString.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");

    QTest::newRow("empty") << QString() << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("ASCII") << "abc"
                           << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("\u00e9") << "66ddcd97cfdeabb2f6fb8a999b4bc76f";
}

void TestQNorvaneAccount::hashPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);

    QCOMPARE(HashPassword(password), digest);
    // The UTF-8 bytes, never Latin-1: "é" is C3 A9.
    QCOMPARE(HashPassword(password),
             QString::fromLatin1(
                 QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex()));
}

void TestQNorvaneAccount::loginAndLogoutByActions()
{
    // A saved login: the settings follow the account's successful login.
    GEventManager::Instance()->Post(Action(
        ActionLoginCredentialsChanged, m_account.get(),
        QVariant::fromValue(LoginCredentials{QStringLiteral("old"), QStringLiteral("0"), false})));
    QCoreApplication::sendPostedEvents();

    QCOMPARE(m_account->User()->Status(), int(GlyphUser::LoggedOut));
    Login();
    QTest::qWait(100); // nothing else follows
    QCOMPARE(m_recorder->Count(ActionAccountChanged), 1);
    // Status 0 is what a successful login leaves here.
    QCOMPARE(m_recorder->At(0).fields.value("status").toInt(), 0);
    QCOMPARE(m_recorder->At(0).fields.value("user").toString(), QStringLiteral("alice"));
    QCOMPARE(m_recorder->At(0).sender, m_account.get());
    const QString digest = HashPassword(QStringLiteral("secret"));
    // The login comes first, then exactly one thumb fetch, and nothing else.
    QCOMPARE(m_service.Calls(),
             (QStringList{"login alice " + digest, QStringLiteral("data thumb")}));
    StringProperty *saved = Settings::Instance()->loginCredential;
    QVERIFY(saved);
    QCOMPARE(QByteArray(saved->Value("USER")), QByteArray("alice"));
    QCOMPARE(QByteArray(saved->Value("PASS")), digest.toUtf8());
    QCOMPARE(QByteArray(saved->Value("AUTO")), QByteArray("N"));

    GEventManager::Instance()->Post(Action(ActionLogout, m_account.get()));
    QVERIFY(m_recorder->WaitFor(ActionLoginState));
    QCOMPARE(m_recorder->At(1).fields.value("status").toInt(), int(GlyphUser::LoggedOut));
    QCOMPARE(m_service.Calls().last(), QStringLiteral("logout"));

    // Logged out already: nothing reaches the service.
    QCOMPARE(m_account->Logout(), 0x20000);
    // Three calls: login, data thumb and logout; the second Logout added none.
    QCOMPARE(m_service.Calls().size(), 3);
}

void TestQNorvaneAccount::failures_data()
{
    QTest::addColumn<int>("loginResult");
    QTest::addColumn<int>("logoutResult");
    QTest::addColumn<int>("statusAfterLogin");

    // A refused login leaves the service's code as the user's status. A failed logout still
    // returns the service's code, but the status becomes LoggedOut anyway.
    QTest::newRow("refused login keeps its code") << 0xc000000 << 0 << 0xc000000;
    QTest::newRow("failed logout still logs out") << 0 << 0x300000 << 0;
}

void TestQNorvaneAccount::failures()
{
    QFETCH(int, loginResult);
    QFETCH(int, logoutResult);
    QFETCH(int, statusAfterLogin);

    m_service.loginResult = loginResult;
    m_service.logoutResult = logoutResult;
    Login();
    QCOMPARE(m_recorder->At(0).fields.value("status").toInt(), statusAfterLogin);
    QCOMPARE(m_account->User()->Status(), statusAfterLogin);
    if (statusAfterLogin == 0) {
        QCOMPARE(m_account->Logout(), logoutResult);
        QCOMPARE(m_account->User()->Status(), int(GlyphUser::LoggedOut));
    } else {
        QCOMPARE(m_account->Logout(), 0x20000);
    }
    // A null user and a pseudo-key value used as a user both get 0x10000, the same code GetData
    // gives for null or unknown small keys.
    QCOMPARE(m_account->Login(nullptr, "x"), 0x10000);
    QCOMPARE(m_account->Login(reinterpret_cast<const char *>(0xFF01), "x"), 0x10000);
}

void TestQNorvaneAccount::pseudoKeys_data()
{
    // quintptr because the keys are small integers cast to pointers, not strings.
    QTest::addColumn<quintptr>("key");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("Google key") << quintptr(0xFF01) << QByteArray("GoogleKey") << 0
                                << QByteArray("k-1");
    QTest::newRow("Bing client id")
        << quintptr(0xFF02) << QByteArray("BingClientID") << 0 << QByteArray("k-1");
    QTest::newRow("Bing secret") << quintptr(0xFF03) << QByteArray("BingClientSecret") << 0
                                 << QByteArray("k-1");
    QTest::newRow("not saved") << quintptr(0xFF02) << QByteArray("GoogleKey") << 0x30000
                               << QByteArray();
    QTest::newRow("other small value")
        << quintptr(0x1234) << QByteArray("GoogleKey") << 0x10000 << QByteArray();
    QTest::newRow("null") << quintptr(0) << QByteArray("GoogleKey") << 0x10000 << QByteArray();
}

void TestQNorvaneAccount::pseudoKeys()
{
    QFETCH(quintptr, key);
    QFETCH(QByteArray, setting);
    QFETCH(int, result);
    QFETCH(QByteArray, value);

    // Stores "k-1" under setting and refreshes the wrapper's copy directly. Only a key matching
    // the setting returns it: 0xFF02 with only GoogleKey saved gives 0x30000.
    Settings::Instance()->SetTranslateOption(setting.toStdString(), "k-1");
    m_account->RefreshSettings();
    // out starts non-null and length at -1, so the test can tell the wrapper wrote both. On
    // failure out must come back null: a null pointer makes an empty QByteArray, and delete[] on
    // it does nothing.
    void *out = reinterpret_cast<void *>(1);
    int length = -1;
    QCOMPARE(m_account->GetData(reinterpret_cast<const char *>(key), &out, &length), result);
    QCOMPARE(QByteArray(static_cast<const char *>(out)), value);
    // On success length counts the terminating NUL, so "k-1" gives 4; on failure it must be 0. The
    // fake's thumb length, by contrast, leaves the NUL out.
    QCOMPARE(length, value.isNull() ? 0 : value.size() + 1);
    delete[] static_cast<char *>(out);
    // Pseudo keys are answered from the wrapper's copy and never reach the service.
    QVERIFY(m_service.Calls().isEmpty());
}

void TestQNorvaneAccount::settingsChangesReachTheCopy()
{
    // Set without RefreshSettings, so the first read below still finds nothing.
    Settings::Instance()->SetTranslateOption("GoogleKey", "first");
    void *out = nullptr;
    int length = 0;
    // Pool threads read the copy, which follows once the settings announce the change.
    QCOMPARE(m_account->GetData(reinterpret_cast<const char *>(0xFF01), &out, &length), 0x30000);
    GEventManager::Instance()->Post(Action(ActionTranslatorSettingsChanged, m_account.get()));
    // The copy is taken once the settings have seen the action: after the queued events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_account->GetData(reinterpret_cast<const char *>(0xFF01), &out, &length), 0);
    QCOMPARE(QByteArray(static_cast<const char *>(out)), QByteArray("first"));
    delete[] static_cast<char *>(out);
}

void TestQNorvaneAccount::picture_data()
{
    // The rows cover the accepted formats, the 1024-pixel limit on either side, and a MIME type
    // that must match the encoded bytes.
    QTest::addColumn<QByteArray>("thumb");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("PNG") << DataUrl("png", "PNG", QSize(80, 40)) << true;
    QTest::newRow("JPEG") << DataUrl("jpeg", "JPEG", QSize(20, 20)) << true;
    // Qt reads GIF but cannot write it: one red pixel, written by hand.
    QTest::newRow("GIF") << QByteArray("data:image/gif;base64,"
                                       "R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=")
                         << true;
    QTest::newRow("largest side allowed") << DataUrl("png", "PNG", QSize(1024, 8)) << true;
    QTest::newRow("too wide") << DataUrl("png", "PNG", QSize(1025, 8)) << false;
    QTest::newRow("too tall") << DataUrl("png", "PNG", QSize(8, 1025)) << false;
    QTest::newRow("BMP") << DataUrl("bmp", "BMP", QSize(20, 20)) << false;
    QTest::newRow("says PNG, holds JPEG") << DataUrl("png", "JPEG", QSize(20, 20)) << false;
    QTest::newRow("plain address") << QByteArray("https://example.org/me.png") << false;
    QTest::newRow("broken Base64") << QByteArray("data:image/png;base64,@@@") << false;
    QTest::newRow("no Base64 marker") << QByteArray("data:image/png,abc") << false;
}

void TestQNorvaneAccount::picture()
{
    QFETCH(QByteArray, thumb);
    QFETCH(bool, accepted);

    m_service.thumb = thumb;
    Login();
    // A picture is pending after login only if the thumbnail was accepted. Reading Thumbnail
    // consumes it, so it is never pending afterwards.
    QCOMPARE(m_account->User()->HasPendingPicture(), accepted);
    const QPixmap picture = m_account->User()->Thumbnail();
    if (accepted) {
        // Every accepted picture comes back as 64x64, even the 80x40 and 1024x8 ones. Pixel
        // (10,10) must stay clearly red, with room for JPEG loss.
        QCOMPARE(picture.size(), QSize(64, 64));
        const QColor pixel = picture.toImage().pixelColor(10, 10);
        QVERIFY(pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60);
    }
    QVERIFY(!m_account->User()->HasPendingPicture());
}

void TestQNorvaneAccount::closingStopsLogins()
{
    // After ActionAppClosing, a posted login still yields one account change, but with status
    // LoggedOut and no service call; Logout then answers 0x50000.
    GEventManager::Instance()->Post(Action(ActionAppClosing, m_account.get()));
    QCoreApplication::sendPostedEvents();
    Login();
    QCOMPARE(m_recorder->At(0).fields.value("status").toInt(), int(GlyphUser::LoggedOut));
    QVERIFY(m_service.Calls().isEmpty());
    QCOMPARE(m_account->Logout(), 0x50000);
}

void TestQNorvaneAccount::automaticLogin_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("saved with auto-login") << true;
    QTest::newRow("saved without") << false;
}

void TestQNorvaneAccount::automaticLogin()
{
    QFETCH(bool, autoLogin);

    GEventManager::Instance()->Post(
        Action(ActionLoginCredentialsChanged, m_account.get(),
               QVariant::fromValue(
                   LoginCredentials{QStringLiteral("bob"), QStringLiteral("d1"), autoLogin})));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(); // the account's copy follows the settings
    GEventManager::Instance()->Post(Action(ActionShowAccount, m_account.get()));
    if (autoLogin) {
        QVERIFY(m_recorder->WaitFor(ActionAccountChanged));
        // The saved digest "d1" reaches the service as it is, not hashed again.
        QCOMPARE(m_service.Calls().value(0), QStringLiteral("login bob d1"));
        QCOMPARE(m_account->User()->Status(), 0);
    } else {
        // Waits 300 ms for an account change that must not come.
        QVERIFY(!m_recorder->WaitFor(ActionAccountChanged, 1, 300));
        QVERIFY(m_service.Calls().isEmpty());
    }
}

void TestQNorvaneAccount::destructorLogsOut()
{
    // A wrapper that never logged in must not log the service out when destroyed.
    m_account.reset();
    QVERIFY(m_service.Calls().isEmpty());
    m_account.reset(new qNorvaneAccount(&m_service));
    QCOMPARE(m_account->Login("alice", "d"), 0);
    m_account.reset();
    QCOMPARE(m_service.Calls().last(), QStringLiteral("logout"));
}

void TestQNorvaneAccount::managerWrapsAndClosesFirst()
{
    m_account.reset();
    qGlyphManager *manager = qGlyphManager::Instance();
    QCOMPARE(manager->RegisterAccount(&m_service), 0);
    // The name asked for is "Fake" while the fake reports "FakeAccount"; the account found must be
    // a qNorvaneAccount wrapper.
    auto *wrapper = dynamic_cast<qNorvaneAccount *>(manager->FindAccount("Fake"));
    QVERIFY(wrapper);
    QCOMPARE(wrapper->Login("alice", "d"), 0);
    QCOMPARE(wrapper->GetToken(), QString()); // the fake has no token
    // Closing the accounts logs the service out, and afterwards FindAccount(nullptr) finds
    // nothing.
    manager->CloseAccounts();
    QCOMPARE(m_service.Calls().last(), QStringLiteral("logout"));
    QVERIFY(!manager->FindAccount(nullptr));
    qGlyphManager::Release();
}

void TestQNorvaneAccount::loginRacesTheGuiReading()
{
    // With a thumbnail and a saved key, each login also fetches a picture while the GUI thread
    // reads Thumbnail and refreshes settings.
    m_service.thumb = DataUrl("png", "PNG", QSize(16, 16));
    Settings::Instance()->SetTranslateOption("GoogleKey", "k");
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // The worker goes on until the GUI thread has read often enough, however the two
    // threads are scheduled: the reads overlap the logins.
    std::thread worker([this, &done, &reads] {
        for (int i = 0; i < 200 || reads < 50; ++i) {
            m_account->Login(i % 2 ? "alice" : "bob", "d");
            m_account->Logout();
        }
        done = true;
    });
    while (!done) {
        // What the views and the settings read on the GUI thread meanwhile.
        const QString user = m_account->User()->User();
        const int status = m_account->User()->Status();
        // Each read must see a consistent state: status 0 or LoggedOut, and a name that is empty
        // or one of the two in use.
        QVERIFY(status == 0 || status == GlyphUser::LoggedOut);
        QVERIFY(user.isEmpty() || user == "alice" || user == "bob");
        m_account->User()->Thumbnail();
        m_account->RefreshSettings();
        ++reads;
    }
    worker.join();
    // The worker always ends a round with Logout, so the last state must be LoggedOut.
    QCOMPARE(m_account->User()->Status(), int(GlyphUser::LoggedOut));
}

QTEST_MAIN(TestQNorvaneAccount)
#include "tst_qnorvaneaccount.moc"
