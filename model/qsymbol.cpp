#include "qsymbol.h"

#include "resourcetable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

namespace {

QPixmap *KeepPixmap(QPixmap *picture)
{
    return picture;
}

void DeletePixmap(QPixmap *picture)
{
    delete picture;
}

// Ids travel in action payloads under this name.
const int symbolIdMetaType = qRegisterMetaType<Norvane::Symbol::SymbolId>("Symbol::SymbolId");

// The placeholder's picture in the resource table.
constexpr int NoSymbolResource = 12;

} // namespace

qSymbol::qSymbol(Norvane::Language *owner, const SymbolId *id)
    : Property(KeepPixmap, DeletePixmap)
    , m_language(owner)
{
    if (id)
        m_id = *id;
}

qSymbol::qSymbol()
    : Property(KeepPixmap, DeletePixmap)
{
}

qSymbol::~qSymbol() = default;

const Norvane::Symbol::SymbolId *qSymbol::GetId()
{
    return &m_id;
}

const int *qSymbol::GetCategory()
{
    return &m_category;
}

Norvane::Language *qSymbol::GetLanguage()
{
    return m_language;
}

Norvane::Symbol *qSymbol::SetCategory(const int *index)
{
    if (index)
        m_category = *index;
    return this;
}

int qSymbol::AddPixmapData(unsigned short key, const char *data, int size)
{
    if (!data || size <= 0)
        return 0x400;
    QByteArray bytes(data, size);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return 0x400;
    if (!reader.size().isValid()) {
        // A format that does not tell its size up front is checked by decoding it.
        QPixmap picture;
        if (!picture.loadFromData(bytes))
            return 0x400;
        return AddPixmap(key, picture);
    }
    const bool replaced = Remove(key) == 0 || m_encoded.count(key) != 0;
    m_encoded[key] = bytes;
    return replaced ? 0x20000 : 0;
}

int qSymbol::AddPixmapFile(unsigned short key, const char *path)
{
    if (!path)
        return 0x400;
    QPixmap picture(QString::fromUtf8(path));
    if (picture.isNull())
        return 0x400;
    return AddPixmap(key, picture);
}

Norvane::Symbol *qSymbol::Next()
{
    return m_next;
}

int qSymbol::AddPixmap(unsigned short key, const QPixmap &picture)
{
    const bool pending = m_encoded.erase(key) != 0;
    const int result = Set(key, new QPixmap(picture));
    return pending ? 0x20000 : result;
}

QPixmap *qSymbol::GetPixmap(unsigned short key) const
{
    const auto pending = m_encoded.find(key);
    if (pending != m_encoded.end()) {
        const QByteArray bytes = pending->second;
        m_encoded.erase(pending);
        QPixmap decoded;
        // Bytes whose header passed but whose picture is broken leave no picture.
        if (decoded.loadFromData(bytes))
            const_cast<qSymbol *>(this)->Set(key, new QPixmap(decoded));
    }
    QPixmap *picture = nullptr;
    Get(key, picture);
    return picture;
}

const Norvane::Symbol::SymbolId &ImageSymbolId()
{
    static const auto id = Norvane::Symbol::SymbolId::FromText("0");
    return id;
}

const Norvane::Symbol::SymbolId &NoSymbolId()
{
    static const auto id = Norvane::Symbol::SymbolId::FromText("-1");
    return id;
}

qSymbol *NoSymbol()
{
    static qSymbol placeholder;
    return &placeholder;
}

static void ReleasePlaceholderPictures()
{
    // Pictures must go while the application object still exists.
    NoSymbol()->Clear();
}

int InitPlaceholderSymbol()
{
    static bool cleanupAdded = false;
    if (!cleanupAdded && QCoreApplication::instance()) {
        qAddPostRoutine(ReleasePlaceholderPictures);
        cleanupAdded = true;
    }
    return NoSymbol()->AddPixmapFile(0, ResourceTable[NoSymbolResource]);
}
