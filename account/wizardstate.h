#pragma once

#include "ggraphicsitem.h"

class GDialogItem;
class GWizardDialog;

// The scene side of one wizard step: the page item that slides the step's page, and whether
// the page is open. Each ChangeState moves the page the other way.
class WizardState : public GGraphicsItem
{
    Q_OBJECT

public:
    WizardState(GWizardDialog *wizard, GGraphicsView *view);
    ~WizardState() override;

    void HandleAction(const Action &) override {}
    bool ApplySettings(StyleBag *) override { return true; }
    QGraphicsItem *GetItem() override { return nullptr; }

    void SetPage(QWidget *page, const QPointF &start);
    bool IsOpen() const { return open; }
    GDialogItem *PageItem() const { return pageItem; }
    QWidget *Page() const;

public Q_SLOTS:
    void ChangeState();

private:
    GWizardDialog *wizard;
    GDialogItem *pageItem = nullptr;
    bool open = false;
};
