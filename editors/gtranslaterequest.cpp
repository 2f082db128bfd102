/*
 * Posts translate actions on the event bus with a GlyphTranslate payload. The word, translation
 * and document stay held for as long as the request exists. RequestDone, which the bus is given
 * with the post, reads those pointers from the payload before freeing it, then releases all three.
 * Pending and Discard forward to RequestHolds, and Discard supplies the deletion to run once
 * nothing holds the object. OptionTargets maps each translator-option key to a known language.
 */
#include "gtranslaterequest.h"

#include "action.h"
#include "geventmanager.h"
#include "glyphtranslate.h"
#include "gwidget.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "requestholds.h"
#include "settings.h"

namespace {

void RequestDone(QVariant *data)
{
    GlyphTranslate *request = data ? qvariant_cast<GlyphTranslate *>(*data) : nullptr;
    // The pointers are copied out first, because the payload is gone once DeleteGlyphTranslate
    // returns.
    const void *word = request ? request->word : nullptr;
    const void *translation = request ? request->translation : nullptr;
    const Document *document = request ? request->document : nullptr;
    DeleteGlyphTranslate(data);
    RequestHolds::Release(word);
    RequestHolds::Release(translation);
    qGlyphEngine::ReleaseDocument(document);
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
    // Each Hold here pairs with one Release in RequestDone.
    RequestHolds::Hold(word);
    RequestHolds::Hold(translation);
    // The document stays while the request waits in the pool, not only while it runs.
    qGlyphEngine::HoldDocument(document);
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
            // Keys the manager does not know as a language name are skipped.
            if (Norvane::Language *language = manager->GetLanguage(entry.first.c_str()))
                targets.push_back(language);
        }
    }
    return targets;
}

bool GTranslateRequest::Pending(const void *object)
{
    return RequestHolds::Pending(object);
}

void GTranslateRequest::Discard(qGlyphWord *word)
{
    RequestHolds::Discard(word, [word] { delete word; });
}

void GTranslateRequest::Discard(qGlyphTranslation *translation)
{
    RequestHolds::Discard(translation, [translation] { delete translation; });
}
