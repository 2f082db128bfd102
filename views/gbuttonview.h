#pragma once

#include "action.h"
#include "ggraphicsview.h"
#include "stylerecords.h"

#include <QList>
#include <QPointer>
#include <QRectF>

class GButtonItem;
class GColorImageItem;
class GDialogItem;
class GHideButtonView;
class GImageButtonItem;
class GImageItem;
class GInfoItem;

// One side-bar button with a panel: where the panel was last opened and how much room it
// takes in the column under the buttons.
struct ButtonDialog
{
    GButtonItem *button = nullptr;
    GDialogItem *dialogItem = nullptr;
    GInfoItem *infoItem = nullptr;
    GImageButtonItem *imageItem = nullptr;
    QPointF target; // its y orders the open panels
    int stackHeight = 0;
    bool open = false;
    bool large = false;
};

// The side bar of the main window: a gradient background, a block of buttons with pictures
// and hover balloons, and under them a column of panels that slide in and out. Open panels
// stack under the buttons without overlapping; opening one that does not fit closes others
// from the bottom. A balloon at the bottom edge names the open project.
class GButtonView : public GGraphicsView
{
    Q_OBJECT

public:
    explicit GButtonView(QWidget *parent = nullptr);
    ~GButtonView() override;

    virtual int SetBackground(const QColor &top, const QColor &middle, const QColor &bottom,
                              QPointF position, int width, int height);
    // position and size may be null: the bar's top-right corner and the picture's size.
    virtual int SetBackgroundImage(const QString &path, const QPointF *position,
                                   const QSizeF *size);
    virtual int AddButtonImage(const QString &path, QPointF position, double z);
    virtual int AddButton(const QPolygonF &outline, const QColor &normal, const QColor &hover,
                          const QColor &click, double normalOpacity, double hoverOpacity,
                          double clickOpacity, const QString &hoverText, const QString &title,
                          QWidget *panel, double panelZ, int brushKind);
    virtual int AddCloseButtonImage(const QString &path, QPointF position, double z);
    virtual int AddCloseButton(const QPolygonF &outline, const QColor &normal, const QColor &hover,
                               const QColor &click, double normalOpacity, double hoverOpacity,
                               double clickOpacity, const QString &hoverText,
                               GHideButtonView *restore);
    // 0; 0x10000 when no button with a panel has that identifier.
    virtual int ToggleButton(int identifier, bool open);
    virtual int ShowInfo(const QString &text);

    const QList<ButtonDialog *> &Records() const { return records; }
    GInfoItem *ProjectBalloon() const { return projectBalloon; }
    GButtonItem *CloseButton() const { return closeButton; }
    GImageButtonItem *ClosePicture() const { return closePicture; }
    GColorImageItem *Background() const { return background; }
    QRectF ButtonArea() const { return buttonArea; }
    QPointF StackCursor() const { return stackCursor; }
    // The line the project balloon takes at the bottom edge, with its margin.
    int ProjectLineHeight() const;

Q_SIGNALS:
    void RaiseAction(const Action &action);

public Q_SLOTS:
    virtual void HandleAction(const Action &action);
    void OpenDialog(ButtonDialog *bd, QPointF pos);
    void CloseDialog(ButtonDialog *bd);
    ButtonDialog *LocateDialog(GButtonItem *bItem);
    void ClickProject();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    GButtonItem *MakeButton(const QPolygonF &outline, const QColor &normal, const QColor &hover,
                            const QColor &click, double normalOpacity, double hoverOpacity,
                            double clickOpacity, int brushKind, bool ownBrushKind);
    GInfoItem *MakeBalloon(GButtonItem *source, const QString &hoverText, const QString &title,
                           QPointF hoverPos, QPointF clickPos, GInfoItemProp *applied = nullptr);
    void PlaceTitles();
    GImageButtonItem *MakePicture(const QString &path, QPointF position, double z,
                                  GGraphicsItem *parent, int *result);
    void Relayout();
    static QFont ProjectFont();

    QRectF buttonArea;
    QPointF column;
    QPointF balloonAnchor;
    QPointF stackCursor;
    GInfoItem *projectBalloon = nullptr;
    quint8 buttonCount = 0;
    QList<ButtonDialog *> records;
    // The titles the panels' balloons show in one row under the buttons while open.
    struct Title
    {
        GInfoItem *balloon;
        GInfoItemProp style;
        int width;
        qreal x; // where the balloon anchor put it
    };
    QList<Title> titles;
    GButtonItem *closeButton = nullptr;
    GInfoItem *closeBalloon = nullptr;
    GImageButtonItem *closePicture = nullptr;
    QPointer<GHideButtonView> restore;
    GColorImageItem *background = nullptr;
    GImageItem *backgroundImage = nullptr;
    // The bar's own gradient value: the style registry stays as it was made.
    GColorImageItemProp backgroundStyle;
};
