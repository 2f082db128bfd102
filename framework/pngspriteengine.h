#pragma once

#include "gspriteengine.h"

#include <QSize>
#include <memory>
#include <vector>

class QPainter;
class SpriteArea;

// The sheet builder: a binary-tree rectangle packer over one transparent canvas. Sprites lie
// in rows from the left with a one-pixel gap; when a picture fits nowhere the canvas grows
// once by the used size, the picture and a 100-pixel margin. Adding only places the cell: the
// pictures are painted when the sheet is asked for, so learning the cells costs no pixels.
class PngSpriteEngine : public GSpriteEngine
{
public:
    PngSpriteEngine(int width, int height);
    ~PngSpriteEngine() override;

    int AddImage(const QPixmap &picture, bool scale, bool asImage, const QPolygonF &clip,
                 int *index) override;
    int AddFile(const QString &path, bool scale, const QPolygonF &clip, int *index) override;
    int AddObject(const void *key, const QPixmap *picture, bool scale, const QPolygonF &clip,
                  int *index) override;
    using GSpriteEngine::AddObject;
    QRectF Rect(int index) const override;
    int Save(const QString &path) override;
    // The PNG bytes Save writes; empty when there is nothing to write.
    QByteArray Encode() const;

    int Count() const { return int(m_sprites.size()); }
    // The smallest size from the origin that holds every sprite; what Save keeps.
    QSizeF UsedSize() const;
    // The canvas the cells are placed on: the size given, grown as the pictures needed.
    QSize CanvasSize() const { return m_canvasSize; }

private:
    struct Sprite
    {
        SpriteArea *node;  // the tree owns the nodes
        QPixmap picture;   // shared with the caller's, as it was when added
        QPolygonF outline; // on the canvas
        bool asImage;
    };

    int Pack(const QPixmap &picture, bool scale, bool asImage, const QPolygonF &clip, int *index,
             const void *key);
    static void Paint(QPainter &painter, const Sprite &sprite);

    std::unique_ptr<SpriteArea> m_root;
    std::vector<Sprite> m_sprites; // by index
    QSize m_canvasSize;
};

// A new empty builder of width x height transparent pixels, owned by the caller.
PngSpriteEngine *CreatePngSpriteEngine(int width, int height);
