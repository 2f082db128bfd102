#pragma once

#include "gspriteengine.h"

#include <QImage>
#include <memory>
#include <vector>

class SpriteArea;

// The sheet builder: a binary-tree rectangle packer over one transparent canvas. Sprites lie
// in rows from the left with a one-pixel gap; when a picture fits nowhere the canvas grows
// once by the used size, the picture and a 100-pixel margin.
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
    QSize CanvasSize() const { return m_canvas.size(); }

private:
    int Pack(const QPixmap &picture, bool scale, bool asImage, const QPolygonF &clip, int *index,
             const void *key);

    std::unique_ptr<SpriteArea> m_root;
    std::vector<SpriteArea *> m_sprites; // index -> node; the tree owns the nodes
    QImage m_canvas;
};

// A new empty builder of width x height transparent pixels, owned by the caller.
PngSpriteEngine *CreatePngSpriteEngine(int width, int height);
