#pragma once

#include "gform.h"
#include "gselectionview.h"
#include "gtab.h"
#include "property.h"

#include <QPointer>
#include <QSet>

#include <atomic>
#include <list>
#include <string>

class GForm;
class GGraphicsItem;
class GImageEventItem;
class GGraphicsView;
class GSelectItem;
class QPainter;
struct ItemsInArea;
struct TextAreaResult;

namespace Ui {
class GImageViewer;
}

// The document tab that shows a page in a graphics view: the page picture, the scene items
// on it and the selection areas the user draws and the engine processes. It keeps the
// current area and item, holds at most one attached editing form, answers for any thread
// which items lie in a page rectangle, and renders the page for export.
class GImageViewer : public GTab, public GSelectionView
{
    Q_OBJECT

public:
    GImageViewer(QWidget *parent, Document *document);
    ~GImageViewer() override;

    void HandleAction(const Action &action) override;
    void Load() override;
    QString GetTitle() override;
    QColor GetTitleColor() override;
    void Deactivate() override;
    // The page goes, or its document does: the attached form commits and closes while the
    // objects it edits still exist.
    void Close() override;
    // Callable from any thread; empty when the GUI thread did not answer in time.
    void GetItemsInArea(const QRectF &area, int itemKind, std::list<GGraphicsItem *> &out) override;
    // Draws the source rectangle of the page over the painter's window, keeping the aspect
    // ratio, with the selection areas hidden.
    virtual void Render(QPainter *painter, QRectF source, Property<std::string, void *> *options);

    // Like GetItemsInArea, and false when the GUI thread did not answer in time (the list
    // is then empty and means nothing).
    bool QueryItemsInArea(const QRectF &area, int itemKind, std::list<GGraphicsItem *> &out);

    // GSelectionView; callable from any thread.
    QRectF GetSelectionRect(GSelectItem *area) override;
    void GetSelectionsInArea(const QRectF &area, std::list<GGraphicsItem *> &out) override;

    void AddItem(GGraphicsItem *item);
    GSelectItem *AddSelectArea(QPointF position, QSizeF size);
    GGraphicsView *GetGraphicsView() const;
    QRectF GetVisibleSceneRect() const;
    GGraphicsItem *GetItem(int n) const;
    void StartDrawing();
    void EndDrawing();
    void RemoveSelectArea(GSelectItem *area);

    // The page's area with that serial, or null (0 names none). Actions name areas by serial:
    // one the page deleted while the action was queued is not found.
    GSelectItem *FindArea(quint64 serial) const;
    GSelectItem *CurrentArea() const { return currentArea; }
    GGraphicsItem *CurrentItem() const { return currentItem; }
    GForm *AttachedForm() const { return form.data(); }
    bool Drawing() const { return drawing; }
    const std::list<GSelectItem *> &Areas() const { return areas; }
    // Calls of worker threads under way.
    int CallsInFlight() const { return callsInFlight.load(); }
    // Busy areas someone asked to remove; their job's end removes them.
    bool IsMarkedForRemoval(GSelectItem *area) const { return marked.contains(area); }

    // The Qt item type that the items of an ItemKind have; 0 for a kind without items.
    static int SceneTypeOf(int itemKind);

protected:
    // Adds the page picture of a document (null shows none) to the items.
    GImageEventItem *AddPagePicture(Document *picture);
    // Closes the attached form (if any) and forgets it.
    void CloseForm();
    void SetForm(GForm *newForm);
    void SetCurrentItem(GGraphicsItem *item) { currentItem = item; }
    bool OwnsArea(GSelectItem *area) const;
    // Removes an area unless a job holds it; the job's own end (the engine) always removes.
    void RemoveAreaAsked(quint64 serial, const Action &action);

    GSelectItem *currentArea = nullptr;
    std::list<GSelectItem *> areas;
    GGraphicsItem *currentItem = nullptr;
    QPointer<GForm> form;
    bool drawing = false;
    std::list<GGraphicsItem *> items;
    Ui::GImageViewer *ui;

private:
    // Drops an area still being drawn, then leaves drawing mode.
    void AbandonDrawing();
    // A rectangle area of the registered look at a page position, kept and connected; null
    // when none can be made.
    GSelectItem *AddRectangle(QPointF position, QSizeF size);
    void AnswerItemsInArea(ItemsInArea *request);
    void LocatedText(TextAreaResult *result);
    void DeleteSelected(const Action &action);
    // Runs a request on the GUI thread; false when it was not answered in time.
    bool Ask(ItemsInArea *request);

    QSet<GSelectItem *> marked;
    // Worker calls under way; the destructor lets them finish.
    std::atomic<int> callsInFlight{0};
};

// The shape key of ActionStartAreaSelection travels as the style key's very pointer.
Q_DECLARE_METATYPE(const char *)
