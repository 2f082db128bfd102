#pragma once

#include "norvane/translator.h"

#include <atomic>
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
    // Locates the service on a thread of its own and returns at once; done (when given) gets
    // Connect's answer on that thread. With a service held, done gets true at once; while a
    // search runs, nothing starts and done is not called.
    void ConnectInBackground(std::function<void(bool)> done = nullptr);

    int CheckLanguage(Norvane::Language **language, bool targets);

private:
    const char **languageNames(int *count, bool targets);
    // Sends `request` as `command` under the current login and hands back its words.
    int execute(Translation *request, int command, Norvane::GlyphWord ***words);

    Norvane::GlyphManager *m_manager;
    const LoginToken *m_token;
    std::atomic<TranslatorService *> m_service;
    std::mutex m_connectMutex; // one locate at a time, so a service is never made twice
    std::mutex m_searchMutex;  // guards the search thread and m_closing
    std::thread m_search;
    std::atomic<bool> m_searching{false};
    bool m_closing = false;
};
