#pragma once

#include "gobject.h"
#include "property.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsSimpleTextItem>
#include <QPointF>
#include <QSizeF>

class GGraphicsView;

// What a scene item shows; the same numbers serve as layer numbers of the document views.
enum ItemKind {
    ItemKindOther = 0,
    ItemKindGlyph = 1,
    ItemKindWord = 2,
    ItemKindTranslation = 3,
    ItemKindImageArea = 6,
    ItemKindPage = 7,
    ItemKindSelection = 255,
};

// The style bag handed to ApplySettings: style values keyed by the registry's key strings.
using StyleBag = Property<const char *, QVariant>;

// The behaviour half of every scene item: a Qt object that takes part in the action
// system. The drawn half is a Qt graphics item (usually this very object through a second
// base) whose scene events are routed back to SceneEvent.
class GGraphicsItem : public GObject
{
    Q_OBJECT
    Q_PROPERTY(QPointF mypos READ MyPos WRITE SetMyPos)

public:
    explicit GGraphicsItem(GGraphicsView *view);

    // Reads the item's style value from the bag; a null bag redraws from current values.
    virtual bool ApplySettings(StyleBag *settings) = 0;
    virtual void Activate();
    virtual void SetState(int state);
    // Keeps an item of the given size inside the view's scene rectangle; one larger than the
    // rectangle starts at its left or top edge.
    virtual QPointF BoundPosition(QPointF position, QSizeF size);
    virtual QGraphicsItem *GetItem() = 0;
    virtual bool AddToScene(QGraphicsItem *qtItem, const QPointF &position);
    // Answers the Qt item's scene events; true consumes the event.
    virtual bool SceneEvent(QEvent *event);

    GGraphicsView *View() const { return view; }
    int Kind() const { return kind; }
    int State() const { return state; }
    bool Hovered() const { return hovered; }

    QPointF MyPos() const;
    void SetMyPos(const QPointF &pos);

Q_SIGNALS:
    void ItemHover(bool state);
    void ItemClicked();

protected:
    void Raise(int kind, const QVariant &data);

    GGraphicsView *view;
    QGraphicsItem *item = nullptr;
    int kind = ItemKindOther;
    int state = 0;
    bool hovered = false;
};

// Adapters: a Qt graphics item that routes its scene events to its owning GGraphicsItem.
class gQGraphicsItem : public QGraphicsItem
{
public:
    using QGraphicsItem::QGraphicsItem;
    enum { Type = UserType + 1 };
    int type() const override { return Type; }
    void SetOwner(GGraphicsItem *o) { owner = o; }

protected:
    bool sceneEvent(QEvent *event) override;
    GGraphicsItem *owner = nullptr;
};

class gQGraphicsPixmap : public QGraphicsPixmapItem
{
public:
    using QGraphicsPixmapItem::QGraphicsPixmapItem;
    enum { Type = UserType + 2 };
    int type() const override { return Type; }
    void SetOwner(GGraphicsItem *o) { owner = o; }

protected:
    bool sceneEvent(QEvent *event) override;
    GGraphicsItem *owner = nullptr;
};

class gQGraphicsPolygon : public QGraphicsPolygonItem
{
public:
    using QGraphicsPolygonItem::QGraphicsPolygonItem;
    enum { Type = UserType + 3 };
    int type() const override { return Type; }
    void SetOwner(GGraphicsItem *o) { owner = o; }

protected:
    bool sceneEvent(QEvent *event) override;
    GGraphicsItem *owner = nullptr;
};

class gQGraphicsSimpleText : public QGraphicsSimpleTextItem
{
public:
    using QGraphicsSimpleTextItem::QGraphicsSimpleTextItem;
    enum { Type = UserType + 4 };
    int type() const override { return Type; }
    void SetOwner(GGraphicsItem *o) { owner = o; }

protected:
    bool sceneEvent(QEvent *event) override;
    GGraphicsItem *owner = nullptr;
};

class gQGraphicsProxyWidget : public QGraphicsProxyWidget
{
public:
    using QGraphicsProxyWidget::QGraphicsProxyWidget;
    enum { Type = UserType + 5 };
    int type() const override { return Type; }
    void SetOwner(GGraphicsItem *o) { owner = o; }
    GGraphicsItem *Owner() const { return owner; }

protected:
    // The owner sees the event first; the embedded widget still gets what it leaves.
    bool sceneEvent(QEvent *event) override;
    GGraphicsItem *owner = nullptr;
};

// Item bases: one object is both the behaviour and the drawn Qt item.
class GCustomItem : public GGraphicsItem, public gQGraphicsItem
{
    Q_OBJECT

public:
    GCustomItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem = nullptr);
    QGraphicsItem *GetItem() override { return static_cast<gQGraphicsItem *>(this); }
};

class GPixmapItem : public GGraphicsItem, public gQGraphicsPixmap
{
    Q_OBJECT

public:
    GPixmapItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem = nullptr);
    QGraphicsItem *GetItem() override { return static_cast<gQGraphicsPixmap *>(this); }
};

class GPolygonItem : public GGraphicsItem, public gQGraphicsPolygon
{
    Q_OBJECT

public:
    GPolygonItem(GGraphicsView *view, const QPointF &position,
                 QGraphicsItem *parentItem = nullptr);
    QGraphicsItem *GetItem() override { return static_cast<gQGraphicsPolygon *>(this); }
};

class GTextItem : public GGraphicsItem, public gQGraphicsSimpleText
{
    Q_OBJECT

public:
    GTextItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem = nullptr);
    QGraphicsItem *GetItem() override { return static_cast<gQGraphicsSimpleText *>(this); }
};

// Embeds a widget in the scene through a proxy item, which it owns: the proxy (and with
// it the embedded widget) is deleted with the item.
class GWidgetItem : public GGraphicsItem
{
    Q_OBJECT

public:
    GWidgetItem(GGraphicsView *view, const QPointF &position, QGraphicsItem *parentItem = nullptr);
    ~GWidgetItem() override;
    QGraphicsItem *GetItem() override { return proxy; }
    QGraphicsProxyWidget *Proxy() const { return proxy; }

public Q_SLOTS:
    void RedrawDialog();

private:
    gQGraphicsProxyWidget *proxy = nullptr;
};
