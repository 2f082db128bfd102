/*
 * Starts a copy drag from a press on the widget, with the MIME data a subclass supplies and a
 * fixed resource picture.
 */
#include "gdragwidget.h"

#include "styleregistry.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace {
constexpr int DragPictureResource = 14;
}

GDragWidget::GDragWidget(QWidget *parent)
    : GWidget(parent, Qt::WindowFlags())
{
}

void GDragWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const char *mimeType = nullptr;
    QByteArray data;
    // A non-zero result or a null type leaves the press accepted but starts no drag.
    if (GetDragData(&mimeType, &data) != 0 || !mimeType)
        return;
    auto *mime = new QMimeData;
    mime->setData(QString::fromUtf8(mimeType), data);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap(StyleRegistry::ResourcePath(DragPictureResource)));
    drag->exec(Qt::CopyAction);
}
