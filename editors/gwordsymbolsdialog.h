#pragma once

#include "gwidget.h"

class GtextInput;
class qGlyphWord;
struct WordLookupResult;

namespace Norvane {
class Language;
}

namespace Ui {
class GWordSymbolsDialog;
}

// The hieroglyph word search of the side bar: asks the dictionary for the hieroglyph words
// of typed English words and shows each word found as a card to drag onto a page. Only the
// answer of the latest search is shown; an answer arriving while a card is being dragged
// waits for the drag to end.
class GWordSymbolsDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GWordSymbolsDialog(QWidget *parent = nullptr);
    ~GWordSymbolsDialog() override;

    void HandleAction(const Action &action) override;

    Ui::GWordSymbolsDialog *Widgets() const { return ui; }

public Q_SLOTS:
    void WordSearch(GtextInput *input, const QString &text);

private Q_SLOTS:
    void ShowPending();

private:
    void Show(qGlyphWord **words);
    static void FreeWords(qGlyphWord **words);

    Norvane::Language *wordLanguage = nullptr;
    Norvane::Language *meaningLanguage = nullptr;
    Ui::GWordSymbolsDialog *ui;
    unsigned serial = 0;
    // The newest answer, held while a drag runs.
    qGlyphWord **pending = nullptr;
    bool hasPending = false;
};
