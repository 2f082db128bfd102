/*
 * Defines the engine's request and result records, which travel through posts as QVariant pointer
 * payloads. Each Delete function is a completion callback that deletes its record only when the
 * variant holds exactly that pointer type. Recognize and translate-area requests hold their
 * document through DocumentInUse from construction until deletion, via the engine's HoldDocument
 * and ReleaseDocument. GuiWaitBarrier is counted by its holders, so its callback lets go of one
 * hold instead of deleting it.
 */
#include "glyphimagepreview.h"
#include "glyphrecognize.h"
#include "glyphtranslate.h"
#include "glyphtranslatearea.h"
#include "guiwaitbarrier.h"
#include "imagearearesult.h"
#include "imagepreviewresult.h"
#include "textarearesult.h"
#include "wordlookup.h"
#include "wordlookupresult.h"

#include "gselectitem.h"
#include "qglyphengine.h"

#include <QVariant>

namespace {

// The record pointer of the variant when it holds exactly that pointer type, else null.
template<class T> T *Take(QVariant *data)
{
    // The type id is looked up once per record type; only an exact pointer-type match is taken, so
    // a variant holding another type or nothing yields null.
    static const int type = qMetaTypeId<T *>();
    if (!data || data->userType() != type)
        return nullptr;
    return data->value<T *>();
}

template<class T> void Free(QVariant *data)
{
    // Deleting null does nothing, so a mismatched or empty payload frees nothing.
    delete Take<T>(data);
}

} // namespace

// A null item gives itemSerial 0; inUse takes its hold on the document as the record is built.
GlyphRecognize::GlyphRecognize(Norvane::Language *language, Document *document,
                               const QPolygonF &area, GSelectItem *item)
    : language(language)
    , document(document)
    , area(area)
    , item(item)
    , itemSerial(item ? item->Serial() : 0)
    , inUse(document)
{
}

GlyphTranslateArea::GlyphTranslateArea(Norvane::Language *language, Document *document,
                                       const QPolygonF &area, GSelectItem *item)
    : language(language)
    , document(document)
    , area(area)
    , item(item)
    , itemSerial(item ? item->Serial() : 0)
    , inUse(document)
{
}

// Each constructor path ends here in HoldDocument, which the one ReleaseDocument in the destructor
// balances.
DocumentInUse::DocumentInUse(const Document *document)
    : document(document)
{
    qGlyphEngine::HoldDocument(document);
}

// A copy takes a hold of its own rather than sharing one.
DocumentInUse::DocumentInUse(const DocumentInUse &other)
    : DocumentInUse(other.document)
{
}

DocumentInUse &DocumentInUse::operator=(const DocumentInUse &other)
{
    // Holding the new document before releasing the old one, and skipping equal documents, never
    // lets go of a document both sides refer to.
    if (other.document != document) {
        qGlyphEngine::HoldDocument(other.document);
        qGlyphEngine::ReleaseDocument(document);
        document = other.document;
    }
    return *this;
}

DocumentInUse::~DocumentInUse()
{
    qGlyphEngine::ReleaseDocument(document);
}

GlyphImagePreview::GlyphImagePreview(const QImage &image, const char *format, int quality)
    : image(image)
    , format(format)
    , quality(quality)
{
}

GuiWaitBarrier *GuiWaitBarrier::Create()
{
    return new GuiWaitBarrier;
}

void GuiWaitBarrier::Acquire()
{
    // Create starts the count at one for its caller; each further holder adds one.
    m_holders.fetch_add(1, std::memory_order_relaxed);
}

void GuiWaitBarrier::Release()
{
    // fetch_sub returns the prior count: with the worker and the pending action holding (2), the
    // first Release leaves 1, and the second sees 1 and deletes.
    if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void GuiWaitBarrier::Reach()
{
    std::lock_guard<std::mutex> lock(mutex);
    // The count changes under the mutex, so a waiter on condition reads it consistently when
    // woken.
    ++reached;
    condition.notify_all();
}

// Each deleter below frees the record a finished post carried, matched by exact pointer type.
void DeleteGlyphRecognize(QVariant *data)
{
    Free<GlyphRecognize>(data);
}

void DeleteGlyphTranslateArea(QVariant *data)
{
    Free<GlyphTranslateArea>(data);
}

void DeleteGlyphTranslate(QVariant *data)
{
    Free<GlyphTranslate>(data);
}

void DeleteWordLookup(QVariant *data)
{
    Free<WordLookup>(data);
}

void DeleteGlyphImagePreview(QVariant *data)
{
    Free<GlyphImagePreview>(data);
}

void DeleteTextAreaResult(QVariant *data)
{
    Free<TextAreaResult>(data);
}

void DeleteImageAreaResult(QVariant *data)
{
    Free<ImageAreaResult>(data);
}

void DeleteWordLookupResult(QVariant *data)
{
    Free<WordLookupResult>(data);
}

void DeleteImagePreviewResult(QVariant *data)
{
    Free<ImagePreviewResult>(data);
}

void ReleaseGuiWaitBarrier(QVariant *data)
{
    // The barrier is released, not deleted: it goes only if the worker has already let go.
    if (GuiWaitBarrier *barrier = Take<GuiWaitBarrier>(data))
        barrier->Release();
}
