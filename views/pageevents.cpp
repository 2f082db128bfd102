/*
 * Handles the scene events of page picture items outside drawing mode. A press sends the viewer an
 * ActionButtonToggled action and declines the event. A wheel event goes to the view's event
 * filter. Drag enter and drag move accept only drags that pass AcceptableDrag. A drop resolves the
 * word id through GWordId, stores the drop point as the word's position and raises
 * ActionWordDropped.
 */
#include "pageevents_p.h"

#include "ggraphicsitem.h"
#include "ggraphicsview.h"
#include "gimageviewer.h"
#include "gwordid.h"
#include "qglyphword.h"

#include <QCursor>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QtMath>

namespace {

// A drop is ours only when it comes from a widget of this process and carries our type.
bool AcceptableDrag(const char *dropType, QGraphicsSceneDragDropEvent *event)
{
    // A null dropType refuses every drag.
    return dropType && event->source() && event->mimeData()
           && event->mimeData()->hasFormat(QLatin1String(dropType));
}

void Drop(GGraphicsItem *owner, const char *dropType, QGraphicsSceneDragDropEvent *event)
{
    if (!AcceptableDrag(dropType, event))
        return;
    qGlyphWord *word = GWordId::Resolve(event->mimeData()->data(QLatin1String(dropType)));
    // An unknown or unregistered id is ignored, and the drop stays unaccepted.
    if (!word)
        return;
    const QPointF at = event->scenePos();
    // Rounded to whole pixels; for example, 10.6 becomes 11.
    word->SetPosition(qRound(at.x()), qRound(at.y()));
    Q_EMIT owner->RaiseAction(
        Action(ActionWordDropped, static_cast<GObject *>(owner), QVariant::fromValue(word)));
    event->acceptProposedAction();
}

} // namespace

bool PageEvents::Handle(GGraphicsItem *owner, GImageViewer *viewer, const char *dropType,
                        QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (viewer) {
            const QPointF at = static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos();
            viewer->HandleAction(Action(ActionButtonToggled, static_cast<GObject *>(owner), at));
        }
        // Falls through to the view's hand drag.
        event->setAccepted(false);
        return false;
    case QEvent::GraphicsSceneWheel:
        if (GGraphicsView *view = owner->View())
            event->setAccepted(view->eventFilter(view, event));
        return false;
    case QEvent::GraphicsSceneDragEnter:
    case QEvent::GraphicsSceneDragMove: {
        auto *drag = static_cast<QGraphicsSceneDragDropEvent *>(event);
        drag->setAccepted(AcceptableDrag(dropType, drag));
        // Returns true even for a refused drag; the accepted flag carries the answer.
        return true;
    }
    case QEvent::GraphicsSceneDrop:
        Drop(owner, dropType, static_cast<QGraphicsSceneDragDropEvent *>(event));
        return true;
    default:
        return false;
    }
}

void PageEvents::ShowCursor(QGraphicsItem *drawn, int state)
{
    drawn->setCursor(state == 2 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
}
