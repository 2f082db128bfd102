/*
 * Qt tests for GTranslationView, the widget that shows one qGlyphTranslation's texts on a page.
 * They cover its width and height, the language box that switches the model's current text, and
 * dragging that moves the translation's position. They also cover removing links when a word is
 * deleted, hover and selection with the action buttons, and its registration as the creator behind
 * GTranslationViewBase::Create. Actions the view raises are caught with QSignalSpy and reduced to
 * their kinds by Kinds. Posted actions go through ActionRecorder. initTestCase must run first so
 * that settings and languages exist.
 */
#include "actionrecorder.h"
#include "gtranslationedit.h"
#include "gtranslationview.h"
#include "translationfixture.h"
#include "webdocument.h"

#include <QSignalSpy>
#include <QtTest>
#include <QtWidgets>

namespace {

// Reads the Action carried as the first argument of each emission, in emission order, so comparing
// the result to a list checks both which actions were raised and their order.
QList<int> Kinds(const QSignalSpy &spy)
{
    QList<int> kinds;
    for (const QList<QVariant> &arguments : spy)
        kinds << arguments.at(0).value<Action>().kind;
    return kinds;
}

// Builds a left-button event and delivers it synchronously, so its effect can be checked as soon
// as this returns. A release reports no button held; a press or move reports the left button held.
void SendMouse(QWidget *widget, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class tst_GTranslationView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void widthFollowsTheText();
    void languageChoice();
    void dragging_data();
    void dragging();
    void deletedWordLeavesEveryText();
    void hoverSelectAndButtons();
    void registeredForThePages();

private:
    // Holds the settings file, so the tests never read or write the user's settings. QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir settingsDir;
};

void tst_GTranslationView::initTestCase()
{
    // Redirects QStandardPaths to test locations before anything resolves a path.
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(settingsDir.filePath(QStringLiteral("settings.xml")));
    MakeLanguages();
}

void tst_GTranslationView::widthFollowsTheText()
{
    qGlyphTranslation translation;
    SetText(translation, "English", "hi");
    SetText(translation, "French", QByteArray(120, 'w'));
    translation.SetCurrentText(Lang("English"));
    GTranslationView view(&translation);
    // The expected width for a short text is the language bar: label width plus combo width plus
    // 100.
    const int bar = Child<QLabel>(&view, "lbLanguage")->width()
                    + Child<QComboBox>(&view, "cbLanguage")->width() + 100;

    // A short text: as wide as the bar; the fixed width replaces the minimum of 250.
    QCOMPARE(view.width(), bar);
    QCOMPARE(view.height(),
             view.TextSize().height() + Child<QFrame>(&view, "frLanguage")->height());
    // Equal minimum and maximum mean the width is fixed.
    QCOMPARE(view.minimumWidth(), view.maximumWidth());

    view.ShowLanguage(Lang("French"));
    // 120 'w' characters are wider than the bar, so the view takes the text's width instead.
    QVERIFY(view.TextSize().width() > bar);
    QCOMPARE(view.width(), view.TextSize().width());

    view.ShowLanguage(Lang("English"));
    QCOMPARE(view.width(), bar);
}

void tst_GTranslationView::languageChoice()
{
    qGlyphTranslation translation;
    SetText(translation, "English", "reed");
    SetText(translation, "French", "roseau");
    // Value-initialised, so this text has no language set; the count of 2 below shows it is
    // skipped.
    TranslationText unnamed{};
    unnamed.text = const_cast<char *>("no language");
    unnamed.length = 11;
    translation.SetText(&unnamed);
    translation.SetCurrentText(Lang("English"));
    GTranslationView view(&translation);
    QSignalSpy raised(&view, &GWidget::RaiseAction);

    // Texts without a language are not offered.
    QComboBox *languages = Child<QComboBox>(&view, "cbLanguage");
    QCOMPARE(languages->count(), 2);
    QCOMPARE(languages->currentText(), QStringLiteral("English"));
    QCOMPARE(Child<GTranslationEdit>(&view, "txtTranslation")->toPlainText(),
             QStringLiteral("reed"));

    languages->setCurrentIndex(languages->findText(QStringLiteral("French")));
    QCOMPARE(Child<GTranslationEdit>(&view, "txtTranslation")->toPlainText(),
             QStringLiteral("roseau"));
    // The choice is the model's: the current text changed.
    QCOMPARE(translation.GetText(nullptr)->language, Lang("French"));
    // Switching language raises only a resize, not a selection.
    QCOMPARE(Kinds(raised), (QList<int>{ActionTranslationResized}));
    // Shown, never written.
    QCOMPARE(Stored(&translation, "French"), QByteArray("roseau"));
}

void tst_GTranslationView::dragging_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<QPoint>("expected");

    // Expected position is start plus (move − press), with each result truncated: 100+25−10=115
    // and 80+20−30=70.
    QTest::newRow("plain move") << QPoint(100, 80) << QPointF(10, 30) << QPointF(25, 20)
                                << QPoint(115, 70);
    // 100+12.9−10=102.9 truncates to 102, and 80+28.4−30=78.4 truncates to 78.
    QTest::newRow("fractions truncate")
        << QPoint(100, 80) << QPointF(10, 30) << QPointF(12.9, 28.4) << QPoint(102, 78);
    QTest::newRow("press at the top-left drags")
        << QPoint(50, 50) << QPointF(0, 0) << QPointF(7, 9) << QPoint(57, 59);
    // 5+10−30=−15 and 8+12−30=−10 are both clamped to 0.
    QTest::newRow("never past the page's top-left")
        << QPoint(5, 8) << QPointF(30, 30) << QPointF(10, 12) << QPoint(0, 0);
}

void tst_GTranslationView::dragging()
{
    QFETCH(QPoint, start);
    QFETCH(QPointF, press);
    QFETCH(QPointF, move);
    QFETCH(QPoint, expected);

    qGlyphTranslation translation;
    SetText(translation, "English", "reed");
    translation.SetPosition(start.x(), start.y());
    GTranslationView view(&translation);
    QSignalSpy raised(&view, &GWidget::RaiseAction);

    // A move before any press must not drag.
    SendMouse(&view, QEvent::MouseMove, move); // no press yet: nothing moves
    QCOMPARE(translation.X(), start.x());
    SendMouse(&view, QEvent::MouseButtonPress, press);
    QVERIFY(view.Pressed());
    SendMouse(&view, QEvent::MouseMove, move);
    QCOMPARE(QPoint(translation.X(), translation.Y()), expected);
    // The press raises Selected and the move raises Resized; the second action carries the
    // translation itself.
    QCOMPARE(Kinds(raised), (QList<int>{ActionTranslationSelected, ActionTranslationResized}));
    QCOMPARE(qvariant_cast<qGlyphTranslation *>(raised.at(1).at(0).value<Action>().data),
             &translation);

    SendMouse(&view, QEvent::MouseButtonRelease, move);
    QVERIFY(!view.Pressed());
    // After release, moving back to the press point leaves the position where the drag put it.
    SendMouse(&view, QEvent::MouseMove, press);
    QCOMPARE(QPoint(translation.X(), translation.Y()), expected);
}

void tst_GTranslationView::deletedWordLeavesEveryText()
{
    qGlyphWord deleted(Lang("English"));
    qGlyphWord kept(Lang("English"));
    qGlyphTranslation translation;
    SetText(translation, "English", "one two");
    SetText(translation, "French", "un deux");
    // Each language gets the same two links: chars 0–2 to the deleted word and 3–6 to the kept
    // one. AddLink must return 0 for each.
    for (const char *language : {"English", "French"}) {
        TranslationLink first{&deleted, Lang(language), 0, 2, nullptr};
        TranslationLink second{&kept, Lang(language), 3, 6, nullptr};
        QCOMPARE(translation.AddLink(Lang(language), &first), 0);
        QCOMPARE(translation.AddLink(Lang(language), &second), 0);
    }
    GTranslationView view(&translation);
    // Called directly with no sender, as the event manager would deliver it.
    view.HandleAction(
        Action(ActionWordDeleted, static_cast<GObject *>(nullptr), QVariant::fromValue(&deleted)));
    for (const char *language : {"English", "French"}) {
        const TranslationText *text = translation.GetText(Lang(language));
        // The deleted word's link is gone from both texts, leaving the kept word's link alone in
        // each list.
        QVERIFY(text->links);
        QCOMPARE(text->links->target, static_cast<Norvane::GlyphWord *>(&kept));
        QVERIFY(!text->links->next);
    }
}

void tst_GTranslationView::hoverSelectAndButtons()
{
    qGlyphTranslation translation;
    SetText(translation, "French", "roseau");
    translation.SetCurrentText(Lang("French"));
    GTranslationView view(&translation);
    QSignalSpy raised(&view, &GWidget::RaiseAction);
    // Records only these posted kinds, so the hover and resize actions raised through the spy do
    // not interfere.
    ActionRecorder posted({ActionEditTranslation, ActionOpenWebDocument});

    QVERIFY(Child<QPushButton>(&view, "btnEdit")->isHidden());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&view, &enter);
    QVERIFY(!Child<QPushButton>(&view, "btnEdit")->isHidden());
    QVERIFY(!Child<QComboBox>(&view, "cbLanguage")->isHidden());
    const int height = view.height();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    QVERIFY(Child<QPushButton>(&view, "btnEdit")->isHidden());
    // Hiding the buttons on leave must not change the view's height.
    QCOMPARE(view.height(), height);
    QCOMPARE(Kinds(raised), (QList<int>{ActionTranslationHover, ActionTranslationHover}));
    QCOMPARE(raised.at(0).at(0).value<Action>().data.toBool(), true);
    QCOMPARE(raised.at(1).at(0).value<Action>().data.toBool(), false);

    // A press selects the view, which shows as a non-empty style sheet on the text box; Deselect
    // clears it.
    SendMouse(&view, QEvent::MouseButtonPress, QPointF(3, 3));
    QVERIFY(!Child<GTranslationEdit>(&view, "txtTranslation")->styleSheet().isEmpty());
    view.Deselect();
    QVERIFY(Child<GTranslationEdit>(&view, "txtTranslation")->styleSheet().isEmpty());

    QCoreApplication::sendEvent(&view, &enter); // the buttons show while the pointer is over it
    QTest::mouseClick(Child<QPushButton>(&view, "btnEdit"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&view, "btnTrGoogle"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(&view, "btnTrBing"), Qt::LeftButton);
    // Waits until both OpenWebDocument posts have arrived, since they are delivered later than the
    // clicks.
    QVERIFY(posted.WaitFor(ActionOpenWebDocument, 2));
    QCOMPARE(posted.Kinds(),
             (QList<int>{ActionEditTranslation, ActionOpenWebDocument, ActionOpenWebDocument}));
    QCOMPARE(qvariant_cast<qGlyphTranslation *>(posted.At(0).data), &translation);
    const QStringList types{"google", "bing"};
    for (int i = 0; i < 2; ++i) {
        // The posted Document is taken into a unique_ptr so it is freed after its type and "tr"
        // value are checked.
        std::unique_ptr<Document> page(qvariant_cast<Document *>(posted.At(i + 1).data));
        QCOMPARE(QString::fromUtf8(page->GetType()), types[i]);
        QCOMPARE(QString::fromUtf8(page->Value("tr")), QStringLiteral("roseau"));
    }

    // Without a text the translators open nothing.
    qGlyphTranslation empty;
    GTranslationView emptyView(&empty);
    posted.Clear();
    QCoreApplication::sendEvent(&emptyView, &enter);
    QTest::mouseClick(Child<QPushButton>(&emptyView, "btnTrGoogle"), Qt::LeftButton);
    // Lets any queued post arrive before counting, so a zero count means nothing was posted.
    QCoreApplication::processEvents();
    QCOMPARE(posted.Count(), 0);
}

void tst_GTranslationView::registeredForThePages()
{
    qGlyphTranslation translation;
    std::unique_ptr<GTranslationViewBase> standIn(GTranslationViewBase::Create(&translation));
    // Before Register, Create builds something other than a GTranslationView.
    QVERIFY(!qobject_cast<GTranslationView *>(standIn.get()));
    GTranslationView::Register();
    std::unique_ptr<GTranslationViewBase> made(GTranslationViewBase::Create(&translation));
    QVERIFY(qobject_cast<GTranslationView *>(made.get()));
    QCOMPARE(made->Translation(), &translation);
    // Resets the creator so the registration does not outlive this test.
    GTranslationViewBase::SetCreator(nullptr);
}

QTEST_MAIN(tst_GTranslationView)
#include "tst_gtranslationview.moc"
