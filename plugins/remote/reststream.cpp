/*
 * Sends one RestCommand through a per-stream QNetworkAccessManager and waits for it in a local
 * event loop. Send makes the command visible to Write, which builds the URL or form body, TLS
 * settings and headers and starts the reply. WaitForData runs the loop until the reply ends, a
 * deadline passes or the cancel check says yes. Receive or Read then classify the reply with
 * Outcome and take its body. The timeout, body limit, trusted certificates and cancel check are
 * process-wide statics shared by every stream.
 */
#include "reststream.h"
#include "restadapter.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> s_timeoutMs{RestStream::DefaultTimeoutMs};
std::atomic<int> s_bodyLimit{RestStream::MaxBodyBytes};
std::mutex s_trustedMutex;
QList<QSslCertificate> s_trusted;
std::atomic<RestStream::CancelCheck> s_cancelCheck{nullptr};
// How often a waiting request asks the cancel check.
const int CancelPollMs = 20;

bool CancelRequested()
{
    const RestStream::CancelCheck check = s_cancelCheck.load();
    return check && check();
}

QList<QSslCertificate> Trusted()
{
    std::lock_guard<std::mutex> lock(s_trustedMutex);
    return s_trusted;
}

// TLS 1.2 and later are taken as asked; anything older (0 is SSL 3.0) is gone from the TLS
// library, so the secure protocol set stands in for it.
QSsl::SslProtocol ProtocolFor(int value)
{
    switch (value) {
    case QSsl::TlsV1_2:
    case QSsl::TlsV1_2OrLater:
    case QSsl::TlsV1_3:
    case QSsl::TlsV1_3OrLater:
        return QSsl::SslProtocol(value);
    default:
        return QSsl::SecureProtocols;
    }
}

// An HTTP status came with the error: the answer itself said no (404, 500, ...).
bool IsStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError
               && error <= QNetworkReply::UnknownServerError);
}

} // namespace

// Each stream gets its own manager; the environment certificates are read by the first stream
// only.
RestStream::RestStream()
    : NetworkStream<RestCommand>(new RestAdapter)
    , m_manager(new QNetworkAccessManager)
{
    LoadTrustedCertificatesFromEnvironment();
}

RestStream::~RestStream()
{
    // Dropping the reply first aborts a request still running before its manager goes away.
    DropReply();
    delete m_manager;
}

void RestStream::SetCancelCheck(CancelCheck check)
{
    s_cancelCheck.store(check);
}

void RestStream::SetTimeout(int milliseconds)
{
    // Zero or negative restores the 30000 ms default.
    s_timeoutMs = milliseconds > 0 ? milliseconds : int(DefaultTimeoutMs);
}

int RestStream::Timeout()
{
    return s_timeoutMs;
}

void RestStream::SetBodyLimit(int bytes)
{
    // Values outside 1 to MaxBodyBytes fall back to MaxBodyBytes, so the limit can only be
    // lowered.
    s_bodyLimit = bytes > 0 && bytes <= MaxBodyBytes ? bytes : int(MaxBodyBytes);
}

int RestStream::BodyLimit()
{
    return s_bodyLimit;
}

void RestStream::AddTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    std::lock_guard<std::mutex> lock(s_trustedMutex);
    s_trusted += certificates;
}

bool RestStream::LoadTrustedCertificatesFromEnvironment()
{
    static std::once_flag once;
    static bool loaded = false;
    // Runs once per process, and later calls return what the first found. An unset variable or a
    // file with no certificates leaves loaded false.
    std::call_once(once, [] {
        const QString path = qEnvironmentVariable("QUILLORA_CA_FILE");
        if (path.isEmpty())
            return;
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path);
        if (certificates.isEmpty())
            return;
        AddTrustedCertificates(certificates);
        loaded = true;
    });
    return loaded;
}

int RestStream::Open(const Endpoint *endpoint)
{
    m_endpoint = endpoint;
    return 0;
}

int RestStream::Send(const RestCommand *command)
{
    // Write takes the method, headers and protocol from m_command, which is set only for the span
    // of the base Send; a Write outside it fails with 0x50000.
    m_command = command;
    const int result = AdapterStream<RestCommand>::Send(command);
    m_command = nullptr;
    return result;
}

void RestStream::DropReply()
{
    if (!m_reply)
        return;
    // Disconnecting first keeps the abort's signals from reaching the size handler or a waiting
    // loop; the reply is then deleted at once.
    m_reply->disconnect();
    if (!m_reply->isFinished())
        m_reply->abort();
    delete m_reply;
    m_reply = nullptr;
}

int RestStream::Write(const char *data, unsigned length)
{
    if (!m_endpoint || !m_endpoint->host || !m_command)
        return 0x50000;
    const int method = m_command->GetMethod();
    if (method != RestCommand::Get && method != RestCommand::Post
        && method != RestCommand::PostDelete)
        return 0x50000;
    DropReply();
    m_body.clear();
    m_bodyRead = 0;
    m_tooLarge = false;
    m_timedOut = false;
    m_cancelled = false;
    // Decided once per request: if the check already says yes when the request starts, this
    // request is never cancelled.
    m_cancellable = s_cancelCheck.load() && !CancelRequested();

    const QByteArray encoded(data, int(length));
    QByteArray address(m_endpoint->host);
    if (method == RestCommand::Get && !encoded.isEmpty()) {
        // A base address that has a query of its own gets the parameters after it.
        address += address.contains('?') ? '&' + encoded.mid(1) : encoded;
    }
    // fromEncoded takes the address as already encoded, so the percent-encoded parameters are not
    // encoded a second time.
    QNetworkRequest request(QUrl::fromEncoded(address));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(ProtocolFor(m_command->GetProtocol()));
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Extra authorities are added to the default ones, and peer verification stays on.
    const QList<QSslCertificate> trusted = Trusted();
    if (!trusted.isEmpty())
        ssl.addCaCertificates(trusted);
    request.setSslConfiguration(ssl);
    request.setTransferTimeout(Timeout());
    for (const RestCommand::Pair *p = m_command->Headers(); p; p = p->next)
        request.setRawHeader(p->name, p->value);

    if (method == RestCommand::Get) {
        m_reply = m_manager->get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (method == RestCommand::PostDelete)
            request.setRawHeader("X-HTTP-Method-Override", "DELETE");
        m_reply = m_manager->post(request, encoded);
    }
    if (!m_reply)
        return 0x200000;
    // Stop reading an answer that would not fit instead of holding it all.
    QObject::connect(m_reply, &QNetworkReply::downloadProgress, m_reply,
                     [this, limit = qint64(BodyLimit())](qint64 received, qint64 total) {
                         // Either the bytes so far or the announced total passing the limit aborts
                         // the reply. m_tooLarge lets Outcome report this abort as a size failure
                         // rather than a network one.
                         if (received > limit || total > limit) {
                             m_tooLarge = true;
                             m_reply->abort();
                         }
                     });
    return 0;
}

// Returns 0 whenever a reply exists; how the wait ended is left in m_timedOut, m_cancelled and the
// reply's error for Outcome.
int RestStream::WaitForData()
{
    if (!m_reply)
        return 0x300000;
    if (m_reply->isFinished())
        return 0;
    QEventLoop loop;
    QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout ends a silent peer; this ends one that trickles bytes forever.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [this] {
        m_timedOut = true;
        m_reply->abort();
    });
    // Four transfer timeouts: 120 s with the 30000 ms default.
    deadline.start(4 * Timeout());
    // Closing does not wait for a silent peer: the request is given up as soon as asked.
    QTimer cancel;
    if (m_cancellable) {
        QObject::connect(&cancel, &QTimer::timeout, &loop, [this] {
            if (!m_reply->isFinished() && CancelRequested()) {
                m_cancelled = true;
                m_reply->abort();
            }
        });
        cancel.start(CancelPollMs);
    }
    // Asked once before the loop, so a cancel already requested aborts without waiting a poll
    // period.
    if (m_cancellable && CancelRequested()) {
        m_cancelled = true;
        m_reply->abort();
    } else if (!m_reply->isFinished()) {
        loop.exec();
    }
    return 0;
}

// The size failure is checked first, then timeout, cancel or network error, then the HTTP status.
// An error that carries a status is left to the status check. So 404 gives 0x30000, 204 also gives
// 0x30000, and 201 gives 0.
int RestStream::Outcome() const
{
    if (m_tooLarge)
        return 0x100000;
    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_timedOut || m_cancelled
        || (error != QNetworkReply::NoError && !(IsStatusError(error) && status.isValid())))
        return 0x300000;
    const int code = status.toInt();
    return code >= 200 && code <= 202 ? 0 : 0x30000;
}

QString RestStream::NoAnswerReason() const
{
    // The transfer timeout and our own deadline both end the reply by aborting it, which
    // reads "Operation canceled": say what happened instead.
    if (m_timedOut || (!m_cancelled && m_reply->error() == QNetworkReply::OperationCanceledError))
        return qt_error_string(ETIMEDOUT);
    return m_reply->errorString();
}

// The first call on a finished reply moves its body into m_body and drops the reply; later calls
// hand out successive pieces. A 10-byte body read 4 at a time gives 4, 4 and 2 bytes, returning
// 0x100000, 0x100000, then 0.
int RestStream::Read(char *buffer, int *length)
{
    if (!length)
        return 0x10000;
    if (m_reply) {
        if (!m_reply->isFinished()) {
            *length = 0;
            return 0x100000;
        }
        const int outcome = Outcome();
        if (outcome == 0)
            m_body = m_reply->readAll();
        DropReply();
        if (outcome != 0) {
            *length = 0;
            return outcome;
        }
    } else if (m_bodyRead >= m_body.size()) {
        *length = 0;
        // With no reply and nothing left, an empty body means none was received and gives
        // 0x300000; a fully read one gives 0 with no bytes.
        return m_body.isEmpty() ? 0x300000 : 0;
    }
    const int count = qMax(0, qMin(*length, m_body.size() - m_bodyRead));
    if (buffer && count > 0)
        std::memcpy(buffer, m_body.constData() + m_bodyRead, size_t(count));
    m_bodyRead += count;
    *length = count;
    return m_bodyRead < m_body.size() ? 0x100000 : 0;
}

int RestStream::Receive(RestCommand *command)
{
    if (!command)
        return 0x10000;
    // With no reply, Write never started a request.
    if (!m_reply || WaitForData() != 0)
        return 0x300000;
    const int outcome = Outcome();
    // Status and reason are stored before the outcome is acted on, so callers can tell refused
    // credentials or the network's reason even when the result is an error.
    command->SetHttpStatus(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    command->SetNoAnswer(outcome == 0x300000 ? NoAnswerReason() : QString());
    QByteArray body = outcome == 0 ? m_reply->readAll() : QByteArray();
    DropReply();
    if (outcome != 0)
        return outcome;
    // A second bound on the whole body, independent of the progress handler.
    if (body.size() > BodyLimit())
        return 0x100000;
    // An empty body succeeds with no answers.
    if (body.isEmpty())
        return 0;
    int length = body.size();
    const int decoded = adapter()->Decode(body.constData(), &length, command);
    // An answer that is not a document of the asked format.
    return decoded == 0x100000 ? 0x400000 : decoded;
}
