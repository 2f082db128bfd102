#include "gformfactory.h"

#include "gstandinform.h"

#include <atomic>

namespace {

std::atomic<GFormFactory::Creator> s_creators[3] = {{nullptr}, {nullptr}, {nullptr}};

} // namespace

void GFormFactory::Register(FormKind kind, Creator creator)
{
    // Kinds outside the three slots are ignored, which keeps the index inside the array.
    if (kind >= GlyphForm && kind <= TranslationForm)
        s_creators[kind].store(creator);
}

GForm *GFormFactory::Create(FormKind kind, QWidget *parent)
{
    if (kind >= GlyphForm && kind <= TranslationForm) {
        if (Creator creator = s_creators[kind].load()) {
            if (GForm *form = creator(parent))
                return form;
        }
    }
    switch (kind) {
    case GlyphForm:
        // The glyph form needs a glyph and commits it on close.
        return new GStandInForm(ActionGlyphCommitted, true, parent);
    case WordForm:
    case TranslationForm:
    default:
        return new GStandInForm(-1, false, parent);
    }
}
