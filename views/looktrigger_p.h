#pragma once

#include "lookstates.h"

#include <QObject>

class GGraphicsItem;
class QGraphicsItem;
class QPropertyAnimation;
class QStateMachine;

// The look machine of one page item, made at the item's first hover or click: a page holds
// thousands of items the pointer never reaches, and a machine per item would make filling
// a page several times slower. Its "opacity" is the drawn item's own opacity, which the
// scene paints directly (an opacity effect would paint every item through a pixmap of its
// own). A child of the item.
class LookTrigger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ Opacity WRITE SetOpacity)

public:
    LookTrigger(GGraphicsItem *owner, QGraphicsItem *drawn);

    void Arm(const LookStates &looks, QStateMachine **machine, QPropertyAnimation **animation);
    qreal Opacity() const;
    void SetOpacity(qreal value);

private:
    // The machine starts in the look that the first signal leads to from the normal one.
    void Start(int initial);

    GGraphicsItem *owner;
    QGraphicsItem *drawn;
    LookStates looks;
    QStateMachine **machine = nullptr;
    QPropertyAnimation **animation = nullptr;
    bool armed = false;
};
