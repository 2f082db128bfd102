#pragma once

#include "gwidget.h"

class GSelectItem;
class qGlyph;
class qGlyphTranslation;

namespace Ui {
class GTranslationDialog;
}

// The translation tool panel of the side bar: selects page areas by rectangle or polygon,
// makes a glyph (or an image glyph) of the selected area, asks for a new word or
// translation, and edits or removes the translation selected on the page. It keeps no page
// data: what it shows comes from the bus, what it does goes to the bus.
class GTranslationDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GTranslationDialog(QWidget *parent = nullptr);
    ~GTranslationDialog() override;

    void HandleAction(const Action &action) override;

    Ui::GTranslationDialog *Widgets() const { return ui; }
    bool Selecting() const { return selecting; }
    // The chosen area as the current page holds it; null when none is chosen or the page no
    // longer holds it.
    GSelectItem *CurrentArea() const;
    qGlyphTranslation *SelectedTranslation() const { return selectedTranslation; }

public Q_SLOTS:
    void on_btnEdit_clicked();
    void on_btnRemove_clicked();
    void on_btnNewTr_clicked();
    void on_btnNewWord_clicked();
    void on_btnRectangle_pressed();
    void on_btnPolygon_pressed();
    void on_btnAddGlyph_clicked();
    void on_btnAddImage_clicked();

private:
    void UpdateButtons();
    void StartSelection(QWidget *pressed, QWidget *other, const char *shape);
    void AddGlyph(bool image);
    void SetTranslation(qGlyphTranslation *translation);
    // The chosen area as the current page holds it; when the page no longer does, the panel
    // forgets it (as if none were chosen) and returns null.
    GSelectItem *HeldArea();
    void ForgetArea();

    bool selecting = false;
    // The chosen area, known by its serial as actions name it: the area itself is always
    // looked up on the page, which may have deleted it.
    quint64 currentSerial = 0;
    qGlyphTranslation *selectedTranslation = nullptr;
    Ui::GTranslationDialog *ui;
};
