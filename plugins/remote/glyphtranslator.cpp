#include "glyphtranslator.h"
#include "logintoken.h"
#include "remoteendpoints.h"
#include "translatorlocator.h"
#include "translatorservice.h"

#include "norvane/glyphmanager.h"
#include "norvane/language.h"

#include <cstring>

GlyphTranslator::GlyphTranslator(Norvane::GlyphManager *manager, const LoginToken *token,
                                 TranslatorService *service)
    : m_manager(manager)
    , m_token(token)
    , m_service(service)
{
}

GlyphTranslator::~GlyphTranslator()
{
    {
        std::lock_guard<std::mutex> lock(m_searchMutex);
        m_closing = true;
    }
    if (m_search.joinable())
        m_search.join();
    delete m_service.load();
}

void GlyphTranslator::ConnectInBackground(std::function<void(bool)> done)
{
    if (m_service.load()) {
        if (done)
            done(true);
        return;
    }
    std::lock_guard<std::mutex> lock(m_searchMutex);
    if (m_closing || m_searching.load())
        return;
    if (m_search.joinable())
        m_search.join(); // the last search has ended
    m_searching.store(true);
    m_search = std::thread([this, done] {
        const bool found = Connect();
        m_searching.store(false);
        if (done)
            done(found);
    });
}

bool GlyphTranslator::Connect()
{
    if (m_service.load())
        return true;
    std::lock_guard<std::mutex> lock(m_connectMutex);
    if (m_service.load())
        return true;
    const TranslatorAddress address = TranslatorServerAddress();
    const Endpoint endpoint{address.host.constData(), address.port};
    TranslatorLocator locator(m_manager, endpoint.host, endpoint.port);
    m_service.store(locator.Locate(&endpoint));
    return m_service.load() != nullptr;
}

const char **GlyphTranslator::languageNames(int *count, bool targets)
{
    if (count)
        *count = 0;
    TranslatorService *service = m_service.load();
    if (!service) {
        // The last search failed (no server, or no answer it could give): the languages are
        // asked for again and again, so each ask tries anew, without waiting for the answer.
        ConnectInBackground();
        return nullptr;
    }
    if (!count || service->Pairs().empty())
        return nullptr;
    const auto &pairs = service->Pairs();
    auto **names = new const char *[pairs.size()];
    for (size_t i = 0; i < pairs.size(); ++i)
        names[i] = targets ? pairs[i].second.constData() : pairs[i].first.constData();
    *count = int(pairs.size());
    return names;
}

const char **GlyphTranslator::GetSourceLanguages(int *count)
{
    return languageNames(count, false);
}

const char **GlyphTranslator::GetTargetLanguages(int *count)
{
    return languageNames(count, true);
}

int GlyphTranslator::CheckLanguage(Norvane::Language **language, bool targets)
{
    if (!language)
        return 0x10000;
    int count = 0;
    const char **names = languageNames(&count, targets);
    if (!names || count == 0) {
        delete[] names;
        return 0x3000000;
    }
    int result = 0x3000000;
    if (!*language)
        *language = m_manager ? m_manager->GetLanguage(names[0]) : nullptr;
    if (!*language) {
        result = 0x5000000;
    } else {
        // The given name need only begin a listed one: "Egypt" finds "Egyptian".
        const char *name = (*language)->GetName();
        const size_t length = name ? std::strlen(name) : 0;
        for (int i = 0; i < count && name; ++i) {
            if (qstrnicmp(name, names[i], uint(length)) == 0) {
                result = 0;
                break;
            }
        }
    }
    delete[] names;
    return result;
}

int GlyphTranslator::TranslateGlyphs(Norvane::Glyph *chain, Norvane::Language *target,
                                     Norvane::GlyphWord ***words)
{
    if (words)
        *words = nullptr;
    if (!words || !chain)
        return 0x10000;
    if (!Connect())
        return 0x50000;
    const int checked = CheckLanguage(&target, true);
    if (checked != 0)
        return checked;
    Translation request;
    request.glyphs = chain;
    request.commandLanguage = target;
    return execute(&request, 0, words);
}

int GlyphTranslator::LookupWords(Norvane::Language *meaning, const char *text,
                                 Norvane::Language *wordLanguage, Norvane::GlyphWord ***words)
{
    if (words)
        *words = nullptr;
    if (!words)
        return 0x10000;
    if (!Connect())
        return 0x50000;
    int checked = CheckLanguage(&meaning, true);
    if (checked == 0)
        checked = CheckLanguage(&wordLanguage, false);
    if (checked != 0)
        return checked;
    Translation request;
    request.text = text;
    request.meaningLanguage = meaning;
    request.commandLanguage = wordLanguage;
    return execute(&request, 1, words);
}

int GlyphTranslator::execute(Translation *request, int command, Norvane::GlyphWord ***words)
{
    // A private copy: a re-login on another thread may replace the token meanwhile.
    QByteArray token;
    const bool loggedIn = m_token && m_token->Copy(&token);
    request->token = loggedIn ? token.constData() : nullptr;
    const int result = m_service.load()->Execute(request, command);
    *words = request->words;
    return result;
}
