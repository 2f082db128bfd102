#pragma once

#include <leptonica/allheaders.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// Pictures the OCR tests draw for themselves, and their exchange with Leptonica.
namespace TestPictures {

// 32-bit picture, red << 24 | green << 16 | blue << 8 | alpha.
inline PIX *toPix(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    PIX *pix = pixCreate(rgba.width(), rgba.height(), 32);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *line = rgba.constScanLine(y);
        l_uint32 *out = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < rgba.width(); ++x) {
            const uchar *p = line + 4 * x;
            out[x] = l_uint32(p[0]) << 24 | l_uint32(p[1]) << 16 | l_uint32(p[2]) << 8 | p[3];
        }
    }
    return pix;
}

// The outline of `text` scaled so that its ink is exactly `height` pixels tall, its top-left
// at (x, y).
inline QPainterPath textPath(const QString &text, qreal height, qreal x, qreal y)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF r = path.boundingRect();
    const qreal scale = height / r.height();
    QTransform t;
    t.translate(x, y);
    t.scale(scale, scale);
    t.translate(-r.left(), -r.top());
    return t.map(path);
}

// A linear gradient from `from` at the top-left corner to `to` at `end`.
inline QImage gradient(int w, int h, const QPointF &end, const QColor &from, const QColor &to)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(QPointF(0, 0), end);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

inline void fillText(QImage &image, const QPainterPath &path, const QColor &colour,
                     bool antialiased = false)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.fillPath(path, colour);
}

} // namespace TestPictures
