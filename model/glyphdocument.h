#pragma once

#include "projectdocument.h"

#include <QList>
#include <QRectF>
#include <QSet>

class GGraphicsItem;
class qGlyph;
class qGlyphWord;
class qGlyphTranslation;
class qImageArea;
namespace Norvane {
class Language;
}

// Base of the documents whose pages carry the user's work (image and PDF documents). Owns
// the glyphs, words, translations and erased image areas placed on its pages, and answers
// which of them lie inside a page rectangle by asking the tab that shows it.
class GlyphDocument : public ProjectDocument
{
public:
    GlyphDocument(const char *path, const char *type, Project *owner);
    // Deletes every object of the four lists.
    ~GlyphDocument() override;

    bool IsGlyphDocument() override;
    // For the whole document (page below 0) the size stored under "VIEW"; (0, 0) for a page.
    QSize GetSize(int page) override;
    // Stores the factor and rescales every object by it.
    virtual void SetScale(double factor);

    // Appends the chain that starts at glyph and links the document's glyphs in one chain.
    void AddGlyphs(qGlyph *glyph);
    // Appends each word of a null-terminated array.
    void AddWords(qGlyphWord **words);
    void AddTranslation(qGlyphTranslation *translation);
    void AddImageArea(qImageArea *area);

    // Whether the document holds the object (adds of an object it holds add nothing).
    bool HoldsGlyph(qGlyph *glyph) const { return glyph && m_heldGlyphs.contains(glyph); }
    bool HoldsWord(qGlyphWord *word) const { return word && m_words.contains(word); }
    bool HoldsTranslation(qGlyphTranslation *translation) const
    {
        return translation && m_translations.contains(translation);
    }
    bool HoldsImageArea(qImageArea *area) const { return area && m_imageAreas.contains(area); }
    // Take the object out of its list and delete it; an object the document does not hold
    // is left alone.
    void RemoveGlyph(qGlyph *glyph);
    void RemoveWord(qGlyphWord *word);
    void RemoveTranslation(qGlyphTranslation *translation);
    void RemoveImageArea(qImageArea *area);

    // Position in the list; the list's length when absent.
    int IndexOfGlyph(qGlyph *glyph) const;
    int IndexOfWord(qGlyphWord *word) const;
    int IndexOfTranslation(qGlyphTranslation *translation) const;

    // The objects whose scene items the showing tab finds in a page area, in its order;
    // empty without a tab. May be called from any thread.
    void GlyphsInArea(const QRectF &area, QList<qGlyph *> &out);
    void WordsInArea(const QRectF &area, QList<qGlyphWord *> &out);
    void TranslationsInArea(const QRectF &area, QList<qGlyphTranslation *> &out);
    void ImageAreasInArea(const QRectF &area, QList<qImageArea *> &out);
    bool HasLanguageInArea(const QRectF &area, Norvane::Language *language);

    void SetView(int width, int height);
    double GetScale() const { return m_scale; }

    const QList<qGlyph *> &Glyphs() const { return m_glyphs; }
    const QList<qGlyphWord *> &Words() const { return m_words; }
    const QList<qGlyphTranslation *> &Translations() const { return m_translations; }
    const QList<qImageArea *> &ImageAreas() const { return m_imageAreas; }

    // Which model object a scene item shows (a qGlyph* for kind 1, qGlyphWord* for 2,
    // qGlyphTranslation* for 3, qImageArea* for 6), or null. The views install it: the
    // items are made above the model.
    using ItemObjectReader = void *(*)(GGraphicsItem *item, int itemKind);
    static void SetItemObjectReader(ItemObjectReader reader);

private:
    template<class T> void ObjectsInArea(const QRectF &area, int itemKind, QList<T *> &out);

    QList<qGlyph *> m_glyphs;
    // The same glyphs, for the membership test of every add: keeps adding one by one linear.
    QSet<qGlyph *> m_heldGlyphs;
    QList<qGlyphWord *> m_words;
    QList<qGlyphTranslation *> m_translations;
    QList<qImageArea *> m_imageAreas;
    double m_scale = 1.0;
};
