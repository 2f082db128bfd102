#pragma once

#include "gformfactory.h"
#include "gimageviewer.h"

#include <QMap>

class GAreaImageItem;
class GGlyphItem;
class GTranslationItem;
class GWordItem;
class GlyphDocument;
class qGlyph;
class qGlyphTranslation;
class qGlyphWord;
class qImageArea;

// The document tab that shows a glyph document as an editable page: the page picture and,
// above it, one item per glyph, word, translation and erased image area, in four layers.
// It keeps the document's lists and the items in step, opens the editing forms, deletes
// what lies inside a selected area and renders the page with chosen layers. Subclasses
// supply the page picture.
class GQuillora : public GImageViewer
{
    Q_OBJECT

public:
    GQuillora(QWidget *parent, Document *document);
    ~GQuillora() override;

    void HandleAction(const Action &action) override;
    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    void Load() override;
    void SetActive(bool active) override;
    void Render(QPainter *painter, QRectF source, Property<std::string, void *> *options) override;

    // Create the object's item when it has none, then (re)apply its style. Objects the
    // tab's document does not hold get no item.
    void AddGlyphItem(qGlyph *glyph);
    void AddWordItem(qGlyphWord *word);
    void AddTranslationItem(qGlyphTranslation *translation);
    void AddAreaItem(qImageArea *area);
    void RemoveGlyphItem(qGlyph *glyph);
    void RemoveWordItem(qGlyphWord *word);
    void RemoveTranslationItem(qGlyphTranslation *translation);
    void RemoveAreaItem(qImageArea *area);
    void OpenGlyphForm(qGlyph *glyph);
    void OpenWordForm(qGlyphWord *word);
    void OpenTranslationForm(qGlyphTranslation *translation);
    void SelectTranslationItem(qGlyphTranslation *translation);
    void DeleteItemsInArea(QRectF rect);

    // The tab's document when it is a glyph document, else null.
    GlyphDocument *GetGlyphDocument();

    const QMap<qGlyph *, GGlyphItem *> &GlyphItems() const { return glyphItems; }
    const QMap<qGlyphWord *, GWordItem *> &WordItems() const { return wordItems; }
    const QMap<qGlyphTranslation *, GTranslationItem *> &TranslationItems() const
    {
        return translationItems;
    }
    const QMap<qImageArea *, GAreaImageItem *> &AreaItems() const { return areaItems; }
    bool LayerVisible(int layer) const;

protected:
    QMap<qGlyph *, GGlyphItem *> glyphItems;
    QMap<qGlyphWord *, GWordItem *> wordItems;
    QMap<qGlyphTranslation *, GTranslationItem *> translationItems;
    QMap<qImageArea *, GAreaImageItem *> areaItems;
    bool glyphsVisible = true;
    bool wordsVisible = true;
    bool translationsVisible = true;
    bool areasVisible = true;

private:
    void AddGlyphs(qGlyph *first);
    void AddWords(qGlyphWord **words);
    void RemoveTranslation(qGlyphTranslation *translation);
    void WordDropped(qGlyphWord *word);
    void TextErased(struct ImageAreaResult *result);
    void TranslationDone(unsigned code);
    void ClearCurrentIf(GGraphicsItem *item);
    // Closes the attached form and opens a new one of that kind on the object, connected to
    // the object's item (if any) and to this tab.
    void OpenNewForm(GFormFactory::FormKind kind, GGraphicsItem *item, const QVariant &object);

    // Which kind of form is attached and, for the glyph form, the glyph it shows.
    int formKind = -1;
    qGlyph *formGlyph = nullptr;
};
