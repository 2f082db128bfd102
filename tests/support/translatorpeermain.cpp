// A loopback translation server for trying the program by hand (see HACKING.md): it offers
// HieroGlyph -> English, turns the glyphs of every TRANSLATE request that have a candidate
// into one word whose meaning names their signs, and answers LOOKUPWORD with one word.
//
//     quillora_translator_peer [--port N]   prints the exports that point the program at it
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

struct Argument
{
    bool integer = false;
    qint64 number = 0;
    QByteArray text;

    // Integers may come as integers or as decimal text.
    qint64 Number() const { return integer ? number : text.toLongLong(); }
};

// One complete request (an array of bulk strings and integers) from the front of buffer;
// false while it is incomplete. Malformed input ends the connection.
bool TakeRequest(QByteArray &buffer, QList<Argument> &out, bool &bad)
{
    out.clear();
    int pos = 0;
    auto line = [&](QByteArray &text) {
        const int end = buffer.indexOf("\r\n", pos);
        if (end < 0)
            return false;
        text = buffer.mid(pos, end - pos);
        pos = end + 2;
        return true;
    };
    QByteArray header;
    if (!line(header))
        return false;
    if (!header.startsWith('*')) {
        bad = true;
        return false;
    }
    const int count = header.mid(1).toInt();
    if (count < 1 || count > 100000) {
        bad = true;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        QByteArray item;
        if (!line(item))
            return false;
        Argument argument;
        if (item.startsWith(':')) {
            argument.integer = true;
            argument.number = item.mid(1).toLongLong();
        } else if (item.startsWith('$')) {
            const int length = item.mid(1).toInt();
            if (length < 0 || length > 1 << 20) {
                bad = true;
                return false;
            }
            if (buffer.size() < pos + length + 2)
                return false;
            argument.text = buffer.mid(pos, length);
            pos += length + 2;
        } else {
            bad = true;
            return false;
        }
        out << argument;
    }
    buffer.remove(0, pos);
    return true;
}

QByteArray Bulk(const QByteArray &text)
{
    return "$" + QByteArray::number(text.size()) + "\r\n" + text + "\r\n";
}

QByteArray Integer(qint64 value)
{
    return ":" + QByteArray::number(value) + "\r\n";
}

// TRANSLATE token language count, then per glyph: id x y c (code score)*c n id*n.
QByteArray Translate(const QList<Argument> &args)
{
    QList<QPair<qint64, QByteArray>> signs;
    int i = 4;
    const qint64 glyphs = args.value(3).Number();
    for (qint64 g = 0; g < glyphs && i + 3 < args.size(); ++g) {
        const qint64 id = args.at(i).Number();
        const qint64 candidates = args.at(i + 3).Number();
        i += 4;
        for (qint64 c = 0; c < candidates && i + 1 < args.size(); ++c, i += 2) {
            if (c != 0)
                continue;
            QByteArray code = args.at(i).text.left(8);
            if (code.indexOf('\0') >= 0)
                code.truncate(code.indexOf('\0'));
            signs << qMakePair(id, code);
        }
        const qint64 neighbours = args.value(i).Number();
        i += 1 + int(neighbours);
    }
    if (signs.isEmpty())
        return "*0\r\n";
    QByteArray word = "*" + QByteArray::number(2 * signs.size() + 2) + "\r\n";
    QByteArrayList codes;
    for (const auto &sign : signs) {
        word += Integer(sign.first) + Bulk(sign.second);
        codes << sign.second;
    }
    word += Integer(70) + Bulk("signs " + codes.join(' '));
    return "*1\r\n" + word;
}

// LOOKUPWORD token language word...: one word meaning the words asked for.
QByteArray LookUp(const QList<Argument> &args)
{
    QByteArrayList words;
    for (int i = 3; i < args.size(); ++i)
        words << args.at(i).text;
    return "*1\r\n*3\r\n" + Integer(60) + Bulk(words.join(' ')) + Bulk("A1");
}

QByteArray Answer(const QList<Argument> &args)
{
    const QByteArray command = args.value(0).text.toUpper();
    if (command == "HGETALL" && args.value(1).text == "TRANSLATOR")
        return "*2\r\n" + Bulk("HieroGlyph") + Bulk("English");
    if (command == "TRANSLATE")
        return Translate(args);
    if (command == "LOOKUPWORD")
        return LookUp(args);
    return "-ERR unknown command\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quint16 port = 0;
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--port"));
    if (at > 0 && at + 1 < arguments.size())
        port = quint16(arguments.at(at + 1).toUInt());
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("export QUILLORA_TRANSLATOR_HOST=127.0.0.1 QUILLORA_TRANSLATOR_PORT=%u\n",
                unsigned(server.serverPort()));
    std::fflush(stdout);
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                buffer->append(socket->readAll());
                QList<Argument> request;
                bool bad = false;
                while (TakeRequest(*buffer, request, bad))
                    socket->write(Answer(request));
                if (bad)
                    socket->disconnectFromHost();
            });
        }
    });
    return app.exec();
}
