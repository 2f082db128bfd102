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
    // The chosen area as the current page holds it; null when none is chosen or the page no
    // longer holds it.
    GSelectItem *SelectedItem() const;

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
    // The chosen area from the current page's own list, with its document and page rectangle;
    // null after telling the user why, or silently (forgetting it) when the page no longer
    // holds it.
    GSelectItem *ChosenArea(Document **document, QRectF *rect);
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
    // The chosen area, known by its serial as actions name it: the area itself is always
    // looked up on the page, which may have deleted it.
    quint64 selectedSerial = 0;
};
