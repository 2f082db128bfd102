/*
 * Keeps one process-wide registry that plug-in libraries fill with languages, OCR engines,
 * translators, account services and descriptors, and that the application queries by name.
 * LoadPlugins opens each library in the folder and calls its entry with the manager, so the
 * plug-in can call the Register functions; the init functions run only after every entry has run.
 * Readers copy a list under m_lock and search the copy outside it. Finalize freezes the language
 * set. Shutdown runs CloseAccounts, then the destructor, which calls each library's destroy
 * function before unloading it and deleting the engine.
 */
#include "qglyphmanager.h"

#include "norvane/glyphocr.h"
#include "norvane/norvaneaccount.h"
#include "norvane/pluginentry.h"
#include "norvane/translator.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "qsymbol.h"
#include "stringproperty.h"

#include <QDir>
#include <QLibrary>
#include <QObject>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Set by the constructor, not by Instance, so calls made during construction already find the
// manager.
qGlyphManager *s_instance = nullptr;
qGlyphManager::EngineFactory s_engineFactory;
qGlyphManager::AccountWrapperFactory s_wrapperFactory;
qGlyphManager::AccountWrapperDeleter s_wrapperDeleter;
qGlyphManager::SplashSink s_splash;

char AsciiLower(char c)
{
    // Only A–Z are folded: UTF-8 bytes of other letters pass through unchanged, so non-ASCII names
    // compare case-sensitively.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

QByteArray AsciiLower(const char *text)
{
    QByteArray lower(text);
    for (char &c : lower)
        c = AsciiLower(c);
    return lower;
}

// Whole-string equality ignoring ASCII case, unlike the prefix rule; a null on either side never
// matches, so a language without a group never equals a given group.
bool EqualsIgnoringCase(const char *a, const char *b)
{
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    }
    // Both must end together: "Latin" against "latin1" stops with *b == '1', which gives false.
    return *a == *b;
}

// Stands in for the application's account object until one is installed: it passes every
// call to the service.
class PassThroughAccount : public Norvane::NorvaneAccount
{
public:
    explicit PassThroughAccount(Norvane::NorvaneAccount *service)
        : m_service(service)
    {
    }
    virtual ~PassThroughAccount() = default;

    const char *GetName() override { return m_service->GetName(); }
    int Login(const char *user, const char *passwordDigest) override
    {
        return m_service->Login(user, passwordDigest);
    }
    int Logout() override { return m_service->Logout(); }
    int GetData(const char *key, void **out, int *outLength) override
    {
        return m_service->GetData(key, out, outLength);
    }

private:
    // Not owned: the default destructor leaves the service to the plug-in that registered it.
    Norvane::NorvaneAccount *m_service;
};

void Splash(const QString &name)
{
    if (s_splash)
        s_splash(1, name);
}

// String names let Qt carry these pointer types through queued signal connections and QVariant.
void RegisterMetaTypes()
{
    qRegisterMetaType<Norvane::Symbol::SymbolId>("Symbol::SymbolId");
    qRegisterMetaType<Norvane::Language *>("Language*");
    qRegisterMetaType<qGlyph *>("qGlyph*");
    qRegisterMetaType<qGlyphWord *>("qGlyphWord*");
    qRegisterMetaType<qGlyphWord **>("qGlyphWord**");
    qRegisterMetaType<qGlyphTranslation *>("qGlyphTranslation*");
}

} // namespace

qGlyphManager *qGlyphManager::Instance()
{
    if (!s_instance)
        new qGlyphManager; // the constructor publishes itself before making the engine
    return s_instance;
}

void qGlyphManager::SetEngineFactory(EngineFactory factory)
{
    s_engineFactory = std::move(factory);
}

void qGlyphManager::SetAccountWrapper(AccountWrapperFactory factory, AccountWrapperDeleter deleter)
{
    s_wrapperFactory = std::move(factory);
    s_wrapperDeleter = std::move(deleter);
}

void qGlyphManager::SetSplashSink(SplashSink sink)
{
    s_splash = std::move(sink);
}

qGlyphManager::qGlyphManager()
{
    RegisterMetaTypes();
    // A second manager made while one exists does not replace the published instance.
    if (!s_instance)
        s_instance = this;
    // The engine may ask for the manager while it is made: it exists by now.
    if (s_engineFactory)
        m_engine = s_engineFactory();
}

qGlyphManager::~qGlyphManager()
{
    QList<QLibrary *> libraries;
    {
        // The lock covers only the list teardown; the account deleters and destroy functions run
        // after it, so a Find call made from them can take m_lock and sees empty lists instead of
        // deleted objects.
        std::lock_guard<std::mutex> locker(m_lock);
        // Destroy functions must not use languages; none may be made any more either.
        m_locked = true;
        qDeleteAll(m_languages);
        m_languages.clear();
        m_index.clear();
        m_ocrs.clear();
        m_translators.clear();
    }
    // Empty after CloseAccounts, which swaps the list out, so no wrapper is deleted twice.
    for (const Account &account : qAsConst(m_accounts))
        account.deleter(account.wrapper);
    m_accounts.clear();
    qDeleteAll(m_pluginInfos);
    m_pluginInfos.clear();
    // Each library's destroy function runs before that library is unloaded, while the engine still
    // exists.
    for (QLibrary *library : qAsConst(m_libraries)) {
        auto destroy = reinterpret_cast<Norvane::GlyphPluginFunction>(
            library->resolve(Norvane::PluginDestroyName));
        if (destroy)
            destroy(this);
        library->unload();
        delete library;
    }
    m_libraries.clear();
    delete m_engine;
    m_engine = nullptr;
    if (s_instance == this)
        s_instance = nullptr;
}

int qGlyphManager::Finalize()
{
    qGlyphManager *manager = Instance();
    if (!manager)
        return 0x50000;
    {
        std::lock_guard<std::mutex> locker(manager->m_lock);
        // Byte order as unsigned values: upper case sorts before lower case.
        std::stable_sort(
            manager->m_languages.begin(), manager->m_languages.end(),
            [](qLanguage *a, qLanguage *b) { return strcmp(a->GetName(), b->GetName()) < 0; });
    }
    // m_lock is released around this call: std::mutex is not recursive, and m_locked is set only
    // afterwards, so anything it does through GetLanguage can still create languages.
    InitPlaceholderSymbol();
    std::lock_guard<std::mutex> locker(manager->m_lock);
    manager->m_locked = true;
    return 0;
}

int qGlyphManager::Release()
{
    if (!s_instance)
        return 0x50000;
    delete s_instance;
    s_instance = nullptr;
    return 0;
}

bool qGlyphManager::IsLocked() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_locked;
}

bool qGlyphManager::BeginsWith(const char *name, const char *given)
{
    // "tess" matches "Tesseract"; "tess" against "Tes" fails when name runs out first; an empty
    // given text matches every non-null name.
    if (!name || !given)
        return false;
    for (; *given; ++name, ++given) {
        if (!*name || AsciiLower(*name) != AsciiLower(*given))
            return false;
    }
    return true;
}

QString qGlyphManager::PluginName(const QString &fileName)
{
    QString name = fileName;
    // The "lib" test is case-sensitive; "libocrx.so.1" gives "ocrx", and "ocrx" with no dot stays
    // as is.
    if (name.startsWith(QLatin1String("lib")))
        name.remove(0, 3);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

Norvane::Language *qGlyphManager::GetLanguage(const char *name)
{
    if (!name)
        return nullptr;
    // Keyed by the lower-cased name, so "English" and "english" share one language, which keeps
    // the spelling first asked for.
    const QByteArray key = AsciiLower(name);
    std::lock_guard<std::mutex> locker(m_lock);
    if (qLanguage *language = m_index.value(key))
        return language;
    // After Finalize or during destruction, unknown names give null instead of a new language.
    if (m_locked)
        return nullptr;
    auto *language = new qLanguage(name);
    m_languages.append(language);
    m_index.insert(key, language);
    return language;
}

Norvane::Language *qGlyphManager::GetLanguageInGroup(const char *name, const char *group)
{
    if (!group)
        return nullptr;
    auto *language = static_cast<qLanguage *>(GetLanguage(name));
    if (!language)
        return nullptr;
    // A language already in a group is returned only for that group; one with no group adopts the
    // first group it is asked for.
    if (const char *own = language->GetGroup())
        return EqualsIgnoringCase(own, group) ? language : nullptr;
    language->SetGroup(group);
    return language;
}

Norvane::Language *qGlyphManager::GetLanguageByName(const QString &name)
{
    return GetLanguage(name.toUtf8().constData());
}

Norvane::GlyphOcr *qGlyphManager::FindOcr(const char *name, const char *languageName)
{
    QList<Norvane::GlyphOcr *> ocrs;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        ocrs = m_ocrs;
    }
    // A name search ignores languageName; with both null nothing is found.
    if (name) {
        for (Norvane::GlyphOcr *ocr : qAsConst(ocrs)) {
            if (BeginsWith(ocr->GetName(), name))
                return ocr;
        }
        return nullptr;
    }
    if (!languageName)
        return nullptr;
    for (Norvane::GlyphOcr *ocr : qAsConst(ocrs)) {
        const char **languages = ocr->GetLanguages();
        // The language list must end with a null entry.
        for (int i = 0; languages && languages[i]; ++i) {
            if (BeginsWith(languages[i], languageName))
                return ocr;
        }
    }
    return nullptr;
}

int qGlyphManager::RegisterOcr(Norvane::GlyphOcr *ocr)
{
    if (!ocr)
        return 0x10000;
    // A name that begins another's is a duplicate: with "ocrx" registered, "ocr" is refused, while
    // "ocrx" is accepted when only "ocr" exists. An unnamed engine searches with "", which matches
    // any engine, so it is refused once one is registered.
    if (FindOcr(ocr->GetName() ? ocr->GetName() : "", nullptr))
        return 0x20000;
    std::lock_guard<std::mutex> locker(m_lock);
    m_ocrs.append(ocr);
    return 0;
}

namespace {

bool AnyBeginsWith(const char **names, int count, const char *given)
{
    for (int i = 0; names && i < count; ++i) {
        if (qGlyphManager::BeginsWith(names[i], given))
            return true;
    }
    return false;
}

} // namespace

Norvane::Translator *qGlyphManager::FindTranslator(const char *source, const char *target)
{
    if (!source)
        return nullptr;
    QList<Norvane::Translator *> translators;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        translators = m_translators;
    }
    for (Norvane::Translator *translator : qAsConst(translators)) {
        int count = 0;
        // The caller owns the returned array and frees it with delete[]; the strings in it are not
        // freed.
        std::unique_ptr<const char *[]> sources(translator->GetSourceLanguages(&count));
        if (!AnyBeginsWith(sources.get(), count, source))
            continue;
        // With no target, the first translator accepting the source is returned.
        if (!target)
            return translator;
        count = 0;
        std::unique_ptr<const char *[]> targets(translator->GetTargetLanguages(&count));
        if (AnyBeginsWith(targets.get(), count, target))
            return translator;
    }
    return nullptr;
}

Norvane::Translator *qGlyphManager::FindTranslatorByName(const char *name)
{
    if (!name)
        return nullptr;
    QList<Norvane::Translator *> translators;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        translators = m_translators;
    }
    for (Norvane::Translator *translator : qAsConst(translators)) {
        if (BeginsWith(translator->GetName(), name))
            return translator;
    }
    return nullptr;
}

int qGlyphManager::RegisterTranslator(Norvane::Translator *translator)
{
    if (!translator)
        return 0x10000;
    // Its languages exist before anyone can find the translator.
    for (int pass = 0; pass < 2; ++pass) {
        int count = 0;
        std::unique_ptr<const char *[]> names(pass == 0 ? translator->GetSourceLanguages(&count)
                                                        : translator->GetTargetLanguages(&count));
        for (int i = 0; names && i < count; ++i)
            GetLanguage(names[i]);
    }
    // No duplicate check here: the same translator or name can be listed twice.
    std::lock_guard<std::mutex> locker(m_lock);
    m_translators.append(translator);
    return 0;
}

Norvane::NorvaneAccount *qGlyphManager::FindAccount(const char *name)
{
    QList<Account> accounts;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        accounts = m_accounts;
    }
    // With no name, the first registered account is the answer, as a wrapper, never the raw
    // service.
    if (!name)
        return accounts.isEmpty() ? nullptr : accounts.first().wrapper;
    for (const Account &account : qAsConst(accounts)) {
        // Matches the wrapper's name; a PassThroughAccount reports its service's name.
        if (BeginsWith(account.wrapper->GetName(), name))
            return account.wrapper;
    }
    return nullptr;
}

int qGlyphManager::RegisterAccount(Norvane::NorvaneAccount *service)
{
    if (!service)
        return 0x10000;
    // A service with a null name makes FindAccount return the first account, so it is refused once
    // any account exists.
    if (FindAccount(service->GetName()))
        return 0x20000;
    Account account{service, nullptr, {}};
    // The installed wrapper is used only when both factory and deleter are set; a null wrapper
    // from the factory falls back to PassThroughAccount.
    if (s_wrapperFactory && s_wrapperDeleter) {
        account.wrapper = s_wrapperFactory(service);
        account.deleter = s_wrapperDeleter;
    }
    if (!account.wrapper) {
        account.wrapper = new PassThroughAccount(service);
        account.deleter = [](Norvane::NorvaneAccount *wrapper) {
            delete static_cast<PassThroughAccount *>(wrapper);
        };
    }
    std::lock_guard<std::mutex> locker(m_lock);
    m_accounts.append(account);
    return 0;
}

void qGlyphManager::CloseAccounts()
{
    QList<Account> accounts;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        // The list is emptied under the lock and the wrappers deleted outside it, so their
        // destructors may call back into the manager.
        accounts.swap(m_accounts);
    }
    for (const Account &account : qAsConst(accounts))
        account.deleter(account.wrapper);
}

int qGlyphManager::RegisterPluginInfo(const PluginInfo *info)
{
    if (!info || !info->name)
        return 0x10000;
    // Same prefix rule as the other registers: "ocr" is refused when "ocrx" is listed.
    for (StringProperty *bag : qAsConst(m_pluginInfos)) {
        if (BeginsWith(bag->Value("NAME"), info->name))
            return 0x20000;
    }
    auto *bag = new StringProperty;
    bag->Set("NAME", info->name);
    if (info->version)
        bag->Set("VERSION", info->version);
    if (info->author)
        bag->Set("AUTHOR", info->author);
    if (info->description)
        bag->Set("DESCRIPTION", info->description);
    m_pluginInfos.append(bag);
    return 0;
}

QList<qLanguage *> qGlyphManager::LanguagesSnapshot() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_languages;
}

QStringList *qGlyphManager::NamesWhere(const std::function<bool(qLanguage *)> &keep)
{
    // The caller owns the returned list; languages come in m_languages order, which Finalize
    // sorts.
    auto *names = new QStringList;
    for (qLanguage *language : LanguagesSnapshot()) {
        if (keep(language))
            names->append(QString::fromUtf8(language->GetName()));
    }
    return names;
}

QStringList *qGlyphManager::GetLanguageGroups()
{
    auto *groups = new QStringList;
    for (qLanguage *language : LanguagesSnapshot()) {
        const char *group = language->GetGroup();
        // Exact, case-sensitive de-duplication: "Latin" and "latin" both appear.
        if (group && !groups->contains(QString::fromUtf8(group)))
            groups->append(QString::fromUtf8(group));
    }
    return groups;
}

QStringList *qGlyphManager::GetLanguageNames(const char *group)
{
    return NamesWhere([group](qLanguage *language) {
        // A null group lists every language.
        return !group || EqualsIgnoringCase(language->GetGroup(), group);
    });
}

QStringList *qGlyphManager::GetTextLanguageNames()
{
    return NamesWhere([](qLanguage *language) { return language->GetFlags() & 2; });
}

QStringList *qGlyphManager::GetTranslationLanguageNames()
{
    return NamesWhere([](qLanguage *language) { return language->GetFlags() & 1; });
}

QStringList *qGlyphManager::GetSymbolLanguageNames()
{
    // Languages with either bit 1 or bit 2 are left out; one with both bits is in the text and the
    // translation lists.
    return NamesWhere([](qLanguage *language) { return !(language->GetFlags() & 3); });
}

int qGlyphManager::LoadPlugins(const char *folder)
{
    // Stays 0x100 when no library has an entry function; each entry that runs replaces it, so only
    // the last entry's code survives the first loop.
    int result = 0x100;
    if (!folder)
        return result;
    const QDir dir(QString::fromUtf8(folder));
    if (!dir.exists())
        return result;
    const QStringList files = dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    qGlyphManager *manager = Instance();

    struct Entered
    {
        QString name;
        Norvane::GlyphPluginFunction init;
    };
    QList<Entered> entered;

    // Files come sorted by name ignoring case, which sets the order of entries and of inits.
    for (const QString &file : files) {
        const QString name = PluginName(file);
        Splash(name);
        // RTLD_NOW: a library with unresolved symbols fails here, not at a later call.
        auto *library = new QLibrary(dir.absoluteFilePath(file));
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library->load()) {
            delete library;
            continue;
        }
        auto entry = reinterpret_cast<Norvane::GlyphPluginFunction>(
            library->resolve(Norvane::PluginEntryName));
        if (!entry) {
            library->unload();
            delete library;
            continue;
        }
        // Kept even when the entry fails, so the destructor still calls its destroy function and
        // unloads it.
        manager->m_libraries.append(library);
        result = entry(manager);
        // Only plug-ins whose entry returned 0 get their init called, and every init runs after
        // all entries.
        if (result == 0)
            entered.append({name, reinterpret_cast<Norvane::GlyphPluginFunction>(
                                      library->resolve(Norvane::PluginInitName))});
    }
    for (const Entered &plugin : qAsConst(entered)) {
        Splash(plugin.name);
        if (plugin.init)
            result |= plugin.init(manager);
    }
    return result;
}
