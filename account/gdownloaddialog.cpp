/*
 * Fetches and installs one language's OCR data, one dialog per language name tracked in a static
 * table. A click checks the name, the HTTPS address and that no other dialog owns the name. It
 * then opens a temporary folder under the per-user data folder and streams the GET reply into an
 * archive file there. When the reply ends, the status, the data and the length are checked, and an
 * external unpacker process unpacks the archive into the temporary folder. The expected files are
 * then renamed into place. Every path ends in fail or finish, which set ended so late signals
 * change nothing, then close the dialog and schedule its deletion.
 */
#include "gdownloaddialog.h"

#include "ui_gdownloaddialog.h"

#include "builtinpacks.h"
#include "languagepack.h"
#include "maker.h"
#include "norvane/language.h"
#include "results.h"
#include "styleregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The domain is a macro string pasted in at compile time, so the base is a single literal.
const char DefaultBase[] = "https://download." QUILLORA_MAKER_DOMAIN "/qx/tessdata/302/";
const char UnpackerName[] = "QXinstallManager";
// DoneText replaces the description after the download and the extract label after the unpack.
const int DoneText = 82;
const int UnpackerErrorText = 83;

// The open dialog of each language, so that a second report raises it instead of
// starting a second download into the same files.
QHash<QString, GDownloadDialog *> &openDialogs()
{
    // A function-local static, built on first use; it holds raw pointers, which finish and the
    // destructor remove for their own name.
    static QHash<QString, GDownloadDialog *> dialogs;
    return dialogs;
}

QString nameOf(Norvane::Language *language)
{
    // A null language or a nameless language gives a null name, which IsSafeLanguageName later
    // refuses.
    return language && language->GetName() ? QString::fromUtf8(language->GetName()) : QString();
}

} // namespace

GDownloadDialog::GDownloadDialog(QWidget *parent, Norvane::Language *language)
    : GDialog(parent)
    , language(language)
    , form(new Ui::GDownloadDialog)
    , languageName(nameOf(language))
{
    form->setupUi(this);
    retranslate();
    form->lbAction->hide();
    form->prgDownload->hide();
    form->lbExtract->hide();
    // A second dialog built directly for a name already taken is not registered, and its download
    // button then refuses at the owner check.
    if (!openDialogs().contains(languageName))
        openDialogs().insert(languageName, this);
    // Closed by hand before anything started: nothing else will delete it.
    connect(this, &QDialog::finished, this, [this] {
        // While a reply or the unpacker is running, closing only hides the dialog; the transfer
        // continues and those paths call finish. After an early FailedToStart has cleared the
        // unpacker, this is what deletes the dialog.
        if (!reply && !unpacker)
            finish();
    });
}

GDownloadDialog::~GDownloadDialog()
{
    // Removes only its own entry, never that of another dialog holding the same name.
    if (openDialogs().value(languageName) == this)
        openDialogs().remove(languageName);
    // The unpacker is a child: QProcess ends it when it goes. Its signals must not reach
    // a half-destroyed dialog.
    if (unpacker)
        unpacker->disconnect(this);
    stopTransfer();
    delete form;
}

GDownloadDialog *GDownloadDialog::Open(QWidget *parent, Norvane::Language *language)
{
    // A second call for the same language returns the same pointer; the dialog deletes itself
    // later, so callers should not keep it.
    if (GDownloadDialog *open = openDialogs().value(nameOf(language))) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    GDownloadDialog *dialog = new GDownloadDialog(parent, language);
    dialog->show();
    return dialog;
}

QUrl GDownloadDialog::DownloadBase()
{
    // The override is trimmed; an empty or unset variable falls back to the built-in base.
    QString base = qEnvironmentVariable("QUILLORA_TESSDATA_URL").trimmed();
    if (base.isEmpty())
        base = QString::fromLatin1(DefaultBase);
    // Without the trailing slash, the archive name would be joined onto the last path segment
    // instead of forming a segment of its own.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // Strict mode makes a malformed base invalid, and ArchiveUrl then returns an empty URL.
    return QUrl(base, QUrl::StrictMode);
}

bool GDownloadDialog::IsSafeLanguageName(const QString &name)
{
    // "a/b", "..\x", "x..y" and "  " are refused; "Old Norse" passes.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

QUrl GDownloadDialog::ArchiveUrl(const QString &languageName)
{
    const QUrl base = DownloadBase();
    if (!IsSafeLanguageName(languageName) || !base.isValid())
        return QUrl();
    // The whole name and extension are encoded as one segment: "Old Norse" becomes
    // "Old%20Norse.7z", and any reserved character in the name is escaped rather than read as URL
    // syntax.
    const QByteArray segment = QUrl::toPercentEncoding(languageName + QStringLiteral(".7z"));
    return QUrl::fromEncoded(base.toEncoded() + segment, QUrl::StrictMode);
}

QString GDownloadDialog::UnpackerPath()
{
    // An empty or unset variable falls back to the program beside the executable; the value is not
    // trimmed.
    const QString path = qEnvironmentVariable("QUILLORA_INSTALL_MANAGER");
    if (!path.isEmpty())
        return path;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(UnpackerName);
}

void GDownloadDialog::retranslate()
{
    // The host is escaped because the label renders HTML (the text uses <br/>), and the host can
    // come from the environment.
    form->lbDownloadDescr->setText(
        tr("Quillora requires additional training data for the language!") + QStringLiteral("<br/>")
        + tr("Please allow us to connect to a remote ") + DownloadBase().host().toHtmlEscaped()
        + tr(" server to download the required files to enable recognizing text in the "
             "specified language.")
        + QStringLiteral("<br/>") + tr("This will only happen once per requested language."));
}

void GDownloadDialog::on_btnDownload_clicked()
{
    // Ignores a second click while a transfer or unpack is running, or after the dialog has ended.
    if (reply || unpacker || ended)
        return;
    form->lbAction->show();
    form->prgDownload->show();
    form->btnDownload->setEnabled(false);

    const QString failed = tr("The language data could not be downloaded.");
    const QUrl url = ArchiveUrl(languageName);
    // The checks run in order: name, then address and scheme, then ownership of the name, so the
    // first failing one is the one reported.
    if (!IsSafeLanguageName(languageName)) {
        fail(failed, tr("The language name \"%1\" cannot be used in a file name or an address.")
                         .arg(languageName.toHtmlEscaped()));
        return;
    }
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        // The OCR loads this data: it must not be alterable on the way.
        fail(failed,
             tr("The download address %1 does not use HTTPS.").arg(DownloadBase().toString()));
        return;
    }
    // The dialog itself is the default, so a name with no registered dialog passes; only another
    // dialog registered under this name refuses.
    if (openDialogs().value(languageName, this) != this) {
        fail(failed, tr("The data of %1 is already being downloaded.").arg(languageName));
        return;
    }
    const QString target = LanguagePack::UserDataFolder();
    // A failed mkpath is not reported here; the temporary folder's validity check below catches a
    // folder that cannot be written.
    QDir().mkpath(target);
    // A folder of its own beside the target, so that the final moves are atomic renames.
    workFolder = std::make_unique<QTemporaryDir>(target + QStringLiteral("/.download-XXXXXX"));
    if (!workFolder->isValid()) {
        fail(failed, tr("The folder %1 cannot be written.").arg(target));
        return;
    }

    QNetworkRequest request(url);
    // Redirects are followed except from HTTPS down to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = accessManager.get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &GDownloadDialog::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &GDownloadDialog::downloadFinished);
    connect(reply, &QNetworkReply::readyRead, this, &GDownloadDialog::downloadReadyRead);
}

void GDownloadDialog::downloadProgress(qint64 received, qint64 total)
{
    // Without a size, or after the end, the bar is left alone.
    if (ended || total <= 0)
        return; // no size given: the bar waits for the end
    // 3 MB received of 12 MB gives 25.
    const double value = double(received) * 100.0 / double(total);
    // Values outside 0 to 100, such as more bytes received than announced, are skipped.
    if (value >= 0 && value <= 100)
        form->prgDownload->setValue(int(value));
}

void GDownloadDialog::downloadReadyRead()
{
    if (ended || !reply)
        return;
    // The archive file opens only when the first data arrives, so a reply with no body leaves
    // archiveOpened false.
    if (!archiveOpened) {
        archivePath = workFolder->path() + QLatin1Char('/') + languageName + QStringLiteral(".7z");
        archiveFile.setFileName(archivePath);
        // Unbuffered writes go straight to the file, so archiveFile.size() at the end counts every
        // byte written.
        if (!archiveFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            fail(tr("The language data could not be downloaded."),
                 tr("The file %1 cannot be written.").arg(archivePath));
            return;
        }
        archiveOpened = true;
    }
    const QByteArray data = reply->readAll();
    // A short write fails the whole download at once.
    if (archiveFile.write(data) != data.size())
        fail(tr("The language data could not be downloaded."),
             tr("The file %1 cannot be written.").arg(archivePath));
}

void GDownloadDialog::downloadFinished()
{
    if (ended || !reply)
        return;
    // Data still waiting when finished arrives is written first; that write can fail, hence the
    // second ended check.
    if (reply->bytesAvailable() > 0)
        downloadReadyRead();
    if (ended)
        return;
    // With no HTTP status the attribute converts to 0, reported as "status 0".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    QString problem;
    // Checked in order: network error, status other than 200, no data at all, then a length
    // mismatch; 900 bytes written against a Content-Length of 1000 gives "900 of 1000 bytes".
    // Without a Content-Length the size is not checked.
    if (reply->error() != QNetworkReply::NoError)
        problem = reply->errorString();
    else if (status != 200)
        problem = tr("status %1").arg(status);
    else if (!archiveOpened)
        problem = tr("no data");
    else if (length.isValid() && length.toLongLong() != archiveFile.size())
        problem = tr("%1 of %2 bytes").arg(archiveFile.size()).arg(length.toLongLong());
    // The reply is cleared before any fail, so stopTransfer does not abort a finished reply.
    archiveFile.close();
    reply->deleteLater();
    reply = nullptr;
    if (!problem.isEmpty()) {
        fail(tr("The language data could not be downloaded."),
             tr("The server did not send the data of %1 (%2).").arg(languageName, problem));
        return;
    }

    form->prgDownload->setValue(100);
    form->lbDownloadDescr->setText(StyleRegistry::Text(DoneText));

    // Program and arguments apart: blanks in any of the paths stay inside their argument.
    unpacker = new QProcess(this);
    // The unpacker's error output goes to this program's error output; its standard output is
    // discarded.
    unpacker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    unpacker->setStandardOutputFile(QProcess::nullDevice());
    connect(unpacker, &QProcess::started, this, &GDownloadDialog::unzipStarted);
    connect(unpacker, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &GDownloadDialog::unzipFinished);
    connect(unpacker, &QProcess::errorOccurred, this, &GDownloadDialog::unzipError);
    // The unpacker extracts into the tmp folder inside the work folder, which is where install
    // looks.
    unpacker->start(UnpackerPath(),
                    {QStringLiteral("--runoperation"), QStringLiteral("Extract"), archivePath,
                     workFolder->path() + QStringLiteral("/tmp")},
                    QIODevice::ReadWrite);
}

void GDownloadDialog::unzipStarted()
{
    form->lbExtract->show();
}

void GDownloadDialog::unzipFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // After fail, the unpacker is disconnected and killed, so this guard covers a signal already
    // queued.
    if (ended)
        return;
    if (exitStatus != QProcess::NormalExit) {
        // unzipError has told the user already.
        workFolder.reset();
        finish();
        return;
    }
    // A nonzero exit keeps every file out of the data folder; the work folder is dropped by fail.
    if (exitCode != 0) {
        fail(StyleRegistry::Text(UnpackerErrorText),
             tr("The archive of %1 could not be unpacked (exit code %2).")
                 .arg(languageName)
                 .arg(exitCode));
        return;
    }
    QString reason;
    // Nothing moved counts as a failure, and the reason comes from install.
    if (install(&reason) == 0) {
        fail(tr("The language data could not be installed."), reason);
        return;
    }
    form->lbExtract->setText(StyleRegistry::Text(DoneText));
    // Dropping the work folder deletes the archive and any unpacked files that were not moved.
    workFolder.reset();
    finish();
}

void GDownloadDialog::unzipError(QProcess::ProcessError error)
{
    if (ended)
        return;
    QString informative;
    switch (error) {
    case QProcess::FailedToStart:
        informative = tr("Unzip process failed to start.") + QLatin1Char('\n')
                      + tr("Please check your QXManager process location!");
        break;
    case QProcess::Crashed:
        informative = tr("Unzip process crashed.") + QLatin1Char('\n')
                      + tr("Please check your QXManager process location!");
        break;
    case QProcess::Timedout:
        informative = tr("Unzip process has timed out.") + QLatin1Char('\n')
                      + tr("Please check your QXManager process location!");
        break;
    default:
        informative = tr("Unknown");
        break;
    }
    // A crash or timeout still ends in unzipFinished, which finishes the dialog; only a failed
    // start is cleaned up here. The dialog then stays open for the warning until the user closes
    // it.
    if (error == QProcess::FailedToStart) {
        // No finished signal follows: nothing to install, the user closes the dialog.
        ended = true;
        workFolder.reset();
        unpacker->deleteLater();
        unpacker = nullptr;
    }
    ShowWarning(StyleRegistry::Text(UnpackerErrorText), informative);
}

int GDownloadDialog::install(QString *reason)
{
    // The expected names are the built-in data file names of the language plus its code followed
    // by .traineddata, the latter only when the code passes the name check.
    QStringList expected = BuiltinDiskFileNames(languageName);
    const QString code
        = language && language->GetCode() ? QString::fromUtf8(language->GetCode()) : QString();
    if (IsSafeLanguageName(code))
        expected << code + QStringLiteral(".traineddata");

    const QString target = LanguagePack::UserDataFolder() + QLatin1Char('/');
    int moved = 0;
    // The tree is walked recursively, hidden files included; files match by name alone, so their
    // subfolder does not matter.
    QDirIterator it(workFolder->path() + QStringLiteral("/tmp"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // Links never, and only the names the OCR looks for: nothing else lands there.
        if (file.isSymLink() || !file.isFile() || !expected.contains(file.fileName()))
            continue;
        // rename() replaces an older copy in one step: the OCR never sees half a file.
        if (std::rename(QFile::encodeName(file.filePath()).constData(),
                        QFile::encodeName(target + file.fileName()).constData())
            == 0)
            ++moved;
    }
    // The reason is written only when nothing moved; a partial install still counts as success.
    if (moved == 0)
        *reason = tr("The archive of %1 holds none of its data files (%2).")
                      .arg(languageName, expected.join(QStringLiteral(", ")));
    return moved;
}

void GDownloadDialog::stopTransfer()
{
    if (reply) {
        // The reply is disconnected before the abort, because abort emits finished, which would
        // otherwise reach downloadFinished.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
    // A file that was never opened is left as it is.
    archiveFile.close();
}

void GDownloadDialog::fail(const QString &text, const QString &informativeText)
{
    // ended is set first, so any signal delivered during the teardown below is ignored.
    ended = true;
    stopTransfer();
    if (unpacker) {
        // The unpacker is disconnected before the kill, so its finished signal does not reach
        // unzipFinished.
        unpacker->disconnect(this);
        unpacker->kill();
    }
    workFolder.reset();
    ShowWarning(text, informativeText);
    finish();
}

void GDownloadDialog::finish()
{
    if (finishing)
        return; // closing below comes back here through finished()
    finishing = true;
    ended = true;
    // The entry is freed at once rather than on deletion, so a new report for the language can
    // open a fresh dialog right away.
    if (openDialogs().value(languageName) == this)
        openDialogs().remove(languageName);
    close();
    deleteLater();
}
