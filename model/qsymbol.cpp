#include "qsymbol.h"

#include "commonhelpers.h"
#include "resourcetable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <climits>
#include <cstdint>
#include <vector>

#include <link.h>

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

struct Span
{
    std::uintptr_t begin;
    std::uintptr_t end;
};

// The read-only parts of the program's own image (the object this code is linked into), where
// the compiled-in resources lie.
std::vector<Span> ReadOnlyImage()
{
    struct Search
    {
        std::uintptr_t marker;
        std::vector<Span> spans;
    } search{reinterpret_cast<std::uintptr_t>(&ReadOnlyImage), {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            auto *search = static_cast<Search *>(data);
            std::vector<Span> spans;
            bool ours = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                const Span span{begin, begin + segment.p_memsz};
                ours = ours || (search->marker >= span.begin && search->marker < span.end);
                if (!(segment.p_flags & PF_W))
                    spans.push_back(span);
            }
            if (!ours)
                return 0;
            search->spans = std::move(spans);
            return 1;
        },
        &search);
    return search.spans;
}

// Whether the bytes lie wholly in the program's read-only image: shipped with it, and there
// unchanged for as long as the process runs.
bool Shipped(const char *data, int size)
{
    static const std::vector<Span> image = ReadOnlyImage();
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const auto end = begin + std::uintptr_t(size);
    for (const Span &span : image) {
        if (begin >= span.begin && end <= span.end && begin < end)
            return true;
    }
    return false;
}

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
    if (Shipped(data, size)) {
        // Ours and unchanging for the life of the process: kept where it lies, without a copy,
        // and decoded when first shown. The suite decodes every shipped picture once.
        QByteArray bytes = QByteArray::fromRawData(data, size);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        if (reader.canRead() && reader.size().isValid()) {
            const bool replaced = Remove(key) == 0 || m_encoded.count(key) != 0;
            m_encoded[key] = bytes;
            return replaced ? 0x20000 : 0;
        }
    }
    // From outside (a file, a plug-in's bytes): only a picture that decodes whole is taken.
    QByteArray bytes = QByteArray::fromRawData(data, size);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QImage picture = reader.read();
    if (picture.isNull())
        return 0x400;
    return AddPixmap(key, QPixmap::fromImage(picture));
}

int qSymbol::AddPixmapFile(unsigned short key, const char *path)
{
    if (!path)
        return 0x400;
    const QString name = QString::fromUtf8(path);
    if (name.startsWith(QLatin1String(":/"))) {
        // A shipped resource is taken as its bytes, and so stays encoded until first shown.
        QFile resource(name);
        if (resource.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            if (uchar *bytes = resource.map(0, resource.size())) {
                const int result = AddPixmapData(key, reinterpret_cast<const char *>(bytes),
                                                 int(qMin<qint64>(resource.size(), INT_MAX)));
                resource.unmap(bytes);
                return result;
            }
        }
    }
    QImageReader reader(name);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return 0x400;
    return AddPixmap(key, QPixmap::fromImage(picture));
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
    const bool onGuiThread = OnGuiThread();
    Q_ASSERT_X(onGuiThread, "qSymbol::GetPixmap", "called off the GUI thread");
    if (!onGuiThread) {
        qWarning("qSymbol::GetPixmap is for the GUI thread only; the picture of %s is not given",
                 m_id.Text().c_str());
        return nullptr;
    }
    const auto pending = m_encoded.find(key);
    if (pending != m_encoded.end()) {
        const QByteArray bytes = pending->second;
        m_encoded.erase(pending);
        QPixmap decoded;
        if (decoded.loadFromData(bytes))
            const_cast<qSymbol *>(this)->Set(key, new QPixmap(decoded));
        else
            qWarning("The shipped picture of sign %s cannot be decoded", m_id.Text().c_str());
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
