/*
 * Runs a document tab's scene: it holds the tab's items and selection areas, tracks the current
 * area, current item and open form, and answers area queries. A query from a worker thread is
 * posted to the GUI thread and waited on, and InFlight counts it so the destructor can answer it
 * before going. Areas are looked up by serial, not pointer, so late actions for a deleted area do
 * nothing, and an area a job still holds is marked instead of deleted. HandleAction takes every
 * action and moves items between states 0 to 3.
 */
#include "gimageviewer.h"

#include "document.h"
#include "gevent.h"
#include "geventmanager.h"
#include "gform.h"
#include "ggraphicsview.h"
#include "gimageeventitem.h"
#include "gpresenter.h"
#include "gselectitem.h"
#include "itemsinarea.h"
#include "messagetable.h"
#include "qglyphengine.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "textarearesult.h"
#include "ui_gimageviewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QPainter>
#include <QThread>

namespace {

// Registering these pointer types at static start-up lets them be carried in QVariant action data
// and queued calls; the array only runs the registrations.
const int s_metaTypes[] = {
    qRegisterMetaType<ItemsInArea *>("ItemsInArea*"),
    qRegisterMetaType<TextAreaResult *>("TextAreaResult*"),
    qRegisterMetaType<GSelectItem *>("GSelectItem*"),
    qRegisterMetaType<GForm *>("GForm*"),
    qRegisterMetaType<GGraphicsItem *>("GGraphicsItem*"),
    qRegisterMetaType<const char *>("const char*"),
};

bool OnGuiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object every caller counts as the GUI thread, so queries run directly.
    return !app || QThread::currentThread() == app->thread();
}

// The object that owns a scene item: the proxy's registered item, or the item itself.
GGraphicsItem *OwnerOf(QGraphicsItem *qtItem)
{
    if (!qtItem)
        return nullptr;
    // Proxies are checked first, since their owner is held by the proxy rather than reached by a
    // cast.
    if (qtItem->type() == gQGraphicsProxyWidget::Type)
        return static_cast<gQGraphicsProxyWidget *>(qtItem)->Owner();
    switch (qtItem->type()) {
    case gQGraphicsItem::Type:
        return dynamic_cast<GGraphicsItem *>(static_cast<gQGraphicsItem *>(qtItem));
    case gQGraphicsPixmap::Type:
        return dynamic_cast<GGraphicsItem *>(static_cast<gQGraphicsPixmap *>(qtItem));
    case gQGraphicsPolygon::Type:
        return dynamic_cast<GGraphicsItem *>(static_cast<gQGraphicsPolygon *>(qtItem));
    case gQGraphicsSimpleText::Type:
        return dynamic_cast<GGraphicsItem *>(static_cast<gQGraphicsSimpleText *>(qtItem));
    default:
        return nullptr;
    }
}

// Counts a worker's call for the destructor, which waits for it.
struct InFlight
{
    explicit InFlight(std::atomic<int> &c)
        : count(c)
    {
        ++count;
    }
    ~InFlight() { --count; }
    std::atomic<int> &count;
};

} // namespace

GImageViewer::GImageViewer(QWidget *parent, Document *document)
    : GTab(TabImageViewBase, document)
    , ui(new Ui::GImageViewer)
{
    Q_UNUSED(s_metaTypes);
    if (parent)
        setParent(parent);
    ui->setupUi(this);
}

GImageViewer::~GImageViewer()
{
    // No new worker finds this tab through its document from now on.
    if (document && document->GetTab() == this)
        document->SetTab(nullptr);
    // Workers already inside wait for the GUI thread: answer them before going away.
    QElapsedTimer clock;
    clock.start();
    // Waits at most twice the event manager's wait timeout, delivering this tab's posted GEvents
    // so each waiting worker gets its answer; after that the loop stops even with calls still
    // counted.
    while (callsInFlight.load() > 0 && clock.elapsed() < 2 * GEventManager::WaitTimeoutMs) {
        QCoreApplication::sendPostedEvents(this, GEvent::EventType);
        QThread::yieldCurrentThread();
    }
    CloseForm();
    delete ui;
    ui = nullptr;
}

// Maps an item kind to the scene item type that carries it; 0 marks kinds with no scene type,
// which callers treat as nothing to find.
int GImageViewer::SceneTypeOf(int itemKind)
{
    switch (itemKind) {
    case ItemKindGlyph:
    case ItemKindImageArea:
        return gQGraphicsPolygon::Type;
    case ItemKindWord:
        return gQGraphicsSimpleText::Type;
    case ItemKindTranslation:
        return gQGraphicsProxyWidget::Type;
    case ItemKindPage:
        return gQGraphicsItem::Type;
    case ItemKindSelection:
        return gQGraphicsPixmap::Type;
    default:
        return 0;
    }
}

void GImageViewer::Load()
{
    GTab::Load();
    // The scene rect is the document's size, or 0 by 0 without a document.
    const QSize size = document ? document->GetSize(-1) : QSize(0, 0);
    ui->graphicsView->setSceneRect(0, 0, size.width(), size.height());
}

QString GImageViewer::GetTitle()
{
    if (!document)
        return StyleRegistry::Text(56);
    const char *name = document->Value("NAME");
    const QString text = name ? QString::fromUtf8(name) : StyleRegistry::Text(57);
    // Each side gets one space plus one per four characters: a 10-character name gets 3 spaces on
    // each side.
    const QString pad(1 + text.size() / 4, QLatin1Char(' '));
    // A tab shows "&" as a mnemonic marker unless it is doubled.
    QString shown = text;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return pad + shown + pad;
}

QColor GImageViewer::GetTitleColor()
{
    return QColor(Qt::black);
}

void GImageViewer::Deactivate()
{
    // The current area is removed through a posted action, so the removal takes RemoveAreaAsked's
    // idle check and an area a job holds is only marked.
    if (currentArea)
        GEventManager::Instance()->Post(
            Action(ActionRemoveArea, this, GSelectItem::Naming(currentArea)));
    CloseForm();
}

void GImageViewer::Close()
{
    CloseForm();
}

void GImageViewer::CloseForm()
{
    // The pointer is cleared before Close, so anything Close sets off that reaches CloseForm again
    // finds nothing to close.
    GForm *old = form.data();
    form = nullptr;
    if (old)
        old->Close();
}

void GImageViewer::SetForm(GForm *newForm)
{
    form = newForm;
}

GGraphicsView *GImageViewer::GetGraphicsView() const
{
    return ui ? ui->graphicsView : nullptr;
}

QRectF GImageViewer::GetVisibleSceneRect() const
{
    // The viewport mapped into the scene and clipped to the scene rect, so scrolling past the page
    // never widens the result.
    GGraphicsView *view = ui->graphicsView;
    return view->mapToScene(view->viewport()->rect()).boundingRect().intersected(view->sceneRect());
}

GGraphicsItem *GImageViewer::GetItem(int n) const
{
    if (n < 0 || n >= int(items.size()))
        return nullptr;
    auto it = items.begin();
    std::advance(it, n);
    return *it;
}

GImageEventItem *GImageViewer::AddPagePicture(Document *picture)
{
    auto *page = new GImageEventItem(GetGraphicsView(), QPointF(0, 0), this);
    // Starts from the registered default image style and swaps in only the document.
    GImageItemProp style
        = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
    style.document = picture;
    StyleBag bag;
    bag.Set(StyleKey::gImageSettings, QVariant::fromValue(style));
    page->ApplySettings(&bag);
    AddItem(page);
    return page;
}

void GImageViewer::AddItem(GGraphicsItem *item)
{
    if (!item)
        return;
    items.push_back(item);
    ConnectActions(item, this);
}

void GImageViewer::StartDrawing()
{
    if (drawing)
        return;
    drawing = true;
    ui->graphicsView->editMode = true;
    ui->graphicsView->pointerPressed = false;
    // Items in state 1 move to state 2 for the drawing and EndDrawing moves state-2 items back;
    // items in other states are left alone.
    for (GGraphicsItem *item : items) {
        if (item->State() == 1)
            item->SetState(2);
    }
}

void GImageViewer::AbandonDrawing()
{
    // Only a drawing in progress drops its half-made area; the current item is cleared first when
    // it is that area, so no pointer to it remains.
    if (drawing && currentArea) {
        GSelectItem *old = currentArea;
        if (currentItem == old)
            currentItem = nullptr;
        currentArea = nullptr;
        RemoveSelectArea(old);
    }
    EndDrawing();
}

void GImageViewer::EndDrawing()
{
    if (!drawing)
        return;
    drawing = false;
    ui->graphicsView->editMode = false;
    ui->graphicsView->pointerPressed = false;
    for (GGraphicsItem *item : items) {
        if (item->State() == 2)
            item->SetState(1);
    }
}

bool GImageViewer::OwnsArea(GSelectItem *area) const
{
    return area && std::find(areas.begin(), areas.end(), area) != areas.end();
}

GSelectItem *GImageViewer::FindArea(quint64 serial) const
{
    if (!serial)
        return nullptr;
    const auto named = std::find_if(areas.begin(), areas.end(), [serial](GSelectItem *each) {
        return each->Serial() == serial;
    });
    return named == areas.end() ? nullptr : *named;
}

void GImageViewer::RemoveSelectArea(GSelectItem *area)
{
    // With an area, only one this tab holds is removed and unknown pointers are ignored; with
    // null, every area is deleted.
    if (area) {
        auto it = std::find(areas.begin(), areas.end(), area);
        if (it == areas.end())
            return;
        areas.erase(it);
        marked.remove(area);
        delete area;
        return;
    }
    // The list is swapped out before deleting, so areas is already empty if a deletion leads back
    // here.
    std::list<GSelectItem *> all;
    all.swap(areas);
    marked.clear();
    for (GSelectItem *each : all)
        delete each;
}

GSelectItem *GImageViewer::AddRectangle(QPointF position, QSizeF size)
{
    // Null comes back only when the shape cannot be created; otherwise the area is sized, kept and
    // connected.
    GSelectItem *area
        = GSelectItem::Create(StyleKey::Rectangle, ui->graphicsView, position, nullptr);
    if (!area)
        return nullptr;
    GSelectAreaProp style = qvariant_cast<GSelectAreaProp>(StyleRegistry::Get(StyleKey::Rectangle));
    style.size = size;
    StyleBag bag;
    bag.Set(StyleKey::Rectangle, QVariant::fromValue(style));
    area->ApplySettings(&bag);
    areas.push_back(area);
    ConnectActions(area, this);
    return area;
}

GSelectItem *GImageViewer::AddSelectArea(QPointF position, QSizeF size)
{
    // Any half-drawn area is dropped first, so the new area replaces it as current.
    AbandonDrawing();
    currentArea = AddRectangle(position, size);
    return currentArea;
}

bool GImageViewer::Ask(ItemsInArea *request)
{
    // On the GUI thread the scene is read directly; a worker posts the request and blocks until it
    // is answered or the wait fails, while the guard keeps it counted for the destructor.
    if (OnGuiThread()) {
        AnswerItemsInArea(request);
        return true;
    }
    InFlight guard(callsInFlight);
    Action action(ActionItemsInArea, this, QVariant::fromValue(request));
    return GEventManager::Instance()->PostAndWait(this, action);
}

QRectF GImageViewer::GetSelectionRect(GSelectItem *area)
{
    ItemsInArea request;
    request.wantSelectionRect = true;
    request.selection = area;
    // A failed wait gives an empty rectangle, as does an area this tab does not own.
    if (!Ask(&request))
        return QRectF();
    return request.selectionRect;
}

bool GImageViewer::QueryItemsInArea(const QRectF &area, int itemKind,
                                    std::list<GGraphicsItem *> &out)
{
    out.clear();
    // A kind with no scene type finds nothing and still succeeds.
    if (!SceneTypeOf(itemKind))
        return true;
    ItemsInArea request;
    request.area = area;
    request.itemKind = itemKind;
    if (!Ask(&request))
        return false;
    out.swap(request.owners);
    return true;
}

void GImageViewer::GetItemsInArea(const QRectF &area, int itemKind, std::list<GGraphicsItem *> &out)
{
    QueryItemsInArea(area, itemKind, out);
}

void GImageViewer::GetSelectionsInArea(const QRectF &area, std::list<GGraphicsItem *> &out)
{
    out.clear();
    GetItemsInArea(area, ItemKindSelection, out);
}

// GUI thread: reads the scene for a request of a worker or of this thread.
void GImageViewer::AnswerItemsInArea(ItemsInArea *request)
{
    if (!request || !ui)
        return;
    if (request->wantSelectionRect) {
        GSelectItem *area = request->selection ? request->selection : currentArea;
        request->selectionRect = QRectF();
        // Only areas of this tab are read: a stale pointer from a job is never touched.
        if (!OwnsArea(area))
            return;
        QRegion region = area->boundingRegion(area->sceneTransform());
        // An area attached to a parent is clipped to the parent's bounds, so only the part inside
        // the parent is reported.
        if (QGraphicsItem *parent = area->parentItem()) {
            const QRect parentBox = parent->boundingRegion(parent->sceneTransform()).boundingRect();
            region = region.intersected(parentBox);
        }
        const QRect box = region.boundingRect();
        if (!box.isNull())
            request->selectionRect = QRectF(box.x(), box.y(), box.width(), box.height());
        return;
    }
    QGraphicsScene *scene = ui->graphicsView->scene();
    if (!scene)
        return;
    // All items meeting the area are kept in bottom-to-top stacking order; a kind of 0 stops here
    // with just that list.
    request->items
        = scene->items(request->area, Qt::IntersectsItemShape, Qt::AscendingOrder, QTransform());
    if (!request->itemKind)
        return;
    const int type = SceneTypeOf(request->itemKind);
    // Filtering by scene type first lets OwnerOf pick its cast, and the kind check then drops
    // owners that share the scene type, such as image areas among glyphs.
    for (QGraphicsItem *qtItem : qAsConst(request->items)) {
        if (qtItem->type() != type)
            continue;
        GGraphicsItem *owner = OwnerOf(qtItem);
        if (owner && owner->Kind() == request->itemKind)
            request->owners.push_back(owner);
    }
}

void GImageViewer::Render(QPainter *painter, QRectF source, Property<std::string, void *> *)
{
    // Selection areas are hidden while the scene is painted, so they never show in the rendered
    // image, then shown again.
    for (GSelectItem *area : areas)
        area->setVisible(false);
    if (QGraphicsScene *scene = ui->graphicsView->scene()) {
        if (painter) {
            const QRect window = painter->window();
            const QRectF target(window.x(), window.y(), window.width(), window.height());
            // The source rect is fitted into the painter's whole window with its aspect ratio
            // kept.
            scene->render(painter, target, source, Qt::KeepAspectRatio);
        }
    }
    for (GSelectItem *area : areas)
        area->setVisible(true);
}

void GImageViewer::RemoveAreaAsked(quint64 serial, const Action &action)
{
    // Found by serial: the area named may be gone, and a new one may have its address.
    GSelectItem *area = FindArea(serial);
    if (!area)
        return;
    // Only a removal sent by a job (a qGlyphEngine) deletes an area that is not idle; any other
    // sender just marks it.
    const bool fromJob = qobject_cast<qGlyphEngine *>(action.sender) != nullptr;
    if (!fromJob && !GSelectionView::IsIdleArea(area)) {
        // A job still holds it: its own end removes it.
        marked.insert(area);
        return;
    }
    EndDrawing();
    if (currentArea == area)
        currentArea = nullptr;
    if (currentItem == area)
        currentItem = nullptr;
    RemoveSelectArea(area);
}

void GImageViewer::LocatedText(TextAreaResult *result)
{
    if (!result)
        return;
    // Each located rectangle becomes a new located-line area unless an existing area matches it
    // edge for edge.
    for (const QRect &rect : result->rects) {
        bool known = false;
        for (GSelectItem *area : areas) {
            const QRectF box = GetSelectionRect(area);
            // QRect's right and bottom are inclusive, hence the minus one: a box at 10,20 of 30 by
            // 5 matches the rect from 10,20 to 39,24.
            if (int(box.left()) == rect.left() && int(box.top()) == rect.top()
                && int(box.left() + box.width() - 1) == rect.right()
                && int(box.top() + box.height() - 1) == rect.bottom()) {
                known = true;
                break;
            }
        }
        if (known)
            continue;
        if (GSelectItem *area = AddRectangle(QPointF(rect.topLeft()), QSizeF(rect.size())))
            area->SetLocatedLine(true);
    }
}

void GImageViewer::DeleteSelected(const Action &action)
{
    // A named area posts a removal for each area inside its rectangle that is not yet queued; with
    // no name, the current item is reset and let go instead.
    if (const quint64 serial = GSelectItem::Named(action.data)) {
        // An area gone before the request came deletes nothing.
        GSelectItem *area = FindArea(serial);
        if (!area)
            return;
        const QRectF rect = GetSelectionRect(area);
        std::list<GGraphicsItem *> inside;
        GetSelectionsInArea(rect, inside);
        for (GGraphicsItem *item : inside) {
            auto *each = qobject_cast<GSelectItem *>(item);
            if (each && each->SelectionState() < SelectionQueued)
                GEventManager::Instance()->Post(
                    Action(ActionRemoveArea, this, GSelectItem::Naming(each)));
        }
        return;
    }
    if (!currentItem)
        return;
    // An area a job holds stays where it is.
    auto *selection = qobject_cast<GSelectItem *>(currentItem);
    if (selection && !GSelectionView::IsIdleArea(selection))
        return;
    GGraphicsItem *item = currentItem;
    item->SetState(0);
    item->Activate();
    currentItem = nullptr;
}

void GImageViewer::HandleAction(const Action &action)
{
    switch (action.kind) {
    // A toggled button drops the current item's clicked look and forgets it.
    case ActionButtonToggled:
        if (currentItem)
            currentItem->SetState(0);
        if (currentArea)
            GEventManager::Instance()->Post(
                Action(ActionRemoveArea, this, GSelectItem::Naming(nullptr)));
        currentItem = nullptr;
        break;
    case ActionPointerMoved:
    case ActionPointClicked:
    case ActionPointDoubleClicked:
        // Pointer actions reach the current area only while the view is in edit mode, that is,
        // during drawing.
        if (ui->graphicsView->editMode && currentArea)
            currentArea->HandleAction(action);
        break;
    case ActionItemPressed:
        if (currentItem)
            currentItem->SetState(0);
        break;
    case ActionStartAreaSelection: {
        // Any earlier half-drawn area goes first; a shape that cannot be created still turns
        // drawing on, with no current area.
        AbandonDrawing();
        const char *shape = qvariant_cast<const char *>(action.data);
        currentArea = GSelectItem::Create(shape, ui->graphicsView, QPointF(0, 0), nullptr);
        if (currentArea) {
            currentArea->SetSelectionState(SelectionDrawing);
            areas.push_back(currentArea);
        }
        StartDrawing();
        if (currentArea)
            ConnectActions(currentArea, this);
        break;
    }
    case ActionAreaSelected: {
        // A selection queued behind the area's deletion (a clear) selects nothing.
        const quint64 serial = GSelectItem::Named(action.data);
        GSelectItem *area = FindArea(serial);
        // A named area that is gone means the selection came after its deletion; a null name still
        // resets and clears the current item.
        if (serial && !area)
            break;
        if (currentItem && currentItem != area)
            currentItem->SetState(0);
        currentItem = area;
        currentArea = area;
        if (area)
            area->SetState(3);
        EndDrawing();
        break;
    }
    case ActionAreaDrawn: {
        GSelectItem *area = FindArea(GSelectItem::Named(action.data));
        // A finished drawing stops being the current area and the current item.
        if (area && area == currentArea) {
            currentArea = nullptr;
            GEventManager::Instance()->Post(
                Action(ActionRemoveArea, this, GSelectItem::Naming(nullptr)));
        }
        if (area && area == currentItem)
            currentItem = nullptr;
        break;
    }
    case ActionRemoveArea:
        RemoveAreaAsked(GSelectItem::Named(action.data), action);
        break;
    case ActionClearAreas: {
        // Idle areas are deleted now; areas a job still holds are kept and marked.
        EndDrawing();
        currentArea = nullptr;
        std::list<GSelectItem *> keep;
        for (GSelectItem *area : areas) {
            if (GSelectionView::IsIdleArea(area)) {
                if (currentItem == area)
                    currentItem = nullptr;
                marked.remove(area);
                delete area;
            } else {
                marked.insert(area);
                keep.push_back(area);
            }
        }
        areas.swap(keep);
        break;
    }
    case ActionFormClosed: {
        // The form is forgotten when none is set, when the closing form is this one, or when the
        // sender is unknown.
        if (!form || action.sender == form || !action.sender)
            form = nullptr;
        break;
    }
    case ActionAttachForm: {
        auto *newForm = qvariant_cast<GForm *>(action.data);
        // A different form closes the previous one first.
        if (newForm != form)
            CloseForm();
        form = newForm;
        break;
    }
    case ActionAreaImageClicked: {
        auto *item = qvariant_cast<GGraphicsItem *>(action.data);
        // Clicking the current item again changes nothing; another item takes state 3 and the
        // current area is cleared.
        if (item == currentItem)
            break;
        if (currentItem)
            currentItem->SetState(0);
        currentArea = nullptr;
        currentItem = item;
        if (item)
            item->SetState(3);
        break;
    }
    case ActionTextLocated:
        LocatedText(qvariant_cast<TextAreaResult *>(action.data));
        break;
    case ActionDeleteSelected:
        DeleteSelected(action);
        break;
    case ActionEngineError: {
        // Shown without waiting: a modal box here would run a nested loop inside the
        // action handling.
        GPresenter::Message message;
        message.icon = QMessageBox::Warning;
        message.text = StyleRegistry::Text(90);
        message.informativeText = action.data.toString();
        message.parent = GPresenter::MainWindow();
        GPresenter::Instance()->ShowMessageLater(message);
        break;
    }
    // Posted by Ask from a worker and answered here on the GUI thread.
    case ActionItemsInArea:
        AnswerItemsInArea(qvariant_cast<ItemsInArea *>(action.data));
        break;
    default:
        break;
    }
}
