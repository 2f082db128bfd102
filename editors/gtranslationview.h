#pragma once

#include "gtranslationviewbase.h"

#include <QPointF>
#include <QSize>

class GTranslationEdit;
namespace Ui {
class GTranslationView;
}

// The compact viewer of a translation on the page: one text in its own font and colour,
// linked spans marked, and while the pointer is over it a bar with a language choice and
// buttons to edit the translation or open its text in an online translator. A press selects
// the translation; dragging moves it. The page items make it through
// GTranslationViewBase::Create once Register has run.
class GTranslationView : public GTranslationViewBase
{
    Q_OBJECT

public:
    // Installs this viewer as the one the page items make.
    static void Register();

    explicit GTranslationView(qGlyphTranslation *translation, QWidget *parent = nullptr);
    ~GTranslationView() override;

    void SetTranslation(qGlyphTranslation *translation) override;
    void ShowLanguage(Norvane::Language *language) override;
    // 25: every link to the deleted word leaves every text of the translation.
    void HandleAction(const Action &action) override;
    void Deselect() override;

    QSize TextSize() const override { return textSize; }
    // The translation its text box shows.
    qGlyphTranslation *Translation() const override;

    bool Pressed() const { return pressed; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private Q_SLOTS:
    void on_cbLanguage_currentIndexChanged(const QString &name);
    void on_btnEdit_clicked();
    void on_btnTrGoogle_clicked();
    void on_btnTrBing_clicked();

private:
    void ShowBar(bool on);
    void FitSize();
    void OpenTranslator(bool google);

    QPointF pressPoint;
    // A press is tracked by itself: a press at the exact top-left must drag too.
    bool pressed = false;
    QSize textSize{-1, -1};
    Ui::GTranslationView *ui = nullptr;
};
