#pragma once

// Shared pieces of the page view tests: a white page on disk, an image document showing it,
// glyphs with outlines and scores, and a presenter that answers at once. Posted actions are
// recorded by the shared ActionRecorder (link quillora_actionrecorder).

#include "actionrecorder.h"
#include "geventmanager.h"
#include "image.h"
#include "norvanestubs.h"
#include "qglyph.h"
#include "qglyphword.h"
#include "recordingpresenter.h"
#include "settings.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

inline QString WhitePage(QTemporaryDir &dir, QSize size = QSize(400, 300))
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QString path = dir.filePath(QStringLiteral("page.png"));
    page.save(path);
    return path;
}

inline Image *PageDocument(const QString &path, const char *name = "page.png")
{
    Image *doc = Image::Create(nullptr);
    doc->Set("FILE_PATH", path.toUtf8().constData());
    doc->Set("NAME", name);
    return doc;
}

class TestSymbol : public StubSymbol
{
public:
    const SymbolId *GetId() override { return &id; }
    SymbolId id = SymbolId::FromText("A1");
};

inline Norvane::Symbol *Symbol()
{
    static TestSymbol symbol;
    return &symbol;
}

// A glyph with a rectangular outline and, when score > 0, one candidate of that score.
inline qGlyph *Glyph(QRect r, int score = -1)
{
    const QString points = QStringLiteral(" %1 %2 %3 %2 %3 %4 %1 %4")
                               .arg(r.left())
                               .arg(r.top())
                               .arg(r.right())
                               .arg(r.bottom());
    auto *glyph = new qGlyph(points);
    if (score > 0)
        glyph->AddCandidate(Symbol(), static_cast<unsigned char>(score));
    return glyph;
}

// Answers questions with Yes; keeps the text of every modal message in `shown` and each
// message left for later whole in `later`.
class AnsweringPresenter : public RecordingPresenter
{
public:
    AnsweringPresenter() { answer = QMessageBox::Yes; }
    void ShowMessageLater(const Message &message) override { later << message; }

    QList<Message> later;
};
