#pragma once

// A scripted HTTP/HTTPS peer for tests, listening on 127.0.0.1 on a free port in its own
// thread, so a client may block its own thread (a local event loop, a pool thread) while
// the peer answers.
//
//     LoopbackServer server;                        // plain HTTP; Https needs a TestPki
//     server.Enqueue(LoopbackReply::Text(200, "<token>abc</token>", "text/xml"));
//     ... client sends to server.Url("/QX/norvane") ...
//     QVERIFY(server.WaitForRequests(1));
//     LoopbackRequest r = server.Requests().at(0);  // method, path, query, headers, body
//
// Replies are taken from the queue in order, one per request; when the queue is empty the
// handler (SetHandler, run on the server thread) answers, else the default reply (404 with
// an empty body). A reply can drop its Content-Length (the body ends when the connection
// closes), be sent chunked, be cut short (truncateAt: fewer body bytes than its
// Content-Length or its last chunk promised, then close), wait before answering (delayMs) or
// never answer at all (silent).
//
// HTTPS: TestPki::Make writes a CA and a server certificate for 127.0.0.1 and localhost with
// the openssl command-line tool; hand the server the PKI and the client the CA (add it to
// the trusted CAs, never ignore errors). A client that does not trust the CA fails the
// handshake and the server records nothing.
//
// Link `quillora_loopbackserver` (Qt Network only).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

typedef QList<QPair<QByteArray, QByteArray>> LoopbackHeaders;

// One request as the peer read it.
struct LoopbackRequest
{
    QByteArray method;       // "GET", "POST", ...
    QByteArray target;       // the request target as sent: path and query, still encoded
    QByteArray path;         // the target before '?', still encoded
    QByteArray query;        // the target after '?' (no '?'), still encoded; empty when none
    LoopbackHeaders headers; // in the order sent, names as sent
    QByteArray body;         // after Content-Length or chunked framing
    bool tls = false;        // came over an encrypted connection

    // Value of the first header of that name (case-insensitive); empty when absent.
    QByteArray Header(const QByteArray &name) const;
    bool HasHeader(const QByteArray &name) const;
};

// One scripted answer.
struct LoopbackReply
{
    enum Framing {
        ContentLength,   // Content-Length header, connection kept open
        NoContentLength, // no length: the body ends when the peer closes the connection
        Chunked          // Transfer-Encoding: chunked, in pieces of ChunkSize bytes
    };

    int status = 200;
    QByteArray reason;       // empty: a standard phrase for the status
    LoopbackHeaders headers; // sent as given, after the status line
    QByteArray body;
    Framing framing = ContentLength;
    int chunkSize = 1000;
    int truncateAt = -1; // >= 0: send this many body bytes, then close the connection
    int delayMs = 0;     // wait this long before answering
    bool silent = false; // read the request, answer nothing, keep the connection open

    static LoopbackReply Text(int status, const QByteArray &body,
                              const QByteArray &contentType = "text/plain");
    static LoopbackReply Silence();
};

// Certificates made at run time for an HTTPS LoopbackServer.
struct TestPki
{
    QSslCertificate ca;     // the authority a client must trust
    QSslCertificate server; // for 127.0.0.1 and localhost, signed by ca
    QSslKey serverKey;
    QString error; // why Make failed

    // Runs openssl in a temporary folder; selfSigned makes a server certificate that no
    // authority signed (the ca field then holds an unrelated authority). False on failure.
    static bool Make(TestPki *pki, bool selfSigned = false);
};

class LoopbackServerPrivate;

class LoopbackServer
{
public:
    typedef std::function<LoopbackReply(const LoopbackRequest &)> Handler;

    // Plain HTTP.
    LoopbackServer();
    // HTTPS with the PKI's server certificate and key.
    explicit LoopbackServer(const TestPki &pki);
    // Stops listening, drops every connection and joins the thread.
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    bool IsListening() const;
    quint16 Port() const;
    bool IsHttps() const;
    // "http(s)://127.0.0.1:<port>" followed by path (which should start with '/').
    QString Url(const QString &path = QString()) const;

    void Enqueue(const LoopbackReply &reply);
    void SetDefaultReply(const LoopbackReply &reply);
    // Answers requests once the queue is empty; runs on the server thread.
    void SetHandler(const Handler &handler);

    // Every complete request so far, in arrival order.
    QList<LoopbackRequest> Requests() const;
    int RequestCount() const;
    // Connections accepted (TLS: handshakes completed), so a test can tell "nothing sent".
    int ConnectionCount() const;
    // Spins the caller's event loop until count requests arrived or the time is up.
    bool WaitForRequests(int count, int timeoutMs = 5000) const;
    // Forgets the recorded requests and the queued replies.
    void Clear();

private:
    std::unique_ptr<LoopbackServerPrivate> d;
};
