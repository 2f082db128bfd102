/*
 * Implements the on-page viewer of one translation. Register installs a factory, so
 * GTranslationViewBase creates this class, and SetTranslation fills the language list and sizes
 * the view around the text box, which alone holds the shown translation. Entering and leaving the
 * view show or hide the language bar and raise hover actions. A press selects the translation and
 * borders the box; moves while pressed shift the translation's stored position and raise a resize
 * action. Choosing a language writes it back as the translation's current text before redisplay,
 * the edit button posts an edit request through the event manager, and a word-deleted action
 * strips links to that word.
 */
#include "gtranslationview.h"

#include "ui_gtranslationview.h"

#include "geventmanager.h"
#include "gtranslationedit.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "translatorlink_p.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// The factory handed to GTranslationViewBase: every view it makes is a GTranslationView.
GTranslationViewBase *MakeView(qGlyphTranslation *translation, QWidget *parent)
{
    return new GTranslationView(translation, parent);
}

} // namespace

void GTranslationView::Register()
{
    GTranslationViewBase::SetCreator(&MakeView);
}

GTranslationView::GTranslationView(qGlyphTranslation *translation, QWidget *parent)
    : GTranslationViewBase(parent)
    , ui(new Ui::GTranslationView)
{
    ui->setupUi(this);
    // The box only displays here: it is disabled and set display-only, so the viewer never edits
    // the text.
    ui->txtTranslation->setEnabled(false);
    ui->txtTranslation->SetDisplayOnly(true);
    ui->cbLanguage->setCursor(Qt::PointingHandCursor);
    ui->cbLanguage->view()->setCursor(Qt::PointingHandCursor);
    setCursor(Qt::OpenHandCursor);
    SetTranslation(translation);
}

GTranslationView::~GTranslationView()
{
    delete ui;
}

// The text box is the only store of the shown translation, so there is no separate field to keep
// in step with it.
qGlyphTranslation *GTranslationView::Translation() const
{
    return ui->txtTranslation->ShownTranslation();
}

void GTranslationView::ShowBar(bool on)
{
    ui->lbLanguage->setVisible(on);
    ui->cbLanguage->setVisible(on);
    ui->btnEdit->setVisible(on);
    ui->btnTrGoogle->setVisible(on);
    ui->btnTrBing->setVisible(on);
}

void GTranslationView::FitSize()
{
    // Width is the larger of the text width and the bar width, which is label plus combo box plus
    // 100. With text 150x40, label 60 and combo 90, the bar needs 250, so the view is 250 wide and
    // 40 plus the frame's height tall.
    textSize = ui->txtTranslation->TextSize();
    // The bar's widths count even while it is hidden, so the view keeps its size on hover.
    const int barWidth = ui->lbLanguage->width() + ui->cbLanguage->width() + 100;
    setFixedWidth(std::max(textSize.width(), barWidth));
    setFixedHeight(textSize.height() + ui->frLanguage->height());
    adjustSize();
}

void GTranslationView::SetTranslation(qGlyphTranslation *translation)
{
    // Drag state is reset, so a view reused for another translation cannot keep dragging from an
    // old press.
    pressed = false;
    pressPoint = QPointF();
    ShowBar(false);
    ui->txtTranslation->setLineWrapMode(QTextEdit::NoWrap);
    ui->txtTranslation->ShowText(translation, nullptr);

    QComboBox *languages = ui->cbLanguage;
    // Signals are blocked while the list is refilled; otherwise clearing and adding items would
    // call the slot, which writes a current text back into the model.
    const bool blocked = languages->blockSignals(true);
    languages->clear();
    const TranslationText *current = translation ? translation->GetText(nullptr) : nullptr;
    int currentIndex = 0;
    // Only texts with a language get an entry, and currentIndex counts entries, not texts. Texts
    // [no language, French, German (current)] give two items, with index 1 selected.
    for (const TranslationText *text = translation ? translation->Texts() : nullptr; text;
         text = text->next) {
        if (!text->language)
            continue;
        const QString name = QString::fromUtf8(text->language->GetName());
        if (current && text == current)
            currentIndex = languages->count();
        languages->addItem(name);
    }
    // An empty list, from a null translation or no texts with a language, is left without a
    // selection.
    if (languages->count() > 0)
        languages->setCurrentIndex(currentIndex);
    // The former blocking state is restored rather than signals simply unblocked, so a caller that
    // had blocked them keeps that.
    languages->blockSignals(blocked);
    FitSize();
}

void GTranslationView::ShowLanguage(Norvane::Language *language)
{
    qGlyphTranslation *translation = Translation();
    // A null language means the translation's current text, the same one the language list selects
    // first.
    if (!language && translation) {
        const TranslationText *current = translation->GetText(nullptr);
        language = current ? current->language : nullptr;
    }
    ui->txtTranslation->ShowText(translation, language);
    FitSize();
    // The text's size may have changed with the language, so the host is told to refit the view.
    Q_EMIT RaiseAction(Action(ActionTranslationResized, this, QVariant::fromValue(translation)));
}

void GTranslationView::on_cbLanguage_currentIndexChanged(const QString &name)
{
    // An empty name comes while the list is being cleared; a disabled list is ignored.
    if (name.isEmpty() || !ui->cbLanguage->isEnabled())
        return;
    qGlyphTranslation *translation = Translation();
    Norvane::Language *language = qGlyphManager::Instance()->GetLanguageByName(name);
    if (!translation || !language)
        return;
    // The choice stays in the model: the builder opens this text first.
    translation->SetCurrentText(language);
    ShowLanguage(language);
}

void GTranslationView::enterEvent(QEvent *)
{
    ShowBar(true);
    setCursor(Qt::PointingHandCursor);
    Q_EMIT RaiseAction(Action(ActionTranslationHover, this, true));
}

void GTranslationView::leaveEvent(QEvent *)
{
    ShowBar(false);
    setCursor(Qt::OpenHandCursor);
    Q_EMIT RaiseAction(Action(ActionTranslationHover, this, false));
}

void GTranslationView::mousePressEvent(QMouseEvent *event)
{
    ui->txtTranslation->setStyleSheet(
        QStringLiteral("border-left: 1px solid black;border-bottom: 1px solid gray"));
    // The press point is kept in view coordinates as the anchor of the drag. The border style
    // marks the selection until Deselect clears it.
    pressPoint = event->localPos();
    pressed = true;
    Q_EMIT RaiseAction(Action(ActionTranslationSelected, this, QVariant::fromValue(Translation())));
    event->accept();
}

void GTranslationView::mouseMoveEvent(QMouseEvent *event)
{
    qGlyphTranslation *translation = Translation();
    if (!pressed || !translation)
        return;
    int position[2] = {0, 0};
    translation->GetPosition(position);
    // The view moves with the translation, so the event stays relative to the press point.
    // A translation never leaves the page over its top or left edge; the hosting item keeps
    // it inside the page's other edges.
    const double x = std::trunc(position[0] + event->localPos().x() - pressPoint.x());
    const double y = std::trunc(position[1] + event->localPos().y() - pressPoint.y());
    // The translation at (100, 50), pressed at (10, 5) and moved to (14, 3), goes to (104, 48).
    // Fractions are truncated and the result clamped to 0 up to the int maximum, so a drag to x =
    // -3.7 gives 0.
    translation->SetPosition(int(std::max(0.0, std::min(x, 2147483647.0))),
                             int(std::max(0.0, std::min(y, 2147483647.0))));
    // The host hears of the move through the same resize action used when the text changes.
    Q_EMIT RaiseAction(Action(ActionTranslationResized, this, QVariant::fromValue(translation)));
}

void GTranslationView::mouseReleaseEvent(QMouseEvent *)
{
    // Release ends the drag only; the selection border stays until Deselect.
    pressed = false;
    pressPoint = QPointF();
}

void GTranslationView::Deselect()
{
    ui->txtTranslation->setStyleSheet(QString());
}

void GTranslationView::paintEvent(QPaintEvent *)
{
    // The style sheet's transparent background, and nothing of the stand-in's text.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // PE_Widget draws the style's widget background only; the child widgets paint themselves.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void GTranslationView::HandleAction(const Action &action)
{
    // Only word deletion matters here; every other action is ignored.
    if (action.kind != ActionWordDeleted)
        return;
    qGlyphTranslation *translation = Translation();
    auto *word = qvariant_cast<qGlyphWord *>(action.data);
    // Both the translation and the word must be present; a variant that holds no word does
    // nothing.
    if (translation && word)
        translation->RemoveLinks(nullptr, word);
}

void GTranslationView::on_btnEdit_clicked()
{
    // The request goes through the event manager's Post, not this view's RaiseAction signal, so it
    // reaches whoever subscribed to edit requests.
    GEventManager::Instance()->Post(Action(ActionEditTranslation, static_cast<GWidget *>(this),
                                           QVariant::fromValue(Translation())));
}

void GTranslationView::OpenTranslator(bool google)
{
    qGlyphTranslation *translation = Translation();
    // ShownLanguage can be null after SetTranslation; GetText(nullptr) then gives the current
    // text, as it does in SetTranslation.
    Norvane::Language *language = ui->txtTranslation->ShownLanguage();
    const TranslationText *text = translation ? translation->GetText(language) : nullptr;
    OpenOnlineTranslator(this, text, google);
}

void GTranslationView::on_btnTrGoogle_clicked()
{
    OpenTranslator(true);
}

void GTranslationView::on_btnTrBing_clicked()
{
    OpenTranslator(false);
}
