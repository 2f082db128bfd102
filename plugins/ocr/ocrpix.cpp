/*
 * Converts pixels between raw buffers, Qt images and Leptonica pictures, and estimates the ink
 * colour of a box. PackImage lays out any QImage as packed red-green-blue-alpha rows, which
 * ImageToPix reads with bytesPerPixel 4 into a 300 ppi Pix. EstimateColour reads two pictures of
 * one page: the colour picture, and a one-bit thresholded copy of a region of it, given with that
 * region's origin and scale factor. It uses the copy to find ink runs and averages the matching
 * colour pixels through AddColour.
 */
#include "ocrpix.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstring>

namespace {

// A word read from bytes b0 b1 b2 b3 in memory becomes b0 << 24 | b1 << 16 | b2 << 8 | b3.
inline l_uint32 FromBytes(l_uint32 word)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A little-endian load puts b0 in the low byte, so swapping moves it to the top byte, where
    // Leptonica keeps red.
    return __builtin_bswap32(word);
#else
    return word;
#endif
}

} // namespace

namespace OcrPix {

Pix *ImageToPix(const unsigned char *data, int width, int height, int bytesPerPixel)
{
    if (!data || width <= 0 || height <= 0)
        return nullptr;
    int depth;
    switch (bytesPerPixel) {
    case 0:
        depth = 1;
        break;
    case 1:
        depth = 8;
        break;
    case 3:
    case 4:
        depth = 32;
        break;
    default:
        return nullptr;
    }
    // Three- and four-byte input both become 32-bit pictures, and one-bit input stays one bit
    // deep; pixCreate starts every pixel at zero.
    Pix *pix = pixCreate(width, height, depth);
    if (!pix)
        return nullptr;
    l_uint32 *lines = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    // One-bit rows are (width + 7) / 8 bytes long; reading them as width x 0 would repeat the
    // first row over the whole picture.
    const std::size_t stride
        = bytesPerPixel == 0 ? std::size_t(width + 7) / 8 : std::size_t(width) * bytesPerPixel;
    for (int y = 0; y < height; ++y) {
        // The stride is a byte count, so each row starts stride * y bytes in, whatever the pixel
        // format.
        const unsigned char *src = data + stride * y;
        l_uint32 *line = lines + std::size_t(wpl) * y;
        switch (bytesPerPixel) {
        case 0:
            for (int x = 0; x < width; ++x) {
                // Bits are read most significant first: x = 9 tests byte 1 against mask 0x40.
                const bool set = src[x >> 3] & (0x80 >> (x & 7));
                // A set source bit means white, but a set Leptonica bit is black, so only clear
                // source bits are written; the rest keep pixCreate's zero.
                if (!set)
                    SET_DATA_BIT(line, x);
            }
            break;
        case 1:
            for (int x = 0; x < width; ++x)
                SET_DATA_BYTE(line, x, src[x]);
            break;
        case 3:
            for (int x = 0; x < width; ++x, src += 3)
                line[x] = l_uint32(src[0]) << 24 | l_uint32(src[1]) << 16 | l_uint32(src[2]) << 8;
            break;
        case 4:
            // Whole words, byte order reversed: a loop the compiler turns into vector code.
            std::memcpy(line, src, std::size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                line[x] = FromBytes(line[x]);
            break;
        }
    }
    // Every picture is marked 300 ppi whatever its source.
    pixSetResolution(pix, 300, 300);
    return pix;
}

QByteArray PackImage(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int rowBytes = rgba.width() * 4;
    QByteArray packed(rowBytes * rgba.height(), Qt::Uninitialized);
    // Rows are copied one at a time through constScanLine, so any padding after rowBytes in the
    // converted image is left out of the result.
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), rowBytes, packed.data() + std::size_t(rowBytes) * y);
    return packed;
}

namespace {

// Adds one pixel's red, green and blue to the running sums. Grey counts the same value three
// times, and a clear one-bit pixel counts as white (255 each). Any other depth adds nothing,
// though the caller still counts the pixel.
void AddColour(Pix *picture, int x, int y, long &red, long &green, long &blue)
{
    l_uint32 *line = pixGetData(picture) + std::size_t(pixGetWpl(picture)) * y;
    switch (pixGetDepth(picture)) {
    case 32: {
        const l_uint32 word = line[x];
        red += word >> 24;
        green += (word >> 16) & 0xff;
        blue += (word >> 8) & 0xff;
        break;
    }
    case 8: {
        const int grey = GET_DATA_BYTE(line, x);
        red += grey;
        green += grey;
        blue += grey;
        break;
    }
    case 1:
        if (!GET_DATA_BIT(line, x)) {
            red += 255;
            green += 255;
            blue += 255;
        }
        break;
    }
}

} // namespace

std::uint32_t EstimateColour(Pix *picture, Pix *thresholded, int scale, int x, int y, int width,
                             int height, int originX, int originY)
{
    if (!picture || !thresholded || scale <= 0 || width <= 0 || height <= 0 || x < 0 || y < 0)
        return 0;
    const int binaryWidth = pixGetWidth(thresholded);
    const int binaryHeight = pixGetHeight(thresholded);
    const int pictureWidth = pixGetWidth(picture);
    const int pictureHeight = pixGetHeight(picture);
    // Boxes reaching past the thresholded area are clipped so no pixel outside it is read.
    const int x0 = std::max(0, (x - originX) * scale);
    const int y0 = std::max(0, (y - originY) * scale);
    const int x1 = std::min((x - originX + width) * scale, binaryWidth - 1);
    const int y1 = std::min((y - originY + height) * scale, binaryHeight - 1);
    if (x0 >= x1 || y0 >= y1)
        return 0;

    l_uint32 *binary = pixGetData(thresholded);
    const int wpl = pixGetWpl(thresholded);
    auto bit = [&](int px, int py) { return GET_DATA_BIT(binary + std::size_t(wpl) * py, px); };
    // Corners are taken as background: with three or four set corners the ink is the clear pixels,
    // otherwise it is the set ones.
    const int corners = bit(x0, y0) + bit(x1, y0) + bit(x0, y1) + bit(x1, y1);
    // The ink is the value the corners lack.
    const unsigned target = corners < 3 ? 1 : 0;
    // Only runs longer than a sixth of the scaled box width count, which skips specks: width 12 at
    // scale 1 needs runs of at least 3 pixels.
    const int minRun = width * scale / 6;

    long red = 0, green = 0, blue = 0, count = 0;
    for (int row = y0; row < y1; ++row) {
        // Each binary row maps back to a picture row by dividing by scale and adding the origin,
        // clamped to the last row.
        const int py = std::min(originY + row / scale, pictureHeight - 1);
        int col = x0;
        while (col <= x1) {
            if (bit(col, row) != target) {
                ++col;
                continue;
            }
            const int start = col;
            while (col <= x1 && bit(col, row) == target)
                ++col;
            if (col - start > minRun) {
                // The run's first and last binary columns map to picture columns in the same way,
                // so a run of s binary pixels covers about s / scale picture pixels.
                const int end = std::min(originX + (col - 1) / scale, pictureWidth - 1);
                for (int px = originX + start / scale; px <= end; ++px) {
                    AddColour(picture, px, py, red, green, blue);
                    ++count;
                }
            }
        }
    }
    // With no counted pixels the sums are zero, so the result is 0 and no division by zero
    // happens.
    if (count < 1)
        count = 1;
    return std::uint32_t(red / count) << 24 | std::uint32_t(green / count) << 16
           | std::uint32_t(blue / count) << 8;
}

} // namespace OcrPix
