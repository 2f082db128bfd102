/*
 * Tests the registry of OCR language data, where each record joins a display name and a code to
 * one or more data files. A file is served either from registered bytes or through open/close
 * callbacks. The namespace helpers act as those callbacks and log each call in the global packLog;
 * cleanup() resets the log, the file redirection and the active registry, so every test starts
 * clean. Reads go through the static ReadFile, which resolves names through the registry passed to
 * SetActive. initTestCase puts one file in the user data folder for reads to fall back on, and
 * Components is checked against hand-built tables of contents.
 */
#include "ocrlanguagedata.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

namespace {

// What the pack callbacks were asked, so the tests see the open/close pairing.
struct PackLog
{
    // Number of PackOpen calls; readSources compares it with closes to show that an open which
    // served no bytes is never followed by a close.
    int opens = 0;
    int closes = 0;
    // Bytes that PackOpen hands out; the QByteArray keeps them alive, so the pointer it gives
    // stays valid until a test changes or resets the log.
    QByteArray bytes;
    // When false, PackOpen gives a null pointer and size 0, which the registry takes as "look in
    // the user data folder", as the zzq read shows.
    bool serveFromMemory = true;
} packLog;

// Callback for AddLanguageFile: both name arguments are ignored, and every open is counted,
// whether or not it serves bytes.
void PackOpen(const char *, const char *, const char **data, int *size)
{
    ++packLog.opens;
    *data = packLog.serveFromMemory ? packLog.bytes.constData() : nullptr;
    *size = packLog.serveFromMemory ? packLog.bytes.size() : 0;
}

// Counts closes only; findFile also registers entries with no close callback at all.
void PackClose(const char *, const char *)
{
    ++packLog.closes;
}

// A table of contents with the given entries present, in either byte order.
QByteArray Toc(const QList<int> &present, int entries = 24, bool bigEndian = false)
{
    // Layout: a 4-byte entry count, then one 8-byte offset per entry, with -1 for an absent entry.
    // For Toc({3, 17}) the table takes 4 + 8 * 24 = 196 bytes, entry 3 points at 196, entry 17 at
    // 212, and the result is 228 bytes long.
    QByteArray toc(4 + 8 * entries, 0);
    // Both writers use the byte order chosen by bigEndian, so one table can be built either way.
    auto put32 = [&](int at, quint32 v) {
        bigEndian ? qToBigEndian(v, toc.data() + at) : qToLittleEndian(v, toc.data() + at);
    };
    auto put64 = [&](int at, qint64 v) {
        bigEndian ? qToBigEndian(v, toc.data() + at) : qToLittleEndian(v, toc.data() + at);
    };
    put32(0, quint32(entries));
    qint64 offset = toc.size();
    for (int i = 0; i < entries; ++i) {
        put64(4 + 8 * i, present.contains(i) ? offset : -1);
        if (present.contains(i))
            offset += 16;
    }
    // Each present entry owns 16 filler bytes after the table, so the padding brings the size to
    // exactly the last offset and every offset lands inside the data.
    return toc + QByteArray(int(offset) - toc.size(), 'x');
}

} // namespace

class tst_OcrLanguageData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void findFile_data();
    void findFile();
    void namesAndRecords();
    void namesMatchWhole_data();
    void namesMatchWhole();
    void readSources();
    void readWithoutRedirection();
    void components_data();
    void components();

private:
    QString m_userFolder;
};

void tst_OcrLanguageData::initTestCase()
{
    // Test mode moves the standard locations into a test folder, so UserDataFolder does not point
    // at the user's real data.
    QStandardPaths::setTestModeEnabled(true);
    m_userFolder = OcrLanguageData::UserDataFolder();
    QVERIFY(QDir().mkpath(m_userFolder));
    // readSources registers zzq with a pack that serves nothing; this file is what ReadFile must
    // fall back to, and its text is what the test compares against.
    QFile disk(m_userFolder + "/zzq.traineddata");
    QVERIFY(disk.open(QIODevice::WriteOnly));
    disk.write("from disk");
}

void tst_OcrLanguageData::cleanup()
{
    // packLog and the active registry are global, so undoing them after every test keeps a failing
    // test from leaking state into the next one.
    RemoveFileRedirection();
    OcrLanguageData::SetActive(nullptr);
    packLog = PackLog();
}

void tst_OcrLanguageData::findFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("extension");

    // Dots in folder names must not be taken for the extension: only the file name is split into
    // code and extension.
    QTest::newRow("hieroglyph data under a dotted folder")
        << "/opt/quillora-v1.2/tessdata/hie.traineddata"
        << "HieroGlyph"
        << "traineddata";
    // Everything after the code's first dot is the extension, so eng.cube.lm is code eng with
    // extension cube.lm.
    QTest::newRow("two-part extension") << "tessdata/eng.cube.lm"
                                        << "English"
                                        << "cube.lm";
    // chi_sim and chi_sim_vert share a prefix; the code in the file name must equal the registered
    // code, not merely start with it.
    QTest::newRow("exact code beats a longer one") << "chi_sim.traineddata"
                                                   << "Chinese"
                                                   << "traineddata";
    QTest::newRow("longer code") << "x/chi_sim_vert.traineddata"
                                 << "Chinese vertical"
                                 << "traineddata";
    QTest::newRow("unknown code") << "tessdata/fra.traineddata"
                                  << ""
                                  << "";
    QTest::newRow("unknown extension") << "tessdata/eng.params"
                                       << ""
                                       << "";
    QTest::newRow("no extension") << "tessdata/eng"
                                  << ""
                                  << "";
    // A file name that starts with the dot has an empty code, which matches no record.
    QTest::newRow("no code") << "tessdata/.traineddata"
                             << ""
                             << "";
}

void tst_OcrLanguageData::findFile()
{
    QFETCH(QString, path);
    QFETCH(QString, language);
    QFETCH(QString, extension);

    static const char bytes[] = "data";
    OcrLanguageData data;
    // Both calls return 0 on success. Registering English a second time with another extension
    // adds a file to the same record.
    QCOMPARE(data.AddLanguageData("HieroGlyph", "hie", "traineddata", bytes, 4), 0);
    QCOMPARE(data.AddLanguageFile("English", "eng", "traineddata", PackOpen, PackClose, nullptr),
             0);
    QCOMPARE(data.AddLanguageFile("English", "eng", "cube.lm", PackOpen, PackClose, nullptr), 0);
    // A null close callback is accepted at registration.
    QCOMPARE(data.AddLanguageFile("Chinese", "chi_sim", "traineddata", PackOpen, nullptr, nullptr),
             0);
    QCOMPARE(data.AddLanguageFile("Chinese vertical", "chi_sim_vert", "traineddata", PackOpen,
                                  nullptr, nullptr),
             0);

    const OcrLanguageData::Language *record = nullptr;
    // record is an out-parameter that FindFile leaves null when nothing matches; the rows with an
    // empty language check exactly that.
    const OcrLanguageData::DataFile *file = data.FindFile(path.toUtf8().constData(), &record);
    if (language.isEmpty()) {
        QVERIFY(!file);
        QVERIFY(!record);
        return;
    }
    QVERIFY(file);
    QCOMPARE(QString::fromStdString(record->name), language);
    QCOMPARE(QString::fromStdString(file->extension), extension);
}

void tst_OcrLanguageData::namesAndRecords()
{
    OcrLanguageData data;
    QCOMPARE(data.Count(), 0);
    // Even an empty registry returns a names array, and its first entry is the null terminator.
    QVERIFY(!data.Names()[0]);

    QCOMPARE(data.AddLanguageFile("English", "eng", "traineddata", PackOpen, PackClose, nullptr),
             0);
    QCOMPARE(data.AddLanguageFile("Ancient Greek", "grc", "traineddata", nullptr, nullptr, nullptr),
             0);
    // Registering English again adds a file to its record, so Count below stays at 2.
    QCOMPARE(data.AddLanguageFile("English", "eng", "cube.lm", nullptr, nullptr, nullptr), 0);
    // A null name or null data is refused with a nonzero code and adds no record; that is why
    // Empty is missing from the count.
    QCOMPARE(data.AddLanguageData(nullptr, "eng", "traineddata", "x", 1), 0x10000);
    QCOMPARE(data.AddLanguageData("Empty", "emp", "traineddata", nullptr, 0), 0x10000);

    QCOMPARE(data.Count(), 2);
    QCOMPARE(data.Names()[0], "English");
    QCOMPARE(data.Names()[1], "Ancient Greek");
    QVERIFY(!data.Names()[2]);
    const OcrLanguageData::Language *english = data.FindLanguage("English");
    QVERIFY(english);
    QCOMPARE(english->files.size(), std::size_t(2));
    QCOMPARE(english->files.front().extension, std::string("cube.lm")); // newest first
    // Lookup is by whole name: neither word of "Ancient Greek" finds it.
    QVERIFY(!data.FindLanguage("Ancient"));
    QVERIFY(!data.FindLanguage("Greek"));

    // More than 255 languages are all listed.
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = "Language " + QByteArray::number(i) + ".";
        const QByteArray code = "x" + QByteArray::number(i);
        QCOMPARE(data.AddLanguageFile(name.constData(), code.constData(), "traineddata", nullptr,
                                      nullptr, nullptr),
                 0);
    }
    // Names keep registration order, so the 300 new records follow the two earlier ones and index
    // 301 holds the last of them.
    QCOMPARE(data.Count(), 302);
    QCOMPARE(data.Names()[301], "Language 299.");
    QVERIFY(!data.Names()[302]);
}

void tst_OcrLanguageData::namesMatchWhole_data()
{
    QTest::addColumn<QStringList>("registered"); // "name=code", in registration order
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("code"); // empty: no record

    // Whichever order the two Chinese names come in, the lookup must pick the exact name, not the
    // first name that starts with it or contains it.
    QTest::newRow("longer name first")
        << QStringList{"Chinese Traditional=chi_tra", "Chinese=chi_sim"} << "Chinese"
        << "chi_sim";
    QTest::newRow("shorter name first")
        << QStringList{"Chinese=chi_sim", "Chinese Traditional=chi_tra"} << "Chinese Traditional"
        << "chi_tra";
    QTest::newRow("part of a name") << QStringList{"Chinese Traditional=chi_tra"} << "Chinese"
                                    << "";
    QTest::newRow("name and more") << QStringList{"Chinese=chi_sim"} << "Chinese Traditional"
                                   << "";
}

void tst_OcrLanguageData::namesMatchWhole()
{
    QFETCH(QStringList, registered);
    QFETCH(QString, asked);
    QFETCH(QString, code);
    OcrLanguageData data;
    for (const QString &entry : registered) {
        // section splits at the first '=': the part before it is the display name and the rest is
        // the code.
        const QByteArray name = entry.section('=', 0, 0).toUtf8();
        const QByteArray file = entry.section('=', 1).toUtf8();
        QCOMPARE(data.AddLanguageFile(name.constData(), file.constData(), "traineddata", nullptr,
                                      nullptr, nullptr),
                 0);
    }
    // Distinct names give one record each.
    QCOMPARE(data.Count(), registered.size());
    const OcrLanguageData::Language *found = data.FindLanguage(asked.toUtf8().constData());
    QCOMPARE(found ? QString::fromStdString(found->code) : QString(), code);
}

void tst_OcrLanguageData::readSources()
{
    static const char memory[] = "registered bytes";
    OcrLanguageData data;
    // sizeof memory - 1 drops the terminating zero, so the bytes read back compare equal to the
    // literal text.
    data.AddLanguageData("Memory", "mem", "traineddata", memory, int(sizeof memory - 1));
    data.AddLanguageFile("Packed", "pak", "traineddata", PackOpen, PackClose, nullptr);
    data.AddLanguageFile("Downloaded", "zzq", "traineddata", PackOpen, PackClose, nullptr);
    data.AddLanguageFile("Missing", "zzm", "traineddata", PackOpen, PackClose, nullptr);
    // ReadFile is static and resolves names through the active registry, so the registry is made
    // active and redirection installed before any read.
    OcrLanguageData::SetActive(&data);
    InstallFileRedirection();
    packLog.bytes = "pack bytes";

    std::vector<char> bytes;
    // Copies the output vector for comparison. Each read leaves only its own bytes, as the
    // repeated mem read shows.
    auto text = [&bytes] { return QByteArray(bytes.data(), int(bytes.size())); };

    // Registered bytes serve every read, not only the first one.
    for (int i = 0; i < 2; ++i) {
        // Only the file name counts: any folder in front of mem.traineddata reaches the registered
        // record.
        QVERIFY(OcrLanguageData::ReadFile("/any/where/mem.traineddata", &bytes));
        QCOMPARE(text(), QByteArray("registered bytes"));
    }

    QVERIFY(OcrLanguageData::ReadFile("/data/pak.traineddata", &bytes));
    QCOMPARE(text(), QByteArray("pack bytes"));
    // A pack read opens once and, having been served bytes, closes once.
    QCOMPARE(packLog.opens, 1);
    QCOMPARE(packLog.closes, 1);

    // The pack says "from disk": the user's data folder has it.
    packLog.serveFromMemory = false;
    QVERIFY(OcrLanguageData::ReadFile("/data/zzq.traineddata", &bytes));
    QCOMPARE(text(), QByteArray("from disk"));
    QCOMPARE(packLog.opens, 2);
    // An open that served no bytes is not closed.
    QCOMPARE(packLog.closes, 1);

    // For zzm the pack serves nothing and the user folder has no such file. No record has the code
    // zzu. The last path has no extension, so it matches no record.
    QVERIFY(!OcrLanguageData::ReadFile("/data/zzm.traineddata", &bytes));
    QVERIFY(!OcrLanguageData::ReadFile("/data/zzu.traineddata", &bytes));
    QVERIFY(!OcrLanguageData::ReadFile("/data/../zzq", &bytes));

    // A preloaded file is handed over once, then read afresh.
    packLog.serveFromMemory = true;
    // Preload fetches the file through the pack before any read. The open count goes from 2 to 4
    // across the failed reads above and this preload.
    QVERIFY(data.Preload("pak.traineddata"));
    QCOMPARE(packLog.opens, 4);
    QVERIFY(OcrLanguageData::ReadFile("/data/pak.traineddata", &bytes));
    QCOMPARE(packLog.opens, 4);
    QVERIFY(OcrLanguageData::ReadFile("/data/pak.traineddata", &bytes));
    QCOMPARE(packLog.opens, 5);
    // Preload fails for a name that has no record.
    QVERIFY(!data.Preload("zzu.traineddata"));
}

void tst_OcrLanguageData::readWithoutRedirection()
{
    static const char memory[] = "registered bytes";
    OcrLanguageData data;
    data.AddLanguageData("Memory", "mem", "traineddata", memory, int(sizeof memory - 1));
    OcrLanguageData::SetActive(&data);

    std::vector<char> bytes;
    // Without redirection the registered bytes cannot be reached, while the file in the user data
    // folder still can.
    QVERIFY(!OcrLanguageData::ReadFile("/data/mem.traineddata", &bytes));
    QVERIFY(OcrLanguageData::ReadFile("/data/zzq.traineddata", &bytes));
    InstallFileRedirection();
    QVERIFY(OcrLanguageData::ReadFile("/data/mem.traineddata", &bytes));
    OcrLanguageData::SetActive(nullptr);
    // With no active registry, registered bytes are out of reach again, even with redirection
    // installed.
    QVERIFY(!OcrLanguageData::ReadFile("/data/mem.traineddata", &bytes));
}

void tst_OcrLanguageData::components_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("components");

    // The expected result is a bit set made of these two flags.
    const int legacy = OcrLanguageData::LegacyComponent;
    const int lstm = OcrLanguageData::LstmComponent;
    const QString system = "/usr/share/tesseract-ocr/5/tessdata/";
    auto file = [](const QString &path) {
        QFile f(path);
        // An unreadable file yields an empty array rather than an error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // In the complete tables below, the legacy bit is expected exactly when entry 3 is present,
    // and the LSTM bit exactly when entry 17 is; entries 0 and 1 alone give neither.
    QTest::newRow("legacy") << Toc({1, 3, 4, 5}) << legacy;
    QTest::newRow("lstm") << Toc({17, 18, 23}) << lstm;
    QTest::newRow("both") << Toc({0, 1, 3, 17}) << (legacy | lstm);
    QTest::newRow("both, big-endian") << Toc({3, 17}, 24, true) << (legacy | lstm);
    // With 11 entries there is no slot 17 at all, but the shorter table still parses.
    QTest::newRow("short table without lstm") << Toc({1, 3}, 11) << legacy;
    QTest::newRow("neither") << Toc({0, 1}) << 0;
    // 40 bytes cut the offset table after 4.5 of its 24 entries, while 196 bytes are needed, so no
    // component is reported even though 3 and 17 are listed.
    QTest::newRow("truncated table") << Toc({3, 17}).left(40) << 0;
    QTest::newRow("too small") << QByteArray("ab") << 0;
    // Plain text must not be taken for a table.
    QTest::newRow("text") << QByteArray("not a traineddata file at all, really not") << 0;
    QTest::newRow("Debian eng") << file(system + "eng.traineddata") << lstm;
    QTest::newRow("Debian osd") << file(system + "osd.traineddata") << legacy;
}

void tst_OcrLanguageData::components()
{
    QFETCH(QByteArray, data);
    QFETCH(int, components);
    QCOMPARE(OcrLanguageData::Components(data.constData(), std::size_t(data.size())), components);
}

QTEST_GUILESS_MAIN(tst_OcrLanguageData)
#include "tst_ocrlanguagedata.moc"
