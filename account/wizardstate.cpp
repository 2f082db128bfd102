/*
 * Holds one wizard step's page item. SetPage replaces it with a GDialogItem that slides the page
 * between its start point and the origin. ChangeState flips the open flag and signals the item
 * through hover and click.
 */
#include "wizardstate.h"

#include "gdialogitem.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QGraphicsProxyWidget>

WizardState::WizardState(GWizardDialog *wizard, GGraphicsView *view)
    : GGraphicsItem(view)
    , wizard(wizard)
{
}

WizardState::~WizardState()
{
    // The current item is deleted at once here, whereas SetPage defers the deletion of an item it
    // replaces.
    delete pageItem;
}

QWidget *WizardState::Page() const
{
    return pageItem && pageItem->Proxy() ? pageItem->Proxy()->widget() : nullptr;
}

void WizardState::SetPage(QWidget *page, const QPointF &start)
{
    // The old item is deleted at the next event loop pass, not while this call runs.
    if (pageItem)
        pageItem->deleteLater();
    pageItem = new GDialogItem(view, start);
    GDialogItemProp style
        = qvariant_cast<GDialogItemProp>(StyleRegistry::Get(StyleKey::gDialogSettings));
    style.widget = page;
    style.closeItem = this;
    style.hiddenPos = start;
    style.shownPos = QPointF(0, 0);
    StyleBag bag;
    bag.Set(StyleKey::gDialogSettings, QVariant::fromValue(style));
    pageItem->ApplySettings(&bag);
    // A newly set page always starts closed, whatever state the old one was in.
    open = false;
}

void WizardState::ChangeState()
{
    open = !open;
    Q_EMIT ItemHover(true);
    Q_EMIT ItemClicked();
    Q_EMIT ItemHover(false);
}
