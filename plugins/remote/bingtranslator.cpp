/*
 * Adapts an online translation service to OnlineTranslator. The language table below is handed to
 * the base class, RefreshToken keeps a bearer token from a token service, and TranslateText sends
 * each text to a translation service with that token. Prepare only refreshes the token, so a
 * translation relies on Prepare having succeeded first; otherwise the Authorization header carries
 * whatever token is held, possibly none. The token, its lifetime, the time it was asked for and
 * the credentials it was issued for are shared between RefreshToken and TranslateText, and the
 * clock that ages the token can be swapped through SetClock.
 */
#include "bingtranslator.h"

#include "remoteendpoints.h"
#include "restcommand.h"
#include "restservice.h"

#include <QSsl>

#include <chrono>
#include <cstring>

namespace {

// Each row gives a group heading, a display name and the code sent as the to or from parameter;
// the constructor computes the row count from the array size, so adding a row needs no other
// change.
const OnlineTranslator::Row s_rows[] = {
    {"African Languages", "Arabic", "ar"},      {"African Languages", "Persian", "fa"},
    {"African Languages", "Hebrew", "he"},      {"Asian Languages", "Chinese", "zh-CHS"},
    {"Asian Languages", "Korean", "ko"},        {"Asian Languages", "Thai", "th"},
    {"Asian Languages", "Turkish", "tr"},       {"Asian Languages", "Urdu", "ur"},
    {"Asian Languages", "Vietnamese", "vi"},    {"Asian Languages", "Japanese", "ja"},
    {"Asian Languages", "Hindi", "hi"},         {"Asian Languages", "Russian", "ru"},
    {"Asian Languages", "Hmong Daw", "mww"},    {"European Languages", "Bulgarian", "bg"},
    {"European Languages", "Czech", "cs"},      {"European Languages", "Dutch", "nl"},
    {"European Languages", "English", "en"},    {"European Languages", "Estonian", "et"},
    {"European Languages", "Finnish", "fi"},    {"European Languages", "French", "fr"},
    {"European Languages", "German", "de"},     {"European Languages", "Greek", "el"},
    {"European Languages", "Hungarian", "hu"},  {"European Languages", "Italian", "it"},
    {"European Languages", "Latvian", "lv"},    {"European Languages", "Lithuanian", "lt"},
    {"European Languages", "Norwegian", "no"},  {"European Languages", "Polish", "pl"},
    {"European Languages", "Portuguese", "pt"}, {"European Languages", "Romanian", "ro"},
    {"European Languages", "Slovakian", "sk"},  {"European Languages", "Spanish", "es"},
    {"European Languages", "Swedish", "sv"},    {"European Languages", "Catalan", "ca"},
    {"European Languages", "Maltese", "mt"},    {"European Languages", "Slovenian", "sl"},
    {"European Languages", "Ukrainian", "uk"},  {"European Languages", "Welsh", "cy"},
    {"European Languages", "Danish", "da"},     {"Pacific Languages", "Haitian Creole", "ht"},
    {"Pacific Languages", "Indonesian", "id"},  {"Pacific Languages", "Malay", "ms"},
};

constexpr int BingClientId = 0xFF02;
constexpr int BingClientSecret = 0xFF03;

// Steady time in milliseconds, so a token's age is unaffected by wall-clock changes.
qint64 SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

BingTranslator::BingTranslator(Norvane::GlyphManager *manager)
    : OnlineTranslator(manager, s_rows, int(sizeof s_rows / sizeof s_rows[0]))
    , m_translateService(new RestService(BingTranslateAddress(), 443))
    , m_tokenService(new RestService(BingTokenAddress(), 443))
    , m_clock(&SteadyMilliseconds)
{
}

BingTranslator::~BingTranslator() = default;

const char *BingTranslator::GetName()
{
    return "Bing Translator";
}

void BingTranslator::SetClock(const std::function<qint64()> &clock)
{
    // Calling an empty std::function throws, so an empty argument falls back to the steady clock.
    m_clock = clock ? clock : std::function<qint64()>(&SteadyMilliseconds);
}

void BingTranslator::DropToken()
{
    // Clearing the stored credentials too means the reuse test in RefreshToken cannot pass until a
    // new token is stored.
    m_authorization.clear();
    m_lifetime = -1;
    m_tokenClient.clear();
    m_tokenSecret.clear();
}

int BingTranslator::RefreshToken()
{
    const QByteArray client = Credential(BingClientId);
    const QByteArray secret = Credential(BingClientSecret);
    const qint64 now = m_clock();
    // The token is reused only if it is nonempty, was issued for the same id and secret, and more
    // than TokenMarginSeconds remain. With a lifetime of 600 s asked for at 0 ms, at 500000 ms 600
    // - 500 = 100 > 60 keeps it; at 545000 ms only 55 remain and a new one is asked for. Elapsed
    // milliseconds are cut down to whole seconds.
    if (!m_authorization.isEmpty() && client == m_tokenClient && secret == m_tokenSecret
        && m_lifetime - (now - m_askedAt) / 1000 > TokenMarginSeconds)
        return 0;
    // Dropped before asking, so any failure below leaves no token held and Authorization() empty.
    DropToken();
    m_askedAt = now;
    if (client.isEmpty() || secret.isEmpty())
        return CredentialsRefused;

    RestCommand command(RestCommand::Post, RestCommand::Json, QSsl::TlsV1_2);
    command.AddParameter("grant_type", "client_credentials");
    command.AddParameter("scope", BingTokenScope().constData());
    command.AddParameter("client_id", client.constData());
    command.AddParameter("client_secret", secret.constData());
    const int result = m_tokenService->Execute(&command);
    if (result) {
        const int status = command.HttpStatus();
        // Only the service's own no is a refusal; an unreachable service is not.
        return status == 401 || status == 403 ? int(CredentialsRefused) : int(Failed);
    }
    QByteArray token;
    qint64 lifetime = -1;
    // Names are matched by prefix, and a later matching answer overrides an earlier one; an answer
    // without expires_in leaves lifetime at -1, which the check below rejects.
    for (const RestCommand::Pair *p = command.Answers(); p; p = p->next) {
        if (!p->name)
            continue;
        if (std::strncmp(p->name, "access_token", 12) == 0)
            token = QByteArray(p->value);
        else if (std::strncmp(p->name, "expires_in", 10) == 0)
            lifetime = QByteArray(p->value).trimmed().toLongLong();
    }
    // The time the request took is counted against the lifetime: an expires_in of 50 is already
    // inside the 60-second margin and fails, as does a missing token.
    if (token.isEmpty() || lifetime - (m_clock() - m_askedAt) / 1000 <= TokenMarginSeconds)
        return Failed;
    m_authorization = QByteArray("Bearer ");
    m_authorization.append(token);
    m_lifetime = lifetime;
    m_tokenClient = client;
    m_tokenSecret = secret;
    return 0;
}

int BingTranslator::Prepare()
{
    return RefreshToken();
}

int BingTranslator::TranslateText(const Text &text, QByteArray *out, int *httpStatus)
{
    RestCommand command(RestCommand::Get, RestCommand::Xml, QSsl::TlsV1_2);
    // Sent even when empty, which happens when no token is held.
    command.AddHeader("Authorization", m_authorization.constData());
    // Parameters go on the wire in the reverse order of addition: text, from, to for a
    // translation; appId, contentType, from, to, text for a word.
    if (text.word) {
        command.AddParameter("text", text.text.constData());
        command.AddParameter("to", text.target.constData());
        if (!text.source.isEmpty())
            command.AddParameter("from", text.source.constData());
        command.AddParameter("contentType", "text/plain");
        command.AddParameter("appId", "");
    } else {
        command.AddParameter("to", text.target.constData());
        if (!text.source.isEmpty())
            command.AddParameter("from", text.source.constData());
        command.AddParameter("text", text.text.constData());
    }
    // The HTTP status is passed out before the result is checked, so the caller sees it on failure
    // too.
    const int result = m_translateService->Execute(&command);
    *httpStatus = command.HttpStatus();
    if (result)
        return result;
    // The translated text is the value of the first answer, whatever its name.
    const RestCommand::Pair *first = command.Answers();
    if (!first || !first->value)
        return Failed;
    *out = QByteArray(first->value);
    return 0;
}
