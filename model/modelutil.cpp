/*
 * File and parsing helpers of the model: resolving paths under the application folder, reading a
 * bounded regular file and decoding it as a size-checked picture, and copying, freeing and parsing
 * singly linked GlyphPoint lists.
 */
#include "modelutil_p.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ModelUtil {

QString ResolveAppPath(const QString &path)
{
    // For example "${app}/img/a.png" becomes the application directory followed by "/img/a.png";
    // other paths are returned unchanged.
    static const QLatin1String prefix("${app}");
    if (path.startsWith(prefix))
        return QCoreApplication::applicationDirPath() + path.mid(prefix.size());
    return path;
}

bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *out)
{
    out->clear();
    if (path.isEmpty())
        return false;
    // O_NONBLOCK keeps open from waiting on a FIFO or device before fstat can reject it as not a
    // regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    if (ok) {
        QByteArray data(int(st.st_size), Qt::Uninitialized);
        qint64 done = 0;
        while (ok && done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // A read of 0 bytes before the size fstat reported, as when the file shrank, fails the
            // whole read.
            ok = n > 0;
            done += n > 0 ? n : 0;
        }
        if (ok)
            *out = data;
    }
    ::close(fd);
    return ok;
}

QImage DecodePicture(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Sides above 32767 or more than MaxPicturePixels pixels are refused before any pixel is
    // decoded.
    const QSize size = reader.size();
    // The size comes from the header; a format that cannot tell it is decoded as it is,
    // then bounded by the file size limit alone.
    if (size.isValid()
        && (size.width() > 32767 || size.height() > 32767
            || qint64(size.width()) * size.height() > MaxPicturePixels))
        return QImage();
    return reader.read();
}

QImage ReadPicture(const QString &path)
{
    QByteArray data;
    if (!ReadRegularFile(path, MaxPictureBytes, &data))
        return QImage();
    return DecodePicture(data);
}

GlyphPoint *CopyPoints(const GlyphPoint *points)
{
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    for (const GlyphPoint *p = points; p; p = p->next)
        AppendPoint(head, tail, p->x, p->y);
    return head;
}

void FreePoints(GlyphPoint *points)
{
    while (points) {
        GlyphPoint *next = points->next;
        delete points;
        points = next;
    }
}

GlyphPoint *ParsePoints(const char *text)
{
    GlyphPoint *head = nullptr;
    GlyphPoint *tail = nullptr;
    if (!text)
        return head;
    // Read straight from the bytes: a large project holds many thousands of outlines.
    const char *at = text;
    auto next = [&at](unsigned &value) {
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        const char *end = at + std::strcspn(at, " \t\r\n");
        const char *from = at < end && *at == '+' ? at + 1 : at;
        unsigned long long v = 0;
        const auto result = std::from_chars(from, end, v);
        // A token fails on an empty value, any sign but one leading '+', trailing characters or a
        // value above UINT_MAX.
        if (from == end || result.ec != std::errc() || result.ptr != end || v > UINT_MAX)
            return false;
        value = unsigned(v);
        at = end;
        return true;
    };
    unsigned x, y;
    // Parsing stops at the first bad token or a lone last number: "3 4 5" gives the single point
    // (3, 4), and "3 x 5 6" gives none.
    while (next(x) && next(y))
        AppendPoint(head, tail, x, y);
    return head;
}

GlyphPoint *ParsePoints(const QString &text)
{
    // The text is passed as UTF-8 bytes; the temporary array lives until the call returns.
    return ParsePoints(text.toUtf8().constData());
}

} // namespace ModelUtil
