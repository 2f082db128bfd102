/*
 * Tests XMLProvider by registering create, read and write callbacks per parent and child tag,
 * saving a tree of StringProperty bags, and loading files back. The write callback answers from
 * g_top and g_children, the create callbacks hand out bags owned by g_owned, and the read
 * callbacks append to g_read. init resets all of this before each test, so one test's bags never
 * leak into the next. The tests cover round trips, the byte layout of a saved file, bags marked
 * "DEL", failed saves and writes that must keep the old file, and malformed or oversized input.
 */
#include "stringproperty.h"
#include "xmlprovider.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// A bag that counts its deletions, so the writer's handling of "DEL" can be checked.
int g_deleted = 0;
// The destructor overrides StringProperty's, so a delete through a StringProperty pointer still
// reaches it and counts.
struct CountedBag : StringProperty
{
    ~CountedBag() override { ++g_deleted; }
};

// What the writer sees: the top-level bags of "Root" and, per bag and child tag, its children.
std::list<StringProperty *> g_top;
// Keyed by bag pointer, then by child tag. The lists may hold nullptr and the same pointer twice,
// as delBagsAreDeletedAndNeverWritten does.
std::map<StringProperty *, std::map<std::string, std::list<StringProperty *>>> g_children;

// Returns a newly allocated copy of the stored list, so the globals stay as they are whatever
// happens to the returned list. It returns nullptr when the bag or the tag has no entry.
std::list<StringProperty *> *writeChildren(StringProperty *bag, const char *childTag)
{
    // A null bag asks for the top level, and only the tag "Root" gets an answer there.
    if (!bag)
        return std::string(childTag) == "Root" ? new std::list<StringProperty *>(g_top) : nullptr;
    auto it = g_children.find(bag);
    if (it == g_children.end())
        return nullptr;
    auto list = it->second.find(childTag);
    if (list == it->second.end())
        return nullptr;
    return new std::list<StringProperty *>(list->second);
}

// Used to show that a top level with no list still writes an empty document element.
std::list<StringProperty *> *writeNothing(StringProperty *, const char *)
{
    return nullptr;
}

// What the reader produced: every bag it created, in the order their reads completed,
// with the tag and the parent bag.
struct ReadRecord
{
    // Set by the read callback that ran, not taken from the file. readNote records "Note" for both
    // the Root > Note and Item > Note registrations.
    std::string tag;
    StringProperty *bag;
    StringProperty *parent;
};
// Owns every bag the create callbacks make, so the pointers in g_read stay valid until cleanup
// clears both vectors.
std::vector<std::unique_ptr<StringProperty>> g_owned;
std::vector<ReadRecord> g_read;
// When set, createItem refuses Item elements. readingRules uses this to test a refused element.
bool g_refuseItems = false;

// The parent argument is ignored. The returned pointer stays owned by g_owned.
StringProperty *createBag(StringProperty *)
{
    g_owned.push_back(std::make_unique<StringProperty>());
    return g_owned.back().get();
}

StringProperty *createItem(StringProperty *parent)
{
    // Only the Root > Item registration uses createItem, so a refusal hits Item elements alone.
    return g_refuseItems ? nullptr : createBag(parent);
}

// Read callbacks run when an element's read completes, so children are recorded before their
// parent. roundTrip expects Item, then Note, then Root.
void readRoot(StringProperty *bag, StringProperty *parent)
{
    g_read.push_back({"Root", bag, parent});
}
void readItem(StringProperty *bag, StringProperty *parent)
{
    g_read.push_back({"Item", bag, parent});
}
void readNote(StringProperty *bag, StringProperty *parent)
{
    g_read.push_back({"Note", bag, parent});
}

using Values = std::map<std::string, std::string>;

// Bag contents as "key=value" lines, so that a failing comparison shows them.
QStringList lines(const Values &values)
{
    // std::map keeps the keys in byte order, so the output is stable. For example,
    // {"n":"1","RAW":"kept"} gives "RAW=kept" before "n=1", because upper case sorts first.
    QStringList out;
    for (const auto &value : values)
        out << QString::fromStdString(value.first + "=" + value.second);
    return out;
}

QStringList contents(const StringProperty *bag)
{
    // The entries are copied into a map first so that the order does not depend on
    // StringProperty's own iteration order.
    Values values;
    for (const auto &entry : *bag)
        values[entry.first] = entry.second;
    return lines(values);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper. The caller carries on, but the test is
    // already marked failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Root > Item (with RAW) and Root > Note; Item > Note too, to test registrations under
// a tag that occurs twice.
std::unique_ptr<XMLProvider> makeProvider()
{
    // "XMLProvider" is the parent of the top level, and the saved document element carries that
    // name.
    auto provider = std::make_unique<XMLProvider>();
    provider->Register("XMLProvider", "Root", createBag, readRoot, writeChildren);
    provider->Register("Root", "Item", createItem, readItem, writeChildren);
    provider->Register("Root", "Note", createBag, readNote, writeChildren);
    // Note is registered under both Root and Item, with the same callbacks.
    provider->Register("Item", "Note", createBag, readNote, writeChildren);
    return provider;
}

} // namespace

// Needed so that QTest::addColumn<Values> and QFETCH can carry the map.
Q_DECLARE_METATYPE(Values)

class tst_XMLProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void registerUnderEveryOccurrence();
    void providerRegistry();

    void roundTrip_data();
    void roundTrip();
    void fileLayout();
    void nullTopListWritesEmptyRoot();
    void delBagsAreDeletedAndNeverWritten();
    void plainNamesStillRead();

    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

    void badInput_data();
    void badInput();
    void readingRules();

private:
    // One folder is shared by the tests for the object's whole life, so each test writes under its
    // own file name. Tests that list a folder's files make their own QTemporaryDir instead.
    QTemporaryDir m_dir;
};

// Runs before each test function and each data row. g_top and g_children must be cleared because
// earlier tests pointed them at stack bags that no longer exist.
void tst_XMLProvider::init()
{
    // Test mode sends QStandardPaths to test locations instead of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    g_deleted = 0;
    g_refuseItems = false;
    g_read.clear();
    g_owned.clear();
    g_top.clear();
    g_children.clear();
}

// Frees the bags that loads created. g_top and g_children may still point at dead stack bags until
// the next init.
void tst_XMLProvider::cleanup()
{
    g_read.clear();
    g_owned.clear();
}

// GlyphWord occurs under both GlyphImage and GlyphPdf. A single registration of Translated under
// GlyphWord must be found below both, so both a="1" and a="2" are read.
void tst_XMLProvider::registerUnderEveryOccurrence()
{
    XMLProvider provider;
    // A parent tag that was never registered gives 0x30000.
    QCOMPARE(provider.Register("Nowhere", "X", nullptr, nullptr, nullptr), 0x30000);
    QCOMPARE(provider.Register("XMLProvider", "Quillora", createBag, readRoot, writeChildren), 0);
    QCOMPARE(provider.Register("Quillora", "GlyphImage", createBag, readItem, writeChildren), 0);
    QCOMPARE(provider.Register("Quillora", "GlyphPdf", createBag, readItem, writeChildren), 0);
    QCOMPARE(provider.Register("GlyphImage", "GlyphWord", createBag, readNote, writeChildren), 0);
    QCOMPARE(provider.Register("GlyphPdf", "GlyphWord", createBag, readNote, writeChildren), 0);
    // Translated gets no write callback, because this test only loads.
    QCOMPARE(provider.Register("GlyphWord", "Translated", createBag, readNote, nullptr), 0);

    const QString path = m_dir.filePath("reg.qxp");
    writeFile(path, "<XMLProvider><Quillora>"
                    "<GlyphImage><GlyphWord><Translated a=\"1\"/></GlyphWord></GlyphImage>"
                    "<GlyphPdf><GlyphWord><Translated a=\"2\"/></GlyphWord></GlyphPdf>"
                    "</Quillora></XMLProvider>");
    QCOMPARE(provider.Load(path.toUtf8().constData(), "Quillora"), 0);
    int translated = 0;
    // Each Translated bag holds one "a=" line, so two are expected in all.
    for (const auto &record : g_read)
        translated += contents(record.bag).filter("a=").size();
    QCOMPARE(translated, 2);
}

// Constructing an XMLProvider makes it findable by name. Find is case-sensitive, rejects a null
// name, and returns the first provider of that name still alive.
void tst_XMLProvider::providerRegistry()
{
    auto *first = new XMLProvider;
    auto *second = new XMLProvider;
    QCOMPARE(DBProvider::Find("XMLProvider"), first);
    QVERIFY(!DBProvider::Find("xmlprovider"));
    QVERIFY(!DBProvider::Find(nullptr));
    delete first;
    QCOMPARE(DBProvider::Find("XMLProvider"), second);
    // After ReleaseAll, no provider is found under the name. second is not deleted here.
    DBProvider::ReleaseAll();
    QVERIFY(!DBProvider::Find("XMLProvider"));
}

void tst_XMLProvider::roundTrip_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QByteArray>("raw");
    // A null array means that RAW is not set at all. The "empty values" row passes a non-null
    // empty array, so RAW is set to "".
    QTest::addColumn<QByteArray>("rawBack"); // what RAW reads back as

    QTest::newRow("markup characters")
        << Values{{"NAME", "He said \"<b>\" & 'left' > right"}, {"PATH", "a&amp;b"}}
        << QByteArray("x < y && \"z\"") << QByteArray("x < y && \"z\"");
    QTest::newRow("non-ASCII") << Values{{"NAME", "Ἀθῆναι – Ελληνικά 𓀀"}, {"Ἀρχαία", "ναί"}}
                               << QByteArray("𓀀𓀁 ὁ λόγος") << QByteArray("𓀀𓀁 ὁ λόγος");
    QTest::newRow("CDATA end inside RAW")
        << Values{{"k", "]]>"}} << QByteArray("a]]>b]]]]>c]]>") << QByteArray("a]]>b]]]]>c]]>");
    QTest::newRow("white space") << Values{{"k", "tab\there\nline\r\nend  "}}
                                 << QByteArray("one\ntwo\r\nthree\r")
                                 << QByteArray("one\ntwo\r\nthree\r");
    // Control bytes below 0x20 other than tab, LF and CR are dropped. For example,
    // "a\x01b\x1fc\x7f" comes back as "abc\x7f" in an attribute, and RAW "x\x02y\x0bz" comes back
    // as "xyz".
    QTest::newRow("forbidden characters are dropped")
        << Values{{"k", std::string("a\x01"
                                    "b\x1f"
                                    "c\x7f")}}
        << QByteArray("x\x02y\x0bz") << QByteArray("xyz");
    // Keys that are not valid XML names must still come back exactly. "_x0020_" must read back as
    // itself, not as an escaped blank.
    QTest::newRow("keys that are no XML names")
        << Values{{"Ancient Greek", "Y"},       {"1st", "a"},   {"a:b", "b"}, {"", "empty key"},
                  {"_x0020_", "looks escaped"}, {"x y_z", "c"}, {"<&>", "d"}, {"Français", "Y"}}
        << QByteArray() << QByteArray();
    QTest::newRow("byte-order mark characters") << Values{{"\xEF\xBB\xBF\xEF\xBB\xBF"
                                                           "k\xEF\xBB\xBF",
                                                           "\xEF\xBB\xBF\xEF\xBB\xBF"
                                                           "a\t\xEF\xBB\xBF"}}
                                                << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                              "x\xEF\xBB\xBF")
                                                << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                              "x\xEF\xBB\xBF");
    // A key of 1500 blanks encodes to more than MaxNameLength and is dropped. The key "k" in the
    // same bag is kept.
    QTest::newRow("over-long key is left out")
        << Values{{std::string(1500, ' '), "lost"}, {"k", "kept"}} << QByteArray() << QByteArray();
    QTest::newRow("empty values") << Values{{"k", ""}} << QByteArray("") << QByteArray("");
}

void tst_XMLProvider::roundTrip()
{
    QFETCH(Values, values);
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, rawBack);

    // The bags live on the stack, and the globals point at them only for this test.
    StringProperty root;
    root.Set("NAME", "project");
    StringProperty item;
    for (const auto &value : values)
        item.Set(value.first, value.second.c_str());
    if (!raw.isNull())
        item.Set("RAW", raw.constData());
    StringProperty note;
    note.Set("Ancient Greek", "Y");
    g_top = {&root};
    g_children[&root]["Item"] = {&item};
    g_children[&root]["Note"] = {&note};

    auto provider = makeProvider();
    const QString path = m_dir.filePath("round.qxp");
    QCOMPARE(provider->Save(path.toUtf8().constData(), "Root"), 0);
    // Writing leaves the bags as they were: a second save writes the same bytes.
    QCOMPARE(QByteArray(item.Value("RAW")), raw);
    const QByteArray written = readFile(path);
    // A second save must give the same bytes, so the output does not depend on earlier saves.
    QCOMPARE(provider->Save(path.toUtf8().constData(), "Root"), 0);
    QCOMPARE(readFile(path), written);

    // Another XML parser must take the file too.
    QProcess lint;
    // If xmllint cannot be started, waitForFinished returns false and the test fails.
    lint.start("xmllint", {"--noout", path});
    QVERIFY(lint.waitForFinished(10000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());

    QCOMPARE(provider->Load(path.toUtf8().constData(), "Root"), 0);
    QCOMPARE(int(g_read.size()), 3);
    QCOMPARE(g_read[0].tag, std::string("Item"));
    QCOMPARE(g_read[1].tag, std::string("Note"));
    QCOMPARE(g_read[2].tag, std::string("Root"));
    // Both children record the Root bag, which was created before them but completed after them,
    // as their parent.
    QCOMPARE(g_read[0].parent, g_read[2].bag);
    QCOMPARE(g_read[1].parent, g_read[2].bag);
    QCOMPARE(contents(g_read[1].bag), lines(Values{{"Ancient Greek", "Y"}}));
    QCOMPARE(contents(g_read[2].bag), lines(Values{{"NAME", "project"}}));

    // The expected map mirrors the reader's rules. Keys whose encoded name is too long are
    // skipped. From each value, bytes below 0x20 other than tab, LF and CR are removed, while 0x7f
    // and UTF-8 bytes stay.
    Values expected;
    for (const auto &value : values) {
        if (XMLProvider::EncodeName(value.first).size() > XMLProvider::MaxNameLength)
            continue;
        std::string clean;
        for (char c : value.second) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                clean += c;
            else if (u == 0x7f)
                clean += c;
        }
        expected[value.first] = clean;
    }
    // RAW follows its own rules, so its expected value comes from the rawBack column and is not
    // worked out here.
    if (!raw.isNull())
        expected["RAW"] = rawBack.toStdString();
    QCOMPARE(contents(g_read[0].bag), lines(expected));
}

void tst_XMLProvider::fileLayout()
{
    StringProperty root;
    root.Set("NAME", "n");
    StringProperty item;
    item.Set("RAW", "text");
    item.Set("b", "2");
    g_top = {&root};
    g_children[&root]["Item"] = {&item};

    auto provider = makeProvider();
    // A folder of its own, so that the entryList at the end sees only this test's files.
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.qxp");
    // A stale "path.tmp" must not survive a successful save.
    writeFile(path + ".tmp", "left by an earlier failed save");
    QCOMPARE(provider->Save(path.toUtf8().constData(), "Root"), 0);
    const QByteArray data = readFile(path);
    QVERIFY(data.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // RAW is written as CDATA content of its element, not as an attribute.
    QVERIFY(data.contains("\n<Root NAME=\"n\">\n<Item b=\"2\"><![CDATA[text]]></Item>\n</Root>"));
    QVERIFY(!data.contains("RAW"));
    QVERIFY(!QFile::exists(path + ".tmp"));

    // "${app}" at the start names the application folder.
    const QString name = QFileInfo(dir.path()).fileName() + ".qxp";
    QCOMPARE(provider->Save(("${app}/" + name).toUtf8().constData(), "Root"), 0);
    const QString inApp = QCoreApplication::applicationDirPath() + "/" + name;
    QVERIFY(QFile::exists(inApp));
    QFile::remove(inApp);
    // Only layout.qxp may remain, so the "${app}" save created nothing in this folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"layout.qxp"});
}

void tst_XMLProvider::nullTopListWritesEmptyRoot()
{
    XMLProvider provider;
    // writeNothing gives no top-level list, so only an empty document element is written.
    QCOMPARE(provider.Register("XMLProvider", "Root", createBag, readRoot, writeNothing), 0);
    const QString path = m_dir.filePath("empty.qxp");
    QCOMPARE(provider.Save(path.toUtf8().constData(), "Root"), 0);
    QVERIFY(readFile(path).endsWith("?>\n<XMLProvider/>\n"));
    // A root tag that was never registered gives 0x30000.
    QCOMPARE(provider.Save(path.toUtf8().constData(), "Unregistered"), 0x30000);
    QCOMPARE(provider.Load(path.toUtf8().constData(), "Root"), 0);
    // The file has no Root element, so no read callback runs.
    QVERIFY(g_read.empty());
}

void tst_XMLProvider::delBagsAreDeletedAndNeverWritten()
{
    // Heap-allocated, because the writer deletes bags marked "DEL". Deleting a stack bag would be
    // undefined behaviour.
    auto *storage = new CountedBag;
    storage->Set("DEL", "Y");
    storage->Set("v", "1");
    CountedBag kept;
    kept.Set("v", "2");
    StringProperty root;
    g_top = {&root};
    g_children[&root]["Item"] = {storage, nullptr, &kept, storage};

    auto provider = makeProvider();
    const QString path = m_dir.filePath("del.qxp");
    QCOMPARE(provider->Save(path.toUtf8().constData(), "Root"), 0);
    QCOMPARE(g_deleted, 1); // once, though listed twice
    QVERIFY(!readFile(path).contains("DEL"));
    QCOMPARE(readFile(path).count("<Item"), 3);

    // A hand-made "DEL" attribute must not make a later save delete a bag its owner keeps.
    writeFile(path, "<XMLProvider><Root DEL=\"Y\" RAW=\"r\" v=\"1\"/></XMLProvider>");
    QCOMPARE(provider->Load(path.toUtf8().constData(), "Root"), 0);
    QCOMPARE(int(g_read.size()), 1);
    QCOMPARE(contents(g_read[0].bag), lines(Values{{"v", "1"}}));
}

void tst_XMLProvider::plainNamesStillRead()
{
    // Names in the plain form, as written before keys were escaped, read unchanged.
    auto provider = makeProvider();
    const QString path = m_dir.filePath("plain.qxp");
    writeFile(path, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<XMLProvider>\n<Root English=\"Y\" HieroGlyph=\" A1 90\" a_b=\"1\" "
                    "Ελληνικά=\"Y\"/>\n</XMLProvider>\n");
    QCOMPARE(provider->Load(path.toUtf8().constData(), "Root"), 0);
    QCOMPARE(int(g_read.size()), 1);
    QCOMPARE(
        contents(g_read[0].bag),
        lines(Values{{"English", "Y"}, {"HieroGlyph", " A1 90"}, {"a_b", "1"}, {"Ελληνικά", "Y"}}));
    // A blank becomes "_x0020_", and a name that is already valid stays as it is.
    QCOMPARE(XMLProvider::EncodeName("Ancient Greek"), QStringLiteral("Ancient_x0020_Greek"));
    QCOMPARE(XMLProvider::EncodeName("English"), QStringLiteral("English"));
}

void tst_XMLProvider::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    // The root user ignores permission bits, so the read-only case is skipped when the effective
    // uid is 0.
    QTest::addColumn<bool>("needsUnprivileged");
    QTest::newRow("folder missing") << "missing/dir/p.qxp" << false;
    QTest::newRow("target is a folder") << "folder" << false;
    QTest::newRow("read-only folder") << "readonly/p.qxp" << true;
}

void tst_XMLProvider::failedSaveKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, needsUnprivileged);
    if (needsUnprivileged && geteuid() == 0)
        QSKIP("root writes into read-only folders");

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("folder"));
    QVERIFY(QDir(dir.path()).mkpath("readonly"));
    writeFile(dir.filePath("readonly/p.qxp"), "old content");
    // Without write permission on the folder, no file can be created there, not even a temporary
    // one.
    QFile::setPermissions(dir.filePath("readonly"), QFile::ReadOwner | QFile::ExeOwner);

    StringProperty root;
    g_top = {&root};
    auto provider = makeProvider();
    const QString path = dir.filePath(target);
    // A failed save gives 0x300, and so does a null path.
    QCOMPARE(provider->Save(path.toUtf8().constData(), "Root"), 0x300);
    QCOMPARE(provider->Save(nullptr, "Root"), 0x300);

    // Write permission is restored so that the old file can be read and QTemporaryDir can remove
    // the folder.
    QFile::setPermissions(dir.filePath("readonly"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(readFile(dir.filePath("readonly/p.qxp")), QByteArray("old content"));
    // The old file keeps its content and no temporary file is left beside it.
    QCOMPARE(QDir(dir.filePath("readonly")).entryList(QDir::Files), QStringList{"p.qxp"});
}

void tst_XMLProvider::failedWriteKeepsOldFile_data()
{
    // Both sizes are larger than the 4096-byte file-size limit that the test sets.
    QTest::addColumn<int>("size");
    // A large file fails in the write itself; a small one sits in the device's buffer and
    // fails only when it is flushed at the end.
    QTest::newRow("fails while written") << 64 * 1024;
    QTest::newRow("fails while flushed") << 8 * 1024;
}

void tst_XMLProvider::failedWriteKeepsOldFile()
{
    // The disk fills up half way through the write: the save reports it and the old
    // file stays as it was.
    QFETCH(int, size);
    const QString path = m_dir.filePath("full.qxp");
    writeFile(path, "old content");

    StringProperty root;
    const std::string big(size, 'x');
    root.Set("BIG", big.c_str());
    g_top = {&root};
    auto provider = makeProvider();

    struct rlimit old;
    // The limit is lowered to 4096 bytes. Writing past it raises SIGXFSZ, which by default ends
    // the process, so the signal is ignored and the write fails with EFBIG instead.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = provider->Save(path.toUtf8().constData(), "Root");
    // The limit and the signal handler are restored before any QCOMPARE can return early and leave
    // them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(result, 0x300);
    QCOMPARE(readFile(path), QByteArray("old content"));
    // No temporary file beginning with "full" may remain.
    QCOMPARE(QDir(m_dir.path()).entryList({"full*"}, QDir::Files), QStringList{"full.qxp"});
}

void tst_XMLProvider::badInput_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    // bagsRead counts read callbacks. Every rejected row expects 0, so a rejected file produces no
    // bags at all.
    QTest::addColumn<int>("bagsRead");

    const QByteArray bom("\xEF\xBB\xBF");
    QTest::newRow("empty") << QByteArray("") << 0x500 << 0;
    QTest::newRow("only a byte-order mark") << bom << 0x500 << 0;
    QTest::newRow("not XML") << QByteArray("hello, world") << 0x500 << 0;
    QTest::newRow("truncated") << QByteArray("<XMLProvider><Root a=\"1\"><Item") << 0x500 << 0;
    QTest::newRow("unclosed root") << QByteArray("<XMLProvider><Root/>") << 0x500 << 0;
    QTest::newRow("two roots") << QByteArray("<XMLProvider/><XMLProvider/>") << 0x500 << 0;
    // A DOCTYPE is rejected even when it declares nothing.
    QTest::newRow("document type")
        << QByteArray("<!DOCTYPE XMLProvider><XMLProvider><Root/></XMLProvider>") << 0x500 << 0;
    QTest::newRow("entity declaration")
        << QByteArray("<!DOCTYPE XMLProvider [<!ENTITY e \"eeeeeeeeee\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;\">]>"
                      "<XMLProvider><Root a=\"&f;\"/></XMLProvider>")
        << 0x500 << 0;
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE XMLProvider [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                      "<XMLProvider><Root a=\"&x;\"/></XMLProvider>")
        << 0x500 << 0;
    QTest::newRow("undeclared entity")
        << QByteArray("<XMLProvider><Root a=\"&x;\"/></XMLProvider>") << 0x500 << 0;
    QTest::newRow("invalid UTF-8")
        << QByteArray("<XMLProvider><Root a=\"\xC3\x28\"/></XMLProvider>") << 0x500 << 0;
    QTest::newRow("overlong UTF-8")
        << QByteArray("<XMLProvider><Root a=\"\xC0\xBC\"/></XMLProvider>") << 0x500 << 0;
    QTest::newRow("encoded surrogate")
        << QByteArray("<XMLProvider><Root a=\"\xED\xA0\x80\"/></XMLProvider>") << 0x500 << 0;
    QTest::newRow("Latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                      "<XMLProvider><Root a=\"\xE9\"/></XMLProvider>")
        << 0x500 << 0;
    QTest::newRow("NUL byte in a value")
        << QByteArray("<XMLProvider><Root a=\"x\0y\"/></XMLProvider>", 42) << 0x500 << 0;
    QTest::newRow("NUL byte in a name")
        << QByteArray("<XMLProvider><Root a\0b=\"\"/></XMLProvider>", 41) << 0x500 << 0;
    QTest::newRow("deep nesting") << QByteArray("<XMLProvider><Root>"
                                                + QByteArray("<Item>").repeated(100000))
                                  << 0x500 << 0;
    // The elements are well formed but 5000 levels deep, and the file is still rejected.
    QTest::newRow("deep but closed")
        << QByteArray("<XMLProvider><Root>" + QByteArray("<a>").repeated(5000)
                      + QByteArray("</a>").repeated(5000) + "</Root></XMLProvider>")
        << 0x500 << 0;
    // MaxElements <b/> elements plus Root and XMLProvider come to more than MaxElements.
    QTest::newRow("too many elements")
        << QByteArray("<XMLProvider><Root>" + QByteArray("<b/>").repeated(XMLProvider::MaxElements)
                      + "</Root></XMLProvider>")
        << 0x500 << 0;
    QByteArray manyAttributes;
    for (int i = 0; i < 10000; ++i)
        manyAttributes += " a" + QByteArray::number(i) + "=\"1\"";
    // One Root with 10000 attributes loads, but six together are rejected, so the budget covers
    // the whole document.
    QTest::newRow("elements with very many attributes")
        << QByteArray("<XMLProvider><Root" + manyAttributes + "/>"
                      + QByteArray("<Root" + manyAttributes + "/>").repeated(5) + "</XMLProvider>")
        << 0x500 << 0;
    QTest::newRow("many attributes within the budget")
        << QByteArray("<XMLProvider><Root" + manyAttributes + "/></XMLProvider>") << 0 << 1;
    // Text inside an attribute value, a comment or CDATA must not be parsed as attributes. Root
    // and Item give 2 bags.
    QTest::newRow("markup-like text is no attribute")
        << QByteArray("<XMLProvider><Root a=\"x>y=z\"><!-- <a b=c> --><Item><![CDATA[<i k=v>]]>"
                      "</Item></Root></XMLProvider>")
        << 0 << 2;
    QTest::newRow("huge attribute")
        << QByteArray("<XMLProvider><Root a=\"" + QByteArray(8 << 20, 'z') + "\"/></XMLProvider>")
        << 0 << 1;
    // A document element other than XMLProvider is not an error, but nothing is read.
    QTest::newRow("other document element")
        << QByteArray("<Other><Root a=\"1\"/></Other>") << 0 << 0;
    QTest::newRow("element without attributes")
        << QByteArray("<XMLProvider><Root><Item/></Root></XMLProvider>") << 0 << 2;
}

void tst_XMLProvider::badInput()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(int, bagsRead);

    // A fresh provider for each row, so no state carries over between rows.
    auto provider = makeProvider();
    const QString path = m_dir.filePath("bad.qxp");
    writeFile(path, content);
    QCOMPARE(provider->Load(path.toUtf8().constData(), "Root"), result);
    QCOMPARE(int(g_read.size()), bagsRead);
}

void tst_XMLProvider::readingRules()
{
    auto provider = makeProvider();
    QCOMPARE(provider->Load(nullptr, "Root"), 0x300);
    // A null path or a missing file gives 0x300.
    QCOMPARE(provider->Load(m_dir.filePath("absent.qxp").toUtf8().constData(), "Root"), 0x300);
    // An unregistered tag gives 0x30000 even for a missing file, so the tag check comes first.
    QCOMPARE(provider->Load(m_dir.filePath("absent.qxp").toUtf8().constData(), "Nope"), 0x30000);

    // Unknown elements are skipped with their subtree; plain text gives no RAW; CDATA
    // beside a child element is ignored; a refused element is skipped and reading goes on.
    const QString path = m_dir.filePath("rules.qxp");
    writeFile(path, "<XMLProvider>\n<Root>\n"
                    "<Item n=\"1\"><![CDATA[kept]]></Item>\n"
                    "<Unknown><Item n=\"x\"/></Unknown>\n"
                    "<Item n=\"2\">plain text</Item>\n"
                    "<Item n=\"3\"><![CDATA[beside]]><Note/></Item>\n"
                    "</Root>\n</XMLProvider>");
    // Loading with "Item" still finds the Item elements inside Root.
    QCOMPARE(provider->Load(path.toUtf8().constData(), "Item"), 0);
    QList<QStringList> items;
    for (const auto &record : g_read) {
        if (record.tag == "Item")
            items.push_back(contents(record.bag));
    }
    QCOMPARE(items.size(), 3);
    // Item n=1 takes its CDATA as RAW. The Item under Unknown is skipped. n=2 gets no RAW from
    // plain text, and n=3 ignores CDATA beside its Note child.
    QCOMPARE(items[0], (QStringList{"RAW=kept", "n=1"}));
    QCOMPARE(items[1], QStringList{"n=2"});
    QCOMPARE(items[2], QStringList{"n=3"});

    g_read.clear();
    g_refuseItems = true;
    // Refused Item elements are skipped with their Notes, Root still completes, and the load
    // reports 0x30000.
    QCOMPARE(provider->Load(path.toUtf8().constData(), "Root"), 0x30000);
    QCOMPARE(int(g_read.size()), 1);
    QCOMPARE(g_read[0].tag, std::string("Root"));
}

QTEST_GUILESS_MAIN(tst_XMLProvider)
#include "tst_xmlprovider.moc"
