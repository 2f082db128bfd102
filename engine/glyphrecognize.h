#pragma once

#include "documentinuse.h"

#include <QMetaType>
#include <QPolygonF>

class Document;
class GSelectItem;
class QVariant;
namespace Norvane {
class Language;
}

// Request of recognize (37), locate text (42) and erase text (74): what to process and where.
// The language, the document and the selection area are borrowed; the area polygon is the
// record's own copy.
struct GlyphRecognize
{
    GlyphRecognize(Norvane::Language *language, Document *document, const QPolygonF &area,
                   GSelectItem *item);

    Norvane::Language *language;
    Document *document;
    QPolygonF area;    // page coordinates
    GSelectItem *item; // shows the job's progress; may be null
    // The item's serial when the request was made: the engine finds the area by it, never by
    // the address, which a new area may have taken. Set with item by the constructor.
    quint64 itemSerial;
    // The area is a line Locate Text found (also when no item shows it): recognition reads
    // it with a margin, as its rectangle holds only the letters that paired up.
    bool locatedLine = false;

private:
    DocumentInUse inUse;
};

Q_DECLARE_METATYPE(GlyphRecognize *)

// Payload deleter of the posts that carry a GlyphRecognize*.
void DeleteGlyphRecognize(QVariant *data);
