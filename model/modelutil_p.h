#pragma once

// Helpers shared by the model objects: outline lists, point text and the conversion of
// computed coordinates to the unsigned page pixels of the records.

#include "norvane/glyphpoints.h"
#include "norvane/records.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <climits>
#include <cmath>

namespace ModelUtil {

// Truncates toward zero; negative values and NaN give 0, values beyond the range the
// largest unsigned (a cast would be undefined behaviour for both).
inline unsigned ToUnsigned(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= double(UINT_MAX))
        return UINT_MAX;
    return unsigned(value);
}

inline int ToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

GlyphPoint *CopyPoints(const GlyphPoint *points);
void FreePoints(GlyphPoint *points);
// Whitespace-separated unsigned decimals read in pairs x y; reading stops at the first
// token that is no such number, and a lone last x is dropped.
GlyphPoint *ParsePoints(const char *text);
GlyphPoint *ParsePoints(const QString &text);
using GlyphPoints::AppendPoint;

// The path with a leading "${app}" replaced by the application's folder; any other path
// as it is.
QString ResolveAppPath(const QString &path);

// Pictures named by a file are read only from regular files up to this size and decoded
// only up to this many pixels: a device, a pipe or a decompression bomb never hangs or
// swamps the program.
const qint64 MaxPictureBytes = qint64(256) << 20;
const qint64 MaxPicturePixels = qint64(256) << 20;

// The whole file when it is a regular file (a link to one counts) of at most maxBytes.
// Opened without blocking, so a pipe planted under the name never waits for a writer.
bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *out);
// The picture in the data (format from the content), null when the data holds none or
// one larger than MaxPicturePixels.
QImage DecodePicture(const QByteArray &data);
// ReadRegularFile and DecodePicture; null when either fails.
QImage ReadPicture(const QString &path);

} // namespace ModelUtil
