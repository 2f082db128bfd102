#include "loopbackserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>

// Both Header and HasHeader scan in sent order. Header gives the same empty array for a missing
// header and for one sent with no value, which is why ParseOne checks HasHeader before reading
// Content-Length.
QByteArray LoopbackRequest::Header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

bool LoopbackRequest::HasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

LoopbackReply LoopbackReply::Text(int status, const QByteArray &body, const QByteArray &contentType)
{
    LoopbackReply reply;
    reply.status = status;
    reply.body = body;
    if (!contentType.isEmpty())
        reply.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return reply;
}

LoopbackReply LoopbackReply::Silence()
{
    LoopbackReply reply;
    reply.silent = true;
    return reply;
}

namespace {

// Statuses not listed, such as 418, go out as "418 Status" unless the reply sets its own reason.
QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool RunOpenssl(const QString &folder, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("openssl could not be started");
        return false;
    }
    // A start failure, a run past 30 s, a crash or a nonzero exit all count as failure. The
    // message names the first argument, the openssl subcommand, plus all the merged output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2")
                     .arg(arguments.value(0), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QStringList NewKeyArguments()
{
    // An EC key on the P-256 curve, written without a passphrase (-nodes) so Make can load
    // server.key directly; the key is read back as QSsl::Ec to match.
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

} // namespace

bool TestPki::Make(TestPki *pki, bool selfSigned)
{
    // The folder and everything openssl writes there are removed when dir goes out of scope, after
    // the certificates and key are already held in memory.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        pki->error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString folder = dir.path();
    const QString names = QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost");
    QStringList ca
        = QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKeyArguments()
          + QStringList{
              QStringLiteral("-keyout"), QStringLiteral("ca.key"),
              QStringLiteral("-out"),    QStringLiteral("ca.pem"),
              QStringLiteral("-days"),   QStringLiteral("2"),
              QStringLiteral("-subj"),   QStringLiteral("/CN=Loopback Test CA"),
              QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
              QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
    if (!RunOpenssl(folder, ca, &pki->error))
        return false;
    // Here the server certificate signs itself. ca.pem is still made above but plays no part in
    // it, so a client trusting only ca cannot verify the server.
    if (selfSigned) {
        QStringList server
            = QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + NewKeyArguments()
              + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                            QStringLiteral("-out"),    QStringLiteral("server.pem"),
                            QStringLiteral("-days"),   QStringLiteral("2"),
                            QStringLiteral("-subj"),   QStringLiteral("/CN=127.0.0.1"),
                            QStringLiteral("-addext"), names};
        if (!RunOpenssl(folder, server, &pki->error))
            return false;
    } else {
        // Otherwise a request is made with a new key and signed by the CA with server.ext's
        // extensions; -CAcreateserial lets openssl write the serial file it needs into the same
        // folder.
        QStringList request
            = QStringList{QStringLiteral("req")} + NewKeyArguments()
              + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                            QStringLiteral("-out"),    QStringLiteral("server.csr"),
                            QStringLiteral("-subj"),   QStringLiteral("/CN=127.0.0.1")};
        if (!RunOpenssl(folder, request, &pki->error))
            return false;
        QFile extensions(folder + QStringLiteral("/server.ext"));
        if (!extensions.open(QIODevice::WriteOnly)) {
            pki->error = QStringLiteral("cannot write the extension file");
            return false;
        }
        extensions.write(names.toUtf8()
                         + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment"
                           "\nextendedKeyUsage=serverAuth\n");
        extensions.close();
        QStringList sign = {QStringLiteral("x509"),
                            QStringLiteral("-req"),
                            QStringLiteral("-in"),
                            QStringLiteral("server.csr"),
                            QStringLiteral("-CA"),
                            QStringLiteral("ca.pem"),
                            QStringLiteral("-CAkey"),
                            QStringLiteral("ca.key"),
                            QStringLiteral("-CAcreateserial"),
                            QStringLiteral("-out"),
                            QStringLiteral("server.pem"),
                            QStringLiteral("-days"),
                            QStringLiteral("2"),
                            QStringLiteral("-extfile"),
                            QStringLiteral("server.ext")};
        if (!RunOpenssl(folder, sign, &pki->error))
            return false;
    }
    const QList<QSslCertificate> caList = QSslCertificate::fromPath(folder + "/ca.pem");
    const QList<QSslCertificate> serverList = QSslCertificate::fromPath(folder + "/server.pem");
    QFile keyFile(folder + QStringLiteral("/server.key"));
    // An empty or unreadable output fails even when every openssl run exited 0; only the first
    // certificate in each file is kept.
    if (caList.isEmpty() || serverList.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        pki->error = QStringLiteral("openssl wrote no usable certificate");
        return false;
    }
    pki->ca = caList.first();
    pki->server = serverList.first();
    pki->serverKey = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (pki->serverKey.isNull()) {
        pki->error = QStringLiteral("the server key cannot be read");
        return false;
    }
    return true;
}

class LoopbackServerPrivate
{
public:
    bool https = false;
    QSslCertificate certificate;
    QSslKey key;

    QThread *thread = nullptr;
    QTcpServer *listener = nullptr; // lives on the server thread and is used there only
    quint16 port = 0;               // under mutex, like everything the threads share
    bool started = false;
    // Used together with started, so a notify sent before Start begins waiting is not lost.
    std::condition_variable startedCondition;

    mutable std::mutex mutex;
    std::deque<LoopbackReply> queue;
    // Used when the queue is empty and no handler is set: 404, an empty body and no Content-Type
    // header, since Text adds none for an empty type.
    LoopbackReply defaultReply = LoopbackReply::Text(404, QByteArray(), QByteArray());
    LoopbackServer::Handler handler;
    QList<LoopbackRequest> requests;
    int connections = 0;

    void Start();
    void Stop();
    void Accept(qintptr descriptor);
    LoopbackReply Answer(const LoopbackRequest &request);
};

namespace {

// Replaces QTcpServer's default handling, which would wrap the descriptor in a plain QTcpSocket
// for nextPendingConnection, with Accept, which wraps it in a QSslSocket.
class Listener : public QTcpServer
{
public:
    explicit Listener(LoopbackServerPrivate *d)
        : m_d(d)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { m_d->Accept(descriptor); }

private:
    LoopbackServerPrivate *m_d;
};

// Reads requests off one connection and writes the scripted replies, one at a time.
class Connection : public QObject
{
public:
    // Parented to the socket, so it is destroyed with it; the socket deletes itself after
    // disconnecting, or goes with the listener when the server stops.
    Connection(LoopbackServerPrivate *d, QSslSocket *socket)
        : QObject(socket)
        , m_d(d)
        , m_socket(socket)
    {
        QObject::connect(socket, &QIODevice::readyRead, this, [this] { Read(); });
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    }

    void Read()
    {
        // Bytes are appended even while busy or silent. The loop answers every whole request
        // already buffered, so pipelined requests get their replies in order.
        m_buffer += m_socket->readAll();
        while (!m_busy && !m_silent && ParseOne()) {
        }
    }

private:
    // Takes one whole request off the buffer and answers it; false when more bytes are needed.
    bool ParseOne()
    {
        // Nothing is consumed until the blank line after the headers arrives; an incomplete
        // request is parsed again from its start on each later read.
        const int headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        LoopbackRequest request;
        request.tls = m_socket->isEncrypted();
        const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // For "/a/b?x=1" the path is "/a/b" and the query "x=1"; a target without '?' gives an
        // empty query.
        const int question = request.target.indexOf('?');
        request.path = question < 0 ? request.target : request.target.left(question);
        request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append(
                    qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
        }
        int consumed = headerEnd + 4;
        // Chunked framing wins when both headers appear; with neither, the body stays empty.
        if (request.Header("Transfer-Encoding").toLower().contains("chunked")) {
            int at = consumed;
            for (;;) {
                const int lineEnd = m_buffer.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                // The size is hex, with any ";extension" cut off: "1a;x=y" gives 26.
                const int size
                    = m_buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toInt(&ok, 16);
                if (!ok || size < 0)
                    return Fail();
                // A chunk needs its size line's CRLF, its data and a trailing CRLF. For
                // "5\r\nhello\r\n0\r\n\r\n" the first chunk needs 1 + 2 + 5 + 2 = 10 bytes and at
                // becomes 10; the zero chunk needs 11 + 2 + 0 + 2 = 15, so consumed is 15.
                if (m_buffer.size() < lineEnd + 2 + size + 2)
                    return false;
                request.body += m_buffer.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
                if (size == 0)
                    break;
            }
            consumed = at;
        } else if (request.HasHeader("Content-Length")) {
            bool ok = false;
            const int length = request.Header("Content-Length").toInt(&ok);
            if (!ok || length < 0)
                return Fail();
            if (m_buffer.size() < consumed + length)
                return false;
            request.body = m_buffer.mid(consumed, length);
            consumed += length;
        }
        m_buffer.remove(0, consumed);

        // Answer records the request before choosing a reply, so silent and delayed requests still
        // appear in Requests.
        const LoopbackReply reply = m_d->Answer(request);
        if (reply.silent) {
            // The connection stays open, but later requests on it are only buffered, never parsed
            // or recorded.
            m_silent = true;
            return false;
        }
        if (reply.delayMs > 0) {
            // While the timer runs, the Read loop stops, which keeps replies in request order.
            // When it fires and the connection stays open, Read answers whatever arrived
            // meanwhile. The timer's context is this Connection, so it never fires after the
            // Connection is gone.
            m_busy = true;
            QTimer::singleShot(reply.delayMs, this, [this, reply] {
                m_busy = false;
                if (Write(reply))
                    Read();
            });
            return false;
        }
        return Write(reply);
    }

    bool Fail()
    {
        m_socket->write(
            "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
        m_silent = true;
        return false;
    }

    // Sends the reply; false when the connection is being closed.
    bool Write(const LoopbackReply &reply)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                          + (reply.reason.isEmpty() ? ReasonPhrase(reply.status) : reply.reason)
                          + "\r\n";
        for (const auto &header : reply.headers)
            head += header.first + ": " + header.second + "\r\n";
        QByteArray body = reply.body;
        bool close = false;
        // A cut reply always closes the connection afterwards, whatever its framing.
        if (reply.truncateAt >= 0) {
            body = body.left(reply.truncateAt);
            close = true;
        }
        switch (reply.framing) {
        case LoopbackReply::ContentLength:
            // The header states the whole body's length: with 100 bytes and truncateAt 40 it says
            // 100, then 40 bytes and the close follow.
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            break;
        case LoopbackReply::NoContentLength:
            head += "Connection: close\r\n";
            close = true;
            break;
        case LoopbackReply::Chunked: {
            head += "Transfer-Encoding: chunked\r\n";
            // A cut stream stops inside a chunk: its size line promised more than came.
            QByteArray chunked;
            const int step = qMax(1, reply.chunkSize);
            for (int at = 0; at < reply.body.size(); at += step) {
                const QByteArray piece = reply.body.mid(at, step);
                chunked += QByteArray::number(piece.size(), 16) + "\r\n";
                // Size lines use the uncut body. With 2500 bytes, chunkSize 1000 and truncateAt
                // 1500, the first chunk goes whole, the second line says 3e8 (1000) but only 500
                // bytes follow, and no zero chunk is added.
                if (at + piece.size() > body.size()) {
                    chunked += piece.left(body.size() - at);
                    break;
                }
                chunked += piece + "\r\n";
            }
            if (reply.truncateAt < 0)
                chunked += "0\r\n\r\n";
            body = chunked;
            break;
        }
        }
        m_socket->write(head + "\r\n" + body);
        // After a closing reply nothing more is parsed; false stops both Read's loop and the
        // delayed callback from reading on.
        if (close) {
            m_silent = true;
            m_socket->disconnectFromHost();
            return false;
        }
        return true;
    }

    LoopbackServerPrivate *m_d;
    QSslSocket *m_socket;
    QByteArray m_buffer;
    bool m_busy = false;   // a delayed reply is pending
    bool m_silent = false; // nothing more is read or written on this connection
};

} // namespace

namespace {

// Owns the listening socket for the life of its event loop. The hand-over to the test's
// thread goes through a std::mutex, which the thread sanitizer sees (Qt's blocking calls it
// does not).
class ServerThread : public QThread
{
public:
    explicit ServerThread(LoopbackServerPrivate *d)
        : m_d(d)
    {
    }

protected:
    void run() override
    {
        Listener listener(m_d);
        m_d->listener = &listener;
        // Port 0 lets the system pick a free port. On failure the published port is 0, IsListening
        // reports false and run ends at once without an event loop.
        const bool listening = listener.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard<std::mutex> lock(m_d->mutex);
            m_d->port = listening ? listener.serverPort() : 0;
            m_d->started = true;
        }
        m_d->startedCondition.notify_all();
        if (listening)
            exec();
        // The connections die with the listener, here on their own thread.
        std::lock_guard<std::mutex> lock(m_d->mutex);
        // Cleared under the lock. The guard is destroyed before the Listener declared above it, so
        // the sockets parented to the listener are deleted on this thread after the lock is freed.
        m_d->listener = nullptr;
    }

private:
    LoopbackServerPrivate *m_d;
};

} // namespace

void LoopbackServerPrivate::Start()
{
    thread = new ServerThread(this);
    thread->setObjectName(QStringLiteral("LoopbackServer"));
    thread->start();
    std::unique_lock<std::mutex> lock(mutex);
    // Blocks the constructing thread until run has published a port, 0 on failure, so Port and Url
    // never change once the constructor returns.
    startedCondition.wait(lock, [this] { return started; });
}

void LoopbackServerPrivate::Stop()
{
    // quit ends exec and wait joins the thread, so the listener and every socket are gone before
    // the delete.
    thread->quit();
    thread->wait();
    // Taking the lock the thread released last orders its end before the deletes.
    std::lock_guard<std::mutex> lock(mutex);
    delete thread;
    thread = nullptr;
}

void LoopbackServerPrivate::Accept(qintptr descriptor)
{
    // Runs on the server thread. The socket's parent is the listener, so sockets still open at
    // Stop are deleted with it.
    auto *socket = new QSslSocket(listener);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Attached before encryption starts, so it reads the decrypted bytes once the handshake ends.
    new Connection(this, socket);
    if (!https) {
        std::lock_guard<std::mutex> lock(mutex);
        ++connections;
        return;
    }
    // A TLS connection is counted only once its handshake succeeds, so a client refusing the
    // certificate leaves ConnectionCount unchanged.
    QObject::connect(socket, &QSslSocket::encrypted, socket, [this] {
        std::lock_guard<std::mutex> lock(mutex);
        ++connections;
    });
    // A client that refuses the certificate ends the handshake; the socket then goes away.
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [socket](QAbstractSocket::SocketError) { socket->abort(); });
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->startServerEncryption();
}

LoopbackReply LoopbackServerPrivate::Answer(const LoopbackRequest &request)
{
    // Under the lock the request is recorded, then the queue, the handler and the default reply
    // are tried in that order. The handler is copied out and called after unlocking, so it runs on
    // the server thread and may itself call Enqueue or Requests without blocking on this mutex.
    LoopbackServer::Handler answer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.append(request);
        if (!queue.empty()) {
            LoopbackReply reply = queue.front();
            queue.pop_front();
            return reply;
        }
        if (!handler)
            return defaultReply;
        answer = handler;
    }
    return answer(request);
}

LoopbackServer::LoopbackServer()
    : d(new LoopbackServerPrivate)
{
    d->Start();
}

LoopbackServer::LoopbackServer(const TestPki &pki)
    : d(new LoopbackServerPrivate)
{
    d->https = true;
    d->certificate = pki.server;
    d->key = pki.serverKey;
    d->Start();
}

LoopbackServer::~LoopbackServer()
{
    d->Stop();
}

bool LoopbackServer::IsListening() const
{
    return Port() != 0;
}

quint16 LoopbackServer::Port() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->port;
}

bool LoopbackServer::IsHttps() const
{
    return d->https;
}

QString LoopbackServer::Url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(d->https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port())
        .arg(path);
}

void LoopbackServer::Enqueue(const LoopbackReply &reply)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->queue.push_back(reply);
}

void LoopbackServer::SetDefaultReply(const LoopbackReply &reply)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->defaultReply = reply;
}

void LoopbackServer::SetHandler(const Handler &handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->handler = handler;
}

QList<LoopbackRequest> LoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

int LoopbackServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests.size();
}

int LoopbackServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->connections;
}

bool LoopbackServer::WaitForRequests(int count, int timeoutMs) const
{
    // Polls in rounds: each round runs the caller's events for up to 10 ms so a client on this
    // thread can make progress, then sleeps 2 ms before counting again.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (RequestCount() >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

void LoopbackServer::Clear()
{
    // The handler, the default reply and the connection count are kept.
    std::lock_guard<std::mutex> lock(d->mutex);
    d->requests.clear();
    d->queue.clear();
}
