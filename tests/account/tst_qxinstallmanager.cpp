// The unpacker program, run as the download dialog runs it, over a table of archives:
// good ones, hostile ones (leaving the folder, links), encrypted, damaged and not 7z.

#include "archivefixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the unpacker as its own process, once per row of extract_data, with the operation and both
// paths passed as separate arguments. It then checks the exit code, the error text, the time taken
// and the whole tree of the working folder. A row either builds an archive from its entries and
// confirms the names landed in it unchanged, or makes the file another way: copied from test data,
// cut in half, HTML text or nothing at all. calls checks that wrong command lines fail with a
// message naming the cause.
const QString Program = QStringLiteral(QXINSTALLMANAGER_PATH);
// Placeholder in entry names that extract replaces with the work folder's path, giving an absolute
// name known only at run time.
const QByteArray WorkMarker = "@WORK@";

// Gives the same bytes for the same size on every call, so a file's content can be compared after
// unpacking.
QByteArray noise(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The xorshift state must not start at zero, or every later value stays zero.
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return data;
}

// Every path below root, relative, with "/" after folders and "@" after links.
QStringList tree(const QString &root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString path = QDir(root).relativeFilePath(info.filePath());
        // Links are checked before folders, so a link to a folder is marked "@" rather than "/",
        // and the iterator does not descend into it.
        if (info.isSymLink())
            path += QLatin1Char('@');
        else if (info.isDir())
            path += QLatin1Char('/');
        paths << path;
    }
    // Sorted so the comparisons do not depend on the order the file system lists entries.
    paths.sort();
    return paths;
}

} // namespace

class tst_QXinstallManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extract_data();
    void extract();
    void calls_data();
    void calls();
};

void tst_QXinstallManager::extract_data()
{
    QTest::addColumn<ArchiveEntries>("entries");
    QTest::addColumn<QString>("source"); // empty: the entries; else how the file is made
    QTest::addColumn<bool>("unpacked");
    QTest::addColumn<QStringList>("expected"); // the output folder afterwards

    // Entries for rows whose file is not written from entries.
    const ArchiveEntries none;
    const QByteArray data = "traineddata bytes";
    const ArchiveEntry good = FileEntry("eng.traineddata", data);

    QTest::newRow("files and folders")
        << ArchiveEntries{good, FolderEntry("empty"),
                          FileEntry("sub/deeper/eng.cube.lm", noise(70000)),
                          FileEntry("with blank.txt", "x")}
        << QString() << true
        << QStringList{"empty/",      "eng.traineddata",        "sub/",
                       "sub/deeper/", "sub/deeper/eng.cube.lm", "with blank.txt"};
    // An empty archive counts as unpacked, leaving an empty output folder.
    QTest::newRow("empty archive") << none << QString() << true << QStringList();
    // The good entry beside the escaping one shows the whole archive is refused: nothing of it may
    // be left in the output.
    QTest::newRow("dot-dot entry")
        << ArchiveEntries{good, FileEntry("../escaped.traineddata", data)} << QString() << false
        << QStringList();
    QTest::newRow("dot-dot inside a path")
        << ArchiveEntries{FileEntry("sub/../../escaped.traineddata", data)} << QString() << false
        << QStringList();
    QTest::newRow("absolute path")
        << ArchiveEntries{FileEntry(WorkMarker + "/escaped.traineddata", data)} << QString()
        << false << QStringList();
    // If the link were followed, the second entry would land at /tmp/quillora-unpacker-escape,
    // which the test checks for afterwards.
    QTest::newRow("symbolic link to /tmp")
        << ArchiveEntries{LinkEntry(ArchiveEntry::Symlink, "link", "/tmp"),
                          FileEntry("link/quillora-unpacker-escape", data)}
        << QString() << false << QStringList();
    QTest::newRow("symbolic link to a file")
        << ArchiveEntries{LinkEntry(ArchiveEntry::Symlink, "eng.traineddata", "/etc/passwd")}
        << QString() << false << QStringList();
    QTest::newRow("control character in a name")
        << ArchiveEntries{FileEntry("eng\n.traineddata", data)} << QString() << false
        << QStringList();
    // These files come from the test data folder and are copied into place below.
    QTest::newRow("encrypted data")
        << none << QStringLiteral("encrypted.7z") << false << QStringList();
    QTest::newRow("encrypted names")
        << none << QStringLiteral("encrypted-headers.7z") << false << QStringList();
    // 200000 bytes of noise, halved after writing, so the cut falls inside the data.
    QTest::newRow("truncated") << ArchiveEntries{FileEntry("eng.traineddata", noise(200000))}
                               << QStringLiteral("truncate") << false << QStringList();
    QTest::newRow("HTML error page") << none << QStringLiteral("html") << false << QStringList();
    QTest::newRow("no archive") << none << QStringLiteral("missing") << false << QStringList();
}

void tst_QXinstallManager::extract()
{
    QFETCH(ArchiveEntries, entries);
    QFETCH(QString, source);
    QFETCH(bool, unpacked);
    QFETCH(QStringList, expected);

    // Blanks in every path: the program gets its arguments apart, never a command line.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString work = temp.path() + QStringLiteral("/work dir");
    QVERIFY(QDir().mkpath(work + QStringLiteral("/in put")));
    const QString archivePath = work + QStringLiteral("/in put/Ancient Greek.7z");
    const QString out = work + QStringLiteral("/out put");

    // For example "@WORK@/escaped.traineddata" becomes "<temp>/work dir/escaped.traineddata".
    for (ArchiveEntry &entry : entries)
        entry.name.replace(WorkMarker, QFile::encodeName(work));
    if (source.isEmpty() || source == QLatin1String("truncate")) {
        QString error;
        QVERIFY2(WriteArchive(archivePath, entries, &error), qPrintable(error));
        // The hostile names must reach the archive as written, or this row tests nothing.
        QMap<QByteArray, int> written;
        // Folder names come back with a trailing "/", which is dropped so they match FolderEntry
        // names.
        for (auto entry : ReadArchiveNames(archivePath)) {
            if (entry.first.endsWith('/'))
                entry.first.chop(1);
            written.insert(entry.first, entry.second);
        }
        // Equal sizes also catch entries merged or dropped by the writer.
        QCOMPARE(written.size(), entries.size());
        for (const ArchiveEntry &entry : entries) {
            QVERIFY2(written.contains(entry.name), entry.name.constData());
            if (entry.kind == ArchiveEntry::Symlink)
                QCOMPARE(written.value(entry.name), int(AE_IFLNK));
        }
        if (source == QLatin1String("truncate")) {
            QFile file(archivePath);
            // The cut comes only after the names were checked on the whole archive.
            QVERIFY(file.resize(file.size() / 2));
        }
    } else if (source == QLatin1String("html")) {
        QFile file(archivePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1>404 Not Found</h1></body></html>\n");
    } else if (source != QLatin1String("missing")) {
        QVERIFY(QFile::copy(QStringLiteral(QUILLORA_TEST_DATA "/") + source, archivePath));
    }

    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(Program, {"--runoperation", "Extract", archivePath, out});
    QVERIFY(process.waitForFinished(10000));
    // Nobody is there to type a password: an encrypted archive must not wait for one.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray message = process.readAllStandardError().trimmed();
    // Exit code 0 exactly when the row expects unpacking; the error text is shown when this fails.
    QVERIFY2((process.exitCode() == 0) == unpacked, message.constData());
    if (!unpacked)
        QVERIFY(!message.isEmpty());

    // Nothing beside the output folder, no links in it.
    QStringList besideExpected{"in put/", "in put/Ancient Greek.7z", "out put/"};
    if (source == QLatin1String("missing"))
        besideExpected.removeAt(1);
    // The pattern keeps every path not strictly inside "out put/": "out put/" itself stays and
    // "out put/eng.traineddata" is dropped, so the output folder must exist even after a refusal.
    // For "missing", index 1 drops the archive from the expected list.
    QCOMPARE(tree(work).filter(QRegularExpression(QStringLiteral("^(?!out put/.)"))),
             besideExpected);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/quillora-unpacker-escape")));
    const QStringList inside = tree(out);
    // Any "@" marks a link that tree found inside the output.
    QVERIFY2(inside.filter(QLatin1String("@")).isEmpty(), qPrintable(inside.join(' ')));
    if (unpacked) {
        QCOMPARE(inside, expected);
        for (const ArchiveEntry &entry : entries) {
            if (entry.kind != ArchiveEntry::File)
                continue;
            // Each file entry's name is a path relative to the output folder, checked byte for
            // byte against what was packed.
            QFile file(out + QLatin1Char('/') + QString::fromUtf8(entry.name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), entry.data);
        }
    }
}

void tst_QXinstallManager::calls_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // With no arguments the program refuses and names the package manager; every row expects a
    // non-zero exit.
    QTest::newRow("no arguments: software update") << QStringList() << "package manager";
    QTest::newRow("other operation") << QStringList{"--runoperation", "Update"} << "usage";
    QTest::newRow("archive without folder")
        << QStringList{"--runoperation", "Extract", "a.7z"} << "usage";
}

void tst_QXinstallManager::calls()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QProcess process;
    process.start(Program, arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    // A substring match, so the message may carry more text around it.
    QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains(message));
}

QTEST_GUILESS_MAIN(tst_QXinstallManager)
#include "tst_qxinstallmanager.moc"
