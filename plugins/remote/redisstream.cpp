/*
 * Connects to the server over TCP with blocking, deadline-bounded waits, then hands the connected
 * descriptor to a QTcpSocket for writes and reads. Open resolves the host and tries each address
 * in turn until one connects or the shared deadline runs out. Literal addresses are used directly;
 * names are resolved on a detached thread that answers over a socket pair. Each descriptor in use
 * is registered with the optional StreamAbort through watch and released through forget, and
 * aborted() is checked between steps. Write reconnects to the remembered endpoint when needed,
 * while Read and WaitForData only use an existing socket. The timeouts and the lookup hook are
 * process-wide and shared by every stream.
 */
#include "redisstream.h"
#include "redisadapter.h"
#include "streamabort.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Guards lookupHook, which SetHostLookup may replace while lookUp copies it.
std::mutex lookupMutex;
RedisStream::HostLookup lookupHook; // empty: the system's resolver

// Read at each use, so SetTimeouts affects every later connect, write and read of every stream.
// Being atomic, they can change without a lock.
std::atomic<int> connectTimeoutMs{RedisStream::ConnectTimeout};
std::atomic<int> writeTimeoutMs{RedisStream::WriteTimeout};
std::atomic<int> readTimeoutMs{RedisStream::ReadTimeout};

// Resolves a name with getaddrinfo into distinct addresses in resolver order, or an empty list on
// any failure. AI_ADDRCONFIG limits results to address families the machine has configured. A
// resolver that rejects that flag with EAI_BADFLAGS is asked again without it.
QList<QHostAddress> SystemLookup(const QByteArray &host)
{
    QList<QHostAddress> addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    int result = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
    if (result == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        result = ::getaddrinfo(host.constData(), nullptr, &hints, &found);
    }
    if (result != 0)
        return addresses;
    for (const addrinfo *at = found; at; at = at->ai_next) {
        const QHostAddress address(at->ai_addr);
        if (!address.isNull() && !addresses.contains(address))
            addresses << address;
    }
    ::freeaddrinfo(found);
    return addresses;
}

// Clamped at 0 so that a passed deadline makes poll return at once; a negative timeout would make
// poll wait with no limit.
int MsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return int(std::max<long long>(0, left.count()));
}

// True once descriptor has one of events (or an error or hang-up); false at the deadline.
bool WaitFor(int descriptor, short events, std::chrono::steady_clock::time_point deadline)
{
    // Each pass recomputes the remaining time, so a poll interrupted by a signal (EINTR) resumes
    // with what is left of the deadline, not a fresh timeout.
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, MsLeft(deadline));
        if (ready > 0)
            return true;
        // A timeout (0) or any poll error other than EINTR reports false.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Fills a socket address and its length for connect. Returns false for an address that is neither
// IPv4 nor IPv6, such as a null QHostAddress.
bool ToSocketAddress(const QHostAddress &address, int port, sockaddr_storage *to, socklen_t *length)
{
    std::memset(to, 0, sizeof(*to));
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(to);
        in->sin_family = AF_INET;
        in->sin_port = htons(quint16(port));
        // toIPv4Address gives host byte order, hence htonl.
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(to);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(quint16(port));
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof(bytes.c));
        // A scope is either a numeric interface index or an interface name; if_nametoindex gives 0
        // for an unknown name.
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            in6->sin6_scope_id = scope.toUInt(&numeric);
            if (!numeric)
                in6->sin6_scope_id = ::if_nametoindex(scope.toLatin1().constData());
        }
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

} // namespace

void RedisStream::SetHostLookup(HostLookup lookup)
{
    // A lookup already running keeps the copy of the hook it took.
    std::lock_guard<std::mutex> lock(lookupMutex);
    lookupHook = std::move(lookup);
}

void RedisStream::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds write,
                              std::chrono::milliseconds read)
{
    // Counts are truncated to int and apply only to waits that start after the call.
    connectTimeoutMs.store(int(connect.count()));
    writeTimeoutMs.store(int(write.count()));
    readTimeoutMs.store(int(read.count()));
}

RedisStream::RedisStream()
    : NetworkStream<RedisCommand>(new RedisAdapter)
{
}

RedisStream::RedisStream(const char *host, int port, StreamAbort *abort)
    : RedisStream()
{
    // Set before Open so that the first connection can already be aborted. Open's result is
    // ignored: a valid endpoint is remembered even when connecting fails, so Write can retry.
    m_abort = abort;
    const Endpoint endpoint{host, port};
    Open(&endpoint);
}

RedisStream::~RedisStream()
{
    Close();
}

bool RedisStream::IsConnected() const
{
    // Besides m_connected, the socket must still report ConnectedState. A socket Qt has seen
    // disconnect counts as not connected, so the next Write reconnects.
    return m_connected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RedisStream::SetEndpoint(const Endpoint *endpoint)
{
    // Only records the endpoint: nothing is connected or closed. A null endpoint or host clears
    // it, so Write then fails instead of reconnecting. The port is checked only when Write's
    // reconnect calls Open.
    m_hasEndpoint = endpoint && endpoint->host;
    m_host = m_hasEndpoint ? QByteArray(endpoint->host) : QByteArray();
    m_port = m_hasEndpoint ? endpoint->port : 0;
}

bool RedisStream::aborted() const
{
    return m_abort && m_abort->Tripped();
}

bool RedisStream::watch(int descriptor, int *handle)
{
    *handle = -1;
    // Without an abort every descriptor is accepted and the handle stays -1. With one, a negative
    // handle from Watch makes callers give up on the descriptor.
    if (!m_abort)
        return true;
    *handle = m_abort->Watch(descriptor);
    return *handle >= 0;
}

void RedisStream::forget(int *handle)
{
    // *handle ends at -1 whether or not there is an abort.
    if (m_abort)
        m_abort->Forget(*handle);
    *handle = -1;
}

QList<QHostAddress> RedisStream::lookUp(const QByteArray &host, Deadline deadline)
{
    QHostAddress literal;
    // Literal addresses skip resolution. Names are converted to their ASCII-compatible form; a
    // name that cannot be converted gives no addresses.
    if (literal.setAddress(QString::fromUtf8(host)))
        return {literal};
    const QByteArray name = QUrl::toAce(QString::fromUtf8(host));
    if (name.isEmpty())
        return {};
    // The hook is copied under the lock, so the thread below keeps this copy even if SetHostLookup
    // runs meanwhile.
    HostLookup lookup;
    {
        std::lock_guard<std::mutex> lock(lookupMutex);
        lookup = lookupHook;
    }
    // The system's resolver cannot be interrupted and its waits are its own: it runs on a
    // thread that answers over a socket pair, so a caller whose time is up, or whose stream
    // is aborted, closes its end and leaves the lookup to end by itself.
    int ends[2];
    // ends[0] stays with the caller. ends[1] belongs to the thread, which closes it after writing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    int handle = -1;
    // Watching the caller's end lets an abort end the wait below. A stream that is already aborted
    // starts no thread.
    if (!watch(ends[0], &handle)) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    // std::thread throws std::system_error when no thread can be started. Both ends are then
    // closed, the watch is released, and no addresses are returned.
    try {
        // The lambda captures only copies and never touches the stream, so the thread may outlive
        // both this call and the stream. Addresses travel as text lines. MSG_NOSIGNAL turns a send
        // to a closed end into an error that ends the loop, instead of a SIGPIPE.
        std::thread([name, lookup, answer = ends[1]] {
            const QList<QHostAddress> found = lookup ? lookup(name) : SystemLookup(name);
            QByteArray text;
            for (const QHostAddress &address : found)
                text += address.toString().toLatin1() + '\n';
            const char *at = text.constData();
            size_t left = size_t(text.size());
            while (left > 0) {
                const ssize_t sent = ::send(answer, at, left, MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR)
                    continue;
                if (sent <= 0)
                    break; // the asker has gone
                at += sent;
                left -= size_t(sent);
            }
            ::close(answer);
        }).detach();
    } catch (const std::system_error &) {
        ::close(ends[1]);
        forget(&handle);
        ::close(ends[0]);
        return {};
    }

    QByteArray text;
    // whole becomes true only when the thread has closed its end after sending everything (recv
    // returns 0). A timeout, an abort or a receive error leaves it false, and any partial text is
    // dropped.
    bool whole = false;
    while (!aborted() && WaitFor(ends[0], POLLIN, deadline)) {
        char buffer[512];
        // MSG_DONTWAIT keeps the receive from blocking, since poll also reports hang-ups and
        // errors; EAGAIN or EINTR simply goes back to waiting.
        const ssize_t got = ::recv(ends[0], buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        text.append(buffer, int(got));
    }
    // Once ends[0] is closed, the thread's sends fail and it finishes on its own.
    forget(&handle);
    ::close(ends[0]);
    QList<QHostAddress> addresses;
    // Even a complete answer is dropped if an abort tripped while it was being read.
    if (!whole || aborted())
        return addresses;
    for (const QByteArray &line : text.split('\n')) {
        const QHostAddress address(QString::fromLatin1(line));
        if (!address.isNull())
            addresses << address;
    }
    return addresses;
}

int RedisStream::connectTo(const QHostAddress &address, Deadline deadline, int *handle)
{
    *handle = -1;
    sockaddr_storage to;
    socklen_t length = 0;
    // Uses m_port, which Open sets before looking the host up.
    if (!ToSocketAddress(address, m_port, &to, &length))
        return -1;
    // Non-blocking, so connect returns at once with EINPROGRESS and the wait is bounded by the
    // deadline and the abort.
    const int descriptor = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    bool connected = false;
    if (watch(descriptor, handle)) {
        const int result = ::connect(descriptor, reinterpret_cast<const sockaddr *>(&to), length);
        // A non-blocking connect can still complete at once, giving 0.
        connected = result == 0;
        // An abort from here on shuts the connecting socket down, which ends the wait; one
        // that came before the connection started is seen by the check.
        if (!connected && (errno == EINPROGRESS || errno == EINTR) && !aborted()
            && WaitFor(descriptor, POLLOUT, deadline)) {
            // POLLOUT only says the attempt has finished. SO_ERROR tells success (0) from a
            // refused or unreachable peer.
            int error = 0;
            socklen_t size = sizeof(error);
            connected
                = ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
    }
    // An abort that tripped during a successful connect still discards the socket.
    if (connected && !aborted())
        return descriptor;
    forget(handle);
    ::close(descriptor);
    return -1;
}

int RedisStream::Open(const Endpoint *endpoint)
{
    // Any open connection is closed first, even if the new endpoint is then rejected. A null
    // endpoint or host, or a port outside 1..65535, gives 0x50000 and leaves the remembered
    // endpoint unchanged. A valid endpoint is remembered before connecting, so a failed connect
    // still lets Write retry it.
    Close();
    if (!endpoint || !endpoint->host || endpoint->port <= 0 || endpoint->port > 65535)
        return 0x50000;
    m_host = QByteArray(endpoint->host);
    m_port = endpoint->port;
    m_hasEndpoint = true;
    if (aborted())
        return 0x50000;

    // The host lookup counts into the time a connection may take.
    const Deadline deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectTimeoutMs.load());
    // Addresses are tried in lookup order, and all of them share one deadline. For example, with a
    // 2000 ms timeout and a lookup taking 500 ms, the connects together get 1500 ms. A failed
    // address moves on to the next one, but an abort or a spent deadline stops the whole attempt.
    for (const QHostAddress &address : lookUp(m_host, deadline)) {
        int handle = -1;
        const int descriptor = connectTo(address, deadline, &handle);
        if (descriptor < 0) {
            if (aborted() || MsLeft(deadline) == 0)
                break;
            continue;
        }
        auto socket = std::make_unique<QTcpSocket>();
        // QTcpSocket takes over the connected descriptor. If it refuses, the descriptor is closed
        // here and no further addresses are tried.
        if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                         QIODevice::ReadWrite)) {
            forget(&handle);
            ::close(descriptor);
            break;
        }
        m_socket = socket.release();
        // The watch handle is kept so that Close can release it.
        m_watch = handle;
        m_connected = true;
        return 0;
    }
    return 0x50000;
}

int RedisStream::Close()
{
    // The remembered endpoint is kept, so a later Write can reconnect. Returns 0 even when nothing
    // was open.
    delete m_socket;
    m_socket = nullptr;
    // The abort's duplicate goes last: the connection ends when both are closed.
    forget(&m_watch);
    m_connected = false;
    return 0;
}

int RedisStream::Write(const char *data, unsigned length)
{
    if (aborted())
        return 0x50000;
    // Reconnects first when not connected.
    if (!IsConnected()) {
        if (!m_hasEndpoint)
            return 0x50000;
        // Copied because Open assigns m_host from endpoint->host, which would otherwise point into
        // m_host itself.
        const QByteArray host = m_host;
        const Endpoint endpoint{host.constData(), m_port};
        if (Open(&endpoint) != 0)
            return 0x50000;
    }
    if (!m_socket->isWritable())
        return 0x300000;
    qint64 done = 0;
    // Queues every byte, then blocks until the socket's buffer drains. Each wait is bounded by the
    // write timeout: a wait that times out gives 0x200000, and a failed write gives 0x300000.
    while (done < qint64(length)) {
        const qint64 n = m_socket->write(data + done, qint64(length) - done);
        if (n < 0)
            return 0x300000;
        done += n;
    }
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(writeTimeoutMs.load()))
            return 0x200000;
    }
    m_socket->flush();
    return 0;
}

int RedisStream::Read(char *buffer, int *length)
{
    // A null length gives 0x10000 without writing through it.
    if (!length)
        return 0x10000;
    if (!m_socket || !m_socket->isReadable() || !buffer || *length < 0) {
        *length = 0;
        return 0x300000;
    }
    // Takes at most *length bytes, only from what is already buffered, without waiting. *length
    // then holds the count read, which is 0 when nothing was buffered or on failure.
    const qint64 n = m_socket->read(buffer, *length);
    if (n < 0) {
        *length = 0;
        return 0x300000;
    }
    *length = int(n);
    return 0;
}

int RedisStream::WaitForData()
{
    // Returns 0 when bytes are ready to Read, or else waits up to the read timeout. A timeout, an
    // abort or an unusable socket gives 0x300000.
    if (aborted() || !m_socket || !m_socket->isReadable())
        return 0x300000;
    // Bytes already buffered by the socket count as data: waiting for new bytes would lose
    // the tail of a reply larger than the receive buffer.
    if (m_socket->bytesAvailable() > 0)
        return 0;
    return m_socket->waitForReadyRead(readTimeoutMs.load()) ? 0 : 0x300000;
}
