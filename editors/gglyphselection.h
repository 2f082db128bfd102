#pragma once

#include "gform.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QSize>

struct GlyphCandidate;
class GGlyphItem;
class GImageItem;
class GtextInput;
class QTableWidgetItem;
class qGlyph;
namespace Norvane {
class Symbol;
}
namespace Ui {
class GGlyphSelection;
}

// The glyph properties form: the glyph's symbol candidates with their confidence, symbols
// assigned from a language's table by category, how the glyph shows on the page (highlight,
// best symbol or own picture, colours, opacities, border) and its web link, over a crop of
// the page with the glyph drawn as the page draws it. Every setting but the link goes into
// the glyph at once; the link when the form leaves the glyph. The page view reuses one form
// for the glyphs it opens.
class GGlyphSelection : public GForm
{
    Q_OBJECT

public:
    explicit GGlyphSelection(QWidget *parent = nullptr);
    ~GGlyphSelection() override;

    void HandleAction(const Action &action) override;
    bool Open(const QVariant &data) override;
    void Close() override;

    qGlyph *Glyph() const { return glyph; }
    GlyphCandidate *CurrentCandidate() const { return currentCandidate; }
    Norvane::Symbol *PickedSymbol() const { return pickedSymbol; }
    // The page part around the glyph, before it is scaled into the view.
    QSize CropSize() const { return cropSize; }
    QPointF CropOffset() const { return cropOffset; }
    GGlyphItem *GlyphItem() const { return glyphItem; }
    Ui::GGlyphSelection *Widgets() const { return ui; }

public Q_SLOTS:
    void on_tbLangSymbols_itemClicked(QTableWidgetItem *item);
    void on_sldConfidence_valueChanged(int value);
    void on_btnNext_clicked();
    void on_bntPrevious_clicked();
    void on_btnClose_clicked();
    void on_btnSave_2_clicked();
    void on_btnSave_3_clicked();
    void on_btnDelete_clicked();
    void on_cbLanguage_currentIndexChanged(const QString &name);
    void on_cbCategory_currentIndexChanged(int row);
    void EnableConfidenceSlider();
    void ImagePathChange(GtextInput *field, QString text);
    void on_rbHighlight_toggled(bool on);
    void on_rbDisplaySymbol_toggled(bool on);
    void on_rbDisplayImage_toggled(bool on);
    void on_chkScaleImage_clicked(bool on);
    void on_chkEnableWebLink_clicked(bool on);
    void on_btnMinColor_clicked();
    void on_btnMaxColor_clicked();
    void on_btnBorderColor_clicked();
    void on_sldOpacityDef_valueChanged(int value);
    void on_sldOpacityHov_valueChanged(int value);
    void on_spBorderWidth_valueChanged(int value);
    void on_tbGlyphSettings_currentChanged(int index);

private:
    // The radio buttons choosing how the glyph shows (best symbol, own image, or neither).
    void ShowGlyphAs(bool on, bool best, bool image);
    void ShowCandidate();
    void ApplyGlyphItem(bool show);
    // Stores the typed address on the glyph when it was changed and is a web address.
    void CommitLink();
    // Takes the Image row's path when it names a picture file other than the glyph's.
    void CommitImagePath();
    void DropItems();
    void SelectLanguage(int index);
    // Selects the language of the candidate's symbol in the language box, when listed.
    void ShowCandidateLanguage(const GlyphCandidate *candidate);
    bool ChooseColour(QColor *colour, QWidget *button);

    Ui::GGlyphSelection *ui;
    qGlyph *glyph = nullptr;
    GlyphCandidate *currentCandidate = nullptr;
    Norvane::Symbol *pickedSymbol = nullptr;
    QPointF cropOffset;
    QSize cropSize;
    QPixmap cropPicture;
    QColor minColour;
    QColor maxColour;
    QColor borderColour;
    GGlyphItem *glyphItem = nullptr;
    GImageItem *pictureItem = nullptr;
    // The address row as Open filled it: an untouched row stores nothing.
    QString shownLink;
};
