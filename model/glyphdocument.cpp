/*
 * Holds a glyph page's objects: glyphs kept in one chain plus a lookup set, and lists of words,
 * translations and image areas, all freed by the document. Adding skips objects that are already
 * held. Removing detaches an object from the others before it is freed, and words and translations
 * are handed to RequestHolds so that a pending translate request can still name them. The page
 * size is parsed from the "VIEW" value that SetView writes. The area queries ask the showing tab
 * for items of one kind and map them to objects through a process-wide reader, giving an empty
 * list when there is no tab or no reader.
 */
#include "glyphdocument.h"

#include "gtab.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "requestholds.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QThread>

#include <atomic>
#include <list>

namespace {

// Shared by every document and null until SetItemObjectReader is called. The atomic lets any
// thread read it.
std::atomic<GlyphDocument::ItemObjectReader> s_itemReader{nullptr};

// The same number is passed to the tab's item query and to the reader, so both must agree on it.
enum ItemKindNumber { GlyphItem = 1, WordItem = 2, TranslationItem = 3, ImageAreaItem = 6 };

// A translate request may still name the object: it goes once the engine is done with it.
void Drop(qGlyphWord *word)
{
    RequestHolds::Discard(word, [word] { delete word; });
}

void Drop(qGlyphTranslation *translation)
{
    RequestHolds::Discard(translation, [translation] { delete translation; });
}

} // namespace

GlyphDocument::GlyphDocument(const char *path, const char *type, Project *owner)
    : ProjectDocument(path, type, owner)
{
}

GlyphDocument::~GlyphDocument()
{
    // A page that still shows the document closes its form now, while the glyphs, words and
    // translations the form edits still exist: it never writes into them once they are freed.
    GTab *tab = GetTab();
    // The form is closed only on the tab's own thread and only while the tab still shows this
    // document.
    if (tab && tab->document == this && QThread::currentThread() == tab->thread())
        tab->Close();
    // Glyphs and image areas are deleted at once. Words and translations wait in RequestHolds.
    qDeleteAll(m_glyphs);
    for (qGlyphWord *word : qAsConst(m_words))
        Drop(word);
    for (qGlyphTranslation *translation : qAsConst(m_translations))
        Drop(translation);
    qDeleteAll(m_imageAreas);
}

bool GlyphDocument::IsGlyphDocument()
{
    return true;
}

QSize GlyphDocument::GetSize(int page)
{
    // Only the whole-document size is known, so any page index of zero or more gives 0×0. A VIEW
    // of "640 480" gives 640×480, while "640" or "640x480" splits into fewer than two parts and
    // gives 0×0.
    if (page >= 0)
        return QSize(0, 0);
    const char *view = Value("VIEW");
    if (!view)
        return QSize(0, 0);
    const QList<QByteArray> parts = QByteArray(view).split(' ');
    if (parts.size() < 2)
        return QSize(0, 0);
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts.at(0).toInt(&okWidth);
    const int height = parts.at(1).toInt(&okHeight);
    if (!okWidth || !okHeight)
        return QSize(0, 0);
    return QSize(width, height);
}

void GlyphDocument::SetScale(double factor)
{
    m_scale = factor;
    for (qGlyph *glyph : qAsConst(m_glyphs))
        glyph->ScalePoints(factor);
    for (qGlyphWord *word : qAsConst(m_words))
        word->Scale(factor);
    for (qGlyphTranslation *translation : qAsConst(m_translations))
        translation->Scale(factor);
    for (qImageArea *area : qAsConst(m_imageAreas))
        area->Scale(factor);
}

void GlyphDocument::AddGlyphs(qGlyph *glyph)
{
    // New glyphs are linked on after the current last glyph.
    qGlyph *previous = m_glyphs.isEmpty() ? nullptr : m_glyphs.last();
    // The walk ends at the chain's end or where the chain comes back to a glyph the
    // document already holds (the previous last one, one just appended, or any other):
    // a cycle never loops forever and no glyph is owned twice.
    for (qGlyph *current = glyph; current; current = static_cast<qGlyph *>(current->GetNext())) {
        if (m_heldGlyphs.contains(current))
            break;
        if (previous)
            previous->SetNext(current);
        m_glyphs.append(current);
        m_heldGlyphs.insert(current);
        previous = current;
    }
    // The chain's end is cut so it never leads past the held glyphs. Example: with A held, adding
    // B→C→A appends B and C, stops at the held A, and sets C's next to null.
    if (previous)
        previous->SetNext(nullptr);
}

void GlyphDocument::AddWords(qGlyphWord **words)
{
    if (!words)
        return;
    // The array ends at its first null. Words already held are skipped, and a null array does
    // nothing.
    for (qGlyphWord **word = words; *word; ++word) {
        if (!m_words.contains(*word))
            m_words.append(*word);
    }
}

void GlyphDocument::AddTranslation(qGlyphTranslation *translation)
{
    if (translation && !m_translations.contains(translation))
        m_translations.append(translation);
}

void GlyphDocument::AddImageArea(qImageArea *area)
{
    if (area && !m_imageAreas.contains(area))
        m_imageAreas.append(area);
}

void GlyphDocument::RemoveGlyph(qGlyph *glyph)
{
    if (!HoldsGlyph(glyph))
        return;
    // The document's glyphs form one chain: close it over the gap, so no glyph keeps
    // pointing at the deleted one.
    const int index = m_glyphs.indexOf(glyph);
    if (index >= 0) {
        // With the chain A→B→C, removing B links A to C, and removing C sets B's next to null.
        // Removing A only drops it from the list, since no glyph comes before it.
        qGlyph *next = index + 1 < m_glyphs.size() ? m_glyphs.at(index + 1) : nullptr;
        if (index > 0)
            m_glyphs.at(index - 1)->SetNext(next);
        m_glyphs.removeAt(index);
    }
    m_heldGlyphs.remove(glyph);
    // No word may keep pointing at the deleted glyph.
    for (qGlyphWord *word : qAsConst(m_words)) {
        // RemoveGlyph is repeated while it returns 0, so every occurrence of the glyph leaves
        // every word.
        while (word->RemoveGlyph(glyph) == 0) {
        }
    }
    // The glyph is deleted only after the chain and the words no longer point at it.
    delete glyph;
}

void GlyphDocument::RemoveWord(qGlyphWord *word)
{
    if (!HoldsWord(word))
        return;
    m_words.removeAll(word);
    Drop(word);
}

void GlyphDocument::RemoveTranslation(qGlyphTranslation *translation)
{
    if (!HoldsTranslation(translation))
        return;
    m_translations.removeAll(translation);
    Drop(translation);
}

void GlyphDocument::RemoveImageArea(qImageArea *area)
{
    if (!HoldsImageArea(area))
        return;
    m_imageAreas.removeAll(area);
    delete area;
}

int GlyphDocument::IndexOfGlyph(qGlyph *glyph) const
{
    const int index = m_glyphs.indexOf(glyph);
    // An object that is not held gets the list size, one past the last index.
    return index < 0 ? m_glyphs.size() : index;
}

int GlyphDocument::IndexOfWord(qGlyphWord *word) const
{
    const int index = m_words.indexOf(word);
    return index < 0 ? m_words.size() : index;
}

int GlyphDocument::IndexOfTranslation(qGlyphTranslation *translation) const
{
    const int index = m_translations.indexOf(translation);
    return index < 0 ? m_translations.size() : index;
}

template<class T>
void GlyphDocument::ObjectsInArea(const QRectF &area, int itemKind, QList<T *> &out)
{
    // The list is cleared first, so a missing tab or reader leaves it empty.
    out.clear();
    GTab *tab = GetTab();
    const ItemObjectReader reader = s_itemReader.load();
    if (!tab || !reader)
        return;
    std::list<GGraphicsItem *> items;
    tab->GetItemsInArea(area, itemKind, items);
    for (GGraphicsItem *item : items) {
        // Null items, and items the reader maps to null, are skipped. The cast relies on the
        // reader returning an object of the kind that was asked for.
        if (void *object = item ? reader(item, itemKind) : nullptr)
            out.append(static_cast<T *>(object));
    }
}

void GlyphDocument::GlyphsInArea(const QRectF &area, QList<qGlyph *> &out)
{
    ObjectsInArea(area, GlyphItem, out);
}

void GlyphDocument::WordsInArea(const QRectF &area, QList<qGlyphWord *> &out)
{
    ObjectsInArea(area, WordItem, out);
}

void GlyphDocument::TranslationsInArea(const QRectF &area, QList<qGlyphTranslation *> &out)
{
    ObjectsInArea(area, TranslationItem, out);
}

void GlyphDocument::ImageAreasInArea(const QRectF &area, QList<qImageArea *> &out)
{
    ObjectsInArea(area, ImageAreaItem, out);
}

// Checks translations, then word meanings, then each glyph's first candidate, and answers true at
// the first one in the language.
bool GlyphDocument::HasLanguageInArea(const QRectF &area, Norvane::Language *language)
{
    QList<qGlyphTranslation *> translations;
    TranslationsInArea(area, translations);
    for (qGlyphTranslation *translation : qAsConst(translations)) {
        if (translation->GetText(language))
            return true;
    }
    QList<qGlyphWord *> words;
    WordsInArea(area, words);
    for (qGlyphWord *word : qAsConst(words)) {
        if (word->GetMeaning(language))
            return true;
    }
    QList<qGlyph *> glyphs;
    GlyphsInArea(area, glyphs);
    for (qGlyph *glyph : qAsConst(glyphs)) {
        const GlyphCandidate *best = glyph->GetCandidates();
        if (best && best->symbol && best->symbol->GetLanguage() == language)
            return true;
    }
    return false;
}

void GlyphDocument::SetView(int width, int height)
{
    // Written as "width height", the form GetSize parses back: SetView(640, 480) stores "640 480".
    const QByteArray view = QByteArray::number(width) + ' ' + QByteArray::number(height);
    Set("VIEW", view.constData());
}

void GlyphDocument::SetItemObjectReader(ItemObjectReader reader)
{
    // The reader is process-wide and takes effect for every document's area queries.
    s_itemReader.store(reader);
}
