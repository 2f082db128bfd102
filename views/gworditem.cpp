/*
 * A page item that shows a word's meaning, set up by ApplySettings from a style bag. ApplySettings
 * links the item's actions to the glyph items of the word's glyphs and places the word, storing a
 * position when the word has none. It also colours the text by the meaning's confidence and
 * rebuilds the normal, hover and clicked looks through LookStates. A settings value without a word
 * only shows the meaning in the new language. SceneEvent turns presses, moves and releases into
 * drags, which write the position back to the word, and into selection actions or ItemClicked
 * signals.
 */
#include "gworditem.h"

#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "lookstates.h"
#include "markitem_p.h"
#include "qglyph.h"
#include "qglyphword.h"
#include "stylekeys.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPropertyAnimation>
#include <QStateMachine>

GWordItem::GWordItem(GGraphicsView *view, const QPointF &position)
    : GTextItem(view, position, nullptr)
{
    kind = ItemKindWord;
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    // The item's own hover signal is raised again as an action for the items connected to it.
    connect(this, &GGraphicsItem::ItemHover, this, &GWordItem::MyItemHover);
}

GWordItem::~GWordItem()
{
    // Both may still be null when the item was never hovered or styled.
    delete machine;
    delete animation;
}

void GWordItem::HandleAction(const Action &action)
{
    if (action.kind == ActionTranslationHover) {
        // A hover from a translation is emitted as this item's own hover, which drives its look
        // machine.
        Q_EMIT ItemHover(action.data.toBool());
    } else if (action.kind == ActionGlyphDeleted) {
        if (word)
            word->RemoveGlyph(qvariant_cast<qGlyph *>(action.data));
    }
}

void GWordItem::MyItemHover(bool hover)
{
    Raise(ActionItemHover, hover);
}

QList<GGlyphItem *> GWordItem::LinkedGlyphItems() const
{
    QList<GGlyphItem *> out;
    // A QPointer becomes null when its glyph item is destroyed; those entries are skipped.
    for (const QPointer<GGlyphItem> &item : linked) {
        if (item)
            out << item.data();
    }
    return out;
}

void GWordItem::ShowMeaning(Norvane::Language *language)
{
    const WordMeaning *meaning = word ? word->GetMeaning(language) : nullptr;
    setText(meaning && meaning->text ? QString::fromUtf8(meaning->text) : QString());
    // The cached size is what drags use to bound the position.
    size = boundingRect().size();
}

void GWordItem::Unlink()
{
    for (const QPointer<GGlyphItem> &item : qAsConst(linked)) {
        if (item)
            DisconnectActions(this, item.data());
    }
    linked.clear();
}

// A word with no position and no glyph to stand under goes to the visible page's
// top-left corner.
QPointF GWordItem::PlaceWithoutPosition(const QFont &textFont)
{
    // The word is placed under the first point of its first glyph, 20 px plus one line lower. For
    // example, point (100,50) with ascent 12 and descent 3 gives (100,85).
    const WordGlyph *first = word->Glyphs().empty() ? nullptr : &word->Glyphs().front();
    const GlyphPoint *point = first && first->glyph ? first->glyph->GetPoints() : nullptr;
    if (point) {
        const QFontMetricsF metrics(textFont);
        return QPointF(point->x, point->y + 20 + metrics.ascent() + metrics.descent());
    }
    if (!view)
        return QPointF(0, 0);
    // The visible part of the scene is clipped to the scene rectangle; when they do not overlap,
    // the scene's own top-left is used.
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    const QRectF page = visible.intersected(view->sceneRect());
    return page.isEmpty() ? view->sceneRect().topLeft() : page.topLeft();
}

bool GWordItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gWordSettings, value);
    // When the bag holds no such value, a default-constructed style results, which has no word.
    GWordItemProp style = qvariant_cast<GWordItemProp>(value);

    if (!style.word) {
        // A language switch: only the text changes.
        if (!word)
            return false;
        ShowMeaning(style.language);
        return true;
    }
    // Whatever the map, the old hover links go: the word's glyphs may have changed.
    Unlink();
    word = style.word;

    LookStates looks;
    MarkItem::SetOpacities(looks, word, style);
    // From here on, style's colours and fonts are the word's own where it has them.
    TakeOwnLook(word, style);

    if (style.glyphItems) {
        for (const WordGlyph &entry : word->Glyphs()) {
            auto *glyph = static_cast<qGlyph *>(entry.glyph);
            GGlyphItem *glyphItem = style.glyphItems->value(glyph, nullptr);
            // Only glyph items that really connected are kept, so Unlink disconnects exactly
            // these.
            if (glyphItem && ConnectActions(this, glyphItem))
                linked << glyphItem;
        }
    }

    int position[2] = {-1, -1};
    word->GetPosition(position);
    // Both coordinates negative means the word has not been placed; the computed place is stored
    // back on the word.
    if (position[0] < 0 && position[1] < 0) {
        const QPointF placed = PlaceWithoutPosition(style.font);
        position[0] = int(placed.x());
        position[1] = int(placed.y());
        word->SetPosition(position[0], position[1]);
    }
    setPos(position[0], position[1]);

    setFont(style.font);
    ShowMeaning(style.language);
    const WordMeaning *meaning = word->GetMeaning(style.language);
    // No meaning counts as confidence 0. For example, confidence 70 with 3 colours gives 70 / 33 =
    // 2, the last slot.
    const int index = ColorIndex(meaning ? meaning->confidence : 0, style.colorCount);
    setBrush(QBrush(style.colors[index]));

    // The myfont property is animated: the normal font, then the hover font for both the hover and
    // the clicked look.
    looks.extras.append({"myfont", {style.font, style.hoverFont, style.hoverFont}});
    looks.Build(this, GetItem(), machine, animation, 6);
    // Measured again, after the font has changed.
    size = boundingRect().size();
    return true;
}

int GWordItem::ColorIndex(int confidence, int count)
{
    return MarkItem::ScoreColorIndex(confidence, count);
}

void GWordItem::TakeOwnLook(const qGlyphWord *word, GWordItemProp &style)
{
    // The word's two colours replace the style's, and the slot count becomes 2.
    if (word->HasColors()) {
        style.colors[0] = word->Colors()[0];
        style.colors[1] = word->Colors()[1];
        style.colorCount = 2;
    }
    if (word->HasFonts()) {
        style.font = word->Fonts()[0];
        style.hoverFont = word->Fonts()[1];
    }
}

bool GWordItem::SceneEvent(QEvent *event)
{
    // The base class gets the first chance, and the event stops here if it handles it.
    if (GTextItem::SceneEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        pressPos = mouse->pos();
        pressScenePos = mouse->scenePos();
        // The press is stored but not consumed, so it is still handled further on.
        return false;
    }
    case QEvent::GraphicsSceneMouseMove: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        // Only a hand holding the button drags: the view replays a move without buttons when
        // it re-centres while a click is handled, and that must not shift the item.
        if (!MarkItem::Pressed(pressPos) || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // The pointer's travel since the press, in item coordinates, is added to the position;
        // BoundPosition, given the cached size, gives the final point.
        const QPointF moved = BoundPosition(pos() + (mouse->pos() - pressPos), size);
        setPos(moved);
        if (word)
            word->SetPosition(int(moved.x()), int(moved.y()));
        Raise(ActionWordMoved, QVariant::fromValue(word));
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        const QPointF releaseScenePos = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos();
        // Released before the form a click opens runs its events: no move drags any more.
        pressPos = QPointF();
        // A release within 5 px on each axis selects the word; a longer drag emits ItemClicked,
        // which the look machine takes as its click signal.
        if (MarkItem::IsClick(pressScenePos, releaseScenePos))
            Raise(ActionWordSelected, QVariant::fromValue(word));
        else
            Q_EMIT ItemClicked();
        return false;
    }
    default:
        return false;
    }
}
