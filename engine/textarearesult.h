#pragma once

#include <QMetaType>
#include <QRect>

#include <list>

class QVariant;

// Located text regions (43), page coordinates.
struct TextAreaResult
{
    std::list<QRect> rects;
};

Q_DECLARE_METATYPE(TextAreaResult *)

void DeleteTextAreaResult(QVariant *data);
