#pragma once

// Test helpers: a real redis-server on a free loopback port, and a scripted RESP peer that
// answers each request with a canned reply and records the bytes it got.

#include "rediscommand.h"
#include "redisstream.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <thread>

// Sends one command (name first, then its arguments) to the server on `port`; a test step
// that fails unless the command went out and an answer came back.
inline void redisCommand(quint16 port, const QList<QByteArray> &args)
{
    RedisStream stream("127.0.0.1", port);
    RedisCommand command(args[0].constData());
    for (int i = 1; i < args.size(); ++i)
        command.AddArgument(args[i].constData(), args[i].size());
    QCOMPARE(stream.Send(&command), 0);
    QCOMPARE(stream.Receive(&command), 0);
}

inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class RedisServer
{
public:
    RedisServer() = default;
    ~RedisServer() { stop(); }

    bool start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = freeLoopbackPort();
            process.setProgram("redis-server");
            process.setArguments({"--port", QString::number(port), "--bind", "127.0.0.1", "--save",
                                  "", "--appendonly", "no", "--daemonize", "no", "--loglevel",
                                  "warning"});
            process.start();
            if (!process.waitForStarted(3000))
                return false;
            for (int i = 0; i < 100; ++i) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                if (probe.waitForConnected(100))
                    return true;
                if (process.state() != QProcess::Running)
                    break;
                QThread::msleep(20);
            }
            stop();
        }
        return false;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(3000)) {
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished(3000);
        }
    }

    QProcess process;
    quint16 port = 0;
};

// Serves one connection per scripted exchange, on its own thread with blocking waits (the
// client under test blocks the test thread). Each exchange reads one whole request, waits
// delayMs (or, when held, until release()), then writes the reply in the given pieces. The
// thread and its hand-overs use the standard library, whose synchronisation the thread
// sanitizer sees.
class ScriptedRespServer
{
public:
    struct Exchange
    {
        QList<QByteArray> replyPieces;
        bool closeAfter = true;
        int delayMs = 0;
        bool held = false; // the reply waits for release()
    };

    // A held reply that is never released goes out after this long, so a client that waits
    // for it cannot hang the test.
    enum { HoldGuardMs = 20000 };

    ~ScriptedRespServer()
    {
        release();
        wait();
    }

    // Starts the thread and waits until it listens; false when it could not.
    bool listen()
    {
        m_thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_readyChanged.wait(lock, [this] { return m_ready; });
        return port != 0;
    }

    // Waits until the script has been played (or given up).
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    QList<Exchange> script;
    quint16 port = 0;

    QList<QByteArray> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    // Lets held replies go.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_releasedChanged.notify_all();
    }

private:
    void run()
    {
        QTcpServer server;
        const bool listening = server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            port = listening ? server.serverPort() : 0;
            m_ready = true;
        }
        m_readyChanged.notify_all();
        if (!listening)
            return;
        QTcpSocket *socket = nullptr;
        for (const Exchange &e : script) {
            if (!socket) {
                if (!server.waitForNewConnection(5000))
                    break;
                socket = server.nextPendingConnection();
            }
            QByteArray request;
            while (!isCompleteRequest(request)) {
                if (!socket->waitForReadyRead(5000))
                    break;
                request += socket->readAll();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received << request;
            }
            if (e.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(e.delayMs));
            if (e.held) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_releasedChanged.wait_for(lock, std::chrono::milliseconds(HoldGuardMs),
                                           [this] { return m_released; });
            }
            for (const QByteArray &piece : e.replyPieces) {
                socket->write(piece);
                socket->waitForBytesWritten(1000);
                if (e.replyPieces.size() > 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            if (e.closeAfter) {
                socket->disconnectFromHost();
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    socket->waitForDisconnected(1000);
                delete socket;
                socket = nullptr;
            }
        }
        delete socket;
        server.close();
    }

private:
    // A request is an array of bulk strings: count the bulks to know when it is whole.
    static bool isCompleteRequest(const QByteArray &data)
    {
        if (!data.startsWith('*'))
            return false;
        int pos = data.indexOf("\r\n");
        if (pos < 0)
            return false;
        const int count = data.mid(1, pos - 1).toInt();
        pos += 2;
        for (int i = 0; i < count; ++i) {
            const int end = data.indexOf("\r\n", pos);
            if (end < 0 || data.at(pos) != '$')
                return false;
            const int length = data.mid(pos + 1, end - pos - 1).toInt();
            pos = end + 2 + length + 2;
            if (pos > data.size())
                return false;
        }
        return true;
    }

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    bool m_ready = false;
    QList<QByteArray> m_received;
    std::condition_variable m_releasedChanged;
    bool m_released = false;
};
