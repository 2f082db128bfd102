#pragma once

#include "streamabort.h"

#include "norvane/translator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Norvane {
class GlyphManager;
}
class LoginToken;
class TranslatorService;
struct Translation;

// The remote translator: sends glyph chains and dictionary look-ups to the translation server.
// Without a located service every translating call tries to locate it again.
class GlyphTranslator : public Norvane::Translator
{
public:
    // token: the account client's login token (may be null: nobody can log in).
    GlyphTranslator(Norvane::GlyphManager *manager, const LoginToken *token,
                    TranslatorService *service = nullptr);
    ~GlyphTranslator() override;

    const char *GetName() override { return "RemoteTranslator"; }
    int TranslateGlyphs(Norvane::Glyph *chain, Norvane::Language *target,
                        Norvane::GlyphWord ***words) override;
    const char **GetSourceLanguages(int *count) override;
    const char **GetTargetLanguages(int *count) override;
    int LookupWords(Norvane::Language *meaning, const char *text, Norvane::Language *wordLanguage,
                    Norvane::GlyphWord ***words) override;
    int TranslateWord(Norvane::GlyphWord *, Norvane::Language **, int) override { return 0x50000; }
    int TranslateTranslation(Norvane::GlyphTranslation *, Norvane::Language **, int) override
    {
        return 0x50000;
    }

    // True when a service is held, locating it on the translation server first if needed.
    // Blocks for as long as the server takes: never call it on the GUI thread.
    virtual bool Connect();
    // Locates the service on a thread of its own and returns at once. A failed or empty
    // discovery is tried again after a wait that doubles from the first retry delay up to the
    // longest, until the server gives languages or the translator is deleted. done (when
    // given) gets the first attempt's answer on that thread, and true once a later attempt
    // finds the service. With a service held, done gets true at once; while a search runs,
    // nothing starts and done is not called. Deleting the translator cuts a discovery short
    // (done is then not called) and never waits for the server.
    void ConnectInBackground(std::function<void(bool)> done = nullptr);

    // The retry waits of every translator (1 s doubling up to 60 s unless set).
    static void SetRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    int CheckLanguage(Norvane::Language **language, bool targets);

private:
    const char **languageNames(int *count, bool targets);
    // The search thread: Connect until a service is held or the translator closes.
    void search(const std::function<void(bool)> &done);
    // Sends `request` as `command` under the current login and hands back its words.
    int execute(Translation *request, int command, Norvane::GlyphWord ***words);

    Norvane::GlyphManager *m_manager;
    const LoginToken *m_token;
    std::atomic<TranslatorService *> m_service;
    std::mutex m_connectMutex; // one locate at a time, so a service is never made twice
    std::mutex m_searchMutex;  // guards the search thread and m_closing
    // Ends a retry wait: the translator closes, or a service was found meanwhile.
    std::condition_variable m_retryWake;
    std::thread m_search;
    std::atomic<bool> m_searching{false};
    bool m_closing = false;
    // Tripped by the destructor: ends the waits of a discovery under way, and any later one.
    StreamAbort m_abort;
};
