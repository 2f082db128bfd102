#pragma once

#include "gwidget.h"

class QByteArray;

// Base of widgets that can be dragged out as data: a press starts a copy drag of
// whatever GetDragData supplies.
class GDragWidget : public GWidget
{
    Q_OBJECT

public:
    explicit GDragWidget(QWidget *parent = nullptr);

    // Fills the drag's MIME type and data; 0 means there is something to drag.
    virtual int GetDragData(const char **mimeType, QByteArray *data) = 0;

protected:
    // Starts the drag on the press itself; the press is never passed on.
    void mousePressEvent(QMouseEvent *event) override;
};
