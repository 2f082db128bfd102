#pragma once

#include <QString>
#include <QWebEnginePage>

// The page of the embedded browser: refuses every certificate error and answers the next file
// chooser of an upload element with a prepared file, once.
class GWebEnginePage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit GWebEnginePage(QObject *parent = nullptr);

    // The next file chooser of this page gets the file; unused, the answer lapses after a few
    // seconds, so a chooser the user opens later is a real one.
    void ArmFileAnswer(const QString &filePath);
    void ClearFileAnswer();
    bool HasFileAnswer() const { return !answerPath.isEmpty(); }

protected:
    bool certificateError(const QWebEngineCertificateError &error) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    QString answerPath;
    int answerGeneration = 0;
};
