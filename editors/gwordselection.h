#pragma once

#include "gform.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <list>
#include <map>

class GGlyphItem;
class GImageEventItem;
class qGlyph;
class qGlyphWord;
namespace Norvane {
class Language;
}
namespace Ui {
class GWordSelection;
}

// The word builder: a word made of glyphs picked on the form's own picture of the page, its
// meaning and confidence in each language, its look on the page (fonts, colours,
// opacities), and its translation by the engine. A new word belongs to the form until Close
// hands it to the page (49); one made in vain is discarded, never under a running request.
class GWordSelection : public GForm
{
    Q_OBJECT

public:
    explicit GWordSelection(QWidget *parent = nullptr);
    ~GWordSelection() override;

    void HandleAction(const Action &action) override;
    bool Open(const QVariant &data) override;
    void Close() override;

    qGlyphWord *Word() const { return word; }
    bool IsNewWord() const { return newWord; }
    Norvane::Language *CurrentLanguage() const { return currentLanguage; }
    qGlyph *SelectedGlyph() const { return selectedGlyph; }
    const std::map<qGlyph *, GGlyphItem *> &GlyphItems() const { return glyphItems; }
    Ui::GWordSelection *Widgets() const { return ui; }

    void ShowLanguage(const QString &name);
    void CommitTranslation();

public Q_SLOTS:
    void on_btnClose_clicked();
    void on_cbLanguage_currentIndexChanged(const QString &name);
    void on_btnDelete_clicked();
    void on_btnAddSymbol_clicked();
    void on_btnPrev_clicked();
    void on_btnNext_clicked();
    void on_sldOpacityDef_valueChanged(int value);
    void on_sldOpacityHov_valueChanged(int value);
    void on_btnDefFont_clicked();
    void on_btnHovFont_clicked();
    void on_btnMinColor_clicked();
    void on_btnMaxColor_clicked();
    void on_btnSave_clicked();
    void on_btnTranslate_clicked();
    void on_btnTranslateAll_clicked();
    void on_tbWord_currentChanged(int index);
    void on_sldConfidence_valueChanged(int value);

private:
    void RebuildSymbols();
    void ApplyTextLook();
    void StepMeaning(bool forward);
    void PostTranslate(const std::list<Norvane::Language *> &targets);
    void SetTranslating(bool on);
    void DiscardWord();
    // Asks for the colour behind the button and stores it in the word.
    void ChooseColour(QColor *colour, QWidget *button);
    // Asks for the default or hover font and stores both in the word.
    void ChooseFont(QFont *font);

    Ui::GWordSelection *ui;
    qGlyphWord *word = nullptr;
    bool newWord = true;
    std::map<qGlyph *, GGlyphItem *> glyphItems;
    Norvane::Language *currentLanguage = nullptr;
    qGlyph *selectedGlyph = nullptr;
    qGlyph *hoveredGlyph = nullptr;
    QColor lowColour;
    QColor highColour;
    QFont defaultFont;
    QFont hoverFont;
    // From a translate request until its answer (46): the text box is read-only and
    // nothing is committed, so the engine's meanings are never overwritten.
    bool translating = false;
    QPixmap pagePicture;
    GImageEventItem *pageItem = nullptr;
};
