#pragma once

class GForm;
class QWidget;

// How the page views make the editing forms they open: the glyph properties form
// (GGlyphSelection), the word builder (GWordSelection) and the translation builder
// (GTranslationSelection). The forms live above the views, so start-up registers their
// creators here; until then a stand-in form is made.
class GFormFactory
{
public:
    enum FormKind { GlyphForm = 0, WordForm = 1, TranslationForm = 2 };
    using Creator = GForm *(*)(QWidget *parent);

    // Null brings back the stand-in for that kind.
    static void Register(FormKind kind, Creator creator);
    // A new form of that kind with the given parent; never null.
    static GForm *Create(FormKind kind, QWidget *parent);
};
