/*
 * Tests the process-wide glyph manager: case-insensitive prefix matching, language lookup by name
 * and group, locking by Finalize, registration and lookup of OCR engines, translators, accounts
 * and plugin information, and teardown order. Each test gets the singleton from Instance. Cleanup
 * releases it and clears the engine factory and account wrapper, so the next test or data row gets
 * a new manager. Small fakes over the stub interfaces supply names and language lists, and lists
 * the manager returns are copied out and freed through Take. Until Finalize, unknown names create
 * languages and they are listed in creation order; after it the list is sorted and no new ones
 * appear.
 */
#include "norvane/norvane.h"
#include "norvanestubs.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "stringproperty.h"

#include <thread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Exposes a fixed name and a null-terminated array of language names. m_languages points into the
// QByteArrays held in m_storage, so m_storage must not change after construction.
class FakeOcr : public StubOcr
{
public:
    FakeOcr(const char *name, QList<QByteArray> languages)
        : m_name(name)
        , m_storage(std::move(languages))
    {
        for (const QByteArray &l : m_storage)
            m_languages.push_back(l.constData());
        // The trailing null ends the array, since GetLanguages hands out no count.
        m_languages.push_back(nullptr);
    }
    const char *GetName() override { return m_name.constData(); }
    const char **GetLanguages() override { return m_languages.data(); }

private:
    QByteArray m_name;
    QList<QByteArray> m_storage;
    std::vector<const char *> m_languages;
};

// Reports its source and target lists through Names, which builds a new pointer array on each
// call.
class FakeTranslator : public StubTranslator
{
public:
    FakeTranslator(const char *name, QList<QByteArray> sources, QList<QByteArray> targets)
        : m_name(name)
        , m_sources(std::move(sources))
        , m_targets(std::move(targets))
    {
    }
    const char *GetName() override { return m_name.constData(); }
    const char **GetSourceLanguages(int *count) override { return Names(m_sources, count); }
    const char **GetTargetLanguages(int *count) override { return Names(m_targets, count); }

private:
    // Stores the size in count and fills a newly allocated array with pointers to the list's own
    // bytes, so the names stay valid only while the translator lives.
    static const char **Names(const QList<QByteArray> &list, int *count)
    {
        *count = list.size();
        auto **names = new const char *[list.size() + 1];
        for (int i = 0; i < list.size(); ++i)
            names[i] = list[i].constData();
        return names;
    }

    QByteArray m_name;
    QList<QByteArray> m_sources;
    QList<QByteArray> m_targets;
};

// Keeps the name pointer as given, not a copy, so the string must outlive the account; login and
// logout always report 0.
class FakeAccount final : public Norvane::NorvaneAccount
{
public:
    explicit FakeAccount(const char *name)
        : m_name(name)
    {
    }
    const char *GetName() override { return m_name; }
    int Login(const char *, const char *) override { return 0; }
    int Logout() override { return 0; }
    int GetData(const char *, void **, int *) override { return 0x30000; }

private:
    const char *m_name;
};

// Takes ownership of a heap-allocated list, as the manager's name getters return in these tests,
// then copies it out and deletes the original.
QStringList Take(QStringList *list)
{
    std::unique_ptr<QStringList> owned(list);
    return *owned;
}

} // namespace

class tst_GlyphManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths lookups to test locations, so the manager never touches the
    // user's real files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // QtTest runs cleanup after every test function and every data row, so each Instance call that
    // follows starts with no engine factory or account wrapper.
    void cleanup()
    {
        qGlyphManager::Release();
        qGlyphManager::SetEngineFactory({});
        qGlyphManager::SetAccountWrapper({}, {});
    }

    void beginsWith_data();
    void beginsWith();
    void languagesByName();
    void languageGroupsAndLists();
    void finalizeSortsAndLocks();
    void ocrPrefixRules();
    void translatorLookup_data();
    void translatorLookup();
    void translatorLanguagesCreatedUntilLocked();
    void lateTranslatorSeenWholeByPoolThreads();
    void accounts();
    void pluginInfos();
    void engineLifetime();
    void releaseWithoutManager();
};

// The given text matches when it equals the start of the name, byte for byte, with ASCII case
// folded. "tess" equals the first four bytes of "Tesseract-3.2" once folded, while "Tesseract"
// runs past the end of "Tess".
void tst_GlyphManager::beginsWith_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<bool>("match");

    QTest::newRow("prefix ignoring case")
        << QByteArray("Tesseract-3.2") << QByteArray("tess") << true;
    QTest::newRow("whole name") << QByteArray("English") << QByteArray("ENGLISH") << true;
    QTest::newRow("given longer than name")
        << QByteArray("Tess") << QByteArray("Tesseract") << false;
    QTest::newRow("empty given matches all") << QByteArray("Latin") << QByteArray("") << true;
    QTest::newRow("differs inside")
        << QByteArray("Ancient Egyptian") << QByteArray("Ancient Greek") << false;
    // Case is folded for ASCII only: these are different UTF-8 bytes.
    QTest::newRow("non-ASCII case") << QByteArray("\xc3\x9c") << QByteArray("\xc3\xbc") << false;
    QTest::newRow("non-ASCII same bytes")
        << QByteArray("\xc3\x9c-x") << QByteArray("\xc3\x9c") << true;
}

void tst_GlyphManager::beginsWith()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, given);
    QFETCH(bool, match);
    QCOMPARE(qGlyphManager::BeginsWith(name.constData(), given.constData()), match);
    // A null on either side never matches, whatever the row.
    QVERIFY(!qGlyphManager::BeginsWith(nullptr, given.constData()));
    QVERIFY(!qGlyphManager::BeginsWith(name.constData(), nullptr));
}

void tst_GlyphManager::languagesByName()
{
    // Instance returns the same object on every call until Release.
    qGlyphManager *manager = qGlyphManager::Instance();
    QCOMPARE(qGlyphManager::Instance(), manager);

    // An unknown name creates a language while the manager is unlocked. Later lookups ignore case,
    // both for C strings and for QString names.
    Norvane::Language *english = manager->GetLanguage("English");
    QVERIFY(english);
    QCOMPARE(manager->GetLanguage("ENGLISH"), english);
    QCOMPARE(manager->GetLanguageByName(QStringLiteral("english")), english);
    QCOMPARE(english->GetName(), "English");
    // A new language starts with flags 3, which languageGroupsAndLists relies on for the languages
    // it leaves alone.
    QCOMPARE(english->GetFlags(), 3);
    QVERIFY(!manager->GetLanguage(nullptr));
    // "Englis" is only a prefix, so it does not return English: language lookups compare whole
    // names.
    QVERIFY(manager->GetLanguage("Englis") != english);

    // A group is taken by a language without one, and must match afterwards.
    Norvane::Language *greek = manager->GetLanguageInGroup("Ancient Greek", "Ancient");
    QVERIFY(greek);
    QCOMPARE(greek->GetGroup(), "Ancient");
    QCOMPARE(manager->GetLanguageInGroup("ancient greek", "ANCIENT"), greek);
    QVERIFY(!manager->GetLanguageInGroup("Ancient Greek", "European"));
    QVERIFY(!manager->GetLanguageInGroup("Ancient Greek", nullptr));
    QCOMPARE(greek->GetGroup(), "Ancient");
}

void tst_GlyphManager::languageGroupsAndLists()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    // No Finalize happens here, so the group and name lists below keep this creation order.
    manager->GetLanguageInGroup("French", "European");
    manager->GetLanguageInGroup("Swahili", "african");
    manager->GetLanguageInGroup("German", "EUROPEAN");
    manager->GetLanguageInGroup("Zulu", "African");
    manager->GetLanguage("Loose");
    // The flags decide which of the three lists below a language joins. With the default 3,
    // French, German and Loose land in both the translation and text lists. Swahili (1) goes only
    // in translation, Zulu (2) only in text, and HieroGlyph (0) only in the symbol list.
    manager->GetLanguageInGroup("HieroGlyph", "Ancient")->SetFlags(0);
    manager->GetLanguage("Swahili")->SetFlags(1);
    manager->GetLanguage("Zulu")->SetFlags(2);

    // Groups compare case-sensitively here, so both spellings are listed, in language order.
    QCOMPARE(Take(manager->GetLanguageGroups()),
             QStringList({"European", "african", "EUROPEAN", "African", "Ancient"}));
    // Filtering names by group ignores case, unlike the group list, so both spellings of a group
    // gather their languages.
    QCOMPARE(Take(manager->GetLanguageNames("european")), QStringList({"French", "German"}));
    QCOMPARE(Take(manager->GetLanguageNames("AFRICAN")), QStringList({"Swahili", "Zulu"}));
    // A null group lists every language, grouped or not.
    QCOMPARE(Take(manager->GetLanguageNames(nullptr)),
             QStringList({"French", "Swahili", "German", "Zulu", "Loose", "HieroGlyph"}));
    QCOMPARE(Take(manager->GetTranslationLanguageNames()),
             QStringList({"French", "Swahili", "German", "Loose"}));
    QCOMPARE(Take(manager->GetTextLanguageNames()),
             QStringList({"French", "German", "Zulu", "Loose"}));
    QCOMPARE(Take(manager->GetSymbolLanguageNames()), QStringList({"HieroGlyph"}));
}

void tst_GlyphManager::finalizeSortsAndLocks()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    for (const char *name : {"ancient", "Zulu", "English", "zulu", "Abc", "abc"})
        manager->GetLanguage(name);
    // Finalize returns 0 here and locks the manager, after which the name list comes back sorted.
    QCOMPARE(qGlyphManager::Finalize(), 0);
    QVERIFY(manager->IsLocked());
    // Byte order: upper case before lower case; "zulu" and "abc" were the same languages.
    QCOMPARE(Take(manager->GetLanguageNames(nullptr)),
             QStringList({"Abc", "English", "Zulu", "ancient"}));

    // Once the manager is locked, unknown names are no longer created, with or without a group,
    // while lookups of existing ones still work.
    QVERIFY(!manager->GetLanguage("Klingon"));
    QVERIFY(!manager->GetLanguageInGroup("Klingon", "Space"));
    QCOMPARE(Take(manager->GetLanguageNames(nullptr)).size(), 4);
    QVERIFY(manager->GetLanguage("ENGLISH"));
}

void tst_GlyphManager::ocrPrefixRules()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    // These three names test the registration rule. A name is refused when it is, ignoring case, a
    // prefix of one already registered. So "Tess" and a second "Tesseract-3.2" are refused, while
    // the longer "Tesseract-3.2x" is accepted.
    FakeOcr tesseract("Tesseract-3.2", {"English", "Ancient Greek"});
    FakeOcr shortName("Tess", {"Latin"});
    FakeOcr longer("Tesseract-3.2x", {"HieroGlyph"});

    QVERIFY(!manager->FindOcr("tess", nullptr));
    QCOMPARE(manager->RegisterOcr(nullptr), 0x10000);
    QCOMPARE(manager->RegisterOcr(&tesseract), 0);
    QCOMPARE(manager->FindOcr("tess", nullptr), &tesseract);
    QCOMPARE(manager->RegisterOcr(&shortName), 0x20000);
    QCOMPARE(manager->RegisterOcr(&longer), 0);
    QCOMPARE(manager->RegisterOcr(&tesseract), 0x20000);

    // A name search returns an engine whose name begins with the given text. "TESSERACT-3.2X" is
    // longer than "Tesseract-3.2", so only the later engine fits.
    QCOMPARE(manager->FindOcr("TESSERACT-3.2X", nullptr), &longer);
    // With no name, an engine is found by a prefix of one of its languages. "Latin" finds none
    // because its engine was refused.
    QCOMPARE(manager->FindOcr(nullptr, "ancient"), &tesseract);
    QCOMPARE(manager->FindOcr(nullptr, "Hiero"), &longer);
    QVERIFY(!manager->FindOcr(nullptr, "Latin"));
    // A name wins over a language, and none of them finds nothing.
    QVERIFY(!manager->FindOcr("Other", "English"));
    QVERIFY(!manager->FindOcr(nullptr, nullptr));
}

void tst_GlyphManager::translatorLookup_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target"); // "-" for none
    QTest::addColumn<QString>("found");     // translator name, empty for none

    // The target must be a prefix of a translator's target. "Ancient Greek" agrees with "Ancient
    // Egyptian" for eight bytes, then differs, so nothing is found.
    QTest::newRow("target compared over its length")
        << QByteArray("Latin") << QByteArray("Ancient Greek") << QString();
    QTest::newRow("target prefix ignoring case")
        << QByteArray("Latin") << QByteArray("ancient egyptian") << "egypt";
    // With no target, the first registered translator whose source fits wins, which is egypt.
    QTest::newRow("no target: first source match")
        << QByteArray("latin") << QByteArray("-") << "egypt";
    QTest::newRow("second translator") << QByteArray("Lat") << QByteArray("English") << "english";
    QTest::newRow("source too long") << QByteArray("Latinum") << QByteArray("-") << QString();
    QTest::newRow("empty source matches any") << QByteArray("") << QByteArray("Engl") << "english";
}

void tst_GlyphManager::translatorLookup()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(QString, found);

    qGlyphManager *manager = qGlyphManager::Instance();
    // These fakes live on the stack of each data row and are registered afresh each time, which
    // works because cleanup released the previous manager.
    FakeTranslator egypt("egypt", {"Latin"}, {"Ancient Egyptian"});
    FakeTranslator english("english", {"Latin", "French"}, {"English"});
    QCOMPARE(manager->RegisterTranslator(&egypt), 0);
    QCOMPARE(manager->RegisterTranslator(&english), 0);

    // "-" in the data stands for a null target, which asks only for a source match.
    Norvane::Translator *translator
        = manager->FindTranslator(source.constData(), target == "-" ? nullptr : target.constData());
    QCOMPARE(translator ? QString::fromUtf8(translator->GetName()) : QString(), found);
    // Translator names also match by case-insensitive prefix.
    QCOMPARE(manager->FindTranslatorByName("ENG"), &english);
    QVERIFY(!manager->FindTranslatorByName(nullptr));
    // A null source finds nothing, even with a known target.
    QVERIFY(!manager->FindTranslator(nullptr, "English"));
}

void tst_GlyphManager::translatorLanguagesCreatedUntilLocked()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    // Registering creates languages for each source and target. "latin" matches "Latin" and adds
    // nothing, so two languages exist, in creation order.
    FakeTranslator first("first", {"Latin", "latin"}, {"Ancient Egyptian"});
    QCOMPARE(manager->RegisterTranslator(&first), 0);
    QCOMPARE(Take(manager->GetLanguageNames(nullptr)), QStringList({"Latin", "Ancient Egyptian"}));

    // After locking, a translator still registers and can be found. Its unknown "Klingon" target
    // is not created, and the list is now sorted.
    qGlyphManager::Finalize();
    FakeTranslator late("late", {"Latin"}, {"Klingon"});
    QCOMPARE(manager->RegisterTranslator(&late), 0);
    QCOMPARE(manager->FindTranslatorByName("late"), &late);
    QCOMPARE(Take(manager->GetLanguageNames(nullptr)), QStringList({"Ancient Egyptian", "Latin"}));
}

void tst_GlyphManager::lateTranslatorSeenWholeByPoolThreads()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    // The manager is locked first, so registering adds no languages. Translators "0" to "199" are
    // then added while two threads look them up by the prefix "1".
    qGlyphManager::Finalize();
    std::vector<std::unique_ptr<FakeTranslator>> translators;
    for (int i = 0; i < 200; ++i)
        translators.emplace_back(new FakeTranslator(QByteArray::number(i), {"Latin"}, {"English"}));

    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    auto reader = [&] {
        while (!done) {
            Norvane::Translator *t = manager->FindTranslatorByName("1");
            // Any translator found must really start with "1"; each hit whose name does not is
            // counted in bad.
            if (t && !QByteArray(t->GetName()).startsWith('1'))
                ++bad;
        }
    };
    std::thread a(reader);
    std::thread b(reader);
    for (auto &t : translators)
        manager->RegisterTranslator(t.get());
    // done tells the readers to stop; both are joined before the translators vector is destroyed
    // at the end of the function.
    done = true;
    a.join();
    b.join();
    QCOMPARE(bad.load(), 0);
    // Only the last translator matches "199", so the last registration is visible once the threads
    // are joined.
    QCOMPARE(manager->FindTranslatorByName("199"), translators.back().get());
}

void tst_GlyphManager::accounts()
{
    // Statics let the capture-free lambdas below reach the test's state. They are reset because
    // they survive between runs.
    static QList<Norvane::NorvaneAccount *> wrapped;
    static int deleted = 0;
    wrapped.clear();
    deleted = 0;

    qGlyphManager *manager = qGlyphManager::Instance();
    FakeAccount norvane("NorvaneAccount");
    FakeAccount other("Other");
    QVERIFY(!manager->FindAccount(nullptr));
    QCOMPARE(manager->RegisterAccount(nullptr), 0x10000);

    // Without an installed wrapper the service is still reached through one of ours.
    QCOMPARE(manager->RegisterAccount(&norvane), 0);
    // Without a wrapper function, the manager still hands back its own wrapper object, not the
    // registered account, though it reports the same name.
    Norvane::NorvaneAccount *first = manager->FindAccount(nullptr);
    QVERIFY(first && first != &norvane);
    QCOMPARE(first->GetName(), "NorvaneAccount");
    QCOMPARE(manager->RegisterAccount(&norvane), 0x20000);

    qGlyphManager::SetAccountWrapper(
        [](Norvane::NorvaneAccount *service) {
            auto *wrapper = new FakeAccount(service->GetName());
            wrapped.append(wrapper);
            return static_cast<Norvane::NorvaneAccount *>(wrapper);
        },
        [](Norvane::NorvaneAccount *wrapper) {
            QVERIFY(wrapped.contains(wrapper));
            delete static_cast<FakeAccount *>(wrapper);
            ++deleted;
        });
    // From here on, each registration goes through the installed function, so wrapped gets exactly
    // one entry, for "Other".
    QCOMPARE(manager->RegisterAccount(&other), 0);
    QCOMPARE(wrapped.size(), 1);
    QCOMPARE(manager->FindAccount("oth"), wrapped.first());
    // The earlier wrapper stays in place for "NorvaneAccount". Lookups match a case-insensitive
    // name prefix, and "none" matches neither account.
    QCOMPARE(manager->FindAccount("norvane"), first);
    QVERIFY(!manager->FindAccount("none"));

    // Release passes only the installed function's wrapper to the installed deleter, whose QVERIFY
    // checks that it came from wrapped, so deleted ends at 1.
    qGlyphManager::Release();
    QCOMPARE(deleted, 1);
}

void tst_GlyphManager::pluginInfos()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    // The field order matches the NAME, VERSION, AUTHOR and DESCRIPTION values read back below.
    const PluginInfo ocr{"Tesseract OCR", "3.4.0", "Maker", "OCR engine"};
    const PluginInfo same{"tesseract", "9", "x", "y"};
    const PluginInfo longer{"Tesseract OCR 2", "1", nullptr, nullptr};
    QCOMPARE(manager->RegisterPluginInfo(&ocr), 0);
    // "tesseract" is a case-insensitive prefix of "Tesseract OCR" and is refused. "Tesseract OCR
    // 2" extends it and is accepted, even with a null author and description.
    QCOMPARE(manager->RegisterPluginInfo(&same), 0x20000);
    QCOMPARE(manager->RegisterPluginInfo(&longer), 0);
    QCOMPARE(manager->RegisterPluginInfo(nullptr), 0x10000);

    // Entries keep registration order: the first and third infos.
    QCOMPARE(manager->PluginInfos().size(), 2);
    const StringProperty *bag = manager->PluginInfos().first();
    QCOMPARE(bag->Value("NAME"), "Tesseract OCR");
    QCOMPARE(bag->Value("VERSION"), "3.4.0");
    QCOMPARE(bag->Value("AUTHOR"), "Maker");
    QCOMPARE(bag->Value("DESCRIPTION"), "OCR engine");
    QCOMPARE(manager->PluginInfos().last()->Value("NAME"), "Tesseract OCR 2");
}

void tst_GlyphManager::engineLifetime()
{
    static qGlyphManager *seenByEngine = nullptr;
    static bool languagesGoneFirst = false;
    seenByEngine = nullptr;
    languagesGoneFirst = false;

    // The engine may ask for the manager while it is being made.
    qGlyphManager::SetEngineFactory([] {
        // Calling Instance from inside the factory must return the manager being built, not start
        // another one.
        seenByEngine = qGlyphManager::Instance();
        return new QObject;
    });
    qGlyphManager *manager = qGlyphManager::Instance();
    QCOMPARE(seenByEngine, manager);
    QVERIFY(manager->Engine());
    manager->GetLanguage("English");
    // The handler runs while Release destroys the engine. It expects GetLanguage to find nothing
    // by then, so the languages are torn down before the engine.
    connect(manager->Engine(), &QObject::destroyed,
            [manager] { languagesGoneFirst = !manager->GetLanguage("English"); });
    QCOMPARE(qGlyphManager::Release(), 0);
    QVERIFY(languagesGoneFirst);
    // Metatypes travel by name in action payloads.
    QVERIFY(QMetaType::type("Symbol::SymbolId") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("qGlyphWord**") != QMetaType::UnknownType);
}

void tst_GlyphManager::releaseWithoutManager()
{
    // The previous cleanup already released the manager, so Release returns 0x50000 rather than 0.
    // Finalize still succeeds, and the manager obtained next is already locked.
    QCOMPARE(qGlyphManager::Release(), 0x50000);
    QCOMPARE(qGlyphManager::Finalize(), 0);
    QVERIFY(qGlyphManager::Instance()->IsLocked());
}

QTEST_MAIN(tst_GlyphManager)
#include "tst_glyphmanager.moc"
