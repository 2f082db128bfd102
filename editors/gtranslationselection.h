#pragma once

#include "gform.h"

#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include <list>

class qGlyphTranslation;
class qGlyphWord;
namespace Norvane {
class Language;
}
namespace Ui {
class GTranslationSelection;
}

// The translation builder: the user writes one translation, one text per language with its
// own font and colour, links spans of it to words of the page (shown on the right), opens the
// text in an online translator, or has the engine translate it. What it decides goes out as
// actions: on closing 51 (a new translation), 52 (an existing one) or 53 (one left without
// text), then 30. A new translation that goes to no page is the form's to free.
//
// While the engine works on a translate request the text box is read-only, and closing waits
// for the engine's answer (46), so the translation is never handed over for deletion while
// the engine still uses it and the engine's text is never overwritten by the old box.
class GTranslationSelection : public GForm
{
    Q_OBJECT

public:
    // Installs this form as the page views' translation builder.
    static void Register();

    explicit GTranslationSelection(QWidget *parent = nullptr);
    ~GTranslationSelection() override;

    // 23 shows a word on the "Link Words" tab, 46 ends a translate request, 52 shows the
    // edited translation again (another translation's 52 is not ours).
    void HandleAction(const Action &action) override;
    // A null translation, or anything else, asks for a new one. Always true.
    bool Open(const QVariant &data) override;
    void Close() override;
    // False when the variant holds no word.
    virtual bool ShowWord(const QVariant &data);

    qGlyphTranslation *Translation() const { return translation; }
    qGlyphWord *Word() const { return word; }
    bool IsNewTranslation() const { return isNew; }
    bool TranslatePending() const { return pending; }

private Q_SLOTS:
    void on_btnClose_clicked();
    void on_cbWordLanguage_currentIndexChanged(const QString &name);
    void on_cbLanguage_currentIndexChanged(const QString &name);
    void on_btnPasteWord_clicked();
    void on_btnLinkWord_clicked();
    void on_btnFont_clicked();
    void on_btnColor_clicked();
    void on_btnPrev_clicked();
    void on_btnNext_clicked();
    void on_btnTrGoogle_clicked();
    void on_btnTrBing_clicked();
    void on_cbLangType_currentIndexChanged(const QString &group);
    void on_btnTranslate_clicked();
    void on_btnTranslateAll_clicked();

private:
    void ShowPage();
    void SetColorButton(const QColor &colour);
    void OpenTranslator(bool google);
    void RequestTranslation(const std::list<Norvane::Language *> &targets);
    void SetPending(bool on);
    void Browse(bool forward);
    // Selects the language's group, then the language, in the two lists.
    void SelectLanguage(Norvane::Language *language);
    // Commits, raises the closing actions and goes.
    void FinishClose();

    Ui::GTranslationSelection *ui = nullptr;
    qGlyphWord *word = nullptr;
    qGlyphTranslation *translation = nullptr;
    bool isNew = true;
    bool pending = false;
    bool closeWhenDone = false;
    // The page the translation is on, as it was when translating began: a page that went
    // meanwhile took its translations with it.
    QPointer<QObject> requestPage;
    bool requestHadPage = false;
    QPixmap pagePicture;
};
