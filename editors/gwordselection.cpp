/*
 * Implements the modal word editor. It builds a page scene with one glyph item per glyph on the
 * current document's page, fills the language list and shows the word's glyphs as symbols. Open
 * takes an existing word or makes a new one in the first symbol language; the text box then shows
 * and edits one meaning per language, written back by CommitTranslation when the language or
 * glyphs change, a translate request starts or the form closes, unless a request is running.
 * Appearance choices go straight to the word. Close hands a new word with text to the page or
 * reports an existing word as saved; newWord decides whether the form discards the word itself.
 */
#include "gwordselection.h"

#include "geventmanager.h"
#include "gglyphitem.h"
#include "gimageeventitem.h"
#include "gimageviewer.h"
#include "glistsymboldelegate.h"
#include "glyphdocument.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "gtranslaterequest.h"
#include "gwordlistmodel.h"
#include "markforms_p.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "qsymbol.h"
#include "stylekeys.h"
#include "styleregistry.h"
#include "ui_gwordselection.h"

#include <QLineEdit>
#include <QTabBar>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Registering these pointer types at load lets them travel inside QVariant actions under the names
// given.
const int s_metaTypes[] = {
    qRegisterMetaType<qGlyph *>("qGlyph*"),
    qRegisterMetaType<qGlyphWord *>("qGlyphWord*"),
    qRegisterMetaType<qGlyphWord **>("qGlyphWord**"),
};

using MarkForms::ColourSheet;
using MarkForms::LanguageNamed;

} // namespace

GWordSelection::GWordSelection(QWidget *parent)
    : GForm(parent)
    , ui(new Ui::GWordSelection)
{
    Q_UNUSED(s_metaTypes);
    ui->setupUi(this);
    ui->btnAddSymbol->hide();
    ui->tbWord->tabBar()->setCursor(Qt::PointingHandCursor);
    ui->tbWord->tabBar()->setFocusPolicy(Qt::NoFocus);
    if (QLineEdit *edit = ui->cbLanguage->lineEdit())
        edit->setAlignment(Qt::AlignCenter);
    // The symbol list raises its actions straight into HandleAction.
    connect(ui->lstSymbols, &GSymbolList::RaiseAction, this, &GWordSelection::HandleAction);
    // The settings page wraps its description to the form's width. The form's minimum leaves
    // out the height that wrap needs, so the page asks for it itself: otherwise opening the
    // page lets the tab bar ride up into the page picture.
    layout()->activate();
    ui->tabSettings->setMinimumHeight(ui->tabSettings->heightForWidth(ui->tbWord->width()));
    OpenModal();

    // Both subscriptions are matched by Unsubscribe in the destructor.
    GEventManager::Instance()->Subscribe(ActionWordSaved, this);
    GEventManager::Instance()->Subscribe(ActionTranslationDone, this);

    GImageViewer *viewer = GMainWindowAccess::CurrentImageViewer();
    Document *document = viewer ? viewer->GetDocument() : nullptr;
    // Only a glyph document gives the page picture and glyph items; otherwise the scene gets none.
    if (document && document->IsGlyphDocument()) {
        auto *glyphs = static_cast<GlyphDocument *>(document);
        QRectF page;
        pagePicture = document->GetPixmap(&page);
        ui->graphicsView->setSceneRect(page);
        pageItem = new GImageEventItem(ui->graphicsView, page.topLeft(), nullptr);
        GImageItemProp picture
            = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
        // The item points at the member pagePicture, which outlives it because the destructor
        // deletes pageItem first.
        picture.pixmap = &pagePicture;
        StyleBag bag;
        bag.Set(StyleKey::gImageSettings, QVariant::fromValue(picture));
        pageItem->ApplySettings(&bag);

        QList<qGlyph *> found;
        glyphs->GlyphsInArea(page, found);
        const GGlyphItemProp style
            = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
        for (qGlyph *glyph : qAsConst(found)) {
            // Each glyph gets one item even if the area search lists it twice.
            if (!glyph || glyphItems.count(glyph))
                continue;
            auto *item = new GGlyphItem(ui->graphicsView, QPointF(0, 0));
            GGlyphItemProp own = style;
            own.glyph = glyph;
            // The same bag is reused: the glyph key is overwritten each turn, while the image
            // settings set before stay in it.
            bag.Set(StyleKey::gGlyphSettings, QVariant::fromValue(own));
            item->ApplySettings(&bag);
            ConnectActions(item, this);
            glyphItems[glyph] = item;
        }
        if (!glyphItems.empty())
            ui->graphicsView->centerOn(glyphItems.begin()->second->GetItem()->scenePos());
    }

    {
        // The blocker keeps filling the list from calling on_cbLanguage_currentIndexChanged.
        const QSignalBlocker blocker(ui->cbLanguage);
        ui->cbLanguage->clear();
        // The list the manager returns is freed here.
        std::unique_ptr<QStringList> names(
            qGlyphManager::Instance()->GetTranslationLanguageNames());
        if (names)
            ui->cbLanguage->addItems(*names);
    }

    ui->lstSymbols->setViewMode(QListView::ListMode);
    ui->lstSymbols->SetCornerAction(true);
    // With no word yet, this installs an empty model.
    RebuildSymbols();
    QAbstractItemDelegate *old = ui->lstSymbols->itemDelegate();
    ui->lstSymbols->setItemDelegate(new GListSymbolDelegate(32, 32, 48, 48, true));
    if (old)
        old->deleteLater();
}

GWordSelection::~GWordSelection()
{
    GEventManager::Instance()->Unsubscribe(ActionWordSaved, this);
    GEventManager::Instance()->Unsubscribe(ActionTranslationDone, this);
    if (QAbstractItemModel *model = ui->lstSymbols->model())
        model->deleteLater();
    if (QAbstractItemDelegate *delegate = ui->lstSymbols->itemDelegate())
        delegate->deleteLater();
    // Page items are deleted before ui, while the graphics view they were made with still exists.
    for (auto &entry : glyphItems)
        delete entry.second;
    glyphItems.clear();
    delete pageItem;
    // A new word that nobody took is freed here.
    DiscardWord();
    delete ui;
}

void GWordSelection::RebuildSymbols()
{
    QAbstractItemModel *old = ui->lstSymbols->model();
    ui->lstSymbols->setModel(new GWordListModel(word));
    // Only a model of this class is deleted; any other model the list had is left alone.
    if (qobject_cast<GWordListModel *>(old))
        old->deleteLater();
}

// A new word nobody took is ours to drop.
void GWordSelection::DiscardWord()
{
    // An existing word belongs to the page, so only a new word is discarded; the pointer is
    // cleared either way.
    if (newWord && word)
        GTranslateRequest::Discard(word);
    word = nullptr;
}

bool GWordSelection::Open(const QVariant &data)
{
    // Data that holds no qGlyphWord* counts as null and asks for a new word.
    qGlyphWord *given = data.userType() == qMetaTypeId<qGlyphWord *>()
                            ? qvariant_cast<qGlyphWord *>(data)
                            : nullptr;
    // The same word again, as after ActionWordSaved, only refreshes the text and confidence; the
    // other controls keep their values.
    if (word && given == word) {
        // A refresh after the word was saved: show what the model holds now.
        ShowLanguage(ui->cbLanguage->currentText());
        return true;
    }
    // An existing word being replaced gets the box's text first; a new one is dropped unsaved.
    if (word && !newWord)
        CommitTranslation();
    DiscardWord();
    currentLanguage = nullptr;
    selectedGlyph = nullptr;
    ui->btnAddSymbol->hide();

    word = given;
    newWord = !given;
    // A new word is made in the first symbol language listed. With no such language, or a word
    // that is not a qGlyphWord, Open fails and leaves an empty symbol list.
    if (!word) {
        std::unique_ptr<QStringList> names(qGlyphManager::Instance()->GetSymbolLanguageNames());
        if (!names || names->isEmpty()) {
            RebuildSymbols();
            return false;
        }
        Norvane::Language *language
            = qGlyphManager::Instance()->GetLanguage(names->first().toUtf8().constData());
        Norvane::GlyphWord *made = language ? language->CreateGlyphWord() : nullptr;
        word = dynamic_cast<qGlyphWord *>(made);
        if (!word) {
            // A word of the wrong type is freed here, since nothing else holds it.
            delete made;
            RebuildSymbols();
            return false;
        }
        const QRectF scene = ui->graphicsView->sceneRect();
        // The new word sits at the scene's centre: a scene of (0, 0, 800, 600) puts it at (400,
        // 300).
        word->SetPosition(int(scene.x() + scene.width() * 0.5),
                          int(scene.y() + scene.height() * 0.5));
    }

    WordMeaning *meaning = word->GetMeaning(nullptr);
    // The word's default meaning picks the starting language; a word with none starts on English,
    // and a name missing from the list falls back to index 0.
    const QString name = meaning && meaning->language
                             ? QString::fromUtf8(meaning->language->GetName())
                             : QStringLiteral("English");
    const int index
        = std::max(0, ui->cbLanguage->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    {
        // The index is set to -1 under the blocker and then to index unblocked, so the change
        // signal fires and shows the new word's meaning even when index equals the old one.
        const QSignalBlocker blocker(ui->cbLanguage);
        ui->cbLanguage->setCurrentIndex(-1);
    }
    ui->cbLanguage->setCurrentIndex(index);

    RebuildSymbols();

    const std::vector<WordGlyph> &entries = word->Glyphs();
    // The view centres on the first glyph's first point; without it, on an existing word's stored
    // position; a new word without glyphs leaves the view as it is.
    GlyphPoint *first
        = !entries.empty() && entries.front().glyph ? entries.front().glyph->GetPoints() : nullptr;
    if (first) {
        ui->graphicsView->centerOn(QPointF(first->x, first->y));
    } else if (!newWord) {
        int position[2] = {0, 0};
        word->GetPosition(position);
        ui->graphicsView->centerOn(QPointF(position[0], position[1]));
    }

    const GWordItemProp style
        = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    MarkForms::ShowOpacities(ui->sldOpacityDef, ui->sldOpacityHov, word, style);
    if (word->HasColors()) {
        lowColour = word->Colors()[0];
        highColour = word->Colors()[1];
    } else {
        lowColour = style.colors[0];
        // The high colour is the style's last used slot: colorCount is clamped to
        // 1..StyleColorSlots, so a count of 3 picks colors[2] and a count of 0 picks colors[0].
        highColour = style.colors[std::max(1, std::min(style.colorCount, StyleColorSlots)) - 1];
    }
    ui->btnMinColor->setStyleSheet(ColourSheet(lowColour));
    ui->btnMaxColor->setStyleSheet(ColourSheet(highColour));
    if (word->HasFonts()) {
        defaultFont = word->Fonts()[0];
        hoverFont = word->Fonts()[1];
    } else {
        defaultFont = style.font;
        hoverFont = style.hoverFont;
    }
    ApplyTextLook();
    return true;
}

void GWordSelection::ShowLanguage(const QString &name)
{
    currentLanguage = LanguageNamed(name);
    if (!currentLanguage)
        return;
    WordMeaning *meaning = word ? word->GetMeaning(currentLanguage) : nullptr;
    if (meaning) {
        // Shown and stored as 0 to 100: full confidence stays full.
        ui->sldConfidence->setValue(std::max(0, std::min(meaning->confidence, 100)));
        // A null text is read with length 0, so no bytes are taken.
        ui->txtTranslation->setPlainText(
            QString::fromUtf8(meaning->text, meaning->text ? meaning->length : 0));
    } else {
        ui->sldConfidence->setValue(0);
        ui->txtTranslation->setPlainText(QString());
    }
}

void GWordSelection::CommitTranslation()
{
    // While a request runs the box is read-only and the engine writes the word's text, so nothing
    // is written from here.
    if (!word || !currentLanguage || translating)
        return;
    // The byte array holds the text through AddMeaning; meaning only points into it.
    QByteArray text = ui->txtTranslation->toPlainText().toUtf8();
    WordMeaning meaning{};
    meaning.language = currentLanguage;
    meaning.text = text.data();
    meaning.length = text.size();
    meaning.confidence = ui->sldConfidence->value();
    // Only a meaning that differs from the stored one is written: writing it again would move
    // it behind the word's other meanings and clamp a confidence the slider cannot show.
    const WordMeaning *stored = word->GetMeaning(currentLanguage);
    // Without a stored meaning, an empty box counts as unchanged, so no empty meaning is added.
    // The stored confidence is masked to its low byte and capped at 100 as the slider shows it: a
    // stored 120 reads as 100 and matches a slider at 100.
    const bool same
        = stored ? stored->length == meaning.length
                       && (meaning.length == 0
                           || std::memcmp(stored->text, meaning.text, size_t(meaning.length)) == 0)
                       && std::min(stored->confidence & 0xff, 100) == meaning.confidence
                 : meaning.length == 0;
    if (!same)
        word->AddMeaning(&meaning);
}

void GWordSelection::ApplyTextLook()
{
    ui->txtTranslation->setFont(defaultFont);
    // The colour follows confidence: above 50 the high colour, 50 or below the low one.
    const QColor &colour = ui->sldConfidence->value() > 50 ? highColour : lowColour;
    ui->txtTranslation->setStyleSheet(QStringLiteral("color:") + colour.name());
}

void GWordSelection::on_tbWord_currentChanged(int)
{
    ApplyTextLook();
}

void GWordSelection::on_sldConfidence_valueChanged(int)
{
    ApplyTextLook();
}

void GWordSelection::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionGlyphSelected: {
        auto *glyph = qvariant_cast<qGlyph *>(action.data);
        // Selecting the selected glyph again clears the selection and hides the add button.
        selectedGlyph = glyph == selectedGlyph ? nullptr : glyph;
        ui->btnAddSymbol->setVisible(selectedGlyph != nullptr);
        break;
    }
    case ActionSymbolHovered: {
        auto *glyph = qvariant_cast<qGlyph *>(action.data);
        // The previously hovered glyph's item is told off and the new one's on; glyphs without an
        // item on the page are skipped.
        auto tell = [this](qGlyph *which, bool on) {
            auto it = glyphItems.find(which);
            if (it != glyphItems.end())
                it->second->HandleAction(Action(ActionItemHover, this, QVariant(on)));
        };
        if (hoveredGlyph)
            tell(hoveredGlyph, false);
        hoveredGlyph = glyph;
        if (hoveredGlyph)
            tell(hoveredGlyph, true);
        break;
    }
    case ActionRemoveGlyphFromWord:
        if (word) {
            word->RemoveGlyph(qvariant_cast<qGlyph *>(action.data));
            CommitTranslation();
            // The model counts rows at construction, so it is rebuilt after every glyph change.
            RebuildSymbols();
        }
        break;
    case ActionWordSaved:
        // Only a save of this form's word reopens it, and Open on the same word just refreshes the
        // text.
        if (word && qvariant_cast<qGlyphWord *>(action.data) == word)
            Open(action.data);
        break;
    case ActionTranslationDone:
        SetTranslating(false);
        break;
    default:
        break;
    }
}

void GWordSelection::on_btnAddSymbol_clicked()
{
    if (!selectedGlyph || !word)
        return;
    // The glyph's first candidate supplies the symbol id when it has a symbol; otherwise the glyph
    // is added with ImageSymbolId.
    GlyphCandidate *best = selectedGlyph->GetCandidates();
    if (best && best->symbol)
        word->AddGlyph(selectedGlyph, best->symbol->GetId());
    else
        word->AddGlyph(selectedGlyph, &ImageSymbolId());
    CommitTranslation();
    RebuildSymbols();
}

void GWordSelection::StepMeaning(bool forward)
{
    if (!word || !currentLanguage)
        return;
    const QList<WordMeaning *> meanings = word->Meanings();
    if (meanings.isEmpty())
        return;
    // With meanings [French, German, Latin] and German current (at = 1), forward gives 2 and back
    // gives 0. When the current language has no meaning, forward gives 0 and back the last.
    int at = -1;
    for (int i = 0; i < meanings.size(); ++i) {
        if (meanings[i]->language == currentLanguage) {
            at = i;
            break;
        }
    }
    int next;
    if (forward)
        next = at < 0 || at + 1 >= meanings.size() ? 0 : at + 1;
    else
        next = at <= 0 ? meanings.size() - 1 : at - 1;
    Norvane::Language *language = meanings[next]->language;
    // A meaning without a language stops the step.
    if (!language)
        return;
    const int index = ui->cbLanguage->findText(QString::fromUtf8(language->GetName()),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Selecting the entry runs on_cbLanguage_currentIndexChanged, which commits and shows; a
    // language missing from the list changes nothing.
    if (index >= 0)
        ui->cbLanguage->setCurrentIndex(index);
}

void GWordSelection::on_btnNext_clicked()
{
    StepMeaning(true);
}

void GWordSelection::on_btnPrev_clicked()
{
    StepMeaning(false);
}

void GWordSelection::on_cbLanguage_currentIndexChanged(const QString &name)
{
    if (!word)
        return;
    // The commit comes first, so the box's text is stored under the old currentLanguage before
    // ShowLanguage replaces it.
    CommitTranslation();
    ShowLanguage(name);
}

void GWordSelection::ChooseFont(QFont *font)
{
    bool ok = false;
    const QFont chosen = GPresenter::Instance()->Font(&ok, *font, this, QString());
    // A cancelled dialog leaves the font untouched.
    if (!ok)
        return;
    *font = chosen;
    // Both fonts are written each time, as the word takes them as a pair.
    if (word)
        word->SetFonts(defaultFont, hoverFont);
}

void GWordSelection::on_btnDefFont_clicked()
{
    ChooseFont(&defaultFont);
}

void GWordSelection::on_btnHovFont_clicked()
{
    ChooseFont(&hoverFont);
}

void GWordSelection::ChooseColour(QColor *colour, QWidget *button)
{
    // Both colours are written as a pair once a colour was picked.
    if (MarkForms::PickColour(this, colour, button) && word)
        word->SetColors(lowColour, highColour);
}

void GWordSelection::on_btnMinColor_clicked()
{
    ChooseColour(&lowColour, ui->btnMinColor);
}

void GWordSelection::on_btnMaxColor_clicked()
{
    ChooseColour(&highColour, ui->btnMaxColor);
}

void GWordSelection::on_sldOpacityDef_valueChanged(int value)
{
    // Both opacities are written together; the other slider supplies its current value.
    if (word)
        word->SetOpacity(value, ui->sldOpacityHov->value());
}

void GWordSelection::on_sldOpacityHov_valueChanged(int value)
{
    if (word)
        word->SetOpacity(ui->sldOpacityDef->value(), value);
}

void GWordSelection::SetTranslating(bool on)
{
    translating = on;
    ui->btnTranslate->setEnabled(!on);
    ui->btnTranslateAll->setEnabled(!on);
    // Removing a word deletes it at the page: not while the engine still works on it.
    ui->btnDelete->setEnabled(!on);
    // The read-only box keeps user edits from competing with the engine's answer;
    // ActionTranslationDone undoes all four settings.
    ui->txtTranslation->setReadOnly(on);
}

void GWordSelection::PostTranslate(const std::list<Norvane::Language *> &targets)
{
    // A word of the page names its document, so the engine leaves it alone once the page has
    // dropped it; an unsaved word names none: the form keeps it until the engine is done.
    GTranslateRequest::Post(this, word, nullptr,
                            newWord ? nullptr : GMainWindowAccess::CurrentDocument(), targets);
    // Controls are locked only after posting, so CommitTranslation in the click handlers still ran
    // first.
    SetTranslating(true);
}

void GWordSelection::on_btnTranslate_clicked()
{
    CommitTranslation();
    // A name the manager does not know posts nothing.
    Norvane::Language *language = LanguageNamed(ui->cbLanguage->currentText());
    if (!language)
        return;
    PostTranslate({language});
}

void GWordSelection::on_btnTranslateAll_clicked()
{
    CommitTranslation();
    PostTranslate(GTranslateRequest::OptionTargets());
}

void GWordSelection::Close()
{
    // Close runs once; every later call returns at once.
    if (closed)
        return;
    closed = true;
    CommitTranslation();
    // The language shown last becomes the default meaning, but only if the word has a meaning in
    // it.
    if (word && currentLanguage && word->GetMeaning(currentLanguage)) {
        word->SetDefaultMeaning(currentLanguage);
    }
    if (word && newWord) {
        WordMeaning *meaning = word->GetMeaning(nullptr);
        // A new word joins the page only with a meaning.
        if (meaning && meaning->text && meaning->length > 0) {
            // Lives only during the call: the receivers copy the words they keep.
            qGlyphWord *words[2] = {word, nullptr};
            qGlyphWord **array = words;
            // newWord and word are cleared before raising, so neither DiscardWord nor the
            // destructor frees a word the page now receives.
            newWord = false;
            word = nullptr;
            Q_EMIT RaiseAction(Action(ActionAddWords, this, QVariant::fromValue(array)));
        } else {
            DiscardWord();
        }
    } else if (word) {
        Q_EMIT RaiseAction(Action(ActionWordSaved, this, QVariant::fromValue(word)));
    }
    Q_EMIT RaiseAction(Action(ActionFormClosed, this));
    // deleteLater keeps the object alive until control returns to the event loop, after close
    // hides it.
    deleteLater();
    close();
}

void GWordSelection::on_btnClose_clicked()
{
    Close();
}

void GWordSelection::on_btnSave_clicked()
{
    Close();
}

void GWordSelection::on_btnDelete_clicked()
{
    CommitTranslation();
    // A new word is discarded and the form reports itself closed; an existing word is reported
    // deleted to the page.
    if (newWord) {
        DiscardWord();
        Q_EMIT RaiseAction(Action(ActionFormClosed, this));
    } else if (word) {
        // The page closes this form (24, 30) and deletes the word inside this call.
        qGlyphWord *removed = word;
        Q_EMIT RaiseAction(Action(ActionWordDeleted, this, QVariant::fromValue(removed)));
        // The page has already deleted the word in that call, so the pointer is dropped without
        // use.
        word = nullptr;
    }
    deleteLater();
    close();
}
