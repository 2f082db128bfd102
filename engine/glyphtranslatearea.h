#pragma once

#include "documentinuse.h"

#include <QMetaType>
#include <QPolygonF>

#include <list>

class Document;
class GSelectItem;
class QVariant;
namespace Norvane {
class Language;
}

// Request of translate area (76) and translate glyphs (44). The poster sets the flags and
// fills the targets after construction. Languages, document and item are borrowed.
struct GlyphTranslateArea
{
    GlyphTranslateArea(Norvane::Language *language, Document *document, const QPolygonF &area,
                       GSelectItem *item);

    Norvane::Language *language;
    Document *document;
    QPolygonF area;
    bool locateFirst = false;
    bool eraseToo = false;
    bool recognizeFirst = false;
    std::list<Norvane::Language *> targets;
    GSelectItem *item;
    quint64 itemSerial; // as GlyphRecognize::itemSerial

private:
    DocumentInUse inUse;
};

Q_DECLARE_METATYPE(GlyphTranslateArea *)

void DeleteGlyphTranslateArea(QVariant *data);
