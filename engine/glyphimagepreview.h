#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>

class QVariant;

// Request of the export preview (71): how the picture looks and how large it is once encoded
// in a format at a quality. The record keeps its own copy of the format name, so the
// dialog that posted it may go away while the engine works.
struct GlyphImagePreview
{
    GlyphImagePreview(const QImage &image, const char *format, int quality);

    QImage image;
    QByteArray format;  // image format name, e.g. "jpg"
    int quality;        // 0 to 100; negative: the engine searches for one
    quint64 serial = 0; // handed back in the result, so a poster knows its own answer
};

Q_DECLARE_METATYPE(GlyphImagePreview *)

void DeleteGlyphImagePreview(QVariant *data);
