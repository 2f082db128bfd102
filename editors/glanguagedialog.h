#pragma once

#include "gwidget.h"

class Document;
class GSelectItem;

namespace Ui {
class GLanguageDialog;
}

// The recognition panel of the side bar: picks the source and target languages, locates the
// text of the current page, starts an area selection and sends the chosen area to be
// recognized, erased or translated. It learns the page's state only from the bus.
class GLanguageDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GLanguageDialog(QWidget *parent = nullptr);
    ~GLanguageDialog() override;

    void HandleAction(const Action &action) override;
    void UpdateButtons();

    Ui::GLanguageDialog *Widgets() const { return ui; }
    bool Selecting() const { return selecting; }
    GSelectItem *SelectedItem() const { return selectedItem; }

public Q_SLOTS:
    void on_btnRecognize_clicked();
    void on_cbLanguage_currentIndexChanged(const QString &text);
    void on_btnTranslate_clicked();
    void on_cbLangType_currentIndexChanged(const QString &text);
    void on_btnSelect_clicked();
    void on_btnErase_clicked();
    void on_btnAutoSelect_clicked();

private:
    void SendArea(int kind);
    // The page rectangle of the chosen area, or an empty one after telling the user why.
    QRectF ChosenRect(Document **document);
    void Forget();

    Ui::GLanguageDialog *ui;
    // The documents of the recognitions sent and not yet answered, once per job.
    QList<QObject *> awaited;
    // Those of them whose page went before the answer came: their answers are told no more.
    QList<QObject *> dropped;
    bool selecting = false;
    GSelectItem *selectedItem = nullptr;
};
