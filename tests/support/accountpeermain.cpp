// A loopback account server to run the program against by hand:
//     build/tests/support/quillora_account_peer [--http]
// prints the environment that points the program at it, then logs each request until stopped.
// The user is "alice" with the password "secret".

#include "accountpeer.h"
#include "loopbackserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>

// Serves HTTPS with a freshly made test PKI by default, or plain HTTP with --http; the export
// lines it prints are meant to be evaluated by a shell.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool plain = arguments.contains(QStringLiteral("--http"));
    std::unique_ptr<LoopbackServer> server;
    if (plain) {
        server.reset(new LoopbackServer);
    } else {
        TestPki pki;
        if (!TestPki::Make(&pki)) {
            std::fprintf(stderr, "%s\n", qPrintable(pki.error));
            return 1;
        }
        // The test CA certificate is written to the temporary directory so its path can be printed
        // as QUILLORA_CA_FILE.
        const QString caPath
            = QDir::temp().filePath(QStringLiteral("quillora-account-peer-ca.pem"));
        QFile ca(caPath);
        if (!ca.open(QIODevice::WriteOnly) || ca.write(pki.ca.toPem()) < 0)
            return 1;
        ca.close();
        server.reset(new LoopbackServer(pki));
        std::printf("export QUILLORA_CA_FILE=%s\n", qPrintable(caPath));
    }
    // If the server failed to start listening, the peer exits with 1 before printing the account
    // URL.
    if (!server->IsListening())
        return 1;
    AccountPeer peer;
    server->SetHandler(peer.Handler());
    std::printf("export QUILLORA_ACCOUNT_URL=%s\n",
                qPrintable(server->Url(QStringLiteral("/QX/norvane"))));
    std::printf("# user alice, password secret; Ctrl-C stops the peer\n");
    std::fflush(stdout);

    // shown counts the requests already printed, so each 200 ms poll prints only the new entries
    // of the server's full list.
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<LoopbackRequest> requests = server->Requests();
        for (; shown < requests.size(); ++shown) {
            const LoopbackRequest &r = requests.at(shown);
            std::printf("%s %s %s\n", r.method.constData(), r.target.constData(),
                        r.body.constData());
        }
        std::fflush(stdout);
    });
    poll.start(200);
    return app.exec();
}
