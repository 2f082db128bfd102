/*
 * Places a translation viewer on the page through the item's proxy and keeps it in step with the
 * translation. ApplySettings either only switches the viewer's language or, given a translation,
 * rebinds the viewer, relinks the word items its text points to, moves the proxy to the stored
 * position and rebuilds the hover and click looks. Actions from the viewer come back through
 * HandleAction, which tells a resize from a drag by comparing the stored position with the one
 * last placed.
 */
#include "gtranslationitem.h"

#include "geventmanager.h"
#include "gtranslationviewbase.h"
#include "gworditem.h"
#include "lookstates.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "stylekeys.h"

#include <QPropertyAnimation>
#include <QStateMachine>

GTranslationItem::GTranslationItem(GGraphicsView *view, const QPointF &position)
    : GWidgetItem(view, position, nullptr)
{
    kind = ItemKindTranslation;
    if (QGraphicsProxyWidget *p = Proxy()) {
        p->setFlag(QGraphicsItem::ItemIsMovable, true);
        p->setFlag(QGraphicsItem::ItemIsSelectable, true);
        p->setCursor(Qt::PointingHandCursor);
    }
}

GTranslationItem::~GTranslationItem()
{
    delete machine;
    delete animation;
    // The proxy, and with it the hosted viewer, goes with the GWidgetItem part.
}

QList<GWordItem *> GTranslationItem::LinkedWordItems() const
{
    QList<GWordItem *> out;
    for (const QPointer<GWordItem> &item : linkedItems) {
        // Word items deleted since linking read as null through QPointer and are left out.
        if (item)
            out << item.data();
    }
    return out;
}

void GTranslationItem::Unlink()
{
    // Only word items that still exist are disconnected; both lists are emptied either way.
    for (const QPointer<GWordItem> &item : qAsConst(linkedItems)) {
        if (item)
            DisconnectActions(this, item.data());
    }
    linkedItems.clear();
    linkedWords.clear();
}

void GTranslationItem::MoveTo(int x, int y)
{
    placed = QPoint(x, y);
    if (!hosted || !Proxy())
        return;
    // The viewer's extra height above its text is lifted above the stored point: with a stored y
    // of 100, a 40-pixel viewer and 24-pixel text, the proxy goes to y 84 and the text starts at
    // 100.
    Proxy()->setPos(x, y - (hosted->height() - hosted->TextSize().height()));
}

bool GTranslationItem::ApplySettings(StyleBag *settings)
{
    if (!settings)
        return false;
    QVariant value;
    settings->Get(StyleKey::gTranslationSettings, value);
    const GTranslationItemProp style = qvariant_cast<GTranslationItemProp>(value);

    // A style without a translation only changes the viewer's language; the item keeps its
    // translation and links.
    if (!style.translation) {
        // A language switch.
        if (!hosted)
            return false;
        hosted->ShowLanguage(style.language);
        return true;
    }
    translation = style.translation;

    // Whatever the map, the old hover links go: the text's links may have changed.
    Unlink();
    if (hosted) {
        hosted->SetTranslation(translation);
    } else {
        hosted = GTranslationViewBase::Create(translation, nullptr);
        Proxy()->setWidget(hosted);
        ConnectActions(hosted, this);
    }

    const TranslationText *text = translation->GetText(nullptr);
    if (text && style.wordItems) {
        // A target linked more than once is taken only at its last link, so each word is listed
        // and connected once; links A, B, A yield B then A.
        for (const TranslationLink *link = text->links; link; link = link->next) {
            auto *word = static_cast<qGlyphWord *>(link->target);
            bool later = false;
            for (const TranslationLink *other = link->next; other && !later; other = other->next)
                later = other->target == link->target;
            if (later || !word)
                continue;
            linkedWords << word;
            GWordItem *wordItem = style.wordItems->value(word, nullptr);
            // Only word items that connected are tracked, so Unlink disconnects exactly those.
            if (wordItem && ConnectActions(this, wordItem))
                linkedItems << wordItem;
        }
    }

    int position[2] = {0, 0};
    translation->GetPosition(position);
    MoveTo(position[0], position[1]);

    LookStates looks;
    looks.opacity[0] = style.normalOpacity;
    looks.opacity[1] = style.hoverOpacity;
    looks.opacity[2] = style.clickOpacity;
    looks.Build(this, Proxy(), machine, animation, 7);
    return true;
}

void GTranslationItem::HandleAction(const Action &action)
{
    if (action.kind == ActionWordDeleted) {
        if (hosted)
            hosted->HandleAction(action);
        return;
    }
    // Word deletions are the one action taken from outside; every other action must come from this
    // item's own viewer.
    if (!hosted || action.sender != hosted)
        return;
    if (action.kind != ActionTranslationResized) {
        Q_EMIT RaiseAction(action);
        return;
    }
    auto *moved = qvariant_cast<qGlyphTranslation *>(action.data);
    if (!moved)
        return;
    int position[2] = {0, 0};
    moved->GetPosition(position);
    if (placed == QPoint(position[0], position[1])) {
        // Only the text's size changed: the text area stays at the stored position, even when
        // it now reaches past the page. Bounding it here would move an edited translation.
        MoveTo(position[0], position[1]);
        return;
    }
    // Dragged: kept inside the page with its text area.
    const QPointF bounded
        = BoundPosition(QPointF(position[0], position[1]), QSizeF(hosted->TextSize()));
    moved->SetPosition(int(bounded.x()), int(bounded.y()));
    MoveTo(int(bounded.x()), int(bounded.y()));
}

void GTranslationItem::Activate()
{
    GEventManager::Instance()->Post(Action(ActionRemoveTranslation, static_cast<GObject *>(this),
                                           QVariant::fromValue(translation)));
}

void GTranslationItem::SetState(int value)
{
    if (value != 0)
        return;
    if (hosted)
        hosted->Deselect();
    GEventManager::Instance()->Post(Action(ActionTranslationEdited, static_cast<GObject *>(this),
                                           QVariant::fromValue(translation)));
}
