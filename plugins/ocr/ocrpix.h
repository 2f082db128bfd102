#pragma once

// Picture conversions of the OCR plug-in between raw pixels, Qt images and Leptonica.

#include <QByteArray>
#include <QImage>

#include <cstdint>

struct Pix;

namespace OcrPix {

// Raw pixels to a Leptonica picture at 300 ppi, or null for an unsupported depth.
// bytesPerPixel: 0 one bit per pixel (most significant first, a set bit is white; rows of
// (width + 7) / 8 bytes), 1 grey, 3 red-green-blue, 4 red-green-blue-alpha; rows of
// width x bytesPerPixel bytes.
Pix *ImageToPix(const unsigned char *data, int width, int height, int bytesPerPixel);

// Any Qt image as tightly packed 32-bit pixels in red, green, blue, alpha byte order: the
// layout ImageToPix reads with bytesPerPixel 4, whatever the image's own row padding.
QByteArray PackImage(const QImage &image);

// The average colour of the ink in a box of the picture (image pixels), packed
// red << 24 | green << 16 | blue << 8; 0 without pictures. The ink is told from the background
// by the thresholded picture (one bit per pixel, scaled by scale).
std::uint32_t EstimateColour(Pix *picture, Pix *thresholded, int scale, int x, int y, int width,
                             int height);

} // namespace OcrPix
