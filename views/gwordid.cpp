/*
 * Maps word pointers to opaque byte ids and back for drag and drop. Both directions live in one
 * registry that is guarded by a mutex and shared by the whole process. An id is a random key made
 * once per process, then a counter. Registering the same word again returns the id it already has,
 * until Unregister drops both entries.
 */
#include "gwordid.h"

#include <QHash>
#include <QRandomGenerator>

#include <mutex>

const char GWordId::MimeType[] = "application/glyph-word";

namespace {

// A per-process prefix, so an id from another run or process never resolves here.
QByteArray ProcessKey()
{
    static const QByteArray key = [] {
        QByteArray bytes(16, '\0');
        // Four 32-bit values fill the 16 bytes; in hex they become 32 characters.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
        return bytes.toHex();
    }();
    return key;
}

struct Registry
{
    std::mutex lock;
    quint64 serial = 0;
    QHash<QByteArray, qGlyphWord *> words;
    QHash<qGlyphWord *, QByteArray> ids;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

QByteArray GWordId::Register(qGlyphWord *word)
{
    if (!word)
        return QByteArray();
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.ids.constFind(word);
    if (it != r.ids.constEnd())
        return it.value();
    // The counter is never reused, so the id of an unregistered word can never resolve to a later
    // word.
    const QByteArray id = ProcessKey() + ':' + QByteArray::number(++r.serial);
    r.ids.insert(word, id);
    r.words.insert(id, word);
    return id;
}

void GWordId::Unregister(qGlyphWord *word)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const QByteArray id = r.ids.take(word);
    // An empty id means the word was never registered.
    if (!id.isEmpty())
        r.words.remove(id);
}

qGlyphWord *GWordId::Resolve(const QByteArray &id)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.words.value(id, nullptr);
}
