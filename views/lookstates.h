#pragma once

#include <QList>
#include <QPair>
#include <QVariant>

class GGraphicsItem;
class QGraphicsItem;
class QObject;
class QPropertyAnimation;
class QStateMachine;

// The normal, hover and clicked looks shared by the page items: three states assigning the
// drawn item's opacity (and any further properties of the owner),
// normal <-> hover on ItemHover and hover <-> clicked on ItemClicked. Every call starts
// over in the normal look; the machine is made at the item's first hover or click, the
// animation once and retargeted at the current effect.
struct LookStates
{
    double opacity[3] = {1.0, 1.0, 1.0}; // normal, hover, clicked
    // Further properties of the owner per state: name, then the normal, hover and clicked
    // values.
    struct Extra
    {
        const char *name;
        QVariant values[3];
    };
    QList<Extra> extras;

    void Build(GGraphicsItem *owner, QGraphicsItem *drawn, QStateMachine *&machine,
               QPropertyAnimation *&animation, double zValue) const;
};
