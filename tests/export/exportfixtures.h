#pragma once

// Page contents and checks shared by the exporter and export dialog tests.

#include "qglyphtranslation.h"
#include "qglyphword.h"

#include <QFont>
#include <QProcess>
#include <QString>

inline void AddMeaning(qGlyphWord *word, Norvane::Language *language, const QByteArray &text,
                       int confidence = 100)
{
    WordMeaning meaning{language, const_cast<char *>(text.constData()), int(text.size()),
                        confidence, 0};
    word->AddMeaning(&meaning);
}

// A text in 12-pixel black Arial with the given box.
inline void AddText(qGlyphTranslation *translation, Norvane::Language *language,
                    const QByteArray &text, unsigned width = 0, unsigned height = 0)
{
    TranslationText record{};
    record.language = language;
    record.text = const_cast<char *>(text.constData());
    record.length = int(text.size());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    SetTextFont(&record, font);
    SetTextColor(&record, Qt::black);
    record.boxWidth = width;
    record.boxHeight = height;
    translation->SetText(&record);
}

// xmllint's complaints about a page; empty when it is clean.
inline QString LintErrors(const QString &path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--html"), QStringLiteral("--noout"), path});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not run");
    return QString::fromUtf8(lint.readAllStandardError() + lint.readAllStandardOutput());
}
