#pragma once

#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// Packs many small pictures into one sheet, each known by an index and its rectangle on the
// sheet. The HTML export and the project's erased-area sheet both use it.
//
// Result codes: 0 done, 0x100000 no room even after growing, 0x10000 null key or nothing to
// save, 0x1000 picture not obtainable, 0x400 sheet not writable.
class GSpriteEngine
{
public:
    GSpriteEngine() = default;
    virtual ~GSpriteEngine() = default;

    GSpriteEngine(const GSpriteEngine &) = delete;
    GSpriteEngine &operator=(const GSpriteEngine &) = delete;

    // Packs the picture for the region the clip polygon outlines; on 0 the index receives the
    // new sprite number. scale shrinks the picture into the region; asImage draws it whole
    // instead of filling the polygon with it.
    virtual int AddImage(const QPixmap &picture, bool scale, bool asImage, const QPolygonF &clip,
                         int *index)
        = 0;
    // Loads the picture file (format from its content) and fills the clip polygon with it.
    virtual int AddFile(const QString &path, bool scale, const QPolygonF &clip, int *index) = 0;
    // Packs the picture once per key: a key seen before gives back its sprite and packs
    // nothing. A null picture gives 0x1000, a null key 0x10000.
    virtual int AddObject(const void *key, const QPixmap *picture, bool scale,
                          const QPolygonF &clip, int *index)
        = 0;
    // The sprite's cell in sheet pixels; all zero for an unknown index.
    virtual QRectF Rect(int index) const = 0;
    // Writes the sheet cropped to its used part as PNG.
    virtual int Save(const QString &path) = 0;
    // folder + "/" + (image file name up to its first ".") + "sprite.png".
    virtual QString FileName(const QString &imagePath, const QString &folder) const;

    // An outline given as a linked point chain (x, y, next), read in list order.
    template<class Point>
    int AddPolygon(const QPixmap &picture, bool scale, bool asImage, const Point &outline,
                   int *index)
    {
        QPolygonF polygon;
        for (const Point *p = &outline; p; p = p->next)
            polygon << QPointF(double(p->x), double(p->y));
        return AddImage(picture, scale, asImage, polygon, index);
    }

    // A symbol-like key whose own picture is GetPixmap(0); a symbol shown by many glyphs is
    // stored once.
    template<class Symbol> int AddObject(Symbol *key, bool scale, const QPolygonF &clip, int *index)
    {
        return AddObject(static_cast<const void *>(key), key ? key->GetPixmap(0) : nullptr, scale,
                         clip, index);
    }
};
