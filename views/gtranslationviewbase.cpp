/*
 * Builds and paints a compact, fixed-size view of one text of a translation, with the text area
 * below a reserved language row. Create makes the view through a process-wide creator function
 * when one is installed, and otherwise makes this class. SetTranslation and ShowLanguage both go
 * through ShowText, which picks the text, takes its font and fixes the widget size. paintEvent
 * looks up the same text again for its colour. Hover, leave and press are passed on as actions.
 */
#include "gtranslationviewbase.h"

#include "qglyphtranslation.h"
#include "qglyphword.h"

#include <QFontMetrics>
#include <QPainter>

#include <atomic>

namespace {

// Atomic, so SetCreator and Create may run on different threads without a data race on the
// pointer.
std::atomic<GTranslationViewBase::Creator> s_creator{nullptr};

} // namespace

void GTranslationViewBase::SetCreator(Creator creator)
{
    s_creator.store(creator);
}

GTranslationViewBase *GTranslationViewBase::Create(qGlyphTranslation *translation, QWidget *parent)
{
    if (Creator creator = s_creator.load())
        return creator(translation, parent);
    return new GTranslationViewBase(translation, parent);
}

GTranslationViewBase::GTranslationViewBase(qGlyphTranslation *translation, QWidget *parent)
    : GWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Inside a constructor this call runs the base SetTranslation even when a derived class
    // overrides it.
    SetTranslation(translation);
}

GTranslationViewBase::GTranslationViewBase(QWidget *parent)
    : GWidget(parent)
{
}

void GTranslationViewBase::ShowText(Norvane::Language *language)
{
    // Kept even when there is no text, so paintEvent looks up the same language.
    shown = language;
    const TranslationText *shownText = translation ? translation->GetText(language) : nullptr;
    // The copy is bounded by length rather than by a terminating zero; a missing text gives an
    // empty string.
    text = shownText && shownText->text ? QString::fromUtf8(shownText->text, shownText->length)
                                        : QString();
    // A text without a font of its own keeps the widget's.
    if (shownText && shownText->family[0] && shownText->pixelSize > 0)
        setFont(TextFont(shownText));
    const QFontMetrics metrics(font());
    // An empty text is measured as one space, so the view keeps one line's height. For example,
    // text measuring 30x15 gives textSize 34x17 and a widget of 34x39.
    const QSize needed = metrics.size(0, text.isEmpty() ? QStringLiteral(" ") : text);
    textSize = QSize(needed.width() + 4, needed.height() + 2);
    setFixedSize(textSize.width(), textSize.height() + LanguageRowHeight);
    update();
}

void GTranslationViewBase::SetTranslation(qGlyphTranslation *value)
{
    translation = value;
    // Starts over with a null language; unlike ShowLanguage, this raises nothing.
    ShowText(nullptr);
}

void GTranslationViewBase::ShowLanguage(Norvane::Language *language)
{
    ShowText(language);
    Q_EMIT RaiseAction(Action(ActionTranslationResized, this, QVariant::fromValue(translation)));
}

void GTranslationViewBase::HandleAction(const Action &action)
{
    // Other actions, and any action with no translation set, are ignored.
    if (action.kind == ActionWordDeleted && translation)
        translation->RemoveLinks(nullptr, qvariant_cast<qGlyphWord *>(action.data));
}

void GTranslationViewBase::Deselect()
{
    setStyleSheet(QString());
}

void GTranslationViewBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TranslationText *shownText = translation ? translation->GetText(shown) : nullptr;
    const QColor colour = shownText ? TextColor(shownText) : QColor();
    // An invalid or fully transparent colour falls back to black, so the text stays visible.
    painter.setPen(colour.isValid() && colour.alpha() > 0 ? colour : QColor(Qt::black));
    // The text is drawn 2 px in from the left, matching the 4 px of width added in ShowText, and
    // starts just below the language row.
    painter.drawText(QRect(2, LanguageRowHeight, textSize.width(), textSize.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
}

void GTranslationViewBase::enterEvent(QEvent *)
{
    Q_EMIT RaiseAction(Action(ActionTranslationHover, this, true));
}

void GTranslationViewBase::leaveEvent(QEvent *)
{
    Q_EMIT RaiseAction(Action(ActionTranslationHover, this, false));
}

void GTranslationViewBase::mousePressEvent(QMouseEvent *)
{
    Q_EMIT RaiseAction(Action(ActionTranslationSelected, this, QVariant::fromValue(translation)));
}
