#pragma once

#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QPolygonF>

class QVariant;

// An erased picture of a page area (75): the picture, its outline relative to origin, and
// origin, the page position of the rendered page's top-left corner. The picture covers the
// outline's bounding rectangle from position (relative to origin, the whole units at or
// before that rectangle's top-left corner), so it is drawn where its pixels were cut from.
struct ImageAreaResult
{
    ImageAreaResult() = default;
    ImageAreaResult(const ImageAreaResult &) = delete;
    ImageAreaResult &operator=(const ImageAreaResult &) = delete;
    ~ImageAreaResult() { delete image; }

    QImage *image = nullptr; // owned
    QPolygonF outline;
    QPointF origin;
    QPointF position;
};

Q_DECLARE_METATYPE(ImageAreaResult *)

void DeleteImageAreaResult(QVariant *data);
