#include "qsymbol.h"

#include "resourcetable.h"

#include <QCoreApplication>
#include <QFile>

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
    QPixmap picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar *>(data), uint(size)))
        return 0x400;
    return AddPixmap(key, picture);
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
    return Set(key, new QPixmap(picture));
}

QPixmap *qSymbol::GetPixmap(unsigned short key) const
{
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
