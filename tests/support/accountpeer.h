/*
 * Serves an in-memory account protocol through a handler that LoopbackServer calls for each
 * request. The handler lambda holds its own shared_ptr to State, so the token set lives as long as
 * either the peer or the installed handler. Every access to the set goes through State's mutex,
 * which lets LoggedIn read it from another thread. A login issues a numbered token, a logout
 * removes it, and every other request needs a live token.
 */
#pragma once

// A small account server for the loopback peer: one user ("alice", password "secret"), login
// by POST with "user" and the password's MD5 digest "pass", logout by POST overridden to
// DELETE with "token", data by GET with "token" and "data" ("thumb" is a PNG data URL). Every
// answer is XML. The handler runs on the server's thread.

#include "loopbackserver.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include <memory>
#include <mutex>
#include <set>

class AccountPeer
{
public:
    // Hex-encoded to match the "pass" field as a client sends it: 32 hex characters for any input.
    static QByteArray Digest(const QByteArray &password)
    {
        return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
    }

    // Returns the first pair whose decoded name equals name. Pairs without "=" or with an empty
    // name are skipped, and a missing field yields an empty array. For example, "a=1&token=tok-1"
    // gives "tok-1" for "token".
    static QByteArray Field(const QByteArray &form, const QByteArray &name)
    {
        for (const QByteArray &item : form.split('&')) {
            const int equals = item.indexOf('=');
            if (equals > 0 && QByteArray::fromPercentEncoding(item.left(equals)) == name)
                return QByteArray::fromPercentEncoding(item.mid(equals + 1));
        }
        return QByteArray();
    }

    static QByteArray Thumb()
    {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return "data:image/png;base64," + png.toBase64();
    }

    LoopbackServer::Handler Handler()
    {
        std::shared_ptr<State> state = m_state;
        return [state](const LoopbackRequest &request) {
            std::lock_guard<std::mutex> lock(state->mutex);
            // The override is tested before the method, so a POST that carries it takes the logout
            // path instead of logging in.
            const bool remove = request.Header("X-HTTP-Method-Override") == "DELETE";
            if (request.method == "POST" && !remove) {
                if (Field(request.body, "user") != "alice"
                    || Field(request.body, "pass") != Digest("secret"))
                    return LoopbackReply::Text(403, "<error>refused</error>", "text/xml");
                // Pre-increment numbers tokens from 1: the first login gets "tok-1", the next
                // "tok-2". A repeated login adds a token without dropping the earlier one.
                const QByteArray token = "tok-" + QByteArray::number(++state->issued);
                state->tokens.insert(token);
                return LoopbackReply::Text(
                    200, "<login><user>alice</user><token>" + token + "</token></login>",
                    "text/xml");
            }
            // GET carries its fields in the query string; every other method carries them in the
            // body.
            const QByteArray form = request.method == "GET" ? request.query : request.body;
            const QByteArray token = Field(form, "token");
            if (!state->tokens.count(token))
                return LoopbackReply::Text(403, "<error>unknown token</error>", "text/xml");
            if (remove) {
                state->tokens.erase(token);
                return LoopbackReply::Text(200, "<logout>ok</logout>", "text/xml");
            }
            const QByteArray key = Field(form, "data");
            // Any key other than "thumb" is echoed back, e.g. data=colour answers "value of
            // colour".
            const QByteArray value = key == "thumb" ? Thumb() : "value of " + key;
            return LoopbackReply::Text(200, "<answer><data>" + value + "</data></answer>",
                                       "text/xml");
        };
    }

    int LoggedIn() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return int(m_state->tokens.size());
    }

private:
    struct State
    {
        mutable std::mutex mutex;
        std::set<QByteArray> tokens;
        int issued = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
