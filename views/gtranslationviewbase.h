#pragma once

#include "gwidget.h"

#include <QSize>

class qGlyphTranslation;
namespace Norvane {
class Language;
}

// What the page items know of the compact viewer a translation item hosts on the page: one
// text of the translation below a language row. The page items use only the operations
// declared here.
//
// This class itself only paints the text, for pages shown without the editors. The
// editors' viewer (GTranslationView) derives from it and installs itself with SetCreator
// at start-up; the items make their viewers through Create, so they never change when it
// does.
class GTranslationViewBase : public GWidget
{
    Q_OBJECT

public:
    using Creator = GTranslationViewBase *(*)(qGlyphTranslation *translation, QWidget *parent);
    // Null brings back the stand-in.
    static void SetCreator(Creator creator);
    static GTranslationViewBase *Create(qGlyphTranslation *translation, QWidget *parent = nullptr);

    GTranslationViewBase(qGlyphTranslation *translation, QWidget *parent = nullptr);

    // Shows the translation's current text and sizes the view. Raises nothing.
    virtual void SetTranslation(qGlyphTranslation *translation);
    // Shows the text in that language (null: the current text), sizes the view and raises
    // ActionTranslationResized.
    virtual void ShowLanguage(Norvane::Language *language);
    // 25: the word's links leave every text of the translation.
    void HandleAction(const Action &action) override;
    // The translation is no longer selected: the selection mark goes.
    virtual void Deselect();

    // The size of the text area; the language row lies above it.
    virtual QSize TextSize() const { return textSize; }
    virtual qGlyphTranslation *Translation() const { return translation; }

    static constexpr int LanguageRowHeight = 22;

protected:
    // For a derived viewer that shows the translation itself: nothing is set up here.
    explicit GTranslationViewBase(QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ShowText(Norvane::Language *language);

    qGlyphTranslation *translation = nullptr;
    Norvane::Language *shown = nullptr;
    QString text;
    QSize textSize{-1, -1};
};
