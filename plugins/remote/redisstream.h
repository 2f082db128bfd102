#pragma once

#include "networkstream.h"
#include "rediscommand.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>

class QHostAddress;
class QTcpSocket;
class StreamAbort;

// The translation server's connection: requests and replies in the Redis protocol over TCP,
// driven by blocking waits (no event loop needed, so it works on pool threads).
class RedisStream : public NetworkStream<RedisCommand>
{
public:
    enum { ConnectTimeout = 2000, WriteTimeout = 1000, ReadTimeout = 1000 };

    // The addresses of a host name, in the order to try them.
    using HostLookup = std::function<QList<QHostAddress>(const QByteArray &host)>;

    RedisStream();
    // Connects at once (used by the service locator); a failure is not an error here, since
    // the stream reconnects when written. A tripped `abort` (not owned; may be null) ends
    // every wait of the stream at once, the host lookup and the connection included.
    RedisStream(const char *host, int port, StreamAbort *abort = nullptr);
    ~RedisStream() override;

    int Write(const char *data, unsigned length) override;
    int Read(char *buffer, int *length) override;
    int WaitForData() override;
    int Open(const Endpoint *endpoint) override;
    int Close() override;

    bool IsConnected() const;
    // Remembers where to connect without connecting: the next write connects.
    void SetEndpoint(const Endpoint *endpoint);

    // Replaces the system's resolver for host names (not for literal addresses); an empty
    // function restores it. For tests.
    static void SetHostLookup(HostLookup lookup);
    // The longest waits of every stream from now on: the connection (host lookup included),
    // a write, a read. For tests; the enum's values are the program's.
    static void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds write,
                            std::chrono::milliseconds read);

private:
    using Deadline = std::chrono::steady_clock::time_point;

    bool aborted() const;
    // Hands the socket to the abort, if any; false when the stream has been aborted.
    bool watch(int descriptor, int *handle);
    void forget(int *handle);
    // The host's addresses, looked up on a thread the stream never waits for beyond the
    // deadline or an abort.
    QList<QHostAddress> lookUp(const QByteArray &host, Deadline deadline);
    // A connected socket to address, or -1; on success *handle watches it.
    int connectTo(const QHostAddress &address, Deadline deadline, int *handle);

    QTcpSocket *m_socket = nullptr;
    bool m_connected = false;
    // An owned copy of the endpoint: the caller's record may not outlive the stream.
    QByteArray m_host;
    int m_port = 0;
    bool m_hasEndpoint = false;
    StreamAbort *m_abort = nullptr;
    int m_watch = -1; // the abort's handle on the socket
};
