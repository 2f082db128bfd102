/*
 * Shows one translation's text in a chosen language as a small translucent widget, sized to the
 * text plus a language row above it. Create goes through a creator that can be registered
 * process-wide, falling back to this class. ShowText measures the text and fixes the size
 * paintEvent draws into; ShowLanguage also reports the new size as ActionTranslationResized, and
 * mouse events become hover and selection actions.
 */
#include "gtranslationview.h"

#include "qglyphtranslation.h"
#include "qglyphword.h"

#include <QFontMetrics>
#include <QPainter>

#include <atomic>

namespace {

// Atomic, so the creator can be set and read from different threads without a data race.
std::atomic<GTranslationView::Creator> s_creator{nullptr};

} // namespace

void GTranslationView::SetCreator(Creator creator)
{
    s_creator.store(creator);
}

GTranslationView *GTranslationView::Create(qGlyphTranslation *translation, QWidget *parent)
{
    if (Creator creator = s_creator.load())
        return creator(translation, parent);
    return new GTranslationView(translation, parent);
}

GTranslationView::GTranslationView(qGlyphTranslation *translation, QWidget *parent)
    : GWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    SetTranslation(translation);
}

void GTranslationView::ShowText(Norvane::Language *language)
{
    shown = language;
    const TranslationText *shownText = translation ? translation->GetText(language) : nullptr;
    text = shownText && shownText->text ? QString::fromUtf8(shownText->text, shownText->length)
                                        : QString();
    // A text without a font of its own keeps the widget's.
    if (shownText && shownText->family[0] && shownText->pixelSize > 0)
        setFont(TextFont(shownText));
    const QFontMetrics metrics(font());
    // Empty text is measured as one space so the widget keeps a line's height. Text measuring 50
    // by 14 gives a 54 by 16 text area and a widget 54 wide and 16 plus the language row tall.
    const QSize needed = metrics.size(0, text.isEmpty() ? QStringLiteral(" ") : text);
    textSize = QSize(needed.width() + 4, needed.height() + 2);
    setFixedSize(textSize.width(), textSize.height() + LanguageRowHeight);
    update();
}

void GTranslationView::SetTranslation(qGlyphTranslation *value)
{
    translation = value;
    ShowText(nullptr);
}

void GTranslationView::ShowLanguage(Norvane::Language *language)
{
    ShowText(language);
    Q_EMIT RaiseAction(Action(ActionTranslationResized, this, QVariant::fromValue(translation)));
}

void GTranslationView::HandleAction(const Action &action)
{
    if (action.kind == ActionWordDeleted && translation)
        translation->RemoveLinks(nullptr, qvariant_cast<qGlyphWord *>(action.data));
}

void GTranslationView::Deselect()
{
    setStyleSheet(QString());
}

void GTranslationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TranslationText *shownText = translation ? translation->GetText(shown) : nullptr;
    const QColor colour = shownText ? TextColor(shownText) : QColor();
    // Black is used when the text has no color or a fully transparent one.
    painter.setPen(colour.isValid() && colour.alpha() > 0 ? colour : QColor(Qt::black));
    painter.drawText(QRect(2, LanguageRowHeight, textSize.width(), textSize.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
}

void GTranslationView::enterEvent(QEvent *)
{
    Q_EMIT RaiseAction(Action(ActionTranslationHover, this, true));
}

void GTranslationView::leaveEvent(QEvent *)
{
    Q_EMIT RaiseAction(Action(ActionTranslationHover, this, false));
}

void GTranslationView::mousePressEvent(QMouseEvent *)
{
    Q_EMIT RaiseAction(Action(ActionTranslationSelected, this, QVariant::fromValue(translation)));
}
