#pragma once

#include "ggraphicsitem.h"
#include "stylerecords.h"

#include <atomic>
#include <functional>

struct GlyphPoint;
class QPainter;

// Processing states of a selection area; 4 to 9 show a job's progress and lock the area.
enum SelectionState {
    SelectionIdle = 0,
    SelectionMoving = 1,
    SelectionResizing = 2,
    SelectionDrawing = 3,
    SelectionQueued = 4,
    SelectionAccepted = 5,
    SelectionLocating = 6,
    SelectionRecognizing = 7,
    SelectionErasing = 8,
    SelectionTranslating = 9,
};

// A region of a page the user wants something done on: drawn interactively with point
// actions, then moved or resized with the mouse, and locked with a stage label while a
// job works on it. Painted into the item's pixmap.
class GSelectItem : public GPixmapItem
{
    Q_OBJECT

public:
    // A rectangle for the very pointer StyleKey::Rectangle, a polygon for
    // StyleKey::Polygon, null for anything else (an equal text elsewhere included).
    static GSelectItem *Create(const char *shape, GGraphicsView *view, const QPointF &position,
                               GGraphicsItem *parent = nullptr);
    // An action names an area by its serial: a queued action may outlive its area, and a new
    // area may take the freed address, but never the serial. Null names none (an empty
    // QVariant), as does serial 0.
    static QVariant Naming(const GSelectItem *area);
    static QVariant NamingSerial(quint64 serial);
    // The serial an action's data names; 0 when it names none.
    static quint64 Named(const QVariant &data);
    // Whether the data names an area other than the one with that serial; naming none is
    // naming no other.
    static bool NamesOther(const QVariant &data, quint64 serial);

    // A new list of outline points in scene coordinates, clamped to the page; the
    // caller frees the nodes.
    virtual GlyphPoint *GetOutline() = 0;
    virtual void SetSelected(bool selected);
    virtual void PaintStateLabel(QPainter *painter, QRectF rect, QFont *font, QColor *color);
    virtual bool HitTestBorder(double x, double y, int *cursor) = 0;

    void Activate() override;
    bool SceneEvent(QEvent *event) override;

    // Callable from any thread: the engine's workers report the stages of their jobs.
    void SetSelectionState(int value);
    int SelectionState() const { return selectionState.load(); }
    // Whether the area is a line of text that Locate Text placed, which recognition reads
    // with a margin; resizing it by hand makes its edges the user's. Any thread may ask.
    void SetLocatedLine(bool located) { locatedLine.store(located); }
    bool IsLocatedLine() const { return locatedLine.load(); }
    int Edges() const { return edges; }
    // Never given to another area in this run: a job knows its area by it, since a new area
    // may take the address of one deleted meanwhile.
    quint64 Serial() const { return serial; }

protected:
    GSelectItem(GGraphicsView *view, const QPointF &position, GGraphicsItem *parent);

    // The Qt item's interaction flags for the current state; GUI thread only.
    void ApplyInteraction();
    void FinishDrawing();
    // Shared end of every repaint: the new picture on top of the page.
    void ShowPixmap(const QPixmap &pixmap);
    static GLiniarGradient Gradient(const char *key);
    void PaintShape(QPixmap &pixmap, const GLiniarGradient &gradient, int pen,
                    const std::function<void(QPainter &)> &draw);
    bool OnGuiThread() const;
    // Drawing is over: the interaction flags for the new state, the drawn area reported,
    // then `settle` readies the shape and it is repainted with the processing look.
    void ShowProcessing(GLiniarGradient &gradient, const std::function<void()> &settle);

    QPointF pointA;
    QPointF pointB;
    std::atomic<int> selectionState{0};
    std::atomic<bool> locatedLine{false};
    const quint64 serial;
    int edges = 0;
    bool clickPending = false;
    bool addPoint = false;
};

class GSelectArea : public GSelectItem
{
    Q_OBJECT

public:
    using GSelectAreaProp = ::GSelectAreaProp;

    GSelectArea(GGraphicsView *view, const QPointF &position, GGraphicsItem *parent = nullptr);

    GlyphPoint *GetOutline() override;
    bool HitTestBorder(double x, double y, int *cursor) override;
    bool ApplySettings(StyleBag *settings) override;
    void SetState(int value) override;
    void HandleAction(const Action &action) override;

    QSizeF Size() const { return style.size; }
    const GSelectAreaProp &Style() const { return style; }

private:
    void Repaint();

    GSelectAreaProp style;
    bool placed = false;
};

class GSelectPoly : public GSelectItem
{
    Q_OBJECT

public:
    using GSelectPolyProp = ::GSelectPolyProp;

    GSelectPoly(GGraphicsView *view, const QPointF &position, GGraphicsItem *parent = nullptr);

    GlyphPoint *GetOutline() override;
    bool HitTestBorder(double x, double y, int *cursor) override;
    bool ApplySettings(StyleBag *settings) override;
    void SetState(int value) override;
    void HandleAction(const Action &action) override;

    const GSelectPolyProp &Style() const { return style; }

private:
    void Repaint();
    // Moves the stored polygon to where the item now stands.
    void FollowItem();

    GSelectPolyProp style;
};
