#pragma once

// Drawing on a page of the real main window as a person does: the pointer's events sent to
// the page view, the recognition panel's Select Text first.

#include "apptestsupport.h"
#include "ggraphicsview.h"
#include "gimageviewer.h"
#include "glanguagedialog.h"
#include "gquillora.h"
#include "menudriver.h"
#include "norvane/language.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "quillora.h"
#include "ui_glanguagedialog.h"
#include "ui_quillora.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cstring>
#include <initializer_list>
#include <utility>

// A new project named name in folder with the picture file as its page, made through the
// Project and Image menus; the page once it is the current tab, else null.
inline GImageViewer *NewProjectWithPage(Quillora *window, const QString &folder,
                                        const QString &name, const QString &picture)
{
    Ui::Quillora *f = window->Form();
    const Project *before = Project::Current();
    if (!MenuDriver::Choose(window, f->menuProject, f->actionNew_Project)
        || !MenuDriver::Fill({folder, name}))
        return nullptr;
    if (!QTest::qWaitFor([before] { return Project::Current() && Project::Current() != before; },
                         HangGuardMs))
        return nullptr;
    if (!MenuDriver::Choose(window, f->menuImage, f->actionAddImage)
        || !MenuDriver::Fill({picture}))
        return nullptr;
    if (!QTest::qWaitFor(
            [&] { return PageOf(picture) && Quillora::TabBar()->CurrentTab() == PageOf(picture); },
            HangGuardMs))
        return nullptr;
    return PageOf(picture);
}

// A page of parchment, 600 pixels wide, with dark signs of 60 x 80 pixels in a row, the first
// at 100,100 and each next 100 pixels to the right, saved as path.
inline bool SaveSignsPicture(const QString &path, int signs, int height = 400)
{
    QImage picture(600, height, QImage::Format_RGB32);
    picture.fill(QColor(238, 226, 200));
    {
        QPainter painter(&picture);
        for (int i = 0; i < signs; ++i)
            painter.fillRect(QRect(100 + 100 * i, 100, 60, 80), QColor(30, 30, 30));
    }
    return picture.save(path);
}

// Puts the chain of glyphs starting at first on the page, as recognition would; whether the
// page then shows the first.
inline bool ShowGlyphs(GQuillora *page, qGlyph *first)
{
    page->HandleAction(
        Action(ActionAddGlyphs, static_cast<GObject *>(nullptr), QVariant::fromValue(first)));
    return QTest::qWaitFor([page, first] { return page->GlyphItems().value(first); },
                           HangGuardMs);
}

// A word of the page's glyphs, each read as the symbol beside it, with an English meaning,
// put on the page below them; null when the page does not show it.
inline qGlyphWord *ShowWord(GQuillora *page, Norvane::Language *signs,
                            std::initializer_list<std::pair<qGlyph *, Norvane::Symbol *>> parts,
                            const char *text)
{
    auto *word = new qGlyphWord(signs);
    for (const auto &part : parts)
        word->AddGlyph(part.first, part.second->GetId());
    WordMeaning meaning{};
    meaning.language = qGlyphManager::Instance()->GetLanguage("English");
    meaning.text = const_cast<char *>(text);
    meaning.length = int(strlen(text));
    meaning.confidence = 70;
    word->AddMeaning(&meaning); // a word shows, and is clicked, by its text
    word->SetPosition(120, 240);
    qGlyphWord *words[] = {word, nullptr};
    page->HandleAction(Action(ActionAddWords, static_cast<GObject *>(nullptr),
                              QVariant::fromValue(static_cast<qGlyphWord **>(words))));
    if (!QTest::qWaitFor([page, word] { return page->WordItems().value(word); }, HangGuardMs))
        return nullptr;
    return word;
}

// A translation whose English text is text, in the look of a recognised text block, put on
// the page at position; null when the page does not show it.
inline qGlyphTranslation *ShowTranslation(GQuillora *page, const char *text, QPoint position)
{
    auto *translation = new qGlyphTranslation;
    TranslationText record{};
    record.language = qGlyphManager::Instance()->GetLanguage("English");
    record.text = const_cast<char *>(text);
    record.length = int(strlen(text));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    SetTextFont(&record, font);
    SetTextColor(&record, QColor(20, 20, 120));
    translation->SetText(&record);
    translation->SetCurrentText(record.language);
    translation->SetPosition(position.x(), position.y());
    page->HandleAction(Action(ActionAddTranslation, static_cast<GObject *>(nullptr),
                              QVariant::fromValue(translation)));
    if (!page->TranslationItems().value(translation))
        return nullptr;
    return translation;
}

// What ShowSignsWordAndTranslation puts on a page of two signs (SaveSignsPicture).
struct SignsWordAndTranslation
{
    qGlyph *glyph = nullptr;                  // the first sign, read as A1, A3 or A56
    qGlyphWord *word = nullptr;               // "sun", of both signs
    qGlyphTranslation *translation = nullptr; // "the sun rises"
};

// The signs of the page as glyphs, a word of them and a translation beside them, each of which
// opens its form when clicked; false when the page does not show them all.
inline bool ShowSignsWordAndTranslation(GQuillora *page, SignsWordAndTranslation *shown)
{
    Norvane::Language *signs = qGlyphManager::Instance()->GetLanguage("HieroGlyph");
    auto symbol = [signs](const char *code) {
        const auto id = Norvane::Symbol::SymbolId::FromText(code);
        return signs ? signs->FindSymbol(&id) : nullptr;
    };
    Norvane::Symbol *man = symbol("A1");
    Norvane::Symbol *reed = symbol("M17");
    if (!page || !man || !reed || !symbol("A3") || !symbol("A56"))
        return false;
    auto *first = new qGlyph(QStringLiteral(" 100 100 160 100 160 180 100 180"));
    first->AddCandidate(man, 93);
    first->AddCandidate(symbol("A3"), 86);
    first->AddCandidate(symbol("A56"), 84);
    auto *second = new qGlyph(QStringLiteral(" 200 100 260 100 260 180 200 180"));
    second->AddCandidate(reed, 80);
    first->SetNext(second);
    if (!ShowGlyphs(page, first))
        return false;
    shown->glyph = first;
    shown->word = ShowWord(page, signs, {{first, man}, {second, reed}}, "sun");
    shown->translation = ShowTranslation(page, "the sun rises", QPoint(350, 100));
    return shown->word && shown->translation;
}

// The first widget of the class among all there are; null when there is none.
template<class T> T *AnyWidget()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *found = qobject_cast<T *>(w))
            return found;
    }
    return nullptr;
}

inline GLanguageDialog *RecognitionPanel()
{
    return AnyWidget<GLanguageDialog>();
}

// One pointer event as the window system hands it to the widget: the left button pressed
// or released, or a move with the buttons held.
inline void SendMouse(QWidget *target, QEvent::Type type, QPoint at,
                      Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(type, at, target->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget *target, QPoint at)
{
    SendMouse(target, QEvent::MouseMove, at);
    SendMouse(target, QEvent::MouseButtonPress, at);
    SendMouse(target, QEvent::MouseButtonRelease, at);
}

// Presses Select on the recognition panel and draws the area (page pixels, both corners
// inside) with the mouse: a click places the first corner, the pointer sizes the area, a
// second click ends it. The page scrolls to the second corner when it is out of sight.
inline bool DrawArea(Quillora *window, GImageViewer *page, const QRect &area)
{
    // The recognition panel slides out of the side bar as the Recognize command opens it.
    window->Form()->actionRecognizeWords->trigger();
    GLanguageDialog *panel = RecognitionPanel();
    if (!panel
        || !QTest::qWaitFor([panel] { return panel->Widgets()->btnSelect->isEnabled(); },
                            HangGuardMs)) {
        qWarning("no recognition panel to select with");
        return false;
    }
    panel->Widgets()->btnSelect->click();
    if (!QTest::qWaitFor([page] { return page->Drawing(); }, HangGuardMs)) {
        qWarning("the page did not start drawing");
        return false;
    }
    GGraphicsView *view = page->GetGraphicsView();
    QWidget *port = view->viewport();
    const QPointF first = area.topLeft();
    const QPointF second = area.bottomRight() + QPoint(1, 1);
    view->ensureVisible(QRectF(first, QSizeF(1, 1)));
    Click(port, view->mapFromScene(first));
    view->ensureVisible(QRectF(second, QSizeF(1, 1)));
    const QPoint from = view->mapFromScene(first);
    const QPoint to = view->mapFromScene(second);
    for (int i = 1; i <= 10; ++i) {
        SendMouse(port, QEvent::MouseMove, from + (to - from) * i / 10);
        QTest::qWait(10);
    }
    SendMouse(port, QEvent::MouseButtonPress, to);
    SendMouse(port, QEvent::MouseButtonRelease, to);
    return QTest::qWaitFor([panel] { return panel->SelectedItem() != nullptr; }, HangGuardMs);
}
