#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <QPointer>

class QGraphicsColorizeEffect;
class QPropertyAnimation;
class QStateMachine;

// A text balloon of the side bar with a normal, a hovered and a clicked look, each with its
// own text, tint and place; it slides between them as its source item is hovered and
// clicked.
class GInfoItem : public GTextItem
{
    Q_OBJECT
    Q_PROPERTY(QString mytext READ Mytext WRITE setMytext)

public:
    using GInfoItemProp = ::GInfoItemProp;

    GInfoItem(GGraphicsView *view, const QPointF &position);
    ~GInfoItem() override;

    // 6: replays a hover, a click and a leave on the balloon itself.
    void HandleAction(const Action &action) override;
    bool ApplySettings(StyleBag *settings) override;

    QString Mytext() const { return text(); }
    void setMytext(const QString &value) { setText(value); }

    QStateMachine *Machine() const { return machine; }
    QPropertyAnimation *TintAnimation() const { return tint; }
    // A slide between two looks is under way.
    bool Sliding() const;
    QGraphicsColorizeEffect *Effect() const;

private:
    QPropertyAnimation *hoverIn = nullptr;
    QPropertyAnimation *hoverOut = nullptr;
    QPropertyAnimation *clickIn = nullptr;
    QPropertyAnimation *clickOut = nullptr;
    QPropertyAnimation *tint = nullptr;
    QStateMachine *machine = nullptr;
};
