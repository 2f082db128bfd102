#pragma once

// Shared pieces of the editing-form tests: a manager holding one symbol language with two
// categories of pictured symbols and three translation languages, a page view over a page
// with dark glyph marks that stands as the main window's current page, and a recorder of
// what a form raises.

#include "geditorforms.h"
#include "drawingpage.h"
#include "gglyphimageviewer.h"
#include "pageaccess.h"
#include "qglyphmanager.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "qsymbol.h"
#include "viewfixture.h"

#include <QPainter>

// Symbols "A1".."A14" in category 0 ("Birds"), "B1".."B3" in category 1 ("Plants").
inline void SetUpLanguages()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qGlyphManager *manager = qGlyphManager::Instance();
    auto *signs = static_cast<qLanguage *>(manager->GetLanguage("HieroGlyph"));
    signs->SetFlags(0);
    signs->AddCategory("Birds");
    signs->AddCategory("Plants");
    auto add = [&](const char *code, int category, QColor colour) {
        const auto id = Norvane::Symbol::SymbolId::FromText(code);
        auto *symbol = static_cast<qSymbol *>(signs->GetSymbol(&id));
        symbol->SetCategory(&category);
        QPixmap picture(32, 32);
        picture.fill(colour);
        symbol->AddPixmap(0, picture);
    };
    for (int i = 1; i <= 14; ++i)
        add(QByteArray("A").append(QByteArray::number(i)).constData(), 0,
            QColor(40, 40, 40 + i * 10));
    for (int i = 1; i <= 3; ++i)
        add(QByteArray("B").append(QByteArray::number(i)).constData(), 1, QColor(40, 120, 40));
    for (const char *name : {"English", "French", "German"})
        manager->GetLanguage(name)->SetFlags(1);
    qGlyphManager::Finalize();
}

inline Norvane::Symbol *Sign(const char *code)
{
    const auto id = Norvane::Symbol::SymbolId::FromText(code);
    return qGlyphManager::Instance()->GetLanguage("HieroGlyph")->FindSymbol(&id);
}

inline Norvane::Language *Lang(const char *name)
{
    return qGlyphManager::Instance()->GetLanguage(name);
}

// A glyph whose outline is exactly the rectangle from (x, y) to (x + w, y + h).
inline qGlyph *Outlined(int x, int y, int w, int h)
{
    return new qGlyph(
        QStringLiteral(" %1 %2 %3 %2 %3 %4 %1 %4").arg(x).arg(y).arg(x + w).arg(y + h));
}

// A grey page with dark marks where glyphs stand.
inline QString MarkedPage(QTemporaryDir &dir, QSize size, const QList<QRect> &marks)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(QColor(250, 248, 240));
    QPainter painter(&page);
    for (const QRect &r : marks)
        painter.fillRect(r, QColor(30, 30, 30));
    painter.end();
    const QString path = dir.filePath(QStringLiteral("page.png"));
    page.save(path);
    return path;
}

// A page of the given size with the glyphs on it, shown by a page view.
struct PageFixture
{
    PageFixture(QSize size, const QList<qGlyph *> &glyphs, const QList<QRect> &marks = {})
        : document(PageDocument(MarkedPage(dir, size, marks)))
        , viewer(nullptr, document.get())
        , access(&viewer, QStringLiteral("/tmp"))
    {
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        viewer.resize(size + QSize(20, 20));
        viewer.Load();
        for (int i = 0; i < glyphs.size(); ++i)
            glyphs[i]->SetNext(i + 1 < glyphs.size() ? glyphs[i + 1] : nullptr);
        if (!glyphs.isEmpty())
            viewer.HandleAction(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                                       QVariant::fromValue(glyphs.first())));
    }

    // Puts the word on the page as a filled word list does.
    void AddWord(qGlyphWord *word)
    {
        qGlyphWord *words[] = {word, nullptr};
        viewer.HandleAction(Action(ActionAddWords, static_cast<GObject *>(nullptr),
                                   QVariant::fromValue(static_cast<qGlyphWord **>(words))));
    }

    QTemporaryDir dir;
    std::unique_ptr<Image> document;
    DrawingPage viewer; // plain unless the test draws recycled areas on it
    PageAccess access;
};

// What a form raises through its signal, in order, with the word of a 49 array copied.
class RaisedRecorder : public GObject
{
    Q_OBJECT

public:
    void HandleAction(const Action &action) override
    {
        kinds << action.kind;
        if (action.kind == ActionAddWords) {
            if (qGlyphWord **words = qvariant_cast<qGlyphWord **>(action.data)) {
                added = words[0];
                addedTerminated = words[1] == nullptr;
            }
        }
    }
    QList<int> kinds;
    qGlyphWord *added = nullptr;
    bool addedTerminated = false;
};

// Fails on any warning while it is alive (unconnected slots, bad style sheets).
class WarningTrap
{
public:
    WarningTrap() { previous = qInstallMessageHandler(&WarningTrap::Handle); }
    ~WarningTrap() { qInstallMessageHandler(previous); }
    static QStringList &Seen()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            Seen() << text;
    }
    QtMessageHandler previous = nullptr;
};
