/*
 * Small free helpers: C string copies, lookups in fixed tables, a rough image comparison, a GUI
 * thread test and folder checks. The tables are reached only through lookups that check the index
 * and give null or an empty string outside the table. Both folder functions climb the path until a
 * part exists, and that part decides what can be made and written. Failures come back as the
 * system's message from qt_error_string, and an empty string means success.
 */
#include "commonhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const s_propertyKeys[PropertyKeyCount] = {
    "PATH",   "FILE_PATH",   "NAME",        "USER", "PASS", "VERSION",
    "AUTHOR", "DESCRIPTION", "SPRITE_PATH", "AUTO", "Y",    "N",
};

const char *const s_translatorUrls[] = {
    "https://translate.google.com/",
    "https://www.bing.com/translator",
    "https://www.freetranslations.org/",
    "https://www.online-translator.com/",
};

} // namespace

char *NewText(const char *text, std::size_t length)
{
    // One byte more for the terminating zero. Length 0 gives a one-byte empty copy and skips
    // memcpy, which is why text may then be null.
    char *copy = new char[length + 1];
    if (length > 0)
        std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

char *NewText(const char *text)
{
    // strlen never sees a null pointer.
    return text ? NewText(text, std::strlen(text)) : nullptr;
}

const char *PropertyKey(int index)
{
    if (index < 0 || index >= PropertyKeyCount)
        return nullptr;
    return s_propertyKeys[index];
}

bool IsYes(const char *text)
{
    // Exact byte match: "y" and "Yes" both give false.
    return text && std::strcmp(text, "Y") == 0;
}

const char *OnlineTranslatorUrl(int kind)
{
    // The bound comes from the array size, so adding an entry widens the valid range.
    if (kind < 0 || kind >= int(sizeof(s_translatorUrls) / sizeof(s_translatorUrls[0])))
        return "";
    return s_translatorUrls[kind];
}

float ImageDifference(const QImage *a, const QImage *b)
{
    if (!a || !b || a->isNull() || b->isNull())
        return 0;
    const qint64 bytesA = a->sizeInBytes();
    const qint64 bytesB = b->sizeInBytes();
    const qint64 lineA = a->bytesPerLine();
    const qint64 lineB = b->bytesPerLine();
    if (bytesA <= 0 || bytesB <= 0 || lineA <= 0 || lineB <= 0)
        return 0;
    // Rows are taken from both byte counts, the smaller one, so every row index stays inside both
    // buffers.
    const qint64 rows = std::min(bytesA / lineA, bytesB / lineB);
    // Example: two 10×10 32-bit images have 40-byte lines, so 9 words per line are compared over
    // 10 rows.
    const qint64 words = std::min(lineA, lineB) / 4 - 1;

    const uchar *bitsA = a->constBits();
    const uchar *bitsB = b->constBits();
    qint64 count = 0;
    for (qint64 row = 0; row < rows; ++row) {
        const uchar *lineOfA = bitsA + row * lineA;
        const uchar *lineOfB = bitsB + row * lineB;
        for (qint64 word = 0; word < words; ++word) {
            // memcpy: scan lines are only guaranteed to be 4-byte aligned by QImage.
            quint32 wa, wb;
            std::memcpy(&wa, lineOfA + word * 4, 4);
            std::memcpy(&wb, lineOfB + word * 4, 4);
            if (wa != wb)
                ++count;
        }
    }
    // The surplus bytes of the larger image count as differing words.
    count += std::llabs(bytesA - bytesB) / 4;
    // Dividing by the smaller byte count: the example above, differing everywhere, gives 90 / 400
    // = 0.225.
    return float(count) / float(std::min(bytesA, bytesB));
}

bool OnGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString DefaultProjectFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Quillora");
}

QString MakeWritableFolder(const QString &folder)
{
    // An absolute path makes the climb below end at the root.
    const QString wanted = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(wanted).isDir() && !QDir().mkpath(wanted)) {
        // mkpath does not say why: climb to the first part that is there and ask the system
        // to make the part below it.
        QString missing;
        QString existing = wanted;
        // path() of the root is the root itself, which stops the loop. For /a/b/c with only /a
        // present, missing ends as /a/b.
        while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).path()) {
            missing = existing;
            existing = QFileInfo(existing).path();
        }
        if (!QFileInfo(existing).isDir())
            return qt_error_string(ENOTDIR);
        // Making just that one level lets mkdir report in errno why it failed.
        if (!missing.isEmpty() && ::mkdir(QFile::encodeName(missing).constData(), 0777) != 0)
            return qt_error_string(errno);
        // The first level was made, yet the rest still failed, and no reason is known.
        if (!QDir().mkpath(wanted))
            return qt_error_string(EIO);
    }
    // Permission to write is checked even when the folder was there already.
    if (::access(QFile::encodeName(wanted).constData(), W_OK) != 0)
        return qt_error_string(errno);
    return QString();
}

QString WritableFolderRefusal(const QString &folder)
{
    // The nearest part that is there decides: the rest would be made inside it.
    QString existing = QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo::exists(existing) && existing != QFileInfo(existing).path())
        existing = QFileInfo(existing).path();
    if (!QFileInfo(existing).isDir())
        return qt_error_string(ENOTDIR);
    if (::access(QFile::encodeName(existing).constData(), W_OK) != 0)
        return qt_error_string(errno);
    return QString();
}
