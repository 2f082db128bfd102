/*
 * Page of the embedded browser, which refuses certificate errors and can hand one prepared file to
 * the next file chooser. ArmFileAnswer stores the path and starts a timer. chooseFiles uses the
 * path up, and page loads, URL changes and the timer all drop it.
 */
#include "gwebenginepage.h"

#include "gpresenter.h"

#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineView>

GWebEnginePage::GWebEnginePage(QObject *parent)
    : QWebEnginePage(parent)
{
    // A new document is another page: a file prepared for the old one must not reach it.
    connect(this, &QWebEnginePage::loadStarted, this, &GWebEnginePage::ClearFileAnswer);
    connect(this, &QWebEnginePage::urlChanged, this, &GWebEnginePage::ClearFileAnswer);
}

void GWebEnginePage::ArmFileAnswer(const QString &filePath)
{
    answerPath = filePath;
    // Each clear raises the generation, so an older timer does nothing: arm (1), clear (2), arm
    // (3) leaves the first timer comparing 1 with 3.
    const int generation = ++answerGeneration;
    QTimer::singleShot(5000, this, [this, generation]() {
        if (generation == answerGeneration)
            ClearFileAnswer();
    });
}

void GWebEnginePage::ClearFileAnswer()
{
    ++answerGeneration;
    answerPath.clear();
}

bool GWebEnginePage::certificateError(const QWebEngineCertificateError &error)
{
    qWarning("Refused the certificate of %s: %s", qPrintable(error.url().toDisplayString()),
             qPrintable(error.errorDescription()));
    // Returning false refuses the certificate, so the load does not go on.
    return false;
}

QStringList GWebEnginePage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    if (HasFileAnswer()) {
        const QString path = answerPath;
        // Cleared before returning, so the answer serves one chooser only.
        ClearFileAnswer();
        return QStringList(path);
    }
    // A chooser the user opened on the page.
    QWidget *parent = qobject_cast<QWidget *>(view());
    const QString path
        = GPresenter::Instance()->OpenFileName(parent, QString(), QString(), QString());
    // A cancelled dialog gives an empty path, which becomes an empty list.
    return path.isEmpty() ? QStringList() : QStringList(path);
}
