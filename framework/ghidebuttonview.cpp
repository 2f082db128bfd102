/*
 * A thin bar stands in for a hidden side panel. ShowPanel and a toggle of the bar's button swap
 * which of the two is visible. Each swap then refits the bar to the width of the main window, or
 * to the bar's own width when no main window is found.
 */
#include "ghidebuttonview.h"
#include "ui_ghidebuttonview.h"

#include "gpresenter.h"

GHideButtonView::GHideButtonView(QWidget *panel, QWidget *parent)
    : QWidget(parent)
    , panel(panel)
    , ui(new Ui::GHideButtonView)
{
    ui->setupUi(this);
    // Starts hidden, which matches a panel that is showing.
    hide();
    ConnectActions(ui->lbShowView, this);
}

GHideButtonView::~GHideButtonView()
{
    delete ui;
}

int GHideButtonView::MainWindowWidth() const
{
    QWidget *window = GPresenter::MainWindow();
    return window ? window->width() : width();
}

void GHideButtonView::HandleAction(const Action &action)
{
    if (action.kind != ActionButtonToggled)
        return;
    hide();
    if (panel)
        panel->show();
    FitWidth(MainWindowWidth());
}

void GHideButtonView::ShowPanel(bool show)
{
    // The bar is visible exactly when the panel is not; with no panel, only the bar changes.
    setVisible(!show);
    if (panel)
        panel->setVisible(show);
    FitWidth(MainWindowWidth());
}

void GHideButtonView::FitWidth(int width)
{
    // A hidden bar keeps its old size and mask until it is shown and refitted.
    if (isHidden())
        return;
    resize(width, height());
    // Only the button (and any frame) is drawn and takes the pointer.
    QRegion mask = QRegion(frameGeometry()).subtracted(QRegion(geometry()));
    // frameGeometry is in the parent's coordinates; shifting by -pos() moves the mask into the
    // widget's own coordinates, where the children's geometry already is.
    mask = mask.translated(-pos());
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        mask += child->geometry();
    setMask(mask);
    update();
}
