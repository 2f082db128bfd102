#pragma once

#include <QImage>
#include <QMetaType>

class QVariant;

// Answer of the export preview (72).
struct ImagePreviewResult
{
    QImage image;         // decoded back from the encoded bytes
    int quality = 0;      // the quality used
    qint64 byteSize = 0;  // encoded length
    float difference = 0; // ImageDifference (request picture, decoded); 0 when nothing decoded
    quint64 serial = 0;   // the request's
};

Q_DECLARE_METATYPE(ImagePreviewResult *)

void DeleteImagePreviewResult(QVariant *data);
