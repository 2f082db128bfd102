#pragma once

#include "norvane/translator.h"

#include <QMutex>

#include <atomic>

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
    virtual bool Connect();

    int CheckLanguage(Norvane::Language **language, bool targets);

private:
    const char **languageNames(int *count, bool targets);
    // Sends `request` as `command` under the current login and hands back its words.
    int execute(Translation *request, int command, Norvane::GlyphWord ***words);

    Norvane::GlyphManager *m_manager;
    const LoginToken *m_token;
    std::atomic<TranslatorService *> m_service;
    QMutex m_connectMutex; // one locate at a time, so a service is never made twice
};
