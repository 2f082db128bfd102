/*
 * Runs start-up against a local TLS account server and checks that a saved automatic login logs in
 * when the main window is created and logs out at shutdown. The server's address and the test CA
 * reach the program only through environment variables. Credentials are posted as an event before
 * the window exists. An ActionRecorder waits for the account change. Afterwards the requests the
 * server logged are checked: the login, the thumbnail fetch with the token, and the final logout.
 */
#include "accountpeer.h"
#include "actionrecorder.h"
#include "loopbackserver.h"

#include "geventmanager.h"
#include "glyphuser.h"
#include "logincredentials.h"
#include "logintoken.h"
#include "qglyphmanager.h"
#include "qnorvaneaccount.h"
#include "quillora.h"
#include "remoteplugin.h"
#include "reststream.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program as a user runs it against an account server given by the environment: start
// with a saved automatic login, be logged in, close, be logged out.
class TestAccountStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startLoginClose();
};

void TestAccountStartup::startLoginClose()
{
    QStandardPaths::setTestModeEnabled(true);
    TestPki pki;
    // The CA certificate is written as PEM to the temporary directory, and its path goes into
    // QUILLORA_CA_FILE below.
    QVERIFY2(TestPki::Make(&pki), qPrintable(pki.error));
    QTemporaryDir dir;
    QFile ca(dir.filePath(QStringLiteral("ca.pem")));
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.write(pki.ca.toPem());
    ca.close();

    AccountPeer peer;
    LoopbackServer server(pki);
    server.SetHandler(peer.Handler());
    // Both variables are set before any Startup step runs.
    qputenv("QUILLORA_ACCOUNT_URL", server.Url(QStringLiteral("/QX/norvane")).toUtf8());
    qputenv("QUILLORA_CA_FILE", QFile::encodeName(ca.fileName()));
    RestStream::SetTimeout(5000);

    Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
    Startup::SetIdentity();
    Startup::RegisterProjectElements();
    Startup::LoadSettings();
    // The user saved the login with automatic login at start.
    const QString digest = QString::fromLatin1(AccountPeer::Digest("secret"));
    // The recorder keeps only ActionAccountChanged. Its copier stores the user's Status from each
    // action, which At(0).fields reads below.
    ActionRecorder recorder({ActionAccountChanged});
    recorder.SetCopier(ActionAccountChanged, [](const Action &action) {
        return QVariantMap{{QStringLiteral("status"), action.data.value<GlyphUser *>()->Status()}};
    });
    Startup::EnterBuiltinPlugins();
    GEventManager::Instance()->Post(
        Action(ActionLoginCredentialsChanged, &recorder,
               QVariant::fromValue(LoginCredentials{QStringLiteral("alice"), digest, true})));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();

    std::unique_ptr<Quillora> window(Startup::CreateMainWindow());
    // Up to 20000 ms for one account change; status 0 is the expected value after login.
    QVERIFY(recorder.WaitFor(ActionAccountChanged, 1, 20000));
    QCOMPARE(recorder.At(0).fields.value(QStringLiteral("status")).toInt(), 0);
    QVERIFY(RemotePlugin::Token()->IsSet());
    QCOMPARE(peer.LoggedIn(), 1);
    auto *account
        = dynamic_cast<qNorvaneAccount *>(qGlyphManager::Instance()->FindAccount(nullptr));
    QVERIFY(account);
    QCOMPARE(account->GetToken(), QStringLiteral("tok-1"));

    const LoopbackRequest login = server.Requests().at(0);
    QVERIFY(login.tls);
    // The body holds the digest with pass before user, never the plain password.
    QCOMPARE(login.body, "pass=" + digest.toUtf8() + "&user=alice");
    QVERIFY(!login.body.contains("secret"));
    // The picture was asked for with the token.
    QCOMPARE(server.Requests().at(1).query, QByteArray("data=thumb&token=tok-1"));

    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents();
    // StopWork gets a 1000 ms limit here.
    Startup::StopWork(window.get(), 1000);
    window.reset();
    Startup::Shutdown();
    QCOMPARE(peer.LoggedIn(), 0);
    // The logout is the last request the server saw: it carries the DELETE override header and the
    // token.
    const LoopbackRequest logout = server.Requests().last();
    QCOMPARE(logout.Header("X-HTTP-Method-Override"), QByteArray("DELETE"));
    QCOMPARE(logout.body, QByteArray("token=tok-1"));
    QVERIFY(!RemotePlugin::Token()->IsSet());
}

QTEST_MAIN(TestAccountStartup)
#include "tst_accountstartup.moc"
