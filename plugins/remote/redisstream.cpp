#include "redisstream.h"
#include "redisadapter.h"

#include <QTcpSocket>

RedisStream::RedisStream()
    : NetworkStream<RedisCommand>(new RedisAdapter)
{
}

RedisStream::RedisStream(const char *host, int port)
    : RedisStream()
{
    const Endpoint endpoint{host, port};
    Open(&endpoint);
}

RedisStream::~RedisStream()
{
    Close();
}

bool RedisStream::IsConnected() const
{
    return m_connected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RedisStream::SetEndpoint(const Endpoint *endpoint)
{
    m_hasEndpoint = endpoint && endpoint->host;
    m_host = m_hasEndpoint ? QByteArray(endpoint->host) : QByteArray();
    m_port = m_hasEndpoint ? endpoint->port : 0;
}

int RedisStream::Open(const Endpoint *endpoint)
{
    delete m_socket;
    m_socket = nullptr;
    m_connected = false;
    if (!endpoint || !endpoint->host || endpoint->port <= 0 || endpoint->port > 65535)
        return 0x50000;
    m_host = QByteArray(endpoint->host);
    m_port = endpoint->port;
    m_hasEndpoint = true;

    m_socket = new QTcpSocket;
    m_socket->connectToHost(QString::fromUtf8(m_host), quint16(m_port), QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
    if (!m_socket->waitForConnected(ConnectTimeout)) {
        delete m_socket;
        m_socket = nullptr;
        return 0x50000;
    }
    m_connected = true;
    return 0;
}

int RedisStream::Close()
{
    delete m_socket;
    m_socket = nullptr;
    m_connected = false;
    return 0;
}

int RedisStream::Write(const char *data, unsigned length)
{
    if (!IsConnected()) {
        if (!m_hasEndpoint)
            return 0x50000;
        const QByteArray host = m_host;
        const Endpoint endpoint{host.constData(), m_port};
        if (Open(&endpoint) != 0)
            return 0x50000;
    }
    if (!m_socket->isWritable())
        return 0x300000;
    qint64 done = 0;
    while (done < qint64(length)) {
        const qint64 n = m_socket->write(data + done, qint64(length) - done);
        if (n < 0)
            return 0x300000;
        done += n;
    }
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(WriteTimeout))
            return 0x200000;
    }
    m_socket->flush();
    return 0;
}

int RedisStream::Read(char *buffer, int *length)
{
    if (!length)
        return 0x10000;
    if (!m_socket || !m_socket->isReadable() || !buffer || *length < 0) {
        *length = 0;
        return 0x300000;
    }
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
    if (!m_socket || !m_socket->isReadable())
        return 0x300000;
    // Bytes already buffered by the socket count as data: waiting for new bytes would lose
    // the tail of a reply larger than the receive buffer.
    if (m_socket->bytesAvailable() > 0)
        return 0;
    return m_socket->waitForReadyRead(ReadTimeout) ? 0 : 0x300000;
}
