#pragma once

#include <leptonica/allheaders.h>

// Erases the pixels where `mask` is dark (gray level 1 or less) by fast-marching inpainting
// from their surroundings. Returns a new, fully opaque 32-bit picture of the image's size
// (red << 24 | green << 16 | blue << 8 | 0xff) that the caller destroys; null without image.
// A mask pixel outside the mask's extent counts as light (kept).
PIX *InpaintImage(PIX *image, PIX *mask);
