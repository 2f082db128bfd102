/*
 * Account service. Login posts a user and password and stores the returned token in the shared
 * LoginToken; Logout deletes the token at the server and locally; GetData answers from the token
 * or fetches named values. m_loginMutex makes logins run one at a time and guards the reason of
 * the last failed login, which GetData returns without a request.
 */
#include "glyphlogin.h"
#include "commonhelpers.h"
#include "logintoken.h"
#include "restcommand.h"
#include "restservice.h"

#include <cstdint>
#include <cstring>

namespace {

// Small integers stand for keys in some callers' conventions: such a pointer is never read.
bool IsReadableKey(const char *key)
{
    return reinterpret_cast<std::uintptr_t>(key) >= 0x10000;
}

} // namespace

GlyphLogin::GlyphLogin(const QByteArray &url, int port, LoginToken *token)
    : m_service(new RestService(url, port))
    , m_token(token)
{
}

GlyphLogin::~GlyphLogin() = default;

const char *GlyphLogin::GetName()
{
    return "TarvelloAccount";
}

int GlyphLogin::Login(const char *user, const char *password)
{
    // Small integer values posing as pointers are rejected along with null pointers before any
    // string is read.
    if (!user || !password || !IsReadableKey(user) || !IsReadableKey(password))
        return 0x10000;
    RestCommand command(RestCommand::Post, RestCommand::Xml, 0);
    command.AddParameter("user", user);
    command.AddParameter("pass", password);

    // The lock is held across the network request, so a second login waits for the first to
    // finish.
    std::lock_guard<std::mutex> lock(m_loginMutex);
    // The previous user's token must not outlive the start of another login.
    m_token->Clear();
    m_noAnswer.clear();
    if (m_service->Execute(&command) != 0) {
        // The same code either way; the reason tells an unreachable service from a refusal.
        m_noAnswer = command.NoAnswer().toUtf8();
        return 0xc000000;
    }
    const char *token = nullptr;
    // If the answer holds several token entries, the last one is kept.
    for (const RestCommand::Pair *p = command.Answers(); p; p = p->next) {
        if (p->name && std::strcmp(p->name, "token") == 0)
            token = p->value;
    }
    if (!token)
        return 0xc000000;
    m_token->Set(token);
    return 0;
}

int GlyphLogin::Logout()
{
    QByteArray token;
    if (!m_token->Copy(&token))
        return 0x50000;
    RestCommand command(RestCommand::PostDelete, RestCommand::Xml, 0);
    command.AddParameter("token", token.constData());
    const int result = m_service->Execute(&command);
    // Cleared whatever the request returned, so a failed logout still ends the local session.
    m_token->Clear();
    return result;
}

int GlyphLogin::GetData(const char *key, void **data, int *length)
{
    if (data)
        *data = nullptr;
    if (length)
        *length = 0;
    if (!data || !length || !key || !IsReadableKey(key))
        return 0x10000;
    // Checked before the token, so the reason of a failed login can be read while nobody is logged
    // in.
    if (std::strcmp(key, NoAnswerKey) == 0) {
        std::lock_guard<std::mutex> lock(m_loginMutex);
        if (m_noAnswer.isEmpty())
            return 0x30000;
        *data = NewText(m_noAnswer.constData(), size_t(m_noAnswer.size()));
        *length = m_noAnswer.size();
        return 0;
    }
    QByteArray token;
    if (!m_token->Copy(&token))
        return 0x50000;
    if (std::strcmp(key, "token") == 0) {
        *data = NewText(token.constData(), size_t(token.size()));
        *length = token.size();
        return 0;
    }
    RestCommand command(RestCommand::Get, RestCommand::Xml, 0);
    command.AddParameter("token", token.constData());
    command.AddParameter("data", key);
    const int result = m_service->Execute(&command);
    if (result != 0)
        return result;
    // The first answer whose name begins with data is copied; when none does, 0 is still returned
    // with data null and length 0.
    for (const RestCommand::Pair *p = command.Answers(); p; p = p->next) {
        if (p->name && std::strncmp(p->name, "data", 4) == 0) {
            const QByteArray value(p->value);
            *data = NewText(value.constData(), size_t(value.size()));
            *length = value.size();
            break;
        }
    }
    return 0;
}
