#include "gtranslaterequest.h"

#include "action.h"
#include "geventmanager.h"
#include "glyphtranslate.h"
#include "gwidget.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "settings.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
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

// Work waiting for the GUI thread. It is handed over under this lock rather than inside
// Qt's queued call, whose own locking the thread checker cannot see.
struct GuiQueue
{
    std::mutex lock;
    std::deque<std::function<void()>> work;
};

GuiQueue &PendingOnGui()
{
    static GuiQueue queue;
    return queue;
}

// Deletion happens on the GUI thread, after whatever the engine queued there for it. Each
// queued call runs the oldest waiting piece, so the order of the calls is kept.
void RunOnGuiThread(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    {
        GuiQueue &queue = PendingOnGui();
        std::lock_guard<std::mutex> locker(queue.lock);
        queue.work.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            std::function<void()> next;
            {
                GuiQueue &queue = PendingOnGui();
                std::lock_guard<std::mutex> locker(queue.lock);
                if (queue.work.empty())
                    return;
                next = std::move(queue.work.front());
                queue.work.pop_front();
            }
            if (next)
                next();
        },
        Qt::QueuedConnection);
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

std::list<Norvane::Language *> GTranslateRequest::OptionTargets()
{
    std::list<Norvane::Language *> targets;
    Settings *settings = Settings::Instance();
    if (const StringProperty *options = settings ? settings->translateOptions : nullptr) {
        qGlyphManager *manager = qGlyphManager::Instance();
        for (const auto &entry : *options) {
            if (Norvane::Language *language = manager->GetLanguage(entry.first.c_str()))
                targets.push_back(language);
        }
    }
    return targets;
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
