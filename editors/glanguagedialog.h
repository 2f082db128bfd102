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
    // A recognition this panel sent is over (its request was freed), whether it ran or the
    // engine dropped it: the panel forgets it. Invoked by name from the request's done
    // callback, on any thread; any status the job posted came before.
    Q_INVOKABLE void RecognitionEnded(quint64 areaSerial);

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

    // A recognition sent and not over yet, known by the serial of its area.
    struct Sent
    {
        quint64 area;
        QObject *document;     // as the engine's answers name it
        bool answered = false; // its status came
        bool pageGone = false; // its document went: its status is told no more
    };

    Ui::GLanguageDialog *ui;
    QList<Sent> sent; // in the order they were sent
    bool selecting = false;
    GSelectItem *selectedItem = nullptr;
    quint64 selectedSerial = 0; // the serial of selectedItem, which removals name
};
