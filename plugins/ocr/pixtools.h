#pragma once

#include <leptonica/allheaders.h>

// Leptonica-style picture operations of our own, used by the text detector and the OCR
// plug-in. They live in a namespace so that they never clash with the library's own pix*
// functions, present or future. Like the library's, they return 0 on success and 1 on error.
namespace PixTools {

// Strongest and mean horizontal edge of an 8-bit picture, edges measured four pixels apart.
l_int32 pixEdgeMax(PIX *pixs, l_int32 *pmax, l_int32 *pmean);

// A 1-bit picture in which only the tiles with strong edges are thresholded (dark = set);
// the other tiles stay clear. Null on error (not 8 bpp, tiles below 8 pixels).
PIX *pixEdgeAdaptiveThreshold(PIX *pixs, l_int32 tileWidth, l_int32 tileHeight,
                              l_int32 maxThreshold, l_int32 meanThreshold);

// Gray-level Fisher ratio of the best two-class split of an 8-bit picture's histogram.
l_int32 pixGetFisherThresh(PIX *pixs, l_float32 scoreFract, l_float32 *pfisher, l_int32 *pthresh);

// Union of two 1-bit pictures placed at their boxes: a picture of the bounding box of both
// with both painted (OR) at their places.
l_int32 pixMergePix(PIX *pix1, BOX *box1, PIX *pix2, BOX *box2, PIX **ppixd, BOX **pboxd);

// Maps boxes found on a picture rotated about its centre by `angle` radians (pixRotate's
// convention) back onto the unrotated w x h picture: the bounding box of each box's turned
// corners, clipped to the picture. A new BOXA, or null on error.
BOXA *boxaUnrotate(BOXA *boxas, l_float32 angle, l_int32 w, l_int32 h);

} // namespace PixTools
