#pragma once

#include <QGraphicsView>

// The view every scene of the program is drawn on: it owns its scene, zooms about the
// point under the pointer within fixed limits and keeps its centre when resized. Its two
// public flags let the scene's items turn pointer input into point actions while a
// selection area is being drawn.
class GGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GGraphicsView(QWidget *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void Zoom(const QPointF &point, int delta);

    double ZoomFactor() const { return zoom; }

    // Pointer input over the items becomes point actions; set by the owning image view.
    bool editMode = false;
    // A press in edit mode was reported and its release is still to come.
    bool pointerPressed = false;

private:
    QPointF VisibleCentre() const;

    double zoom = 1.0;
};
