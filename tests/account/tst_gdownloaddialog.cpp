// The language-data download against a loopback HTTPS server, with the real unpacker
// program: what lands in the per-user tessdata folder for each server behaviour and each
// archive, the unpacker's failures, refused language names, and a recognition that works
// afterwards.

#include "archivefixture.h"
#include "gdownloaddialog.h"
#include "languagepack.h"
#include "loopbackserver.h"
#include "norvanestubs.h"
#include "ocrresults.h"
#include "qglyphmanager.h"
#include "recordingpresenter.h"
#include "tesseractocr.h"

#include "norvane/norvane.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <signal.h>

// Registers LoopbackReply with Qt's metatype system so it can be a QTest data column and be read
// back with QFETCH in download().
Q_DECLARE_METATYPE(LoopbackReply)

namespace {

// The real unpacker program's path comes from a build-time macro. init() puts it back into
// QUILLORA_INSTALL_MANAGER before each test, because unpacker() and unpackerEndsWithDialog()
// overwrite that variable with their own scripts.
const QByteArray Unpacker = QXINSTALLMANAGER_PATH;
// Archives are requested under this prefix. download() expects the request path to be the prefix,
// then the percent-encoded language name, then ".7z", e.g. "/qx/tessdata/302/Ancient%20Greek.7z".
const QString BasePath = QStringLiteral("/qx/tessdata/302/");

// The test chooses this language's name, so refusedNames() can hand the dialog names that no
// language from the glyph manager carries.
class NamedLanguage : public StubLanguage
{
public:
    explicit NamedLanguage(const QByteArray &name)
        : name(name)
    {
    }
    const char *GetName() override { return name.constData(); }
    // GetName returns a pointer into these bytes, so the object must outlive the dialog's use of
    // the name. refusedNames() keeps it on the stack until run() has seen the dialog deleted.
    QByteArray name;
};

// All three tables below share this signature: each function takes the manager and returns 0 on
// success, as initTestCase checks.
typedef int (*EntryPoint)(Norvane::GlyphManager *);
// initTestCase calls every entry function, then every init function, in table order, and then
// finalizes the manager. cleanupTestCase calls the destroy functions before Release.
const EntryPoint Entries[] = {Tesseract_GlyphPluginEntry, Hieroglyph_GlyphPluginEntry,
                              African_GlyphPluginEntry, European_GlyphPluginEntry};
const EntryPoint Inits[] = {Tesseract_GlyphPluginInit, Hieroglyph_GlyphPluginInit,
                            African_GlyphPluginInit, European_GlyphPluginInit};
const EntryPoint Destroys[] = {Tesseract_GlyphPluginDestroy, Hieroglyph_GlyphPluginDestroy,
                               African_GlyphPluginDestroy, European_GlyphPluginDestroy};

// Writes the entries into a temporary 7z file and returns its bytes. An empty array means writing
// failed, which download_data catches with QVERIFY(!good.isEmpty()). The file is read while dir is
// still in scope, since QTemporaryDir removes its folder when destroyed.
QByteArray archiveBytes(const ArchiveEntries &entries)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.7z");
    if (!WriteArchive(path, entries))
        return QByteArray();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// On failure QVERIFY returns only from this helper, so the caller carries on while the test is
// already marked failed. The executable flag adds owner execute, so the fake unpacker scripts can
// be launched.
void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// The result carries the body and the 7z content type. Callers change status, framing, truncation
// or delay on their own copy.
LoopbackReply archiveReply(const QByteArray &body)
{
    LoopbackReply reply;
    reply.body = body;
    reply.headers << qMakePair(QByteArray("Content-Type"),
                               QByteArray("application/x-7z-compressed"));
    return reply;
}

// A free loopback port with nothing listening on it.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The probe is destroyed on return and stops listening, so a later connection to this port is
    // refused.
    return probe.serverPort();
}

} // namespace

// QtTest runs these slots in declaration order and calls init() before each one. The slots share
// one HTTPS loopback server, the glyph manager instance, the presenter that records warning boxes,
// and the per-user folder that init() empties.
class tst_GDownloadDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void download_data();
    void download();
    void unpacker_data();
    void unpacker();
    void unpackerEndsWithDialog();
    void closedDuringTransfer();
    void refusedNames_data();
    void refusedNames();
    void twoLanguagesAtOnce();
    void oneDialogPerLanguage();
    void recognitionAfterDownload();

private:
    // Presses Download and waits until the dialog has deleted itself.
    bool run(GDownloadDialog *dialog, QList<int> *progress = nullptr, int timeoutMs = 20000);
    QStringList userFiles() const;

    // Records the message boxes the dialog shows. Tests count `shown` for warnings and search
    // `details` for the informative text. init() clears both.
    RecordingPresenter presenter;
    TestPki pki;
    // Built once with the test certificates. init() clears its reply queue and request log.
    std::unique_ptr<LoopbackServer> server;
    qGlyphManager *manager = nullptr;
    QString userFolder;
    // Holds the fake unpacker scripts and the pid file. It is shared across data rows, so
    // unpacker() removes the previous row's script first.
    QTemporaryDir scratch;
};

void tst_GDownloadDialog::initTestCase()
{
    // Test mode moves the standard locations into a test area, so UserDataFolder() and the
    // removeRecursively calls stay away from real user data. It must be enabled before
    // UserDataFolder() is read on the next line.
    QStandardPaths::setTestModeEnabled(true);
    userFolder = LanguagePack::UserDataFolder();
    QVERIFY2(TestPki::Make(&pki), qPrintable(pki.error));
    server = std::make_unique<LoopbackServer>(pki);
    QVERIFY(server->IsListening());
    // Adds the test CA to the default SSL configuration, so the dialog's HTTPS requests accept the
    // loopback server's certificate.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(pki.ca);
    QSslConfiguration::setDefaultConfiguration(ssl);

    // The plugins must be registered and initialized, and the manager finalized, before any test
    // calls GetLanguage.
    manager = qGlyphManager::Instance();
    for (EntryPoint entry : Entries)
        QCOMPARE(entry(manager), 0);
    for (EntryPoint init : Inits)
        QCOMPARE(init(manager), 0);
    QCOMPARE(qGlyphManager::Finalize(), 0);
}

void tst_GDownloadDialog::init()
{
    // Each test starts without a per-user data folder, so userFiles() lists only what that test
    // left behind.
    QDir(userFolder).removeRecursively();
    server->Clear();
    presenter.shown.clear();
    presenter.details.clear();
    // Points every test at the loopback server. download() overrides this for its closed-port and
    // plain-HTTP rows.
    qputenv("QUILLORA_TESSDATA_URL", server->Url(BasePath).toUtf8());
    qputenv("QUILLORA_INSTALL_MANAGER", Unpacker);
}

void tst_GDownloadDialog::cleanupTestCase()
{
    for (EntryPoint destroy : Destroys)
        destroy(manager);
    qGlyphManager::Release();
    QDir(userFolder).removeRecursively();
}

bool tst_GDownloadDialog::run(GDownloadDialog *dialog, QList<int> *progress, int timeoutMs)
{
    // The QPointer goes null when the dialog deletes itself; the loop below uses that as its end
    // condition. On timeout run() returns false and leaves the dialog alive.
    QPointer<GDownloadDialog> watch(dialog);
    if (progress) {
        // The lambda appends every value of the dialog's progress bar, so download() can check the
        // range and the final 100.
        connect(dialog->findChild<QProgressBar *>(QStringLiteral("prgDownload")),
                &QProgressBar::valueChanged, this, [progress](int value) { *progress << value; });
    }
    dialog->show();
    dialog->findChild<QPushButton *>(QStringLiteral("btnDownload"))->click();
    QElapsedTimer clock;
    clock.start();
    // Waiting with qWait keeps the event loop running, so network replies, process events and
    // deferred deletes get processed.
    while (watch && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return watch.isNull();
}

QStringList tst_GDownloadDialog::userFiles() const
{
    // Hidden entries too: a work folder left behind must show.
    return QDir(userFolder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

void tst_GDownloadDialog::download_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("server"); // "https", "plain http" or "closed port"
    QTest::addColumn<LoopbackReply>("reply");
    QTest::addColumn<bool>("olderCopy"); // a swa.traineddata is there before
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("warned");

    const QByteArray data = "new swa data";
    const QByteArray good = archiveBytes({FileEntry("swa.traineddata", data)});
    QVERIFY(!good.isEmpty());
    const QStringList swa{"swa.traineddata"};
    const QStringList none;

    QTest::newRow("200 with an archive") << "Swahili"
                                         << "https" << archiveReply(good) << false << swa << false;
    QTest::newRow("older copy replaced") << "Swahili"
                                         << "https" << archiveReply(good) << true << swa << false;
    LoopbackReply noLength = archiveReply(good);
    noLength.framing = LoopbackReply::NoContentLength;
    QTest::newRow("no Content-Length") << "Swahili"
                                       << "https" << noLength << false << swa << false;
    LoopbackReply chunked = archiveReply(good);
    chunked.framing = LoopbackReply::Chunked;
    chunked.chunkSize = 50;
    QTest::newRow("chunked") << "Swahili"
                             << "https" << chunked << false << swa << false;
    // A space in the language name must be percent-encoded as %20 in the request path. The
    // installed file name comes from the archive entry, grc.traineddata.
    QTest::newRow("blank in the name")
        << "Ancient Greek"
        << "https" << archiveReply(archiveBytes({FileEntry("grc.traineddata", "grc data")}))
        << false << QStringList{"grc.traineddata"} << false;
    // Only the data file is expected, placed at the top of the user folder even though it sits two
    // folders deep in the archive. The library, README and .sig entries must not appear.
    QTest::newRow("nested and unexpected files")
        << "Swahili"
        << "https"
        << archiveReply(archiveBytes({FileEntry("data/deeper/swa.traineddata", data),
                                      FileEntry("libevil.so", "x"), FileEntry("README", "x"),
                                      FileEntry("swa.traineddata.sig", "x")}))
        << false << swa << false;

    // Error statuses carry a good archive: only the status may keep it out.
    LoopbackReply notFound = archiveReply(good);
    notFound.status = 404;
    LoopbackReply serverError = archiveReply(good);
    serverError.status = 500;
    QTest::newRow("404") << "Swahili"
                         << "https" << notFound << false << none << true;
    QTest::newRow("404 keeps the older copy") << "Swahili"
                                              << "https" << notFound << true << none << true;
    QTest::newRow("500") << "Swahili"
                         << "https" << serverError << false << none << true;
    QTest::newRow("200 with an HTML page")
        << "Swahili"
        << "https" << LoopbackReply::Text(200, "<html><body>Sorry</body></html>", "text/html")
        << false << none << true;
    LoopbackReply truncated = archiveReply(good);
    // The body stops at half its length; a 400-byte archive, for example, ends after 200 bytes.
    // The row expects a warning and no files.
    truncated.truncateAt = good.size() / 2;
    QTest::newRow("truncated body") << "Swahili"
                                    << "https" << truncated << false << none << true;
    // download() turns this row into an https address on a port where nothing listens.
    QTest::newRow("refused connection")
        << "Swahili"
        << "closed port" << archiveReply(good) << false << none << true;
    // A second server without TLS holds the reply. download() checks it received zero requests, so
    // the http address is turned down before any connection is made.
    QTest::newRow("plain HTTP address")
        << "Swahili"
        << "plain http" << archiveReply(good) << false << none << true;
    // An archive with no entries at all.
    QTest::newRow("empty archive")
        << "Swahili"
        << "https" << archiveReply(archiveBytes({})) << false << none << true;
    QTest::newRow("entry with ..")
        << "Swahili"
        << "https" << archiveReply(archiveBytes({FileEntry("../swa.traineddata", data)})) << false
        << none << true;
    // The entry's path is absolute and points into the user folder itself. The row still expects
    // nothing installed and a warning.
    QTest::newRow("absolute entry")
        << "Swahili"
        << "https"
        << archiveReply(
               archiveBytes({FileEntry(QFile::encodeName(userFolder) + "/swa.traineddata", data)}))
        << false << none << true;
    QTest::newRow("symbolic link to /tmp")
        << "Swahili"
        << "https"
        << archiveReply(archiveBytes({LinkEntry(ArchiveEntry::Symlink, "swa.traineddata", "/tmp")}))
        << false << none << true;
    QTest::newRow("encrypted archive")
        << "Swahili"
        << "https"
        << archiveReply(readFile(QStringLiteral(QUILLORA_TEST_DATA "/encrypted-headers.7z")))
        << false << none << true;
}

void tst_GDownloadDialog::download()
{
    QFETCH(QString, language);
    QFETCH(QString, server);
    QFETCH(LoopbackReply, reply);
    QFETCH(bool, olderCopy);
    QFETCH(QStringList, installed);
    QFETCH(bool, warned);

    // plain stays null except in the plain-HTTP row, and only that row dereferences it.
    std::unique_ptr<LoopbackServer> plain;
    if (server == QLatin1String("closed port")) {
        qputenv("QUILLORA_TESSDATA_URL",
                QStringLiteral("https://127.0.0.1:%1%2").arg(closedPort()).arg(BasePath).toUtf8());
    } else if (server == QLatin1String("plain http")) {
        plain = std::make_unique<LoopbackServer>();
        plain->Enqueue(reply);
        qputenv("QUILLORA_TESSDATA_URL", plain->Url(BasePath).toUtf8());
    }
    // The reply is queued on the HTTPS server in every row. Only "https" rows go on to check that
    // it was requested exactly once.
    this->server->Enqueue(reply);
    const QString swa = userFolder + QStringLiteral("/swa.traineddata");
    // The older copy's content, "old", lets the check below tell a replaced file ("new swa data")
    // from a kept one.
    if (olderCopy) {
        QDir().mkpath(userFolder);
        writeFile(swa, "old");
    }

    Norvane::Language *lang = manager->GetLanguage(language.toUtf8().constData());
    QVERIFY(lang);
    QList<int> progress;
    QElapsedTimer clock;
    clock.start();
    // The dialog has no parent and must delete itself when done. run() waits up to 20 s, and the
    // next line asks for under 15 s.
    QVERIFY(run(new GDownloadDialog(nullptr, lang), &progress));
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));

    QCOMPARE(presenter.shown.size(), warned ? 1 : 0);
    // An older copy stays in the folder even when the download fails, so it is added to the
    // expected listing.
    QStringList expected = installed;
    if (olderCopy && !expected.contains(QStringLiteral("swa.traineddata")))
        expected << QStringLiteral("swa.traineddata");
    // Only the data files: no archive, no work folder, no stray entry.
    QCOMPARE(userFiles(), expected);
    // Every installed name must be a regular file, not a symbolic link.
    for (const QString &name : installed)
        QVERIFY(!QFileInfo(userFolder + QLatin1Char('/') + name).isSymLink());
    if (olderCopy)
        QCOMPARE(readFile(swa), QByteArray(installed.isEmpty() ? "old" : "new swa data"));
    if (server == QLatin1String("plain http"))
        QCOMPARE(plain->RequestCount(), 0);
    // Closed-port and plain-HTTP rows stop here, because their transfer never reached the HTTPS
    // server.
    if (server != QLatin1String("https"))
        return;

    QCOMPARE(this->server->RequestCount(), 1);
    const LoopbackRequest request = this->server->Requests().at(0);
    QVERIFY(request.tls);
    QCOMPARE(request.method, QByteArray("GET"));
    // For "Swahili" the expected path is "/qx/tessdata/302/Swahili.7z".
    QCOMPARE(request.path, (BasePath + QString::fromLatin1(QUrl::toPercentEncoding(language))
                            + QStringLiteral(".7z"))
                               .toUtf8());
    for (int value : progress)
        QVERIFY2(value >= 0 && value <= 100, qPrintable(QString::number(value)));
    // value() on an empty list gives 0, so a successful download that never moved the bar fails
    // this compare.
    if (!installed.isEmpty())
        QCOMPARE(progress.value(progress.size() - 1), 100);
}

// Each row replaces the unpacker with a shell script. informative is a substring expected in the
// warning's details. closesItself says whether the dialog deletes itself after the warning.
void tst_GDownloadDialog::unpacker_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: a program that does not exist
    QTest::addColumn<QString>("informative");
    QTest::addColumn<bool>("closesItself");

    QTest::newRow("exit code 3") << QByteArray("#!/bin/sh\nexit 3\n") << "exit code 3" << true;
    // The script sends itself SIGSEGV, so the process ends by a signal rather than an exit code.
    QTest::newRow("crash") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << "Unzip process crashed."
                           << true;
    // The script creates the directory passed as its fourth argument and exits 0 without writing
    // any file. The dialog must notice that the data is missing on its own.
    QTest::newRow("exit 0 without files")
        << QByteArray("#!/bin/sh\nmkdir -p \"$4\"\n") << "holds none of its data files" << true;
    // An empty script means no file is written. The remove below makes sure no earlier row's
    // script is still at that path.
    QTest::newRow("missing program") << QByteArray() << "Unzip process failed to start." << false;
}

void tst_GDownloadDialog::unpacker()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, informative);
    QFETCH(bool, closesItself);

    const QString program = scratch.path() + QStringLiteral("/fake unpacker");
    QFile::remove(program);
    if (!script.isEmpty())
        writeFile(program, script, true);
    qputenv("QUILLORA_INSTALL_MANAGER", QFile::encodeName(program));
    server->Enqueue(archiveReply(archiveBytes({FileEntry("swa.traineddata", "data")})));

    GDownloadDialog *dialog = new GDownloadDialog(nullptr, manager->GetLanguage("Swahili"));
    QPointer<GDownloadDialog> watch(dialog);
    dialog->show();
    dialog->findChild<QPushButton *>(QStringLiteral("btnDownload"))->click();
    // Waits up to 10 s for the warning box.
    QTRY_VERIFY_WITH_TIMEOUT(!presenter.shown.isEmpty(), 10000);
    if (closesItself) {
        QTRY_VERIFY(watch.isNull());
    } else {
        // The box is over the dialog, which stays open until it is closed by hand.
        QTest::qWait(100);
        QVERIFY(watch);
        dialog->close();
        QTRY_VERIFY(watch.isNull());
    }
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY2(presenter.details.at(0).contains(informative), qPrintable(presenter.details.at(0)));
    // After any unpacker failure the user folder must be empty, work folder included.
    QCOMPARE(userFiles(), QStringList());
}

// The script writes its pid and then execs sleep, so the recorded pid is the sleeping process.
// That process must be gone before delete returns.
void tst_GDownloadDialog::unpackerEndsWithDialog()
{
    const QString pidFile = scratch.path() + QStringLiteral("/unpacker.pid");
    const QString program = scratch.path() + QStringLiteral("/slow unpacker");
    writeFile(program,
              "#!/bin/sh\necho $$ > \"" + QFile::encodeName(pidFile) + "\"\nexec sleep 30\n", true);
    qputenv("QUILLORA_INSTALL_MANAGER", QFile::encodeName(program));
    server->Enqueue(archiveReply(archiveBytes({FileEntry("swa.traineddata", "data")})));

    GDownloadDialog *dialog = new GDownloadDialog(nullptr, manager->GetLanguage("Swahili"));
    dialog->findChild<QPushButton *>(QStringLiteral("btnDownload"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(readFile(pidFile).trimmed().toInt() > 0, 10000);
    const pid_t pid = pid_t(readFile(pidFile).trimmed().toInt());
    // Signal 0 only tests whether the process exists. 0 here means the unpacker is running; -1
    // after the delete means it no longer exists.
    QCOMPARE(::kill(pid, 0), 0);
    delete dialog;
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(userFiles(), QStringList());
}

void tst_GDownloadDialog::closedDuringTransfer()
{
    // As the tab bar makes it: closing the window ends the dialog and its transfer.
    server->Enqueue(LoopbackReply::Silence());
    GDownloadDialog *dialog = new GDownloadDialog(nullptr, manager->GetLanguage("Swahili"));
    // With WA_DeleteOnClose, close() deletes the dialog, and the transfer and its work folder must
    // end with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<GDownloadDialog> watch(dialog);
    dialog->show();
    dialog->findChild<QPushButton *>(QStringLiteral("btnDownload"))->click();
    QVERIFY(server->WaitForRequests(1));
    // The one entry is the work folder made when the transfer started.
    QCOMPARE(userFiles().size(), 1); // the download's own work folder
    dialog->close();
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(userFiles(), QStringList());
    QCOMPARE(presenter.shown.size(), 0);
}

// Names that ArchiveUrl must reject: path separators, "..", a control character and the empty
// name.
void tst_GDownloadDialog::refusedNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("slash") << QByteArray("../Swahili");
    QTest::newRow("dot-dot") << QByteArray("..");
    QTest::newRow("backslash") << QByteArray("a\\b");
    QTest::newRow("control character") << QByteArray("Swa\thili");
    QTest::newRow("empty") << QByteArray();
}

void tst_GDownloadDialog::refusedNames()
{
    QFETCH(QByteArray, name);
    NamedLanguage language(name);
    // An invalid URL here means the dialog shows one warning, sends no request and creates nothing
    // in the user folder.
    QVERIFY(!GDownloadDialog::ArchiveUrl(QString::fromUtf8(name)).isValid());
    QVERIFY(run(new GDownloadDialog(nullptr, &language)));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(server->RequestCount(), 0);
    QCOMPARE(userFiles(), QStringList());
}

void tst_GDownloadDialog::twoLanguagesAtOnce()
{
    const QByteArray swa = archiveBytes({FileEntry("swa.traineddata", "swa data")});
    const QByteArray afr = archiveBytes({FileEntry("afr.traineddata", "afr data")});
    // The handler picks the archive by request path. The 300 ms delay keeps both transfers open
    // together, so the two dialogs' work folders and installed files must stay apart.
    server->SetHandler([swa, afr](const LoopbackRequest &request) {
        LoopbackReply reply = archiveReply(request.path.endsWith("Swahili.7z") ? swa : afr);
        reply.delayMs = 300; // both transfers overlap
        return reply;
    });
    GDownloadDialog *first = new GDownloadDialog(nullptr, manager->GetLanguage("Swahili"));
    GDownloadDialog *second = new GDownloadDialog(nullptr, manager->GetLanguage("Afrikaans"));
    QPointer<GDownloadDialog> watchSecond(second);
    second->show();
    // The second dialog starts first and runs while run(first) drives the event loop; the next
    // wait then lets it finish.
    second->findChild<QPushButton *>(QStringLiteral("btnDownload"))->click();
    QVERIFY(run(first));
    QTRY_VERIFY_WITH_TIMEOUT(watchSecond.isNull(), 20000);
    QCOMPARE(server->RequestCount(), 2);
    // Removing the handler returns the server to its reply queue for later tests.
    server->SetHandler(nullptr);

    QCOMPARE(presenter.shown.size(), 0);
    QCOMPARE(userFiles(), (QStringList{"afr.traineddata", "swa.traineddata"}));
    QCOMPARE(readFile(userFolder + QStringLiteral("/swa.traineddata")), QByteArray("swa data"));
    QCOMPARE(readFile(userFolder + QStringLiteral("/afr.traineddata")), QByteArray("afr data"));
}

void tst_GDownloadDialog::oneDialogPerLanguage()
{
    Norvane::Language *swahili = manager->GetLanguage("Swahili");
    // Open returns the dialog already open for a language and makes a new one for another
    // language.
    GDownloadDialog *first = GDownloadDialog::Open(nullptr, swahili);
    QCOMPARE(GDownloadDialog::Open(nullptr, swahili), first);
    GDownloadDialog *other = GDownloadDialog::Open(nullptr, manager->GetLanguage("Afrikaans"));
    QVERIFY(other != first);

    // A second dialog made directly for the same language does not download over the first.
    GDownloadDialog *direct = new GDownloadDialog(nullptr, swahili);
    // Pressing Download on the duplicate gives one warning and no request, and the dialog still
    // deletes itself.
    QVERIFY(run(direct));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(server->RequestCount(), 0);

    // Closing an untouched dialog by hand deletes it.
    QPointer<GDownloadDialog> watchFirst(first), watchOther(other);
    first->close();
    other->close();
    QTRY_VERIFY(watchFirst.isNull() && watchOther.isNull());
    // After the earlier dialogs are deleted, Open makes a new one. The next call returns that same
    // dialog, which is deleted there.
    QVERIFY(GDownloadDialog::Open(nullptr, swahili) != nullptr);
    delete GDownloadDialog::Open(nullptr, swahili);
}

void tst_GDownloadDialog::recognitionAfterDownload()
{
    // Data already installed system-wide would let recognition succeed without the download, so
    // the test is skipped.
    if (QFile::exists(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/swa.traineddata")))
        QSKIP("Swahili data is installed system-wide: it would be found without a download");
    // English data under Swahili's name: enough to show the OCR finds what was installed.
    QFile english(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata"));
    QVERIFY(english.open(QIODevice::ReadOnly));
    server->Enqueue(archiveReply(archiveBytes({FileEntry("swa.traineddata", english.readAll())})));

    TesseractOcr *ocr = TesseractOcr::Instance();
    Norvane::Language *swahili = manager->GetLanguage("Swahili");
    // Before the download SetLanguage returns a nonzero code; after it, the next call must return
    // 0.
    QCOMPARE(ocr->SetLanguage("Swahili", swahili), 0xd000000);
    // Uses Open rather than the constructor, with a 60 s wait for the larger archive.
    QVERIFY(run(GDownloadDialog::Open(nullptr, swahili), nullptr, 60000));
    QCOMPARE(presenter.shown.size(), 0);

    QCOMPARE(ocr->SetLanguage("Swahili", swahili), 0);
    // A 900×160 white page with black 48-pixel text starting at x=40, baseline y=100.
    QImage page(900, 160, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(40, 100, QStringLiteral("Habari ya asubuhi"));
    }
    QCOMPARE(ocr->SetImage(page), 0);
    Norvane::Glyph *glyphs = nullptr;
    OcrTextBlock *blocks = nullptr;
    QCOMPARE(ocr->Recognize(nullptr, &glyphs, &blocks, 0), 0);
    QString text;
    // Each block's text is taken as its length in UTF-8 bytes. Blocks are joined with spaces and
    // walked through their next pointers until null.
    for (const OcrTextBlock *b = blocks; b; b = b->next)
        text += QString::fromUtf8(b->text, b->length) + QLatin1Char(' ');
    // Both results are freed before the final check, so a failed check does not leave them
    // allocated.
    OcrResults::freeBlocks(blocks);
    OcrResults::freeGlyphs(glyphs);
    QVERIFY2(text.contains(QStringLiteral("asubuhi")), qPrintable(text));
}

QTEST_MAIN(tst_GDownloadDialog)
#include "tst_gdownloaddialog.moc"
