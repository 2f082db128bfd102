#include "gtranslaterequest.h"

#include "action.h"
#include "geventmanager.h"
#include "glyphtranslate.h"
#include "gwidget.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <map>
#include <mutex>

namespace {

struct Holds
{
    std::mutex lock;
    std::map<const void *, int> requests;
    std::map<const void *, std::function<void()>> discarded;
};

Holds &State()
{
    static Holds holds;
    return holds;
}

// Deletion happens on the GUI thread, after whatever the engine queued there for it.
void RunOnGuiThread(std::function<void()> work)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    else
        work();
}

void Release(const void *object)
{
    if (!object)
        return;
    std::function<void()> deleter;
    {
        Holds &holds = State();
        std::lock_guard<std::mutex> locker(holds.lock);
        auto it = holds.requests.find(object);
        if (it == holds.requests.end())
            return;
        if (--it->second > 0)
            return;
        holds.requests.erase(it);
        auto gone = holds.discarded.find(object);
        if (gone == holds.discarded.end())
            return;
        deleter = std::move(gone->second);
        holds.discarded.erase(gone);
    }
    RunOnGuiThread(std::move(deleter));
}

void RequestDone(QVariant *data)
{
    GlyphTranslate *request = data ? qvariant_cast<GlyphTranslate *>(*data) : nullptr;
    const void *word = request ? request->word : nullptr;
    const void *translation = request ? request->translation : nullptr;
    DeleteGlyphTranslate(data);
    Release(word);
    Release(translation);
}

void Hold(const void *object)
{
    if (!object)
        return;
    Holds &holds = State();
    std::lock_guard<std::mutex> locker(holds.lock);
    ++holds.requests[object];
}

void Discard(const void *object, std::function<void()> deleter)
{
    if (!object)
        return;
    {
        Holds &holds = State();
        std::lock_guard<std::mutex> locker(holds.lock);
        if (holds.requests.count(object)) {
            holds.discarded[object] = std::move(deleter);
            return;
        }
    }
    deleter();
}

} // namespace

void GTranslateRequest::Post(GWidget *sender, qGlyphWord *word, qGlyphTranslation *translation,
                             Document *document, const std::list<Norvane::Language *> &targets)
{
    auto *request = new GlyphTranslate;
    request->word = word;
    request->translation = translation;
    request->document = document;
    request->targets = targets;
    Hold(word);
    Hold(translation);
    GEventManager::Instance()->Post(Action(ActionTranslate, sender, QVariant::fromValue(request)),
                                    &RequestDone);
}

bool GTranslateRequest::Pending(const void *object)
{
    if (!object)
        return false;
    Holds &holds = State();
    std::lock_guard<std::mutex> locker(holds.lock);
    return holds.requests.count(object) != 0;
}

void GTranslateRequest::Discard(qGlyphWord *word)
{
    ::Discard(word, [word] { delete word; });
}

void GTranslateRequest::Discard(qGlyphTranslation *translation)
{
    ::Discard(translation, [translation] { delete translation; });
}
