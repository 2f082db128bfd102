#pragma once

#include "networkstream.h"
#include "rediscommand.h"

#include <QByteArray>

class QTcpSocket;

// The translation server's connection: requests and replies in the Redis protocol over TCP,
// driven by blocking waits (no event loop needed, so it works on pool threads).
class RedisStream : public NetworkStream<RedisCommand>
{
public:
    enum { ConnectTimeout = 2000, WriteTimeout = 1000, ReadTimeout = 1000 };

    RedisStream();
    // Connects at once (used by the service locator); a failure is not an error here, since
    // the stream reconnects when written.
    RedisStream(const char *host, int port);
    ~RedisStream() override;

    int Write(const char *data, unsigned length) override;
    int Read(char *buffer, int *length) override;
    int WaitForData() override;
    int Open(const Endpoint *endpoint) override;
    int Close() override;

    bool IsConnected() const;
    // Remembers where to connect without connecting: the next write connects.
    void SetEndpoint(const Endpoint *endpoint);

private:
    QTcpSocket *m_socket = nullptr;
    bool m_connected = false;
    // An owned copy of the endpoint: the caller's record may not outlive the stream.
    QByteArray m_host;
    int m_port = 0;
    bool m_hasEndpoint = false;
};
