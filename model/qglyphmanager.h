#pragma once

#include "norvane/glyphmanager.h"

#include <QHash>
#include <QList>
#include <mutex>
#include <QStringList>

#include <functional>

class QLibrary;
class QObject;
class StringProperty;
class qLanguage;

// The single registry of plug-in services: languages (owned, created on first use of a name
// until Finalize locks the set), OCR engines and translators (the plug-ins'), account
// services (wrapped), plug-in descriptors and the loaded plug-in libraries.
//
// Names are matched by prefix: a name "begins with" a given text when its first n bytes
// equal the given text's n bytes ignoring ASCII case, n being the given text's length.
//
// Registration runs on the GUI thread, look-ups also on pool threads: the service lists are
// guarded and readers walk a snapshot, so a late registration is never seen half-done.
class qGlyphManager : public Norvane::GlyphManager
{
public:
    // The processing engine; made by the constructor, deleted by the destructor.
    using EngineFactory = std::function<QObject *()>;
    // The application object that wraps a registered account service.
    using AccountWrapperFactory
        = std::function<Norvane::NorvaneAccount *(Norvane::NorvaneAccount *service)>;
    using AccountWrapperDeleter = std::function<void(Norvane::NorvaneAccount *wrapper)>;
    // Progress of LoadPlugins: kind 1 with the plug-in's name.
    using SplashSink = std::function<void(int kind, const QString &name)>;

    static qGlyphManager *Instance();
    // Sorts the languages by name, sets the reserved symbols, locks the language set.
    static int Finalize();
    // Deletes the manager: 0x50000 when there is none.
    static int Release();
    // Enters every library of the folder (a path ending with a separator), then inits the
    // entered ones. 0x100 when no entry ran, else the last entry's code OR the inits' codes.
    static int LoadPlugins(const char *folder);

    static void SetEngineFactory(EngineFactory factory);
    static void SetAccountWrapper(AccountWrapperFactory factory, AccountWrapperDeleter deleter);
    static void SetSplashSink(SplashSink sink);

    ~qGlyphManager() override;

    Norvane::Language *GetLanguage(const char *name) override;
    Norvane::Language *GetLanguageInGroup(const char *name, const char *group) override;
    Norvane::GlyphOcr *FindOcr(const char *name, const char *languageName) override;
    int RegisterOcr(Norvane::GlyphOcr *ocr) override;
    Norvane::Translator *FindTranslator(const char *source, const char *target) override;
    Norvane::Translator *FindTranslatorByName(const char *name) override;
    int RegisterTranslator(Norvane::Translator *translator) override;
    Norvane::NorvaneAccount *FindAccount(const char *name) override;
    int RegisterAccount(Norvane::NorvaneAccount *service) override;
    int RegisterPluginInfo(const PluginInfo *info) override;

    // Deletes the account wrappers (each logs a logged-in user out) while the plug-ins'
    // services still exist: shutdown calls it before the destroy functions.
    void CloseAccounts();

    Norvane::Language *GetLanguageByName(const QString &name);
    // New lists in language order; the caller deletes them.
    QStringList *GetLanguageGroups();
    QStringList *GetLanguageNames(const char *group);
    QStringList *GetTextLanguageNames();
    QStringList *GetTranslationLanguageNames();
    QStringList *GetSymbolLanguageNames();

    // One bag per registered plug-in (NAME, VERSION, AUTHOR, DESCRIPTION), in order.
    const QList<StringProperty *> &PluginInfos() const { return m_pluginInfos; }
    bool IsLocked() const;
    QObject *Engine() const { return m_engine; }

    // The prefix rule of every Find and Register call.
    static bool BeginsWith(const char *name, const char *given);
    // "libocrx.so" -> "ocrx": without a leading "lib", cut before the first ".".
    static QString PluginName(const QString &fileName);

private:
    qGlyphManager();
    QList<qLanguage *> LanguagesSnapshot() const;
    QStringList *NamesWhere(const std::function<bool(qLanguage *)> &keep);

    struct Account
    {
        Norvane::NorvaneAccount *service;
        Norvane::NorvaneAccount *wrapper;
        AccountWrapperDeleter deleter;
    };

    mutable std::mutex m_lock; // standard: the thread sanitizer sees its hand-overs
    QList<qLanguage *> m_languages;
    QHash<QByteArray, qLanguage *> m_index;
    QList<Norvane::GlyphOcr *> m_ocrs;
    QList<Norvane::Translator *> m_translators;
    QList<Account> m_accounts;
    QList<StringProperty *> m_pluginInfos;
    QList<QLibrary *> m_libraries;
    bool m_locked = false;
    QObject *m_engine = nullptr;
};
