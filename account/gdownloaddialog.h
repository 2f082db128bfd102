#pragma once

#include "gdialog.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QTemporaryDir;

namespace Norvane {
class Language;
}

namespace Ui {
class GDownloadDialog;
}

// Fetches the OCR data of a language whose data files are missing: asks the user, downloads
// the language's 7z archive over HTTPS into a folder of its own, has QXinstallManager unpack
// it, moves the expected data files into the per-user tessdata folder and closes itself.
// Nothing is installed unless the server answered 200 with the whole archive and the
// unpacker exited normally with code 0.
class GDownloadDialog : public GDialog
{
    Q_OBJECT

public:
    GDownloadDialog(QWidget *parent, Norvane::Language *language);
    ~GDownloadDialog() override;

    // The dialog of that language: the one already open (raised), else a new one, shown
    // without waiting. This is what a missing-data report should call.
    static GDownloadDialog *Open(QWidget *parent, Norvane::Language *language);

    // The folder the archives are fetched from; QUILLORA_TESSDATA_URL overrides it.
    static QUrl DownloadBase();
    // The archive of a language: the base followed by the name and ".7z" as one
    // percent-encoded path segment; invalid when the name is refused.
    static QUrl ArchiveUrl(const QString &languageName);
    // A name that may become a file name and one address segment: not empty, no "/", no
    // "\", no "..", no control characters.
    static bool IsSafeLanguageName(const QString &name);
    // QXinstallManager beside the executable; QUILLORA_INSTALL_MANAGER overrides it. The
    // main window's update command runs the same program.
    static QString UnpackerPath();

private Q_SLOTS:
    void on_btnDownload_clicked();
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();
    void downloadReadyRead();
    void unzipStarted();
    void unzipFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void unzipError(QProcess::ProcessError error);

private:
    void retranslate();
    // Warns, drops the transfer and the work folder, closes and deletes the dialog.
    void fail(const QString &text, const QString &informativeText);
    void finish();
    void stopTransfer();
    // Moves the expected data files out of the unpacked tree; the count moved.
    int install(QString *reason);

    Norvane::Language *language;
    QNetworkReply *reply = nullptr;
    QNetworkAccessManager accessManager;
    QString archivePath;
    QFile archiveFile;
    bool archiveOpened = false;
    Ui::GDownloadDialog *form;

    QString languageName;
    std::unique_ptr<QTemporaryDir> workFolder; // the archive and the unpacked tree
    QProcess *unpacker = nullptr;
    bool ended = false;     // failed or finished: later signals change nothing
    bool finishing = false; // closed and deletion scheduled
};
