/*
 * Gives the glyph manager a translator backed by a remote server found at run time.
 * ConnectInBackground starts a search thread that calls Connect with growing delays until a
 * service with languages is stored. The language queries start that search without waiting, while
 * TranslateGlyphs and LookupWords call Connect themselves and so may block on the network. The
 * service pointer is atomic and stored at most once, so readers load it without a lock;
 * m_searchMutex, m_retryWake and m_closing coordinate the search thread with the destructor.
 */
#include "glyphtranslator.h"
#include "logintoken.h"
#include "remoteendpoints.h"
#include "translatorlocator.h"
#include "translatorservice.h"

#include "norvane/glyphmanager.h"
#include "norvane/language.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Shared by every instance and read at the start of each search, so SetRetryDelays affects only
// searches started afterwards.
std::atomic<long long> firstRetryMs{1000};
std::atomic<long long> longestRetryMs{60000};

} // namespace

void GlyphTranslator::SetRetryDelays(std::chrono::milliseconds first,
                                     std::chrono::milliseconds longest)
{
    firstRetryMs.store(first.count());
    longestRetryMs.store(longest.count());
}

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
        // Set under the lock the search waits with, so the wait predicate cannot miss it.
        m_closing = true;
    }
    // A discovery under way stops waiting for the server (its socket is shut down from here),
    // so the close never waits for the network.
    m_abort.Trip();
    m_retryWake.notify_all();
    if (m_search.joinable())
        m_search.join();
    // Deleted only after the search thread has been joined, so no thread still uses the service.
    delete m_service.load();
}

void GlyphTranslator::ConnectInBackground(std::function<void(bool)> done)
{
    // Already connected: done runs at once on the caller's thread.
    if (m_service.load()) {
        if (done)
            done(true);
        return;
    }
    std::lock_guard<std::mutex> lock(m_searchMutex);
    // While closing or while a search runs, the call returns and its done is never called.
    if (m_closing || m_searching.load())
        return;
    if (m_search.joinable())
        m_search.join(); // the last search has ended
    m_searching.store(true);
    m_search = std::thread([this, done] { search(done); });
}

void GlyphTranslator::search(const std::function<void(bool)> &done)
{
    std::chrono::milliseconds wait(firstRetryMs.load());
    const std::chrono::milliseconds longest(longestRetryMs.load());
    bool found = Connect();
    // A first failure is reported at once through done(false), unless closing; the same done may
    // later get done(true) when a retry succeeds.
    if (!found && done && !m_abort.Tripped())
        done(false);
    while (!found) {
        {
            std::unique_lock<std::mutex> lock(m_searchMutex);
            // Wakes early when closing or when another thread stored a service; in the latter case
            // the next Connect returns true at once.
            m_retryWake.wait_for(lock, wait, [this] { return m_closing || m_service.load(); });
            if (m_closing)
                break;
        }
        // Delays double up to the cap: with the defaults, waits of 1, 2, 4, 8, 16 and 32 seconds,
        // then 60 seconds each.
        wait = std::min(wait * 2, longest);
        found = Connect();
    }
    m_searching.store(false);
    // When the loop ends by closing, found stays false and done is not called.
    if (found && done)
        done(true);
}

bool GlyphTranslator::Connect()
{
    if (m_service.load())
        return true;
    // Checked again under m_connectMutex, so two callers never locate at once and the second takes
    // the first one's service.
    std::lock_guard<std::mutex> lock(m_connectMutex);
    if (m_service.load())
        return true;
    if (m_abort.Tripped())
        return false; // closing
    const TranslatorAddress address = TranslatorServerAddress();
    const Endpoint endpoint{address.host.constData(), address.port};
    TranslatorLocator locator(m_manager, endpoint.host, endpoint.port, &m_abort);
    std::unique_ptr<TranslatorService> service(locator.Locate(&endpoint));
    // A server without languages (one still filling its table, say) is asked again later:
    // a service once held stays for the rest of the run.
    if (!service || service->Pairs().empty())
        return false;
    m_service.store(service.release());
    {
        std::lock_guard<std::mutex> lock(m_searchMutex); // no retry wait misses the news
    }
    m_retryWake.notify_all();
    return true;
}

const char **GlyphTranslator::languageNames(int *count, bool targets)
{
    if (count)
        *count = 0;
    TranslatorService *service = m_service.load();
    if (!service) {
        // No server yet, or none that gave languages: an ask starts the background search
        // when none runs, without waiting for it.
        ConnectInBackground();
        return nullptr;
    }
    if (!count || service->Pairs().empty())
        return nullptr;
    const auto &pairs = service->Pairs();
    // The names point into the service's pairs, which live as long as the translator; the caller
    // deletes only the array, with delete[].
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
    // With no language given, the first listed name is looked up and written back to the caller.
    if (!*language)
        *language = m_manager ? m_manager->GetLanguage(names[0]) : nullptr;
    if (!*language) {
        result = 0x5000000;
    } else {
        // The given name need only begin a listed one: "Egypt" finds "Egyptian".
        const char *name = (*language)->GetName();
        const size_t length = name ? std::strlen(name) : 0;
        for (int i = 0; i < count && name; ++i) {
            // Compares only as many characters as the given name has, ignoring case, so a prefix
            // is enough.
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
    // Connects synchronously, unlike the language queries.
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
    // The meaning must be a target language and the word language a source language.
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
    // token must outlive Execute, since request->token points into its buffer; without a login the
    // request carries a null token.
    const bool loggedIn = m_token && m_token->Copy(&token);
    request->token = loggedIn ? token.constData() : nullptr;
    const int result = m_service.load()->Execute(request, command);
    *words = request->words;
    return result;
}
