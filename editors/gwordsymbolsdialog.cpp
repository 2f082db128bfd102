/*
 * Runs the hieroglyph word search and shows each word found as a draggable card. WordSearch posts
 * a WordLookup request tagged with a rising serial. HandleAction takes the word array out of each
 * lookup answer and drops any answer that is not the latest. The words are then shown as
 * GWordSymbols cards, or parked in pending while any card drag runs. Each card is queued-connected
 * to ShowPending, so a parked answer appears once the drag has ended. Word arrays are
 * null-terminated: the cards take the words, and the dialog frees the array.
 */
#include "gwordsymbolsdialog.h"
#include "ui_gwordsymbolsdialog.h"

#include "geventmanager.h"
#include "gmainwindowaccess.h"
#include "gwordsymbols.h"
#include "qglyphmanager.h"
#include "qglyphword.h"
#include "results.h"
#include "styleregistry.h"
#include "wordlookup.h"
#include "wordlookupresult.h"

#include <QListWidget>
#include <QScrollBar>

GWordSymbolsDialog::GWordSymbolsDialog(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GWordSymbolsDialog)
{
    ui->setupUi(this);
    connect(ui->inputSearch, &GtextInput::buttonPressed, this, &GWordSymbolsDialog::WordSearch);
    // Keeps the cards placed over their rows while scrolling; the slot is reached by name because
    // it is not public on the view.
    connect(ui->lstWords->verticalScrollBar(), &QScrollBar::valueChanged, ui->lstWords,
            [list = ui->lstWords] { QMetaObject::invokeMethod(list, "updateEditorGeometries"); });
    ui->inputSearch->setText(QString());
    ui->inputSearch->setButtonPicture(StyleRegistry::ResourcePath(1));
    qGlyphManager *manager = qGlyphManager::Instance();
    wordLanguage = manager->GetLanguage("HieroGlyph");
    meaningLanguage = manager->GetLanguage("English");
    ui->lbInfo->hide();
    // With either language missing, the search field is disabled, and WordSearch and the answers
    // stay idle.
    if (!wordLanguage || !meaningLanguage) {
        // Without both languages the dictionary has nothing to answer.
        ui->inputSearch->setEnabled(false);
        ui->lbInfo->setText(tr("Word search needs the HieroGlyph and English languages."));
        ui->lbInfo->setWordWrap(true);
        ui->lbInfo->show();
    }
    // Answers arrive through HandleAction; the destructor unsubscribes before freeing a parked
    // answer.
    GEventManager::Instance()->Subscribe(ActionWordLookupResult, this);
}

GWordSymbolsDialog::~GWordSymbolsDialog()
{
    GEventManager::Instance()->Unsubscribe(ActionWordLookupResult, this);
    // A parked answer still owns its words.
    FreeWords(pending);
    delete ui;
}

// The array is allocated with new[], ends at a null entry and owns each word before it; a null
// array is ignored.
void GWordSymbolsDialog::FreeWords(qGlyphWord **words)
{
    if (!words)
        return;
    for (qGlyphWord **word = words; *word; ++word)
        delete *word;
    delete[] words;
}

void GWordSymbolsDialog::WordSearch(GtextInput *, const QString &text)
{
    if (!wordLanguage || !meaningLanguage)
        return;
    ui->inputSearch->setText(QString());
    ui->lbInfo->setText(StyleRegistry::Text(49));
    ui->lbInfo->show();
    auto *request = new WordLookup;
    request->meaningLanguage = meaningLanguage;
    request->wordLanguage = wordLanguage;
    request->text = text;
    // Pre-increment makes the first search 1, so serial 0 means no search was made, and only the
    // newest request can match an answer.
    request->serial = ++serial;
    // DeleteWordLookup frees the request record once the post is done with it.
    GEventManager::Instance()->Post(Action(ActionWordLookup, this, QVariant::fromValue(request)),
                                    &DeleteWordLookup);
}

void GWordSymbolsDialog::HandleAction(const Action &action)
{
    if (action.kind != ActionWordLookupResult)
        return;
    auto *result = qvariant_cast<WordLookupResult *>(action.data);
    if (!result)
        return;
    qGlyphWord **words = result->words;
    // The words are ours whatever happens next; the bus frees only the record.
    result->words = nullptr;
    // Example: after searches 1 and 2, the late answer to search 1 sees serial 2 and is freed
    // unshown.
    if (serial == 0 || result->serial != serial) {
        FreeWords(words);
        return;
    }
    // A failed lookup also drops any parked answer, then reports the code through ShowResult.
    if (result->result != 0) {
        FreeWords(words);
        if (hasPending) {
            FreeWords(pending);
            pending = nullptr;
            hasPending = false;
        }
        // Show(nullptr) only empties the list, which is skipped while a dragged card must stay.
        if (!GWordSymbols::DragRunning())
            Show(nullptr);
        ui->lbInfo->hide();
        ShowResult(result->result, GMainWindowAccess::Window());
        return;
    }
    if (GWordSymbols::DragRunning()) {
        // The dragged card and its word must outlive the drag.
        FreeWords(pending);
        // A newer answer replaces an older parked one, which was freed just before.
        pending = words;
        hasPending = true;
        return;
    }
    Show(words);
}

void GWordSymbolsDialog::ShowPending()
{
    // Runs queued after DragFinished; if another drag has started by then, the answer waits for
    // that drag's end.
    if (!hasPending || GWordSymbols::DragRunning())
        return;
    qGlyphWord **words = pending;
    pending = nullptr;
    hasPending = false;
    Show(words);
}

void GWordSymbolsDialog::Show(qGlyphWord **words)
{
    // Clearing removes the old cards with their rows, and with them any words they own.
    ui->lstWords->clear();
    ui->lbInfo->hide();
    if (words) {
        for (qGlyphWord **word = words; *word; ++word) {
            auto *item = new QListWidgetItem;
            auto *card = new GWordSymbols;
            // The card owns its word from here on, so only the array itself is freed below.
            card->SetWord(*word, true);
            item->setSizeHint(card->size());
            ui->lstWords->addItem(item);
            ui->lstWords->setItemWidget(item, card);
            // Queued: the card that ends the drag is still on the stack.
            connect(card, &GWordSymbols::DragFinished, this, &GWordSymbolsDialog::ShowPending,
                    Qt::QueuedConnection);
        }
        delete[] words;
        // An array holding only its terminator shows an info text; a null array leaves the list
        // empty with the label hidden.
        if (ui->lstWords->count() == 0) {
            ui->lbInfo->setText(StyleRegistry::Text(50));
            ui->lbInfo->show();
        }
    }
}
