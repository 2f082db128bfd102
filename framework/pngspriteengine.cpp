#include "pngspriteengine.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QtMath>
#include <algorithm>
#include "savefile.h"

namespace {
constexpr int ResultNoRoom = 0x100000;
constexpr int ResultNullKey = 0x10000;
constexpr int ResultNoPicture = 0x1000;
constexpr int ResultNotWritable = 0x400;
constexpr int GrowthMargin = 100;
} // namespace

// A node of the packing tree. A node holds at most one sprite; a node with a sprite has both
// children: the strip to its right and the strip below it.
class SpriteArea
{
public:
    SpriteArea(double x, double y, double w, double h)
        : m_free(x, y, w, h)
    {
    }
    virtual ~SpriteArea() = default;

    SpriteArea *Insert(double w, double h)
    {
        if (m_beside) {
            if (SpriteArea *node = m_beside->Insert(w, h))
                return node;
        }
        if (m_below) {
            if (SpriteArea *node = m_below->Insert(w, h))
                return node;
        }
        if (m_beside || m_below)
            return nullptr;
        if (w > m_free.width() || h > m_free.height())
            return nullptr;
        const double x = m_free.x(), y = m_free.y();
        // The strip below is one pixel narrower than the sprite, so one pixel of gap
        // separates the sprite from both strips.
        m_beside.reset(new SpriteArea(x + w + 1, y, m_free.width() - w - 1, m_free.height()));
        m_below.reset(new SpriteArea(x, y + h + 1, w - 1, m_free.height() - h - 1));
        m_sprite = QRectF(x, y, w, h);
        return this;
    }

    // Origins stay; the strips keep the gaps of the split.
    void Resize(double w, double h)
    {
        m_free.setWidth(w);
        m_free.setHeight(h);
        if (m_beside)
            m_beside->Resize(w - m_sprite.width() - 1, h);
        if (m_below)
            m_below->Resize(m_sprite.width() - 1, h - m_sprite.height() - 1);
    }

    SpriteArea *Find(const void *key)
    {
        if (m_key == key)
            return this;
        SpriteArea *found = m_beside ? m_beside->Find(key) : nullptr;
        if (!found && m_below)
            found = m_below->Find(key);
        return found;
    }

    QRectF m_free;
    QRectF m_sprite;
    std::unique_ptr<SpriteArea> m_beside;
    std::unique_ptr<SpriteArea> m_below;
    QSizeF m_used; // kept on the root only
    const void *m_key = nullptr;
    int m_index = -1;
};

PngSpriteEngine::PngSpriteEngine(int width, int height)
    : m_root(new SpriteArea(0, 0, std::max(width, 0), std::max(height, 0)))
    , m_canvasSize(std::max(width, 0), std::max(height, 0))
{
}

PngSpriteEngine::~PngSpriteEngine() = default;

PngSpriteEngine *CreatePngSpriteEngine(int width, int height)
{
    return new PngSpriteEngine(width, height);
}

QSizeF PngSpriteEngine::UsedSize() const
{
    return m_root ? m_root->m_used : QSizeF();
}

int PngSpriteEngine::AddImage(const QPixmap &picture, bool scale, bool asImage,
                              const QPolygonF &clip, int *index)
{
    return Pack(picture, scale, asImage, clip, index, nullptr);
}

int PngSpriteEngine::AddFile(const QString &path, bool scale, const QPolygonF &clip, int *index)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // the name's suffix may lie
    const QImage image = reader.read();
    if (image.isNull())
        return ResultNoPicture;
    return Pack(QPixmap::fromImage(image), scale, false, clip, index, nullptr);
}

int PngSpriteEngine::AddObject(const void *key, const QPixmap *picture, bool scale,
                               const QPolygonF &clip, int *index)
{
    if (!key)
        return ResultNullKey;
    if (SpriteArea *node = m_root ? m_root->Find(key) : nullptr) {
        if (index)
            *index = node->m_index;
        return 0;
    }
    if (!picture || picture->isNull())
        return ResultNoPicture;
    return Pack(*picture, scale, true, clip, index, key);
}

int PngSpriteEngine::Pack(const QPixmap &picture, bool scale, bool asImage, const QPolygonF &clip,
                          int *index, const void *key)
{
    if (!m_root)
        return ResultNoRoom;
    const QRectF box = clip.boundingRect();
    QPolygonF outline = clip.translated(-box.topLeft());
    const double w = box.width(), h = box.height();

    const QPixmap pic = scale ? picture.scaled(QSize(qRound(w), qRound(h)), Qt::KeepAspectRatio,
                                               Qt::FastTransformation)
                              : picture;

    SpriteArea *node = m_root->Insert(w, h);
    if (!node) {
        const QSizeF used = m_root->m_used;
        const QSize grown(qRound(used.width()) + qRound(w) + GrowthMargin,
                          qRound(used.height()) + qRound(h) + GrowthMargin);
        // Nothing is painted until the sheet is asked for, yet a canvas too large to allocate
        // is no room now, as when the pictures were painted on it: no sheet could hold them.
        if (QImage(grown, QImage::Format_ARGB32_Premultiplied).isNull())
            return ResultNoRoom;
        m_canvasSize = grown;
        m_root->Resize(grown.width(), grown.height());
        node = m_root->Insert(w, h);
        if (!node)
            return ResultNoRoom;
    }

    node->m_index = int(m_sprites.size());
    node->m_key = key;
    if (index)
        *index = node->m_index;

    const QRectF &cell = node->m_sprite;
    QSizeF &used = m_root->m_used;
    used.setWidth(std::max(used.width(), cell.x() + cell.width()));
    used.setHeight(std::max(used.height(), cell.y() + cell.height()));

    outline.translate(cell.topLeft());
    m_sprites.push_back(Sprite{node, pic, outline, asImage});
    return 0;
}

void PngSpriteEngine::Paint(QPainter &painter, const Sprite &sprite)
{
    const QRectF &cell = sprite.node->m_sprite;
    const QPixmap &pic = sprite.picture;
    if (sprite.asImage) {
        // One to one: a larger picture is cut at the cell's edge, a smaller one leaves the
        // rest transparent.
        const QRectF target = sprite.outline.boundingRect();
        const QRectF source(0, 0, std::min<double>(cell.width(), pic.width()),
                            std::min<double>(cell.height(), pic.height()));
        painter.drawPixmap(QRectF(target.topLeft(), source.size()), pic, source);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(pic));
        painter.setBrushOrigin(cell.topLeft());
        painter.drawPolygon(sprite.outline, Qt::OddEvenFill);
    }
}

QRectF PngSpriteEngine::Rect(int index) const
{
    if (index < 0 || index >= int(m_sprites.size()))
        return QRectF(0, 0, 0, 0);
    return m_sprites[size_t(index)].node->m_sprite;
}

QByteArray PngSpriteEngine::Encode() const
{
    if (!m_root)
        return QByteArray();
    const QSize used(qRound(m_root->m_used.width()), qRound(m_root->m_used.height()));
    if (used.isEmpty())
        return QByteArray();
    // Cells never overlap and no picture reaches beyond its cell, so painting them in order
    // into the used part alone gives the pixels the whole canvas would have had there.
    QImage sheet(used, QImage::Format_ARGB32_Premultiplied);
    if (sheet.isNull())
        return QByteArray();
    sheet.fill(Qt::transparent);
    {
        QPainter painter(&sheet);
        for (const Sprite &sprite : m_sprites)
            Paint(painter, sprite);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !sheet.save(&buffer, "png", 80))
        return QByteArray();
    return png;
}

int PngSpriteEngine::Save(const QString &path)
{
    if (!m_root)
        return ResultNullKey;
    const QByteArray png = Encode();
    if (png.isEmpty())
        return ResultNotWritable;
    // The old sheet stays in place until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ResultNotWritable;
    if (file.write(png) != png.size()) {
        file.cancelWriting();
        return ResultNotWritable;
    }
    return CommitSaveFile(file) ? 0 : ResultNotWritable;
}

QString GSpriteEngine::FileName(const QString &imagePath, const QString &folder) const
{
    QString name = imagePath.mid(imagePath.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    QString result = folder;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result + name + QLatin1String("sprite.png");
}
