/*
 * Keeps a glyph document's model objects (glyphs, words, translations, image areas) and their
 * scene items in step, one item per object in four maps, and opens at most one editing form at a
 * time for them. Actions arrive through HandleAction, which checks that the document holds the
 * object before it adds, opens or removes anything. Removal tells dependent items first, clears
 * the current item and closes the form, and only then deletes the item and the model object. Layer
 * visibility comes from settings on activation and from the options during Render, which puts the
 * previous state back afterwards.
 */
#include "gquillora.h"

#include "gareaimageitem.h"
#include "geventmanager.h"
#include "gform.h"
#include "gformfactory.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "glyphdocument.h"
#include "gpresenter.h"
#include "gselectitem.h"
#include "gtranslationitem.h"
#include "gtranslationviewbase.h"
#include "gworditem.h"
#include "imagearearesult.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "qlanguage.h"
#include "results.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "utils.h"

#include <QGraphicsProxyWidget>
#include <QSet>

#include <cstring>

namespace {

// Registering at static initialisation lets these pointer types travel in queued actions; the
// constructor mentions the array so it is not dropped as unused.
const int s_metaTypes[] = {
    qRegisterMetaType<qImageArea *>("qImageArea*"),
    qRegisterMetaType<ImageAreaResult *>("ImageAreaResult*"),
    qRegisterMetaType<qGlyphWord *>("qGlyphWord*"),
};

// Which model object a page item shows, for the document's area queries.
void *ObjectOfItem(GGraphicsItem *item, int itemKind)
{
    // The item must be of the class the kind names; a mismatch or an unknown kind gives null.
    switch (itemKind) {
    case ItemKindGlyph:
        if (auto *glyph = qobject_cast<GGlyphItem *>(item))
            return glyph->Glyph();
        break;
    case ItemKindWord:
        if (auto *word = qobject_cast<GWordItem *>(item))
            return word->Word();
        break;
    case ItemKindTranslation:
        if (auto *translation = qobject_cast<GTranslationItem *>(item))
            return translation->Translation();
        break;
    case ItemKindImageArea:
        if (auto *area = qobject_cast<GAreaImageItem *>(item))
            return area->Area();
        break;
    default:
        break;
    }
    return nullptr;
}

struct Layer
{
    int number;
    const char *key;
    int removeKind;
};

// The order glyph, word, translation, image area is the order of deletion, activation and
// rendering; the key serves as settings name, style key and render option name at once.
const Layer s_layers[] = {
    {ItemKindGlyph, StyleKey::gGlyphSettings, ActionGlyphDeleted},
    {ItemKindWord, StyleKey::gWordSettings, ActionWordDeleted},
    {ItemKindTranslation, StyleKey::gTranslationSettings, ActionRemoveTranslation},
    {ItemKindImageArea, StyleKey::gAreaImageSettings, ActionRemoveAreaImage},
};

// The settings' value of a layer key, or null when absent.
const char *LayerSetting(const char *key)
{
    return Settings::Instance()->Value(key);
}

template<class T> StyleBag *Bag(StyleBag &bag, const char *key, const T &value)
{
    // The bag is the caller's own, so the returned pointer is only valid while that bag lives.
    bag.Set(key, QVariant::fromValue(value));
    return &bag;
}

} // namespace

GQuillora::GQuillora(QWidget *parent, Document *document)
    : GImageViewer(parent, document)
{
    Q_UNUSED(s_metaTypes);
    // Lets the glyph document find the model object behind a page item for its area queries.
    GlyphDocument::SetItemObjectReader(&ObjectOfItem);
}

GQuillora::~GQuillora()
{
    // The form commits through this page while its items and document are still whole.
    CloseForm();
    // The scene does not own the translation items' proxies' owners.
    const QList<GTranslationItem *> translations = translationItems.values();
    // The map is emptied before any item is deleted, so it never holds an entry for a deleted
    // item.
    translationItems.clear();
    for (GTranslationItem *item : translations) {
        ClearCurrentIf(item);
        delete item;
    }
    glyphItems.clear();
    wordItems.clear();
    // Glyph, word and area items are only forgotten here, not deleted.
    areaItems.clear();
}

GlyphDocument *GQuillora::GetGlyphDocument()
{
    // Any other document, or none, gives null, and every add, remove and delete path then does
    // nothing.
    if (!document || !document->IsGlyphDocument())
        return nullptr;
    return static_cast<GlyphDocument *>(document);
}

bool GQuillora::LayerVisible(int layer) const
{
    switch (layer) {
    case ItemKindGlyph:
        return glyphsVisible;
    case ItemKindWord:
        return wordsVisible;
    case ItemKindTranslation:
        return translationsVisible;
    case ItemKindImageArea:
        return areasVisible;
    default:
        // Kinds outside the four layers count as hidden.
        return false;
    }
}

void GQuillora::ClearCurrentIf(GGraphicsItem *item)
{
    if (item && currentItem == item)
        currentItem = nullptr;
}

// ---- items ------------------------------------------------------------------------------

void GQuillora::AddGlyphItem(qGlyph *glyph)
{
    GlyphDocument *doc = GetGlyphDocument();
    // Objects the document does not hold get no item.
    if (!doc || !doc->HoldsGlyph(glyph))
        return;
    // An existing item is only re-styled, so calling this twice for the same glyph keeps one item.
    GGlyphItem *item = glyphItems.value(glyph, nullptr);
    if (!item) {
        item = new GGlyphItem(GetGraphicsView(), QPointF(0, 0));
        ConnectActions(item, this);
        glyphItems.insert(glyph, item);
        // New items take the layer's current visibility; existing ones keep theirs.
        item->setVisible(glyphsVisible);
    }
    GGlyphItemProp style
        = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
    style.glyph = glyph;
    StyleBag bag;
    item->ApplySettings(Bag(bag, StyleKey::gGlyphSettings, style));
}

void GQuillora::AddWordItem(qGlyphWord *word)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc || !doc->HoldsWord(word))
        return;
    GWordItem *item = wordItems.value(word, nullptr);
    if (!item) {
        item = new GWordItem(GetGraphicsView(), QPointF(0, 0));
        ConnectActions(item, this);
        wordItems.insert(word, item);
        item->setVisible(wordsVisible);
    }
    GWordItemProp style = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    style.word = word;
    // The word item gets the glyph item map itself, not a copy, so it sees later glyph additions
    // and removals.
    style.glyphItems = &glyphItems;
    StyleBag bag;
    item->ApplySettings(Bag(bag, StyleKey::gWordSettings, style));
}

void GQuillora::AddTranslationItem(qGlyphTranslation *translation)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc || !doc->HoldsTranslation(translation))
        return;
    GTranslationItem *item = translationItems.value(translation, nullptr);
    const bool fresh = !item;
    if (fresh) {
        item = new GTranslationItem(GetGraphicsView(), QPointF(0, 0));
        ConnectActions(item, this);
        translationItems.insert(translation, item);
    }
    GTranslationItemProp style
        = qvariant_cast<GTranslationItemProp>(StyleRegistry::Get(StyleKey::gTranslationSettings));
    style.translation = translation;
    style.wordItems = &wordItems;
    StyleBag bag;
    item->ApplySettings(Bag(bag, StyleKey::gTranslationSettings, style));
    // Translation items are shown and hidden through their View, and only a new one takes the
    // layer flag.
    if (fresh && item->View())
        item->View()->setVisible(translationsVisible);
}

void GQuillora::AddAreaItem(qImageArea *area)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc || !doc->HoldsImageArea(area))
        return;
    GAreaImageItem *item = areaItems.value(area, nullptr);
    if (!item) {
        item = new GAreaImageItem(GetGraphicsView(), QPointF(0, 0));
        ConnectActions(item, this);
        areaItems.insert(area, item);
        item->setVisible(areasVisible);
    }
    GAreaImageItemProp style
        = qvariant_cast<GAreaImageItemProp>(StyleRegistry::Get(StyleKey::gAreaImageSettings));
    style.area = area;
    StyleBag bag;
    item->ApplySettings(Bag(bag, StyleKey::gAreaImageSettings, style));
}

void GQuillora::RemoveGlyphItem(qGlyph *glyph)
{
    if (!glyph)
        return;
    const Action dropGlyph(ActionGlyphDeleted, this, QVariant::fromValue(glyph));
    // Each word item learns of the glyph's removal while the glyph item still exists.
    for (GWordItem *word : qAsConst(wordItems))
        word->HandleAction(dropGlyph);
    // Only a glyph form showing this very glyph is closed; other forms stay open.
    if (formKind == GFormFactory::GlyphForm && formGlyph == glyph) {
        CloseForm();
        formGlyph = nullptr;
    }
    GGlyphItem *item = glyphItems.take(glyph);
    ClearCurrentIf(item);
    delete item;
}

void GQuillora::RemoveWordItem(qGlyphWord *word)
{
    if (!word)
        return;
    const Action dropWord(ActionWordDeleted, this, QVariant::fromValue(word));
    for (GTranslationItem *translation : qAsConst(translationItems))
        translation->HandleAction(dropWord);
    // Any open form closes, whatever it edits.
    CloseForm();
    GWordItem *item = wordItems.take(word);
    ClearCurrentIf(item);
    delete item;
}

void GQuillora::RemoveTranslationItem(qGlyphTranslation *translation)
{
    GTranslationItem *item = translationItems.value(translation, nullptr);
    if (!item)
        return;
    ClearCurrentIf(item);
    CloseForm();
    // The current item and the form are cleared before the item leaves the map and is deleted.
    translationItems.remove(translation);
    delete item;
}

void GQuillora::RemoveAreaItem(qImageArea *area)
{
    GAreaImageItem *item = area ? areaItems.value(area, nullptr) : nullptr;
    if (!item)
        return;
    ClearCurrentIf(item);
    CloseForm();
    areaItems.remove(area);
    delete item;
}

// ---- forms ------------------------------------------------------------------------------

void GQuillora::OpenNewForm(GFormFactory::FormKind kind, GGraphicsItem *item,
                            const QVariant &object)
{
    // The old form is closed before the new one is made, so the page never holds two.
    CloseForm();
    GForm *created = GFormFactory::Create(kind, GPresenter::MainWindow());
    if (item)
        ConnectActions(created, item);
    ConnectActions(created, this);
    created->Open(object);
    SetForm(created);
    formKind = kind;
    // Cleared here because only OpenGlyphForm sets it again, after this call.
    formGlyph = nullptr;
}

void GQuillora::OpenGlyphForm(qGlyph *glyph)
{
    if (!glyph)
        return;
    // An open glyph form is reused: its connection moves from the old glyph's item to the new
    // glyph's item and it is reopened on the new glyph.
    if (form && formKind == GFormFactory::GlyphForm) {
        if (GGlyphItem *old = glyphItems.value(formGlyph, nullptr))
            DisconnectActions(form, old);
        if (GGlyphItem *item = glyphItems.value(glyph, nullptr))
            ConnectActions(form, item);
        formGlyph = glyph;
        form->Open(QVariant::fromValue(glyph));
        return;
    }
    OpenNewForm(GFormFactory::GlyphForm, glyphItems.value(glyph, nullptr),
                QVariant::fromValue(glyph));
    formGlyph = glyph;
}

void GQuillora::OpenWordForm(qGlyphWord *word)
{
    OpenNewForm(GFormFactory::WordForm, wordItems.value(word, nullptr), QVariant::fromValue(word));
}

void GQuillora::OpenTranslationForm(qGlyphTranslation *translation)
{
    OpenNewForm(GFormFactory::TranslationForm, translationItems.value(translation, nullptr),
                QVariant::fromValue(translation));
}

void GQuillora::SelectTranslationItem(qGlyphTranslation *translation)
{
    GTranslationItem *item = translationItems.value(translation, nullptr);
    // A translation without an item passes null, which the base handler receives as the clicked
    // item.
    GImageViewer::HandleAction(
        Action(ActionAreaImageClicked, this, QVariant::fromValue<GGraphicsItem *>(item)));
}

// ---- deleting an area's items ------------------------------------------------------------

void GQuillora::DeleteItemsInArea(QRectF rect)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc)
        return;
    bool asked = false;
    for (const Layer &layer : s_layers) {
        // A layer whose setting begins with "false" is skipped; a missing setting counts as
        // enabled.
        const char *value = LayerSetting(layer.key);
        if (value && std::strncmp(value, "false", 5) == 0)
            continue;
        if (!asked) {
            asked = true;
            // The question is asked once, before the first enabled layer, and a true answer stops
            // everything; with every layer disabled nothing is asked.
            if (ShowResult(ResultAskDeleteSelection | ResultSelectionHoldsItems, nullptr, this))
                return;
        }
        switch (layer.number) {
        case ItemKindGlyph: {
            QList<qGlyph *> found;
            doc->GlyphsInArea(rect, found);
            for (qGlyph *each : qAsConst(found))
                HandleAction(Action(layer.removeKind, this, QVariant::fromValue(each)));
            break;
        }
        case ItemKindWord: {
            QList<qGlyphWord *> found;
            doc->WordsInArea(rect, found);
            for (qGlyphWord *each : qAsConst(found))
                HandleAction(Action(layer.removeKind, this, QVariant::fromValue(each)));
            break;
        }
        case ItemKindTranslation: {
            QList<qGlyphTranslation *> found;
            doc->TranslationsInArea(rect, found);
            for (qGlyphTranslation *each : qAsConst(found))
                HandleAction(Action(layer.removeKind, this, QVariant::fromValue(each)));
            break;
        }
        case ItemKindImageArea: {
            QList<qImageArea *> found;
            doc->ImageAreasInArea(rect, found);
            for (qImageArea *each : qAsConst(found))
                HandleAction(Action(layer.removeKind, this, QVariant::fromValue(each)));
            break;
        }
        default:
            break;
        }
    }
}

// ---- layers, language, activation, rendering ---------------------------------------------

void GQuillora::SetLayerVisible(int layer, bool visible)
{
    switch (layer) {
    case ItemKindGlyph:
        // The flag is stored too, so items made later take it.
        glyphsVisible = visible;
        for (GGlyphItem *item : qAsConst(glyphItems))
            item->setVisible(visible);
        break;
    case ItemKindWord:
        wordsVisible = visible;
        for (GWordItem *item : qAsConst(wordItems))
            item->setVisible(visible);
        break;
    case ItemKindTranslation:
        translationsVisible = visible;
        for (GTranslationItem *item : qAsConst(translationItems)) {
            if (item->View())
                item->View()->setVisible(visible);
        }
        break;
    case ItemKindImageArea:
        areasVisible = visible;
        for (GAreaImageItem *item : qAsConst(areaItems))
            item->setVisible(visible);
        break;
    default:
        break;
    }
}

void GQuillora::SetLanguage(Norvane::Language *language)
{
    GWordItemProp words = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    // The word is left null so the bag carries only the language to every word item.
    words.word = nullptr;
    words.language = language;
    StyleBag wordBag;
    Bag(wordBag, StyleKey::gWordSettings, words);
    for (GWordItem *item : qAsConst(wordItems))
        item->ApplySettings(&wordBag);

    GTranslationItemProp translations
        = qvariant_cast<GTranslationItemProp>(StyleRegistry::Get(StyleKey::gTranslationSettings));
    translations.translation = nullptr;
    translations.language = language;
    StyleBag translationBag;
    Bag(translationBag, StyleKey::gTranslationSettings, translations);
    for (GTranslationItem *item : qAsConst(translationItems))
        item->ApplySettings(&translationBag);
}

void GQuillora::Load()
{
    GImageViewer::Load();
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc)
        return;
    // Glyphs first, then words, then translations: word styles point at the glyph item map and
    // translation styles at the word item map, so each is filled before its users are styled.
    for (qGlyph *glyph : doc->Glyphs())
        AddGlyphItem(glyph);
    for (qGlyphWord *word : doc->Words())
        AddWordItem(word);
    for (qGlyphTranslation *translation : doc->Translations())
        AddTranslationItem(translation);
    for (qImageArea *area : doc->ImageAreas())
        AddAreaItem(area);
}

void GQuillora::SetActive(bool active)
{
    GTab::SetActive(active);
    if (!active) {
        Deactivate();
        return;
    }
    for (const Layer &layer : s_layers) {
        if (const char *value = LayerSetting(layer.key))
            SetLayerVisible(layer.number, std::strncmp(value, "true", 4) == 0);
    }
}

void GQuillora::Render(QPainter *painter, QRectF source, Property<std::string, void *> *options)
{
    bool remembered[4];
    for (int i = 0; i < 4; ++i) {
        const Layer &layer = s_layers[i];
        remembered[i] = LayerVisible(layer.number);
        void *wanted = nullptr;
        // A layer is shown only when the options carry its key with a non-null pointer; without
        // options every layer is hidden for the render.
        const bool has = options && options->Get(layer.key, wanted) == 0;
        const bool show = has && wanted;
        // For example, options holding only a non-null glyph entry show glyphs and hide the other
        // three layers while rendering.
        if (show != remembered[i])
            SetLayerVisible(layer.number, show);
    }
    void *language = nullptr;
    const bool languageSet = options && options->Get("language", language) == 0;
    if (languageSet)
        SetLanguage(static_cast<Norvane::Language *>(language));
    GImageViewer::Render(painter, source, options);
    for (int i = 0; i < 4; ++i) {
        // Only layers the render changed are set back, so the flags end as they were remembered.
        if (LayerVisible(s_layers[i].number) != remembered[i])
            SetLayerVisible(s_layers[i].number, remembered[i]);
    }
    if (languageSet)
        SetLanguage(nullptr);
}

// ---- actions ----------------------------------------------------------------------------

void GQuillora::AddGlyphs(qGlyph *first)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!first || !doc)
        return;
    // The document takes the whole chain before items are made, so AddGlyphItem's membership check
    // finds each glyph.
    doc->AddGlyphs(first);
    QSet<qGlyph *> seen;
    // The seen set stops the walk when the chain loops back onto a glyph already handled.
    for (qGlyph *glyph = first; glyph && !seen.contains(glyph);
         glyph = static_cast<qGlyph *>(glyph->GetNext())) {
        seen.insert(glyph);
        AddGlyphItem(glyph);
    }
}

void GQuillora::AddWords(qGlyphWord **words)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!words || !doc)
        return;
    doc->AddWords(words);
    // The array ends at its first null entry.
    for (qGlyphWord **word = words; *word; ++word)
        AddWordItem(*word);
}

void GQuillora::RemoveTranslation(qGlyphTranslation *translation)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc)
        return;
    if (!translation) {
        // The current translation item, with its translation.
        auto *item = qobject_cast<GTranslationItem *>(currentItem);
        if (!item)
            return;
        translation = item->Translation();
        // The current item is used only when the map still links its translation to that same
        // item.
        if (translationItems.value(translation, nullptr) != item)
            return;
    }
    if (!doc->HoldsTranslation(translation))
        return;
    // The item goes before the document drops the translation, so no item outlives its object.
    RemoveTranslationItem(translation);
    doc->RemoveTranslation(translation);
}

void GQuillora::WordDropped(qGlyphWord *word)
{
    if (!word)
        return;
    int position[2] = {0, 0};
    word->GetPosition(position);
    // The copy is made at the dropped word's own position.
    qGlyphWord *copy = word->CloneAt(position[0], position[1]);
    if (!copy)
        return;
    const std::vector<WordGlyph> &entries = copy->Glyphs();
    for (size_t i = 0; i < entries.size(); ++i) {
        // The copy's glyphs are chained in word order, the last one ending the chain, so AddGlyphs
        // can walk them from the first.
        if (entries[i].glyph)
            entries[i].glyph->SetNext(i + 1 < entries.size() ? entries[i + 1].glyph : nullptr);
    }
    // Back to this page's document, whichever page is current when they arrive.
    GEventManager *bus = GEventManager::Instance();
    auto *first = entries.empty() ? nullptr : static_cast<qGlyph *>(entries.front().glyph);
    // The glyphs are posted before the words, so the glyphs are added ahead of the words that use
    // them.
    if (first)
        bus->Post(Action(ActionAddGlyphs, this, QVariant::fromValue(first),
                         reinterpret_cast<QObject *>(document)));
    // A two-entry array ending in null, which is what AddWords expects; DeleteGlyphWordArray is
    // passed to the post for freeing it.
    auto **array = new qGlyphWord *[2] { copy, nullptr };
    bus->Post(Action(ActionAddWords, this, QVariant::fromValue(array),
                     reinterpret_cast<QObject *>(document)),
              &DeleteGlyphWordArray);
}

void GQuillora::TextErased(ImageAreaResult *result)
{
    GlyphDocument *doc = GetGlyphDocument();
    if (!doc || !result || result->outline.isEmpty())
        return;
    // Points go onto the page before they become unsigned: a point left of or above the
    // page (or past it) stops at its border instead of wrapping round.
    const QRectF page = GetGraphicsView()->sceneRect();
    // A scene of zero width or height gives a limit of 1e9, so only negative coordinates are
    // clamped.
    const double right = page.width() > 0 ? page.right() : 1e9;
    const double bottom = page.height() > 0 ? page.bottom() : 1e9;
    GlyphPoint *head = nullptr;
    GlyphPoint **tail = &head;
    for (const QPointF &p : result->outline) {
        // A point at -5 with an origin of 0 becomes 0 instead of a huge unsigned number.
        const double x = qBound(0.0, p.x() + result->origin.x(), right);
        const double y = qBound(0.0, p.y() + result->origin.y(), bottom);
        *tail = new GlyphPoint{unsigned(x), unsigned(y), nullptr};
        tail = &(*tail)->next;
    }
    const QPixmap picture = result->image ? QPixmap::fromImage(*result->image) : QPixmap();
    auto *area = new qImageArea(head, 0, 0, picture);
    // The point list is freed right after the area is built from it.
    while (head) {
        GlyphPoint *next = head->next;
        delete head;
        head = next;
    }
    doc->AddImageArea(area);
    AddAreaItem(area);
}

void GQuillora::TranslationDone(unsigned code)
{
    // Code 0 leaves the form open and shows nothing.
    if (code == 0)
        return;
    CloseForm();
    // Any other code closes the form; every one except 0x50 is also shown once.
    if (code != 0x50)
        Utils::Instance()->ShowResultOnce(int(code), true, true);
}

void GQuillora::HandleAction(const Action &action)
{
    GlyphDocument *doc = GetGlyphDocument();
    switch (action.kind) {
    case ActionGlyphSelected: {
        auto *glyph = qvariant_cast<qGlyph *>(action.data);
        if (doc && doc->HoldsGlyph(glyph))
            OpenGlyphForm(glyph);
        break;
    }
    case ActionGlyphCommitted:
        AddGlyphItem(qvariant_cast<qGlyph *>(action.data));
        break;
    case ActionWordSelected: {
        auto *word = qvariant_cast<qGlyphWord *>(action.data);
        if (doc && doc->HoldsWord(word))
            OpenWordForm(word);
        break;
    }
    case ActionWordSaved:
        AddWordItem(qvariant_cast<qGlyphWord *>(action.data));
        break;
    case ActionWordDeleted: {
        auto *word = qvariant_cast<qGlyphWord *>(action.data);
        if (doc && doc->HoldsWord(word)) {
            RemoveWordItem(word);
            doc->RemoveWord(word);
        }
        break;
    }
    case ActionNewWord: {
        auto *word = qvariant_cast<qGlyphWord *>(action.data);
        // A null word still opens the word form; a non-null one must belong to this document.
        if (!word || (doc && doc->HoldsWord(word)))
            OpenWordForm(word);
        break;
    }
    case ActionRemoveAreaImage: {
        auto *area = qvariant_cast<qImageArea *>(action.data);
        if (doc && doc->HoldsImageArea(area)) {
            // Drawing mode ends before the area item goes.
            EndDrawing();
            RemoveAreaItem(area);
            doc->RemoveImageArea(area);
        }
        break;
    }
    case ActionAddGlyphs:
        AddGlyphs(qvariant_cast<qGlyph *>(action.data));
        break;
    case ActionGlyphDeleted: {
        auto *glyph = qvariant_cast<qGlyph *>(action.data);
        if (doc && doc->HoldsGlyph(glyph)) {
            RemoveGlyphItem(glyph);
            doc->RemoveGlyph(glyph);
        }
        break;
    }
    case ActionTranslationDone:
        TranslationDone(action.data.toUInt());
        break;
    case ActionAddWords:
        AddWords(qvariant_cast<qGlyphWord **>(action.data));
        break;
    case ActionWordDropped:
        WordDropped(qvariant_cast<qGlyphWord *>(action.data));
        break;
    case ActionAddTranslation: {
        auto *translation = qvariant_cast<qGlyphTranslation *>(action.data);
        if (doc && translation) {
            doc->AddTranslation(translation);
            AddTranslationItem(translation);
        }
        break;
    }
    case ActionOpenTranslation:
        AddTranslationItem(qvariant_cast<qGlyphTranslation *>(action.data));
        break;
    case ActionRemoveTranslation:
        RemoveTranslation(qvariant_cast<qGlyphTranslation *>(action.data));
        break;
    case ActionTranslationSelected:
        SelectTranslationItem(qvariant_cast<qGlyphTranslation *>(action.data));
        // The side panels learn the selection; our own post does not come round again.
        if (action.sender != this)
            GEventManager::Instance()->Post(Action(ActionTranslationSelected, this, action.data));
        break;
    case ActionEditTranslation:
        OpenTranslationForm(qvariant_cast<qGlyphTranslation *>(action.data));
        break;
    case ActionDeleteSelected:
        if (GSelectItem *area = FindArea(GSelectItem::Named(action.data)))
            DeleteItemsInArea(GetSelectionRect(area));
        GImageViewer::HandleAction(action);
        break;
    case ActionTextErased:
        TextErased(qvariant_cast<ImageAreaResult *>(action.data));
        break;
    case ActionFormClosed:
        GImageViewer::HandleAction(action);
        // formKind is reset only after the base handler has let the form go, and only when no form
        // is attached any more.
        if (!form) {
            formKind = -1;
            formGlyph = nullptr;
        }
        break;
    default:
        GImageViewer::HandleAction(action);
        break;
    }
}
