#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QState;
class QStateMachine;

// A side-bar panel on the scene: a proxy embedding the panel widget that slides between a
// hidden place (faded out, at the bottom of the stack) and a shown place (opaque, on top)
// on every click of its source item. A hidden panel takes no clicks and no focus.
class GDialogItem : public GWidgetItem
{
    Q_OBJECT
    Q_PROPERTY(double Zvalue READ Zvalue WRITE setZvalue)

public:
    using GDialogItemProp = ::GDialogItemProp;

    GDialogItem(GGraphicsView *view, const QPointF &position);
    ~GDialogItem() override;

    void HandleAction(const Action &) override {}
    bool ApplySettings(StyleBag *settings) override;
    // The next show slides from where the panel is now to a, the next hide back from a.
    virtual void SlideTo(QPointF a);
    // The next show slides from a to where the panel is now, the next hide back to a.
    virtual void SlideFrom(QPointF a);
    void Resize(int width, int height);

    double Zvalue() const;
    void setZvalue(double value);

    // The panel is in its shown look (or sliding there).
    bool Shown() const { return shown; }
    QStateMachine *Machine() const { return machine; }
    QPropertyAnimation *ShowAnimation() const { return showSlide; }
    QPropertyAnimation *HideAnimation() const { return hideSlide; }
    QPropertyAnimation *OpacityAnimation() const { return fade; }
    QGraphicsOpacityEffect *Effect() const;

private:
    void Reveal();
    void Conceal();

    QPropertyAnimation *showSlide = nullptr;
    QPropertyAnimation *hideSlide = nullptr;
    QPropertyAnimation *fade = nullptr;
    QStateMachine *machine = nullptr;
    QState *hiddenState = nullptr;
    bool shown = false;
};
