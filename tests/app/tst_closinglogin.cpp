#include "loopbackserver.h"
#include "programrun.h"

#include "accountpeer.h"
#include "geventmanager.h"
#include "logincredentials.h"
#include "reststream.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program closed while its login waits for an account service that took the connection
// and never answers: the close does not wait for the service.
class TestClosingLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closeDuringSilentLogin();
};

void TestClosingLogin::closeDuringSilentLogin()
{
    LoopbackServer server;
    server.SetHandler([](const LoopbackRequest &) { return LoopbackReply::Silence(); });
    qputenv("QUILLORA_ACCOUNT_URL", server.Url(QStringLiteral("/QX/norvane")).toUtf8());
    qputenv("QUILLORA_TRANSLATOR_HOST", "127.0.0.1");
    qputenv("QUILLORA_TRANSLATOR_PORT", "1");
    AnsweringPresenter presenter;
    GPresenter::Install(&presenter);

    QTemporaryDir dir;
    StartProgram(dir.filePath(QStringLiteral(".mysettings")));
    // A saved automatic login: the window's first moments log in.
    const QString digest = QString::fromLatin1(AccountPeer::Digest("secret"));
    GEventManager::Instance()->Post(
        Action(ActionLoginCredentialsChanged, GEventManager::Instance(),
               QVariant::fromValue(LoginCredentials{QStringLiteral("alice"), digest, true})));
    QCoreApplication::sendPostedEvents(); // the settings take it
    QCoreApplication::sendPostedEvents(); // the account reads it from them
    std::unique_ptr<Quillora> window(Startup::CreateMainWindow());
    QVERIFY(server.WaitForRequests(1, 20000));

    QElapsedTimer closing;
    closing.start();
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents();
    StopProgram(window);
    // Waiting for the service would take the client's whole timeout; a loaded machine takes
    // nowhere near as long to close.
    const qint64 took = closing.elapsed();
    QVERIFY2(took < RestStream::DefaultTimeoutMs / 3,
             qPrintable(QStringLiteral("the close took %1 ms").arg(took)));
    // The login the close cut short is no failure to tell the user who is leaving.
    QCOMPARE(presenter.texts, QStringList());
    GPresenter::Install(nullptr);
}

QTEST_MAIN(TestClosingLogin)
#include "tst_closinglogin.moc"
