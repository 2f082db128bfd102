/*
 * Drives qGlyphManager's plugin loading against real folders. Each test copies prebuilt test
 * libraries, or plain text files, into a temporary plugins folder and points the libraries' call
 * log at a file beside it. It then loads the folder and compares the result code, the splash lines
 * and the logged entry, init and destroy calls. The splash sink installed once in initTestCase
 * feeds m_splash for every test. cleanup releases the manager after every test or data row, so no
 * loaded library carries over.
 */
#include "qglyphmanager.h"

#include <QtTest>

class tst_PluginLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void pluginName_data();
    void pluginName();
    void nothingToLoad();
    void enterThenInit_data();
    void enterThenInit();

private:
    // Fills dir/plugins/ with copies of the test libraries: "name=variant", the variant a
    // library (full, noinit, noentry, unresolved) or "text" for a plain file.
    QByteArray MakeFolder(const QTemporaryDir &dir, const QStringList &files);
    // Returns the lines the test libraries logged, or an empty list when no library wrote the log,
    // as in the "no entry ran" row.
    QStringList ReadLog();

    // Splash lines as "kind:name", in the order the manager reported them; cleared after every
    // row.
    QStringList m_splash;
    // Log file path, set by MakeFolder and read by ReadLog.
    QString m_log;
};

void tst_PluginLoader::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so the run leaves the user's real
    // settings alone.
    QStandardPaths::setTestModeEnabled(true);
    // The sink captures this and turns each report into one line, e.g. kind 1 and name a become
    // "1:a".
    qGlyphManager::SetSplashSink([this](int kind, const QString &name) {
        m_splash << QString::number(kind) + QLatin1Char(':') + name;
    });
}

void tst_PluginLoader::cleanup()
{
    // Release is also what makes the libraries log their destroy calls, so it must run before the
    // next row loads anything.
    qGlyphManager::Release();
    m_splash.clear();
}

QByteArray tst_PluginLoader::MakeFolder(const QTemporaryDir &dir, const QStringList &files)
{
    const QString folder = dir.path() + QStringLiteral("/plugins/");
    QDir().mkpath(folder);
    for (const QString &file : files) {
        // Splits on the first '=': "c_i8.so=full" gives the name c_i8.so and the variant full.
        const QString name = file.section(QLatin1Char('='), 0, 0);
        const QString variant = file.section(QLatin1Char('='), 1);
        if (variant == QLatin1String("text")) {
            QFile text(folder + name);
            text.open(QIODevice::WriteOnly);
            text.write("not a library\n");
        } else {
            const QString library
                = QStringLiteral(TEST_PLUGIN_DIR "/libtst_plugin_%1.so").arg(variant);
            // A missing prebuilt library aborts the whole run rather than letting the row test a
            // folder with fewer files.
            if (!QFile::copy(library, folder + name))
                qFatal("cannot copy %s", qPrintable(library));
        }
    }
    m_log = dir.path() + QStringLiteral("/calls.log");
    // The environment variable is how the copied libraries learn where to log, so it is set before
    // LoadPlugins runs.
    qputenv("QUILLORA_PLUGIN_LOG", m_log.toLocal8Bit());
    return folder.toUtf8();
}

QStringList tst_PluginLoader::ReadLog()
{
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void tst_PluginLoader::pluginName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    QTest::newRow("lib prefix and suffix") << "libocrx.dll"
                                           << "ocrx";
    QTest::newRow("prefix is case-sensitive") << "LIBocrx.dll"
                                              << "LIBocrx";
    QTest::newRow("cut at the first dot") << "ocrx.beta.dll"
                                          << "ocrx";
    QTest::newRow("no dot") << "ocrx"
                            << "ocrx";
    QTest::newRow("shared object") << "libocrx.so.1"
                                   << "ocrx";
    // Stripping the prefix from "lib" leaves an empty name rather than falling back to the file
    // name.
    QTest::newRow("only the prefix") << "lib"
                                     << "";
}

void tst_PluginLoader::pluginName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(qGlyphManager::PluginName(file), name);
}

void tst_PluginLoader::nothingToLoad()
{
    QTemporaryDir dir;
    // A null folder, a folder that does not exist and an empty folder all give the same 0x100 and
    // report nothing.
    QCOMPARE(qGlyphManager::LoadPlugins(nullptr), 0x100);
    QCOMPARE(qGlyphManager::LoadPlugins(QByteArray(dir.path().toUtf8() + "/missing/")), 0x100);
    QCOMPARE(qGlyphManager::LoadPlugins(MakeFolder(dir, {})), 0x100);
    QVERIFY(m_splash.isEmpty());
}

void tst_PluginLoader::enterThenInit_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("splash");
    QTest::addColumn<QStringList>("calls");

    // Files that are no library, lack the entry or have unresolved symbols are skipped after
    // their splash line; the rest are all entered before the first init runs.
    QTest::newRow("mixed folder") << QStringList{"libd.so=noinit",  "g=full",
                                                 "f.so=unresolved", "e.so=noentry",
                                                 "c_i8.so=full",    "B.txt=text",
                                                 "a.so=full"}
                                  << 0x8 << QStringList{"1:a", "1:B", "1:c_i8", "1:e", "1:f", "1:g",
                                                        "1:d", "1:a", "1:c_i8", "1:g", "1:d"}
                                  << QStringList{"entry a.so",    "entry c_i8.so", "entry g",
                                                 "entry libd.so", "init a.so",     "init c_i8.so",
                                                 "init g"};
    // b_e40 is entered but gets no init line and no second splash line. It still counts among the
    // entries, so it is destroyed at release like the others.
    QTest::newRow("a failed entry is not initialised")
        << QStringList{"a_i4.so=full", "b_e40.so=full", "c.so=full"} << 0x4
        << QStringList{"1:a_i4", "1:b_e40", "1:c", "1:a_i4", "1:c"}
        << QStringList{"entry a_i4.so", "entry b_e40.so", "entry c.so", "init a_i4.so",
                       "init c.so"};
    QTest::newRow("the last entry's code joins the inits'")
        << QStringList{"a_i4.so=full", "z_e40.so=full"} << 0x44
        << QStringList{"1:a_i4", "1:z_e40", "1:a_i4"}
        << QStringList{"entry a_i4.so", "entry z_e40.so", "init a_i4.so"};
    QTest::newRow("no entry ran") << QStringList{"readme.txt=text", "x.so=noentry"} << 0x100
                                  << QStringList{"1:readme", "1:x"} << QStringList{};
}

void tst_PluginLoader::enterThenInit()
{
    QFETCH(QStringList, files);
    QFETCH(int, result);
    QFETCH(QStringList, splash);
    QFETCH(QStringList, calls);

    QTemporaryDir dir;
    const QByteArray folder = MakeFolder(dir, files);
    QCOMPARE(qGlyphManager::LoadPlugins(folder), result);
    // In the mixed row the splash order follows the file names, ignoring case: libd.so, reported
    // as d, comes last. Each library that was entered is then reported once more, in the same
    // order.
    QCOMPARE(m_splash, splash);
    QCOMPARE(ReadLog(), calls);

    // Every library that was kept is destroyed at release, in load order, failed entry or not.
    QStringList destroyed;
    for (const QString &call : qAsConst(calls)) {
        if (call.startsWith(QLatin1String("entry ")))
            destroyed << QStringLiteral("destroy ") + call.mid(6);
    }
    // Release returns 0 here and appends one destroy line per entered library after all the
    // earlier lines.
    QCOMPARE(qGlyphManager::Release(), 0);
    QCOMPARE(ReadLog(), calls + destroyed);
}

QTEST_MAIN(tst_PluginLoader)
#include "tst_pluginloader.moc"
