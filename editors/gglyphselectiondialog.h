#pragma once

#include "gwidget.h"

namespace Ui {
class GGlyphSelectionDialog;
}

// The export and publish panel of the side bar: opens the export dialog for the current page
// view in one of its three modes, starts recognizing and translating the whole page into the
// languages chosen for automatic translation, and publishes a page exported as HTML. What is
// enabled follows the kind of the current tab. Made without parent; the side bar takes it over.
class GGlyphSelectionDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GGlyphSelectionDialog(QWidget *parent = nullptr);
    ~GGlyphSelectionDialog() override;

    // 32: enables the controls for the tab's kind; 41: selects the chosen language.
    void HandleAction(const Action &action) override;

    Ui::GGlyphSelectionDialog *Form() const { return form; }

public Q_SLOTS:
    void on_btnExpImage_clicked();
    void on_btnExpPdf_clicked();
    void on_btnExpWeb_clicked();
    void on_btnPublish_clicked();
    void on_btnAutoTranslate_clicked();

private:
    // Export and translation for a page view, publishing for an exported page (0: nothing).
    void EnableFor(int tabKind);
    void OpenExport(int mode);

    Ui::GGlyphSelectionDialog *form;
};
