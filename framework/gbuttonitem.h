#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <QBrush>

class QPropertyAnimation;
class QStateMachine;

// A toggle button drawn on a scene: a polygon whose fill and opacity move between a
// normal, a hovered and a clicked look through a small state machine, reporting every
// click as ActionButtonToggled.
class GButtonItem : public GPolygonItem
{
    Q_OBJECT
    Q_PROPERTY(QBrush mybrush READ MyBrush WRITE SetMyBrush)

public:
    using GButtonItemProp = ::GButtonItemProp;

    GButtonItem(GGraphicsView *view, quint8 id, const QPointF &position);
    ~GButtonItem() override;

    void HandleAction(const Action &action) override;
    bool ApplySettings(StyleBag *settings) override;

    quint8 ButtonId() const { return buttonId; }
    bool Toggled() const { return toggled; }
    QStateMachine *Machine() const { return machine; }
    QPropertyAnimation *Animation() const { return animation; }

    QBrush MyBrush() const { return brush(); }
    void SetMyBrush(const QBrush &b) { setBrush(b); }

public Q_SLOTS:
    void OnClick();

private:
    bool toggled = false;
    quint8 buttonId;
    QPropertyAnimation *animation = nullptr;
    QStateMachine *machine = nullptr;
};
