/*
 * Unit tests for LanguagePack, first over a small fixture resource tree and then over the five
 * built-in packs, all against the recording FakeManager and FakeOcr. Entry is checked for the
 * languages, groups, codes, flags, fonts and plug-in info it registers, and Init for the data
 * files it hands to the OCR with the three callbacks. Open, Close and Check are checked for how
 * they serve resource bytes or fall back to files in the user data folder. initTestCase switches
 * QStandardPaths to test mode before reading that folder, and cleanup empties it and destroys the
 * built-in packs after every test so no state carries over.
 */
#include "builtinpacks.h"
#include "fakemanager.h"
#include "languagepack.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A pack over the fixture tree ":/testpack/ocr/" (tests/plugins/packs/data/testpack.qrc).
const LanguageCodeEntry TestCodes[] = {{"English", "en"}, {"Unknown", "xx"}};
// The count must match the number of TestCodes entries; English gets its code "en" from here.
const LanguagePackTable TestTable = {":/testpack/ocr/",
                                     "Test Languages",
                                     "Test Pack",
                                     "A pack over the test tree.",
                                     TestCodes,
                                     2,
                                     false};

// The callbacks are plain function pointers without context, so they reach the pack through this
// pointer; a test that lets them be called must point it at its pack first and reset it before the
// pack goes away.
LanguagePack *testPack = nullptr;
void testOpen(const char *l, const char *e, const char **d, int *s)
{
    testPack->Open(l, e, d, s);
}
void testClose(const char *l, const char *e)
{
    testPack->Close(l, e);
}
int testCheck(const char *l)
{
    return testPack->Check(l);
}
// initRegistersFiles compares each registered file's function pointers with these three.
const LanguagePackCallbacks TestCallbacks = {&testOpen, &testClose, &testCheck};

// Signature shared by each plug-in's entry, init and destroy functions: they take the manager and
// return a status code.
typedef int (*EntryPoint)(Norvane::GlyphManager *);

struct BuiltinEntry
{
    const char *name;
    EntryPoint entry, init, destroy;
};

// The order here is the order runBuiltins registers the packs, which builtinPacks relies on when
// it expects Hieroglyph's info first and European's last.
const BuiltinEntry Builtins[] = {
    {"Hieroglyph", Hieroglyph_GlyphPluginEntry, Hieroglyph_GlyphPluginInit,
     Hieroglyph_GlyphPluginDestroy},
    {"African", African_GlyphPluginEntry, African_GlyphPluginInit, African_GlyphPluginDestroy},
    {"Pacific", Pacific_GlyphPluginEntry, Pacific_GlyphPluginInit, Pacific_GlyphPluginDestroy},
    {"Asian", Asian_GlyphPluginEntry, Asian_GlyphPluginInit, Asian_GlyphPluginDestroy},
    {"European", European_GlyphPluginEntry, European_GlyphPluginInit, European_GlyphPluginDestroy},
};

} // namespace

class tst_LanguagePack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void withoutManager();
    void flagsAndFonts_data();
    void flagsAndFonts();
    void entryLeavesOtherGroupsAlone();
    void initWithoutOcr();
    void initRegistersFiles_data();
    void initRegistersFiles();
    void openServesResourceBytes();
    void compressedDataIsServed();
    void checkFindsDownloadedData();
    void builtinPacks();
    void builtinLanguages_data();
    void builtinLanguages();
    void builtinCallbacksServeTheirPack();
    void diskFileNames_data();
    void diskFileNames();

private:
    void runBuiltins(FakeManager &manager);
    QString userData;
};

// Test mode must be on before the folder is asked for, so the path points into the test locations;
// files left there by an earlier run are removed so Check starts from nothing.
void tst_LanguagePack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    userData = LanguagePack::UserDataFolder();
    QDir(userData).removeRecursively();
}

// Runs after every test function: files written by one test would otherwise change what Check or
// Open do in the next, and each built-in pack from HieroglyphPack to EuropeanPack is destroyed so
// the next test's entries start afresh.
void tst_LanguagePack::cleanup()
{
    QDir(userData).removeRecursively();
    for (int i = HieroglyphPack; i <= EuropeanPack; ++i)
        BuiltinLanguagePack(BuiltinPack(i)).Destroy();
}

// Calls every built-in entry in Builtins order and expects 0 from each.
void tst_LanguagePack::runBuiltins(FakeManager &manager)
{
    for (const BuiltinEntry &b : Builtins)
        QCOMPARE(b.entry(&manager), 0);
}

// Without a manager, entry and init must refuse with 0x50000 while destroy still returns 0.
void tst_LanguagePack::withoutManager()
{
    for (const BuiltinEntry &b : Builtins) {
        QCOMPARE(b.entry(nullptr), 0x50000);
        QCOMPARE(b.init(nullptr), 0x50000);
        QCOMPARE(b.destroy(nullptr), 0);
    }
}

// Each row names a language folder of the fixture tree with the flags and font count Entry must
// give it; only Scripted has a font registered.
void tst_LanguagePack::flagsAndFonts_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("fonts");
    // "tesseract_cube" and "cube" files: combined mode; "cube" files only: cube alone.
    QTest::newRow("combined") << QByteArray("English") << (3 | 4 | 8) << 0;
    QTest::newRow("cube only") << QByteArray("Russian") << (3 | 8) << 0;
    QTest::newRow("one data file") << QByteArray("Single") << 3 << 0;
    QTest::newRow("script font") << QByteArray("Scripted") << 3 << 1;
}

void tst_LanguagePack::flagsAndFonts()
{
    QFETCH(QByteArray, language);
    QFETCH(int, flags);
    QFETCH(int, fonts);
    FakeManager manager;
    LanguagePack pack(TestTable, TestCallbacks);
    // Entry succeeds with no OCR in the manager.
    QCOMPARE(pack.Entry(&manager), 0);
    // The font at the root is no language.
    QVERIFY(!manager.language("stray.ttf"));
    // Every row's language must land in the table's group.
    FakeLanguage *l = manager.language(language.constData());
    QVERIFY(l);
    QCOMPARE(l->group, QByteArray("Test Languages"));
    QCOMPARE(l->flags, flags);
    QCOMPARE(l->fonts.size(), fonts);
    QCOMPARE(manager.language("English")->code, QByteArray("en"));
    // One info for the whole pack, however many languages it registers.
    QCOMPARE(manager.infos.size(), 1);
    QCOMPARE(manager.infos[0]->name, "Test Pack");
    QCOMPARE(manager.infos[0]->version, "1.1.0");
}

// A language already held by another group makes FakeManager::GetLanguageInGroup return nullptr,
// so the pack must skip English and its flags stay at 2. Russian in the same run still gets its
// usual 3 | 8, so the skip does not end the pass.
void tst_LanguagePack::entryLeavesOtherGroupsAlone()
{
    FakeManager manager;
    manager.GetLanguageInGroup("English", "Other Languages")->SetFlags(2);
    LanguagePack pack(TestTable, TestCallbacks);
    QCOMPARE(pack.Entry(&manager), 0);
    QCOMPARE(manager.language("English")->flags, 2);
    QCOMPARE(manager.language("Russian")->flags, 3 | 8);
}

void tst_LanguagePack::initWithoutOcr()
{
    FakeManager manager;
    LanguagePack pack(TestTable, TestCallbacks);
    // manager.ocr is null, so FindOcr finds nothing, Init returns 0x4000000 and no file is
    // counted.
    QCOMPARE(pack.Init(&manager), 0x4000000);
    QCOMPARE(pack.FileCount(), 0);

    // An OCR whose name merely begins differently is not the one the packs link to.
    FakeOcr ocr;
    manager.ocr = &ocr;
    // A copy of the table pointing at a root that does not exist: with the OCR present, a pack
    // that finds no files still returns 0x4000000.
    LanguagePackTable empty = TestTable;
    empty.root = ":/no/such/root/";
    LanguagePack nothing(empty, TestCallbacks);
    QCOMPARE(nothing.Init(&manager), 0x4000000);
}

// The rows split a file name at its first dot: eng.cube.lm gives code eng with extension cube.lm.
void tst_LanguagePack::initRegistersFiles_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("marker") << QByteArray("English") << QByteArray("traineddata")
                            << QByteArray("eng");
    QTest::newRow("two-part extension")
        << QByteArray("English") << QByteArray("cube.lm") << QByteArray("eng");
    QTest::newRow("combined marker")
        << QByteArray("English") << QByteArray("tesseract_cube.nn") << QByteArray("eng");
    QTest::newRow("resource data")
        << QByteArray("Single") << QByteArray("traineddata") << QByteArray("sgl");
}

void tst_LanguagePack::initRegistersFiles()
{
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, code);
    FakeManager manager;
    FakeOcr ocr;
    ocr.result = 0x20000; // the last AddLanguageFile result is what Init returns
    manager.ocr = &ocr;
    LanguagePack pack(TestTable, TestCallbacks);
    QCOMPARE(pack.Init(&manager), 0x20000);
    // Fonts and names without a "." are no data files.
    QCOMPARE(ocr.files.size(), 8);
    // FileCount agrees with the number of files the OCR received.
    QCOMPARE(pack.FileCount(), 8);
    // Each registered file carries the same three callbacks, whichever language it belongs to.
    const FakeOcr::File *file = ocr.find(language.constData(), extension.constData());
    QVERIFY(file);
    QCOMPARE(file->code, code);
    QVERIFY(file->open == TestCallbacks.open);
    QVERIFY(file->close == TestCallbacks.close);
    QVERIFY(file->check == TestCallbacks.check);
}

void tst_LanguagePack::openServesResourceBytes()
{
    FakeManager manager;
    FakeOcr ocr;
    manager.ocr = &ocr;
    LanguagePack pack(TestTable, TestCallbacks);
    // Set before Init so the pack's callbacks, if called, reach this pack.
    testPack = &pack;
    pack.Init(&manager);

    // Non-null and negative starting values prove that Open writes both outputs rather than
    // leaving them as they were.
    const char *data = reinterpret_cast<const char *>(1);
    int size = -1;
    pack.Open("single", "TRAINEDDATA", &data, &size); // names compare ignoring case
    QVERIFY(data);
    QCOMPARE(QByteArray(data, size), QByteArray("single language data\n"));
    pack.Close("Single", "traineddata");
    // Opened again after the close: mapped anew.
    pack.Open("Single", "traineddata", &data, &size);
    QCOMPARE(QByteArray(data, size), QByteArray("single language data\n"));
    pack.Close("Single", "traineddata");

    // A ".local" file is read from disk: no bytes from the pack.
    pack.Open("English", "traineddata", &data, &size);
    QVERIFY(!data);
    QCOMPARE(size, 0);
    // Unknown file.
    pack.Open("Klingon", "traineddata", &data, &size);
    QVERIFY(!data);
    pack.Close("Klingon", "traineddata");
    // Reset so no later callback reaches this pack once it is destroyed.
    testPack = nullptr;
}

void tst_LanguagePack::compressedDataIsServed()
{
    FakeManager manager;
    FakeOcr ocr;
    manager.ocr = &ocr;
    LanguagePack pack(TestTable, TestCallbacks);
    pack.Init(&manager);

    // Qt maps a compressed resource through an uncompressed copy of its own; where it
    // cannot, the pack writes the data where the OCR reads files from disk.
    QFile original(QStringLiteral(":/testpack/ocr/Compressed/cmp.traineddata"));
    // Reading through QFile decompresses a compressed resource, so expected holds the plain bytes
    // that both branches compare against.
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray expected = original.readAll();
    const char *data = nullptr;
    int size = 0;
    pack.Open("Compressed", "traineddata", &data, &size);
    // Either branch passes: mapped bytes are compared directly here.
    if (data) {
        QCOMPARE(QByteArray(data, size), expected);
        pack.Close("Compressed", "traineddata");
        return;
    }
    // The written copy sits in the user data folder under the data file's disk name; once it
    // exists Check finds the language and Open serves no bytes for it.
    QFile copy(userData + QStringLiteral("/cmp.traineddata"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), expected);
    QCOMPARE(pack.Check("Compressed"), 0);
    pack.Open("Compressed", "traineddata", &data, &size);
    QVERIFY(!data);
}

void tst_LanguagePack::checkFindsDownloadedData()
{
    FakeManager manager;
    FakeOcr ocr;
    manager.ocr = &ocr;
    LanguagePack pack(TestTable, TestCallbacks);
    pack.Init(&manager);

    // Scripted has a placeholder scr.traineddata and no such file on disk yet, so Check fails with
    // 0xd000000.
    QCOMPARE(pack.Check("Scripted"), 0xd000000);
    QCOMPARE(pack.Check("Single"), 0); // served from the resources
    QVERIFY(QDir().mkpath(userData));
    // An empty file is enough: Check looks for the file, not its contents, and matches the
    // language name ignoring case.
    QFile downloaded(userData + QStringLiteral("/scr.traineddata"));
    QVERIFY(downloaded.open(QIODevice::WriteOnly));
    downloaded.close();
    QCOMPARE(pack.Check("scripted"), 0);
    // Every marked file of the language must be there.
    QFile eng(userData + QStringLiteral("/eng.traineddata"));
    QVERIFY(eng.open(QIODevice::WriteOnly));
    eng.close();
    // English needs eng.cube.lm, eng.tesseract_cube.nn and eng.traineddata; with only the last
    // present Check still returns 0xd000000.
    QCOMPARE(pack.Check("English"), 0xd000000);
}

void tst_LanguagePack::builtinPacks()
{
    FakeManager manager;
    runBuiltins(manager);
    // 47 languages across the five packs, and one info per pack.
    QCOMPARE(manager.languages.size(), 47);
    QCOMPARE(manager.infos.size(), 5);
    QCOMPARE(manager.infos[0]->name, "Hieroglyph Language");
    QCOMPARE(manager.infos[4]->name, "European Languages");

    // The exact key is needed here since FakeManager::language compares case-sensitively.
    FakeLanguage *hiero = manager.language("HieroGlyph");
    QVERIFY(hiero);
    QCOMPARE(hiero->flags, 0);
    QCOMPARE(hiero->code, QByteArray("egy"));
    QCOMPARE(hiero->group, QByteArray("Ancient Languages"));
    QCOMPARE(hiero->categories.size(), 27);
    QCOMPARE(hiero->symbols.size(), 820);

    // Each sign carries its picture and the index of its category.
    const auto g1 = Norvane::Symbol::SymbolId::FromText("G1");
    // FindSymbol does not create, so a missing sign shows up as null instead of a fresh empty
    // symbol.
    auto *symbol = static_cast<FakeSymbol *>(hiero->FindSymbol(&g1));
    QVERIFY(symbol);
    // The picture stored under key 0 must decode as an image.
    QVERIFY(!QImage::fromData(symbol->pictures.value(0)).isNull());
    // The symbol's category is the index AddCategory handed out, so FindCategory resolves it back
    // to the named category.
    LanguageCategory *category = hiero->FindCategory(&symbol->category);
    QVERIFY(category);
    QCOMPARE(category->name, "Birds");
    // Ids of other shapes, with a lower-case second letter, a letter suffix or a doubled prefix,
    // must also be found.
    const auto ff1 = Norvane::Symbol::SymbolId::FromText("Ff1");
    QVERIFY(hiero->FindSymbol(&ff1));
    for (const char *code : {"A1", "G26A", "N35A", "Aa1"}) {
        const auto id = Norvane::Symbol::SymbolId::FromText(code);
        QVERIFY2(hiero->FindSymbol(&id), code);
    }
}

// Rows sample each language group, with the font count each language should register.
void tst_LanguagePack::builtinLanguages_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("fonts");
    QTest::newRow("Ancient Greek")
        << QByteArray("Ancient Greek") << QByteArray("Ancient Languages") << QByteArray("grc") << 0;
    QTest::newRow("Arabic") << QByteArray("Arabic") << QByteArray("African Languages")
                            << QByteArray("ar") << 0;
    QTest::newRow("Malay") << QByteArray("Malay") << QByteArray("Pacific Languages")
                           << QByteArray("ms") << 1;
    QTest::newRow("Tagalog") << QByteArray("Tagalog") << QByteArray("Pacific Languages")
                             << QByteArray("tl") << 1;
    QTest::newRow("Chinese") << QByteArray("Chinese") << QByteArray("Asian Languages")
                             << QByteArray("zh") << 0;
    QTest::newRow("Bengali") << QByteArray("Bengali") << QByteArray("Asian Languages")
                             << QByteArray("bn") << 1;
    QTest::newRow("Hindi") << QByteArray("Hindi") << QByteArray("Asian Languages")
                           << QByteArray("hi") << 1;
    QTest::newRow("Kannada") << QByteArray("Kannada") << QByteArray("Asian Languages")
                             << QByteArray("kn") << 1;
    QTest::newRow("Tamil") << QByteArray("Tamil") << QByteArray("Asian Languages")
                           << QByteArray("ta") << 1;
    QTest::newRow("Telugu") << QByteArray("Telugu") << QByteArray("Asian Languages")
                            << QByteArray("te") << 1;
    QTest::newRow("English") << QByteArray("English") << QByteArray("European Languages")
                             << QByteArray("en") << 0;
    QTest::newRow("Slovakian") << QByteArray("Slovakian") << QByteArray("European Languages")
                               << QByteArray("sk") << 0;
}

void tst_LanguagePack::builtinLanguages()
{
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, code);
    QFETCH(int, fonts);
    FakeManager manager;
    // A fresh manager per row, so each row sees only the packs' own registrations.
    runBuiltins(manager);
    FakeLanguage *l = manager.language(language.constData());
    QVERIFY(l);
    QCOMPARE(l->group, group);
    QCOMPARE(l->code, code);
    QCOMPARE(l->flags, 3); // text and translation language; no cube engine here
    QCOMPARE(l->fonts.size(), fonts);
}

void tst_LanguagePack::builtinCallbacksServeTheirPack()
{
    FakeManager manager;
    FakeOcr ocr;
    manager.ocr = &ocr;
    runBuiltins(manager);
    for (const BuiltinEntry &b : Builtins)
        QCOMPARE(b.init(&manager), 0);
    // Once entries and inits have run, the OCR holds 47 files in all, each wired to its own pack's
    // callbacks.
    QCOMPARE(ocr.files.size(), 47);

    const FakeOcr::File *hie = ocr.find("HieroGlyph", "traineddata");
    QVERIFY(hie);
    QCOMPARE(hie->code, QByteArray("hie"));
    const char *data = nullptr;
    int size = 0;
    // Calling through the stored pointer reaches the Hieroglyph pack without any help from
    // testPack.
    hie->open("HieroGlyph", "traineddata", &data, &size);
    QVERIFY(data);
    // The served size equals the resource file's size as QFile reports it.
    QCOMPARE(qint64(size),
             QFile(QStringLiteral(":/tessdata_ancient/ocr/HieroGlyph/hie.traineddata")).size());
    hie->close("HieroGlyph", "traineddata");
    QCOMPARE(hie->check("HieroGlyph"), 0);

    // Another pack's callbacks do not know the file.
    const FakeOcr::File *eng = ocr.find("English", "traineddata");
    QVERIFY(eng);
    QCOMPARE(eng->code, QByteArray("eng"));
    data = nullptr;
    // English's callbacks belong to another pack, so asking them for the Hieroglyph file leaves
    // data null.
    eng->open("HieroGlyph", "traineddata", &data, &size);
    QVERIFY(!data);

    // English data comes from Debian's package, which the tests install.
    QCOMPARE(eng->check("English"), 0);
    const FakeOcr::File *swa = ocr.find("Swahili", "traineddata");
    QVERIFY(swa);
    // The failure code is only expected where the system holds no Swahili data, so the test skips
    // otherwise.
    if (QFile::exists(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/swa.traineddata")))
        QSKIP("Swahili data is installed on this machine");
    QCOMPARE(swa->check("Swahili"), 0xd000000);
}

// DiskFileNames lists the names a language's data must have on disk; it is empty where the data
// ships in the resources, for a language outside the tree and for a path given as name.
void tst_LanguagePack::diskFileNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("three placeholders")
        << "English" << QStringList{"eng.cube.lm", "eng.tesseract_cube.nn", "eng.traineddata"};
    QTest::newRow("data in the resources") << "Single" << QStringList();
    QTest::newRow("font beside a placeholder") << "Scripted" << QStringList{"scr.traineddata"};
    QTest::newRow("unknown language") << "Klingon" << QStringList();
    QTest::newRow("path instead of a name") << "../testpack/ocr/English" << QStringList();
}

void tst_LanguagePack::diskFileNames()
{
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    LanguagePack pack(TestTable, TestCallbacks);
    QStringList got = pack.DiskFileNames(language);
    // Sorted so the comparison does not depend on the order DiskFileNames returns.
    got.sort();
    QCOMPARE(got, names);
}

QTEST_GUILESS_MAIN(tst_LanguagePack)
#include "tst_languagepack.moc"
