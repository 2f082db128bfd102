/*
 * Draws one recognized glyph as a movable polygon. ApplySettings takes the glyph from the style
 * bag and builds the outline, fill, pen and look-state machine. SceneEvent records the press,
 * drags the item and the glyph's points together, and on release tells a click from a drag. The
 * machine and animation are deleted with the item.
 */
#include "gglyphitem.h"

#include "lookstates.h"
#include "markitem_p.h"
#include "qglyph.h"
#include "qsymbol.h"
#include "stylekeys.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPropertyAnimation>
#include <QStateMachine>
#include <QtMath>

GGlyphItem::GGlyphItem(GGraphicsView *view, const QPointF &position)
    : GPolygonItem(view, position, nullptr)
{
    kind = ItemKindGlyph;
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    setCursor(Qt::PointingHandCursor);
}

GGlyphItem::~GGlyphItem()
{
    delete machine;
    delete animation;
}

void GGlyphItem::HandleAction(const Action &action)
{
    if (action.kind == ActionItemHover)
        Q_EMIT ItemHover(action.data.toBool());
}

int GGlyphItem::ColorIndex(bool hasCandidate, int score, int count)
{
    // Without a candidate the score is ignored and slot 0 is used; otherwise MarkItem picks the
    // slot from score and colour count.
    return hasCandidate ? MarkItem::ScoreColorIndex(score, count) : 0;
}

void GGlyphItem::TakeOwnLook(const qGlyph *glyph, GGlyphItemProp &style)
{
    // A glyph without its own colours leaves the style untouched; otherwise its first two colours
    // become the only two fill slots and the third colours the pen.
    if (!glyph->HasColors())
        return;
    style.colors[0] = glyph->Colors()[0];
    style.colors[1] = glyph->Colors()[1];
    style.colorCount = 2;
    style.pen.setColor(glyph->Colors()[2]);
}

bool GGlyphItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gGlyphSettings, value);
    GGlyphItemProp style = qvariant_cast<GGlyphItemProp>(value);
    glyph = style.glyph;
    if (!glyph)
        return false;

    // The outline is collected in scene coordinates, then the item moves to its box's top-left and
    // the polygon shifts back by it: points 10,20 and 30,50 give position 10,20 and size 20x30.
    QPolygonF outline;
    for (const GlyphPoint *p = glyph->GetPoints(); p; p = p->next)
        outline << QPointF(p->x, p->y);
    const QRectF box = outline.boundingRect();
    size = box.size();
    setPos(box.topLeft());
    setPolygon(outline.translated(-box.topLeft()));

    LookStates looks;
    MarkItem::SetOpacities(looks, glyph, style);
    TakeOwnLook(glyph, style);
    QPen pen = style.pen;
    pen.setWidth(glyph->BorderWidth());

    const GlyphCandidate *best = glyph->GetCandidates();
    // Clamped to 1..StyleColorSlots so ColorIndex never gets zero colours.
    const int count = qBound(1, style.colorCount, StyleColorSlots);
    setBrush(QBrush(style.colors[ColorIndex(best, best ? best->score : 0, count)]));

    // A picture replaces the plain fill as a texture: the glyph's own image if shown, else the
    // best candidate's pixmap when that is a qSymbol.
    const QPixmap *picture = nullptr;
    if (glyph->DisplayImage() && glyph->Image()) {
        picture = glyph->Image();
    } else if (glyph->DisplayBest() && best) {
        if (auto *symbol = dynamic_cast<qSymbol *>(best->symbol))
            picture = symbol->GetPixmap(0);
    }
    if (picture && !picture->isNull()) {
        QBrush textured = brush();
        if (glyph->ScaleImage())
            textured.setTexture(picture->scaled(size.toSize(), Qt::KeepAspectRatio));
        else
            textured.setTexture(*picture);
        setBrush(textured);
    }
    // A border under one pixel wide draws no outline.
    setPen(pen.width() < 1 ? QPen(Qt::NoPen) : pen);

    looks.extras.append({"mybrush", {brush(), brush(), brush()}});
    looks.Build(this, GetItem(), machine, animation, 5);
    return true;
}

bool GGlyphItem::SceneEvent(QEvent *event)
{
    if (GPolygonItem::SceneEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        pressPos = mouse->pos();
        pressScenePos = mouse->scenePos();
        return false;
    }
    case QEvent::GraphicsSceneMouseMove: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        // Only a hand holding the button drags: the view replays a move without buttons when
        // it re-centres while a click is handled, and that must not shift the item.
        if (!MarkItem::Pressed(pressPos) || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF old = pos();
        // The drag offset since the press is added and bounded to the view; the glyph's points
        // move by the same bounded delta, so data and drawing stay together.
        const QPointF moved = BoundPosition(old + (mouse->pos() - pressPos), size);
        if (glyph)
            glyph->MovePoints(moved.x() - old.x(), moved.y() - old.y());
        setPos(moved);
        Raise(ActionGlyphMoved, QVariant::fromValue(glyph));
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        const QPointF releaseScenePos = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos();
        // Released before the form a click opens runs its events: no move drags any more.
        pressPos = QPointF();
        // A release close to the press selects the glyph for editing; a farther release only emits
        // ItemClicked.
        if (MarkItem::IsClick(pressScenePos, releaseScenePos))
            Raise(ActionGlyphSelected, QVariant::fromValue(glyph));
        else
            Q_EMIT ItemClicked();
        return false;
    }
    default:
        return false;
    }
}
