// The word builder with the processing engine: an unsaved word is translated on the engine's
// pool thread and the form shows the result; a word the form or the page discards meanwhile
// stays alive until the engine is done with it.
#include "actionrecorder.h"
#include "formfixture.h"
#include "gtranslaterequest.h"
#include "gwordselection.h"
#include "qglyphengine.h"
#include "ui_gwordselection.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

Document *s_current = nullptr;
Document *Current()
{
    return s_current;
}

// The primary online translator: "fr:" before the source meaning, held at a gate when asked.
class Prefixing : public StubTranslator
{
public:
    const char *GetName() override { return "Google Translate"; }
    int TranslateWord(Norvane::GlyphWord *word, Norvane::Language **targets, int count) override
    {
        {
            std::unique_lock<std::mutex> locker(lock);
            ++entered;
            changed.notify_all();
            changed.wait(locker, [this] { return !held; });
        }
        WordMeaning *source = word->GetMeaning(nullptr);
        for (int i = 0; i < count && source; ++i) {
            const QByteArray text = "fr:" + QByteArray(source->text, source->length);
            WordMeaning meaning{targets[i], const_cast<char *>(text.constData()), text.size(),
                                source->confidence, 0};
            word->AddMeaning(&meaning);
        }
        return 0;
    }
    void Hold(bool on)
    {
        std::lock_guard<std::mutex> locker(lock);
        held = on;
        changed.notify_all();
    }
    bool Entered()
    {
        std::lock_guard<std::mutex> locker(lock);
        return entered > 0;
    }
    int Entries()
    {
        std::lock_guard<std::mutex> locker(lock);
        return entered;
    }

    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    int entered = 0;
};

void Choose(GWordSelection *form, const char *name)
{
    QComboBox *box = form->Widgets()->cbLanguage;
    box->setCurrentIndex(box->findText(QString::fromUtf8(name)));
}

} // namespace

class tst_WordTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        qGlyphEngine::Register();
        qGlyphEngine::SetCurrentDocumentSource(&Current);
        SetUpLanguages();
        GEditorForms::Register();
        QCOMPARE(qGlyphManager::Instance()->RegisterTranslator(&online), 0);
        Settings::Instance()->SetTranslateOption("PrimaryTrans", "G");
        Settings::Instance()->SetTranslateOption("UseGoogle", "Y");
    }
    void cleanupTestCase()
    {
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        qGlyphEngine::SetCurrentDocumentSource(nullptr);
        QCOMPARE(qGlyphManager::Release(), 0);
        Settings::Destroy();
    }

    void newWordIsTranslated()
    {
        PageFixture page(QSize(200, 200), {});
        s_current = page.document.get();
        online.Hold(false);
        RaisedRecorder raised;
        auto *form = new GWordSelection;
        ConnectActions(form, &raised);
        QVERIFY(form->Open(QVariant()));
        form->Widgets()->txtTranslation->setPlainText(QStringLiteral("water"));
        Choose(form, "French");
        form->Widgets()->btnTranslate->click();
        QVERIFY(!form->Widgets()->btnTranslate->isEnabled());
        QTRY_COMPARE(form->Widgets()->txtTranslation->toPlainText(), QStringLiteral("fr:water"));
        QTRY_VERIFY(form->Widgets()->btnTranslate->isEnabled());
        QVERIFY(form->IsNewWord());
        form->Close();
        QCOMPARE(raised.kinds, (QList<int>{ActionAddWords, ActionFormClosed}));
        std::unique_ptr<qGlyphWord> word(raised.added);
        WordMeaning *french = word->GetMeaning(Lang("French"));
        QVERIFY(french);
        QCOMPARE(QByteArray(french->text, french->length), QByteArray("fr:water"));
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        s_current = nullptr;
    }

    void discardedWhileTranslating()
    {
        PageFixture page(QSize(200, 200), {});
        s_current = page.document.get();
        online.Hold(true);
        QPointer<GWordSelection> form = new GWordSelection;
        QVERIFY(form->Open(QVariant()));
        qGlyphWord *word = form->Word();
        form->Widgets()->txtTranslation->setPlainText(QStringLiteral("reed"));
        Choose(form, "German");
        form->Widgets()->btnTranslate->click();
        QTRY_VERIFY(online.Entered());
        // The form drops its unsaved word while the translator is at work on it.
        form->on_btnDelete_clicked();
        QTRY_VERIFY(!form);
        QVERIFY(GTranslateRequest::Pending(word));
        online.Hold(false);
        QTRY_VERIFY(!GTranslateRequest::Pending(word));
        // The request's done callback, over once the jobs are, queued the word's deletion on
        // the GUI thread: it goes now, before the page it was made for.
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        QCoreApplication::sendPostedEvents();
        s_current = nullptr;
    }

    // A new word handed to the page while the engine translates it, then removed there
    // before the answer (reopened and removed, as the user does): the page's deletion waits
    // for the engine, so the answer never lands on a freed word.
    void handedOverThenRemovedWhileTranslating()
    {
        PageFixture page(QSize(200, 200), {});
        s_current = page.document.get();
        // What the tab bar does: the engine's answers for this page go to the page.
        ActionRecorder answers({ActionWordSaved, ActionAddWords});
        answers.SetForward([&page](const Action &a) {
            if (qobject_cast<qGlyphEngine *>(a.sender)
                && a.target == reinterpret_cast<QObject *>(page.document.get()))
                page.viewer.HandleAction(a);
        });
        online.Hold(true);
        auto *form = new GWordSelection;
        ConnectActions(form, &page.viewer);
        QVERIFY(form->Open(QVariant()));
        qGlyphWord *word = form->Word();
        form->Widgets()->txtTranslation->setPlainText(QStringLiteral("reed"));
        Choose(form, "German");
        const int entries = online.Entries();
        form->Widgets()->btnTranslate->click();
        QTRY_VERIFY(online.Entries() > entries);
        form->Close();
        QVERIFY(page.document->HoldsWord(word));

        auto *reopened = new GWordSelection;
        ConnectActions(reopened, &page.viewer);
        QVERIFY(reopened->Open(QVariant::fromValue(word)));
        reopened->on_btnDelete_clicked();
        QVERIFY(!page.document->HoldsWord(word));
        QVERIFY(GTranslateRequest::Pending(word));

        online.Hold(false);
        QTRY_VERIFY(!GTranslateRequest::Pending(word));
        QVERIFY(qGlyphEngine::WaitForJobs(10000));
        QCoreApplication::sendPostedEvents(); // the word goes, as above
        // The late answer did not bring the removed word back to the page.
        QVERIFY(!page.document->HoldsWord(word));
        s_current = nullptr;
    }

private:
    Prefixing online;
};

QTEST_MAIN(tst_WordTranslation)
#include "tst_wordtranslation.moc"
