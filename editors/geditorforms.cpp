/*
 * Registers factories so GFormFactory builds a GGlyphSelection for GlyphForm and a GWordSelection
 * for WordForm, each with the given parent.
 */
#include "geditorforms.h"

#include "gformfactory.h"
#include "gglyphselection.h"
#include "gwordselection.h"

void GEditorForms::Register()
{
    GFormFactory::Register(GFormFactory::GlyphForm,
                           [](QWidget *parent) -> GForm * { return new GGlyphSelection(parent); });
    GFormFactory::Register(GFormFactory::WordForm,
                           [](QWidget *parent) -> GForm * { return new GWordSelection(parent); });
}
