#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <QPen>

class QPropertyAnimation;
class QStateMachine;

// An erased-text image area on the page: its outline filled with the erased picture. A
// click selects it through the viewer; activating it asks for its removal.
class GAreaImageItem : public GPolygonItem
{
    Q_OBJECT

public:
    using GAreaImageItemProp = ::GAreaImageItemProp;

    GAreaImageItem(GGraphicsView *view, const QPointF &position);
    ~GAreaImageItem() override;

    void HandleAction(const Action &) override {}
    bool ApplySettings(StyleBag *settings) override;
    // Posts ActionRemoveAreaImage with the area.
    void Activate() override;
    // 3 shows the selection pen; 0 releases a clicked area back to the normal look.
    void SetState(int state) override;

    qImageArea *Area() const { return area; }
    bool Clicked() const { return clicked; }
    QStateMachine *Machine() const { return machine; }

public Q_SLOTS:
    void MyItemClicked();

private:
    qImageArea *area = nullptr;
    bool clicked = false;
    QPen selectionPen;
    QPropertyAnimation *animation = nullptr;
    QStateMachine *machine = nullptr;
};
