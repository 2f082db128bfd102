// The recognition panel and the translation tool panel over a page view: what every button
// shows after a run of bus actions, and what the requests they post carry.

#include "formfixture.h"
#include "ggraphicsview.h"
#include "glanguagedialog.h"
#include "glyphrecognize.h"
#include "glyphtranslatearea.h"
#include "gselectitem.h"
#include "gtranslationdialog.h"
#include "norvanestubs.h"
#include "qglyphtranslation.h"
#include "ui_glanguagedialog.h"
#include "ui_gtranslationdialog.h"
#include "utils.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

// Translates from English, so the recognition panel offers Translate for it.
class EnglishTranslator : public StubTranslator
{
public:
    const char *GetName() override { return "Stub"; }
    // Offers exactly one source language: the count is set to 1, and a fresh two-entry array is
    // returned whose second entry is null. That one name, English, is the source the recognition
    // panel must find a translator for before it enables Translate.
    const char **GetSourceLanguages(int *count) override
    {
        *count = 1;
        return new const char *[2] { "English", nullptr };
    }
    // Offers one target in the same shape. recognitionRequests picks French in the target list,
    // and it expects the translate request's targets to be exactly that language.
    const char **GetTargetLanguages(int *count) override
    {
        *count = 1;
        return new const char *[2] { "French", nullptr };
    }
};

// Stands in for the engine: keeps every recognition and erasure sent in the pool until the
// test ends them, as a job keeps its request (and its done callback waits) until it is over.
class HeldJobs : public GObject
{
public:
    // Subscribes to the two request kinds the recognition panel sends, so its Recognize and Erase
    // clicks land here while each test row runs.
    HeldJobs()
    {
        for (int kind : {ActionRecognize, ActionEraseText})
            GEventManager::Instance()->Subscribe(kind, this, true);
    }
    // Unsubscribes first, so no new job can arrive. EndAll then releases the jobs still waiting,
    // so no worker is left blocked on the condition variable once this object is gone.
    ~HeldJobs() override
    {
        for (int kind : {ActionRecognize, ActionEraseText})
            GEventManager::Instance()->Unsubscribe(kind, this);
        EndAll();
    }
    // Does nothing synchronously: every held job lives in HandleActionAsync.
    void HandleAction(const Action &) override {}
    // Each job blocks on the condition variable until ending is set, so the request it was handed
    // stays alive until the test ends it with EndAll or the destructor does.
    bool HandleActionAsync(const Action &) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return ending; });
        return false;
    }
    // Ends every job sent so far; returns once their requests are freed.
    void EndAll()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
            changed.notify_all();
        }
        QVERIFY(GEventManager::WaitForAsync(this, 10000));
        std::lock_guard<std::mutex> lock(mutex);
        ending = false;
    }

private:
    // Guards ending; each waiting job checks it under this lock.
    std::mutex mutex;
    // Woken by EndAll so the blocked jobs recheck ending.
    std::condition_variable changed;
    // True only while EndAll is releasing jobs; jobs sent after it returns block again.
    bool ending = false;
};

// Flushes Qt's posted events three times in a row. An action a handler posts while another is
// being delivered then also arrives before the test checks anything.
void Deliver()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// Posts an action with no sender, the given data and target, then delivers it at once. Each
// scripted step's effects are therefore settled before the next step runs.
void Post(int kind, const QVariant &data = QVariant(), QObject *target = nullptr)
{
    GEventManager::Instance()->Post(Action(kind, static_cast<GObject *>(nullptr), data, target));
    Deliver();
}

// Builds one character per button, in list order: '1' if the button is enabled, '0' if not. Locate
// and Select enabled with the rest disabled gives "11000". An empty list gives an empty string.
QString Flags(const QList<QAbstractButton *> &buttons)
{
    QString out;
    for (QAbstractButton *b : buttons)
        out += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// What a posted request carried, copied while it is alive.
struct Sent
{
    int kind = 0;
    // Null when the action's data is neither request type.
    Norvane::Language *language = nullptr;
    Document *document = nullptr;
    QPolygonF area;
    GSelectItem *item = nullptr;
    // -1 when the request names no item; otherwise the item's selection state at the moment the
    // request was posted.
    int itemState = -1;
    bool eraseToo = false, recognizeFirst = false, locateFirst = false;
    // Copied out of the request's own container into a QList so QCOMPARE can check it after the
    // request is gone.
    QList<Norvane::Language *> targets;
};

} // namespace

// QTest runs each private slot in turn. Each *_data slot supplies the rows for the test slot of
// the same name.
class tst_SidePanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths lookups to its test locations, then sets up the languages.
        // Registering EnglishTranslator gives English a translator to French, which the
        // recognition panel's Translate button depends on.
        QStandardPaths::setTestModeEnabled(true);
        SetUpLanguages();
        qGlyphManager::Instance()->RegisterTranslator(new EnglishTranslator);
    }

    // Recognition panel (GLanguageDialog): button states, the requests it posts, the presses it
    // refuses, Locate on a whole page, and how it follows the chosen language.
    void recognitionStates_data();
    void recognitionStates();
    void recognitionRequests_data();
    void recognitionRequests();
    void recognitionRefusals_data();
    void recognitionRefusals();
    void locateWholePage();
    void followsChosenLanguage();

    // Translation tool panel (GTranslationDialog): button states, glyphs made from an area, and
    // which of area or translation Remove acts on.
    void translationStates_data();
    void translationStates();
    void glyphFromArea_data();
    void glyphFromArea();
    void removeChoosesAreaOverTranslation();

    // Both panels over one page, where area removals and a queued clear must make them drop an
    // area.
    void panelsFollowAreaRemovals_data();
    void panelsFollowAreaRemovals();
    void areaGoneBehindAClear_data();
    void areaGoneBehindAClear();
};

// Steps: tab<kind>, start (12), area (13), remove (15), clear (16), closed (3), gone (1, the
// page's document), goneOther (1, another document), recognize/erase (clicks; the jobs stay
// in the engine), ended (the engine is done with every job sent: ran, refused or dropped),
// status<hex> (38), done<code> (46), located (43, null record), erased (75, null record).
// Buttons: locate, select, recognize, erase, translate, source list.
void tst_SidePanels::recognitionStates_data()
{
    // steps is a space-separated script of the step names listed above. enabled has one character
    // per button, the source list last. selectText is the Select button's expected caption, and
    // messages is how many messages the presenter showed.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("selectText");
    QTest::addColumn<int>("messages");

    // Before any tab change the Select caption is "Select\nText Area"; every row that posts a tab
    // expects "Select\nText" instead.
    QTest::newRow("new") << ""
                         << "000000"
                         << "Select\nText Area" << 0;
    QTest::newRow("welcome tab") << "tab3"
                                 << "000000"
                                 << "Select\nText" << 0;
    QTest::newRow("image tab") << "tab10"
                               << "110000"
                               << "Select\nText" << 0;
    QTest::newRow("pdf tab") << "tab12"
                             << "110000"
                             << "Select\nText" << 0;
    // While a selection started by the bus is running, Select offers to clear it, and nothing else
    // changes.
    QTest::newRow("selecting") << "tab10 start"
                               << "110000"
                               << "Clear\nSelection" << 0;
    // With an area held on an image tab, all five buttons and the source list are enabled.
    QTest::newRow("area chosen") << "tab10 start area"
                                 << "111111"
                                 << "Select\nText" << 0;
    QTest::newRow("area removed") << "tab10 area remove"
                                  << "110000"
                                  << "Select\nText" << 0;
    QTest::newRow("areas cleared") << "tab10 area clear"
                                   << "110000"
                                   << "Select\nText" << 0;
    QTest::newRow("tab change forgets area") << "tab10 area tab12"
                                             << "110000"
                                             << "Select\nText" << 0;
    QTest::newRow("project closed forgets area") << "tab10 area closed"
                                                 << "110000"
                                                 << "Select\nText" << 0;
    QTest::newRow("document gone forgets area") << "tab10 area gone"
                                                << "110000"
                                                << "Select\nText" << 0;
    // Recognize stays disabled while the job is held in the engine; the test also expects the
    // caption "Processing..." when recognize is the last step.
    QTest::newRow("recognize sent") << "tab10 area recognize"
                                    << "110111"
                                    << "Select\nText" << 0;
    // The area's removal is what answers the recognition: the panel lets the area go and drops
    // back to Locate and Select.
    QTest::newRow("recognize answered") << "tab10 area recognize remove"
                                        << "110000"
                                        << "Select\nText" << 0;
    // Another area's job ends while the person holds or draws the next area.
    QTest::newRow("another area removed") << "tab10 area removeOther"
                                          << "111111"
                                          << "Select\nText" << 0;
    QTest::newRow("another area removed while selecting") << "tab10 start removeOther area"
                                                          << "111111"
                                                          << "Select\nText" << 0;
    // Status 0 arrives for a panel that has sent nothing, and it leaves the held area and all
    // buttons as they were.
    QTest::newRow("status ok changes nothing") << "tab10 area status0"
                                               << "111111"
                                               << "Select\nText" << 0;
    QTest::newRow("status error resets, told") << "tab10 area recognize status50000"
                                               << "110000"
                                               << "Select\nText" << 1;
    // Another panel's job (an area translation recognizing first): its failures are told
    // once, its empty regions (80) and missing data not at all.
    QTest::newRow("status of another's job: told once") << "tab10 area status4000000 status4000000"
                                                        << "111111"
                                                        << "Select\nText" << 1;
    QTest::newRow("another's nothing found: silent") << "tab10 area status50"
                                                     << "111111"
                                                     << "Select\nText" << 0;
    QTest::newRow("another's missing data: silent") << "tab10 area statusD000000"
                                                    << "111111"
                                                    << "Select\nText" << 0;
    // An erasure gets no status: a later one belongs to another job.
    QTest::newRow("status after erase is another's") << "tab10 area erase erased status50"
                                                     << "110000"
                                                     << "Select\nText" << 0;
    // The count of 1 is the 0x50000 report. The later 0x50 adds nothing, just as own and another's
    // 0x50 reports do in the rows around this one.
    QTest::newRow("erase, then recognize: one status is ours")
        << "tab10 area erase erased area recognize status50000 status50"
        << "110000"
        << "Select\nText" << 1;
    // An area without text is no failure, nor a "Generic Error" box in the way of what the
    // user does next.
    QTest::newRow("own nothing found: silent") << "tab10 area recognize status50"
                                               << "110000"
                                               << "Select\nText" << 0;
    QTest::newRow("status after project closed: silent")
        << "tab10 area recognize closed status50000"
        << "110000"
        << "Select\nText" << 0;
    QTest::newRow("status after its document went: silent")
        << "tab10 area recognize gone status50000"
        << "110000"
        << "Select\nText" << 0;
    // Another document going leaves the reports of this page alone.
    QTest::newRow("other document gone, status still told")
        << "tab10 area recognize goneOther status50000"
        << "110000"
        << "Select\nText" << 1;
    // A job the engine dropped (its page closed, its area gone or busy) posts no status: it
    // is forgotten when it ends, and nothing of it is left to swallow a later report.
    QTest::newRow("dropped job forgotten")
        << "tab10 area recognize ended goneOther area recognize status50000"
        << "110000"
        << "Select\nText" << 1;
    // After the dropped job ends, the first 0x4000000 report counts as another's and is shown. The
    // repeat is not shown again, so the total stays at 1.
    QTest::newRow("dropped job, then another's failure told once")
        << "tab10 area recognize ended status4000000 status4000000"
        << "110000"
        << "Select\nText" << 1;
    QTest::newRow("missing data resets, silent") << "tab10 area recognize statusD000000"
                                                 << "110000"
                                                 << "Select\nText" << 0;
    // ActionTranslationDone with code 0 and nothing sent keeps the held area and all buttons.
    QTest::newRow("translation done 0 changes nothing") << "tab10 area done0"
                                                        << "111111"
                                                        << "Select\nText" << 0;
    // A done code of 5 after a held recognition sends the panel back to Locate and Select, without
    // a message.
    QTest::newRow("translation failed resets") << "tab10 area recognize done5"
                                               << "110000"
                                               << "Select\nText" << 0;
    // A located report with no record, on a page with no area held, must leave only Locate and
    // Select enabled.
    QTest::newRow("null located record") << "tab10 located"
                                         << "110000"
                                         << "Select\nText" << 0;
    QTest::newRow("null erased record") << "tab10 area erase erased"
                                        << "110000"
                                        << "Select\nText" << 0;
    // The welcome tab disables everything, even with an area held from the image tab before it.
    QTest::newRow("back to welcome") << "tab10 area tab3"
                                     << "000000"
                                     << "Select\nText" << 0;
}

void tst_SidePanels::recognitionStates()
{
    QFETCH(QString, steps);
    QFETCH(QString, enabled);
    QFETCH(QString, selectText);
    QFETCH(int, messages);

    // A 200 by 120 page with no glyphs; every area drawn below lies inside it.
    PageFixture page(QSize(200, 120), {});
    // A second document, only ever named by the goneOther step, so that removal concerns a
    // document other than the page's.
    std::unique_ptr<Image> other(PageDocument(QString()));
    AnsweringPresenter presenter;
    // Messages shown once are remembered until a form closes.
    Utils::Instance()->HandleAction(Action(ActionFormClosed, static_cast<GObject *>(nullptr)));
    // Declared before the panel, so it outlives it. When the row ends, its destructor releases any
    // job still held.
    HeldJobs engine;
    GLanguageDialog panel;
    auto *ui = panel.Widgets();
    GSelectItem *area = page.viewer.AddSelectArea(QPointF(20, 20), QSizeF(60, 40));
    // The second area is only named by removeOther. The panel never holds it, so removing it must
    // leave the panel's own area alone.
    GSelectItem *otherArea = page.viewer.AddSelectArea(QPointF(120, 20), QSizeF(30, 30));
    // Unknown step names fail the row and print the name.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("tab"))) {
            // The number after "tab" becomes the view's kind before the tab change is posted:
            // "tab10" sets kind 10 and posts the change.
            page.viewer.kind = step.mid(3).toInt();
            Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
        } else if (step == QLatin1String("start")) {
            // The selection shape travels as a plain C string.
            Post(ActionStartAreaSelection, QVariant::fromValue<const char *>("Rectangle"));
        } else if (step == QLatin1String("area")) {
            Post(ActionAreaSelected, GSelectItem::Naming(area));
        } else if (step == QLatin1String("remove")) {
            Post(ActionRemoveArea, GSelectItem::Naming(area));
        } else if (step == QLatin1String("removeOther")) {
            Post(ActionRemoveArea, GSelectItem::Naming(otherArea));
        } else if (step == QLatin1String("clear")) {
            Post(ActionClearAreas);
        } else if (step == QLatin1String("closed")) {
            Post(ActionProjectClosed);
        } else if (step == QLatin1String("gone")) {
            // The removal carries a ProjectDocument pointer, so the fixture's document is cast to
            // that type first.
            Post(ActionDocumentRemoved,
                 QVariant::fromValue(static_cast<ProjectDocument *>(page.document.get())));
        } else if (step == QLatin1String("goneOther")) {
            Post(ActionDocumentRemoved,
                 QVariant::fromValue(static_cast<ProjectDocument *>(other.get())));
        } else if (step == QLatin1String("ended")) {
            // Releases every held job, then delivers whatever their ending posted, so the panel
            // has seen the jobs end before the next step.
            engine.EndAll();
            Deliver();
        } else if (step == QLatin1String("recognize")) {
            // Not delivered yet: the view answers a queued area at once.
            page.viewer.kind = TabImageDocument;
            // The kind is forced to an image document whatever an earlier tab step left. The click
            // is not followed by Deliver, so the request stays queued until a later step delivers
            // it.
            ui->btnRecognize->click();
        } else if (step == QLatin1String("erase")) {
            page.viewer.kind = TabImageDocument;
            ui->btnErase->click();
            // Unlike recognize, the erase request is delivered at once, so the erasure reaches the
            // engine before the next step.
            Deliver();
        } else if (step.startsWith(QLatin1String("status"))) {
            // As the engine answers: addressed to the page's document.
            Post(ActionRecognizeStatus, step.mid(6).toUInt(nullptr, 16),
                 reinterpret_cast<QObject *>(static_cast<Document *>(page.document.get())));
        } else if (step.startsWith(QLatin1String("done"))) {
            // The done code is read as a decimal number: "done5" posts 5.
            Post(ActionTranslationDone, step.mid(4).toUInt());
        } else if (step == QLatin1String("located")) {
            Post(ActionTextLocated);
        } else if (step == QLatin1String("erased")) {
            Post(ActionTextErased);
        } else {
            QFAIL(qPrintable(step));
        }
    }
    // Same order as the Buttons list above; the source language list is appended as the sixth
    // character.
    const QList<QAbstractButton *> buttons{ui->btnAutoSelect, ui->btnSelect, ui->btnRecognize,
                                           ui->btnErase, ui->btnTranslate};
    const QString flags = Flags(buttons) + (ui->cbLanguage->isEnabled() ? "1" : "0");
    QCOMPARE(flags, enabled);
    QCOMPARE(ui->btnSelect->text(), selectText);
    // The caption is checked only when the last step was recognize: any later step may have reset
    // it.
    if (steps.endsWith(QLatin1String("recognize")))
        QCOMPARE(ui->btnRecognize->text(), QStringLiteral("Processing..."));
    QCOMPARE(presenter.shown.size(), messages);
}

void tst_SidePanels::recognitionRequests_data()
{
    // One row per request button, with the action kind its click must post.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::newRow("recognize") << "recognize" << int(ActionRecognize);
    QTest::newRow("erase") << "erase" << int(ActionEraseText);
    QTest::newRow("translate") << "translate" << int(ActionTranslateArea);
}

void tst_SidePanels::recognitionRequests()
{
    QFETCH(QString, button);
    QFETCH(int, kind);

    PageFixture page(QSize(200, 120), {});
    AnsweringPresenter presenter;
    GLanguageDialog panel;
    auto *ui = panel.Widgets();
    // French is the only target EnglishTranslator offers; translate requests must carry it.
    ui->cbTargetLanguage->setCurrentText(QStringLiteral("French"));
    QList<Sent> sent;
    // Records only the three request kinds. The forward callback copies what each request carries
    // while the action is being delivered.
    ActionRecorder bus({ActionRecognize, ActionEraseText, ActionTranslateArea});
    bus.SetForward([&sent](const Action &a) {
        Sent s;
        s.kind = a.kind;
        // qvariant_cast yields null when the data holds another type, so at most one branch fills
        // the copy. The checks below read language for every kind, erase included, so an erase
        // request must arrive as one of these two types.
        if (auto *r = qvariant_cast<GlyphRecognize *>(a.data)) {
            s.language = r->language, s.document = r->document, s.area = r->area, s.item = r->item;
        } else if (auto *t = qvariant_cast<GlyphTranslateArea *>(a.data)) {
            s.language = t->language, s.document = t->document, s.area = t->area, s.item = t->item;
            s.eraseToo = t->eraseToo, s.recognizeFirst = t->recognizeFirst;
            s.locateFirst = t->locateFirst;
            s.targets = QList<Norvane::Language *>(t->targets.begin(), t->targets.end());
        }
        // Reads the item's state as it is while the request is delivered; the check below expects
        // it already queued.
        s.itemState = s.item ? s.item->SelectionState() : -1;
        sent << s;
    });
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
    GSelectItem *first = page.viewer.AddSelectArea(QPointF(20, 20), QSizeF(60, 40));
    // A second area makes the view's current area differ from the panel's, so the request must
    // name the panel's area, not the view's.
    GSelectItem *second = page.viewer.AddSelectArea(QPointF(100, 50), QSizeF(30, 30));
    // The panel's area is the first, though the view's current one is the second.
    Post(ActionAreaSelected, GSelectItem::Naming(first));
    Q_UNUSED(second);
    QAbstractButton *b = button == QLatin1String("recognize") ? ui->btnRecognize
                         : button == QLatin1String("erase")   ? ui->btnErase
                                                              : ui->btnTranslate;
    QVERIFY(b->isEnabled());
    b->click();
    Deliver();

    QCOMPARE(sent.size(), 1);
    const Sent &s = sent.first();
    QCOMPARE(s.kind, kind);
    QCOMPARE(s.language, Lang("English"));
    QCOMPARE(s.document, static_cast<Document *>(page.document.get()));
    // Five points whose bounds equal the area's rectangle, as a closed rectangle outline has: four
    // corners and the first repeated.
    QCOMPARE(s.area.size(), 5);
    QCOMPARE(s.area.boundingRect(), page.viewer.GetSelectionRect(first));
    QCOMPARE(s.item, first);
    QCOMPARE(s.itemState, int(SelectionQueued));
    if (kind == ActionTranslateArea) {
        QCOMPARE(s.targets, QList<Norvane::Language *>{Lang("French")});
        // eraseToo must mirror bit 0 of the source language's flags, whatever that bit is for
        // English here.
        QCOMPARE(s.eraseToo, (Lang("English")->GetFlags() & 1) != 0);
        QVERIFY(s.recognizeFirst);
        QVERIFY(!s.locateFirst);
    }
    // Sending hands the area over: the panel keeps no selected item, which is why the second press
    // below posts nothing.
    QVERIFY(panel.SelectedItem() == nullptr);
    // A second press has no area left to send.
    b->click();
    Deliver();
    QCOMPARE(sent.size(), 1);
    QVERIFY(presenter.shown.isEmpty());
}

// Nothing is posted, and the user is told when there is something to tell.
void tst_SidePanels::recognitionRefusals_data()
{
    // setup is a space-separated script run after a tab change and one drawn area. button names
    // the slot to call, and message is the one text expected (a null string means nothing is
    // shown).
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");

    const QString noImage = QStringLiteral("Current image does NOT Exists");
    const QString noLanguage
        = QStringLiteral("Language does NOT Exists.\nPlease configure auto languages!");
    QTest::newRow("no area: recognize is silent") << ""
                                                  << "recognize" << QString();
    QTest::newRow("area of a closed project") << "area closed"
                                              << "recognize" << QString();
    QTest::newRow("area of another tab") << "area tab"
                                         << "erase" << QString();
    QTest::newRow("no page in view") << "area nopage"
                                     << "recognize" << noImage;
    QTest::newRow("no target language") << "area notarget"
                                        << "translate" << noLanguage;
    QTest::newRow("no source language") << "area nosource"
                                        << "translate" << noLanguage;
    QTest::newRow("locate without page") << "nopage"
                                         << "locate" << noImage;
}

void tst_SidePanels::recognitionRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, button);
    QFETCH(QString, message);

    PageFixture page(QSize(200, 120), {});
    AnsweringPresenter presenter;
    GLanguageDialog panel;
    auto *ui = panel.Widgets();
    ActionRecorder bus({ActionRecognize, ActionEraseText, ActionTranslateArea, ActionLocateText});
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
    GSelectItem *area = page.viewer.AddSelectArea(QPointF(20, 20), QSizeF(60, 40));
    for (const QString &step : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "tab" posts the same tab again, which forgets the area as a switch would. "nopage"
        // empties the fixture's page, and "notarget" names a language no translator offers.
        if (step == QLatin1String("area"))
            Post(ActionAreaSelected, GSelectItem::Naming(area));
        else if (step == QLatin1String("closed"))
            Post(ActionProjectClosed);
        else if (step == QLatin1String("tab"))
            Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
        else if (step == QLatin1String("nopage"))
            page.access.page = nullptr;
        else if (step == QLatin1String("notarget"))
            ui->cbTargetLanguage->setCurrentText(QStringLiteral("Klingon"));
        else if (step == QLatin1String("nosource")) {
            // Signals from the source list are blocked, so only the text the press reads is
            // changed; no handler tied to the list runs.
            const QSignalBlocker block(ui->cbLanguage);
            ui->cbLanguage->setCurrentText(QStringLiteral("Klingon"));
        }
    }
    // The slots are called directly, not through the buttons, so the refusal must come from the
    // slot's own checks even where the button would be disabled.
    if (button == QLatin1String("recognize"))
        panel.on_btnRecognize_clicked();
    else if (button == QLatin1String("erase"))
        panel.on_btnErase_clicked();
    else if (button == QLatin1String("translate"))
        panel.on_btnTranslate_clicked();
    else
        panel.on_btnAutoSelect_clicked();
    Deliver();
    // Nothing reached the bus, exactly the expected message (or none) was shown, and the area was
    // not left queued.
    QCOMPARE(bus.Count(), 0);
    QCOMPARE(presenter.shown, message.isNull() ? QStringList() : QStringList{message});
    QCOMPARE(area->SelectionState() == SelectionQueued, false);
}

void tst_SidePanels::locateWholePage()
{
    PageFixture page(QSize(200, 120), {});
    GLanguageDialog panel;
    auto *ui = panel.Widgets();
    QList<Sent> sent;
    // Records the selection start, the removal that ends it, and the locate request, in the order
    // they are posted.
    ActionRecorder bus({ActionLocateText, ActionRemoveArea, ActionStartAreaSelection});
    bus.SetForward([&sent](const Action &a) {
        Sent s;
        s.kind = a.kind;
        if (auto *r = qvariant_cast<GlyphRecognize *>(a.data))
            s.area = r->area, s.item = r->item, s.document = r->document;
        sent << s;
    });
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
    // Starts a selection with Select, so Locate has a running selection to end.
    ui->btnSelect->click();
    Deliver();
    ui->btnAutoSelect->click(); // ends the running selection first
    Deliver();
    // The removal between start and locate is the running selection being ended before the page is
    // sent.
    QCOMPARE(bus.Kinds(),
             (QList<int>{ActionStartAreaSelection, ActionRemoveArea, ActionLocateText}));
    // With no area held, the request covers the whole 200 by 120 page and names no item.
    QCOMPARE(sent.last().area.boundingRect(), QRectF(0, 0, 200, 120));
    QVERIFY(sent.last().item == nullptr);
    QVERIFY(!ui->btnAutoSelect->isEnabled());
    QCOMPARE(ui->btnAutoSelect->text(), QStringLiteral("Processing..."));
    Post(ActionTextLocated);
    QVERIFY(ui->btnAutoSelect->isEnabled());
    // The caption after the answer is "Locate\n Text", with a space after the line break.
    QCOMPARE(ui->btnAutoSelect->text(), QStringLiteral("Locate\n Text"));
}

void tst_SidePanels::followsChosenLanguage()
{
    // Built with no page fixture: following a chosen language needs no page.
    GLanguageDialog panel;
    auto *ui = panel.Widgets();
    // Watches the source list's index signal. If the panel set its text without blocking this
    // signal, it would post the choice back.
    QSignalSpy refills(ui->cbLanguage, SIGNAL(currentIndexChanged(QString)));
    Post(ActionLanguageChosen, QVariant::fromValue(Lang("French")));
    QCOMPARE(ui->cbLanguage->currentText(), QStringLiteral("French"));
    // A null language leaves the previous choice, French, in place.
    Post(ActionLanguageChosen, QVariant::fromValue<Norvane::Language *>(nullptr));
    QCOMPARE(ui->cbLanguage->currentText(), QStringLiteral("French"));
    QVERIFY(refills.isEmpty()); // followed silently: nothing posted back
    // Language type 0 must refill the list with every name the manager knows; the counts are
    // compared.
    ui->cbLangType->setCurrentIndex(0);
    // The manager returns a heap list that the test deletes after use.
    QStringList *all = qGlyphManager::Instance()->GetLanguageNames(nullptr);
    QCOMPARE(ui->cbLanguage->count(), all->size());
    delete all;
}

// Buttons: create translation, create word, edit, remove, rectangle, polygon, glyph, image.
void tst_SidePanels::translationStates_data()
{
    // steps is a space-separated script, enabled has one character per button in the order above,
    // and rectangleText is the Rectangle button's expected caption.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("rectangleText");

    const QString area = QStringLiteral("Select\n Area");
    // Before any tab change the caption is "Select\nArea"; after one it is "Select\n Area", with a
    // space.
    QTest::newRow("new") << ""
                         << "00000000"
                         << "Select\nArea";
    QTest::newRow("welcome tab") << "tab3"
                                 << "00000000" << area;
    QTest::newRow("image tab") << "tab10"
                               << "11001100" << area;
    QTest::newRow("pdf tab") << "tab12"
                             << "11001100" << area;
    // While its own rectangle selection runs, Rectangle reads "Clear" and Polygon is disabled; a
    // second press ends it.
    QTest::newRow("rectangle pressed") << "tab10 rect"
                                       << "11001000"
                                       << "Clear";
    QTest::newRow("rectangle pressed twice") << "tab10 rect rect"
                                             << "11001100" << area;
    // A selection started by the bus with the Polygon shape leaves this panel's buttons as after a
    // plain tab change.
    QTest::newRow("other panel selects") << "tab10 start"
                                         << "11001100" << area;
    // A held area enables Remove and both glyph buttons but not Edit; Edit needs a translation.
    QTest::newRow("area chosen") << "tab10 rect area"
                                 << "11011111" << area;
    QTest::newRow("area removed") << "tab10 rect area remove"
                                  << "11001100" << area;
    // Another area's job ends while the person holds this one.
    QTest::newRow("another area removed") << "tab10 rect area removeOther"
                                          << "11011111" << area;
    // A selected translation enables Edit and Remove; the glyph buttons stay off without an area.
    QTest::newRow("translation selected") << "tab10 picked"
                                          << "11111100" << area;
    QTest::newRow("translation edited") << "tab10 picked edited"
                                        << "11001100" << area;
    // Posting the same tab again forgets both the area and the translation.
    QTest::newRow("tab change forgets all") << "tab10 area picked tab10"
                                            << "11001100" << area;
    QTest::newRow("project closed") << "tab10 area picked closed"
                                    << "11001100" << area;
    QTest::newRow("glyph made") << "tab10 area glyph"
                                << "11001100" << area;
}

void tst_SidePanels::translationStates()
{
    QFETCH(QString, steps);
    QFETCH(QString, enabled);
    QFETCH(QString, rectangleText);

    PageFixture page(QSize(200, 120), {});
    GTranslationDialog panel;
    auto *ui = panel.Widgets();
    GSelectItem *area = page.viewer.AddSelectArea(QPointF(20, 20), QSizeF(60, 40));
    GSelectItem *other = page.viewer.AddSelectArea(QPointF(120, 20), QSizeF(30, 30));
    // Only its address is posted; it lives on the stack for the whole row.
    qGlyphTranslation translation;
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("tab"))) {
            page.viewer.kind = step.mid(3).toInt();
            Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
        } else if (step == QLatin1String("rect")) {
            // Pressed and released with QTest mouse events rather than click().
            QTest::mousePress(ui->btnRectangle, Qt::LeftButton);
            QTest::mouseRelease(ui->btnRectangle, Qt::LeftButton);
            Deliver();
        } else if (step == QLatin1String("start")) {
            Post(ActionStartAreaSelection, QVariant::fromValue<const char *>("Polygon"));
        } else if (step == QLatin1String("area")) {
            Post(ActionAreaSelected, GSelectItem::Naming(area));
        } else if (step == QLatin1String("remove")) {
            Post(ActionRemoveArea, GSelectItem::Naming(area));
        } else if (step == QLatin1String("removeOther")) {
            Post(ActionRemoveArea, GSelectItem::Naming(other));
        } else if (step == QLatin1String("picked")) {
            Post(ActionTranslationSelected, QVariant::fromValue(&translation));
        } else if (step == QLatin1String("edited")) {
            Post(ActionTranslationEdited, QVariant::fromValue(&translation));
        } else if (step == QLatin1String("closed")) {
            Post(ActionProjectClosed);
        } else if (step == QLatin1String("glyph")) {
            // The new glyph is the receivers' of 39: here the page takes it in.
            ActionRecorder taker({ActionAddGlyphs});
            taker.SetForward([&page](const Action &a) { page.viewer.HandleAction(a); });
            ui->btnAddGlyph->click();
            Deliver();
        } else {
            QFAIL(qPrintable(step));
        }
    }
    QCOMPARE(Flags({ui->btnNewTr, ui->btnNewWord, ui->btnEdit, ui->btnRemove, ui->btnRectangle,
                    ui->btnPolygon, ui->btnAddGlyph, ui->btnAddImage}),
             enabled);
    QCOMPARE(ui->btnRectangle->text(), rectangleText);
}

void tst_SidePanels::glyphFromArea_data()
{
    // image picks Add Image over Add Glyph, drawn is the area as drawn on the 200 by 120 page, and
    // outline is the glyph's expected bounds.
    QTest::addColumn<bool>("image");
    QTest::addColumn<QRectF>("drawn");
    QTest::addColumn<QRect>("outline"); // empty: no glyph is made

    QTest::newRow("glyph") << false << QRectF(20, 20, 60, 40) << QRect(20, 20, 60, 40);
    QTest::newRow("image glyph") << true << QRectF(20, 20, 60, 40) << QRect(20, 20, 60, 40);
    // Clipped to the page: x 160 plus 80 would reach 240, cut to 200 for a width of 40; y 90 plus
    // 60 would reach 150, cut to 120 for a height of 30.
    QTest::newRow("partly off the page")
        << false << QRectF(160, 90, 80, 60) << QRect(160, 90, 40, 30);
    // Starts at x 220, past the page's right edge at 200, so nothing is left to outline and no
    // action is posted.
    QTest::newRow("wholly off the page") << false << QRectF(220, 140, 30, 30) << QRect();
}

void tst_SidePanels::glyphFromArea()
{
    QFETCH(bool, image);
    QFETCH(QRectF, drawn);
    QFETCH(QRect, outline);

    PageFixture page(QSize(200, 120), {});
    GTranslationDialog panel;
    auto *ui = panel.Widgets();
    QList<QObject *> targets;
    QRect bounds;
    bool displayImage = false;
    int opacity[2] = {0, 0};
    std::unique_ptr<qGlyph> made; // the receivers of 39 own the glyph: here, the test
    ActionRecorder bus({ActionAddGlyphs, ActionRemoveArea, ActionGlyphSelected});
    // Records every action's target. For AddGlyphs it also takes ownership of the glyph and reads
    // its outline and display settings.
    bus.SetForward([&](const Action &a) {
        targets << a.target;
        if (a.kind != ActionAddGlyphs)
            return;
        auto *glyph = qvariant_cast<qGlyph *>(a.data);
        made.reset(glyph);
        QPolygon points;
        // Walks the glyph's linked list of points, truncating each coordinate to an int.
        for (GlyphPoint *p = glyph->GetPoints(); p; p = p->next)
            points << QPoint(int(p->x), int(p->y));
        bounds = points.boundingRect();
        displayImage = glyph->DisplayImage();
        opacity[0] = glyph->NormalOpacity();
        opacity[1] = glyph->HoverOpacity();
    });
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
    GSelectItem *area = page.viewer.AddSelectArea(drawn.topLeft(), drawn.size());
    Post(ActionAreaSelected, GSelectItem::Naming(area));
    // Add Glyph is enabled even for the off-page area; the refusal happens only when the button is
    // pressed.
    QVERIFY(area && ui->btnAddGlyph->isEnabled());
    (image ? ui->btnAddImage : ui->btnAddGlyph)->click();
    Deliver();
    if (outline.isEmpty()) {
        QCOMPARE(bus.Kinds(), QList<int>());
        return;
    }
    // A glyph is added, the area it came from is removed, and the new glyph is selected, in that
    // order.
    QCOMPARE(bus.Kinds(), (QList<int>{ActionAddGlyphs, ActionRemoveArea, ActionGlyphSelected}));
    auto *doc = reinterpret_cast<QObject *>(static_cast<Document *>(page.document.get()));
    // The add and the selection are addressed to the page's document, as the reinterpreted
    // pointer; the removal's target is not checked.
    QCOMPARE(targets.value(0), doc);
    QCOMPARE(targets.value(2), doc);
    // QPolygon's bounding rectangle counts both end pixels. Points at x 20 and 80 give width 61,
    // and subtracting 1 gives the drawn 60.
    QCOMPARE(QRect(bounds.topLeft(), bounds.size() - QSize(1, 1)), outline);
    QCOMPARE(displayImage, image);
    if (image)
        QCOMPARE((QList<int>{opacity[0], opacity[1]}), (QList<int>{100, 25}));
}

void tst_SidePanels::removeChoosesAreaOverTranslation()
{
    PageFixture page(QSize(200, 120), {});
    GTranslationDialog panel;
    auto *ui = panel.Widgets();
    qGlyphTranslation translation;
    // RemoveArea is not recorded, so the removal posted further down does not shift the indices 0,
    // 1 and 2 checked below.
    ActionRecorder bus({ActionDeleteSelected, ActionRemoveTranslation, ActionEditTranslation});
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
    Post(ActionTranslationSelected, QVariant::fromValue(&translation));
    ui->btnEdit->click();
    Deliver();
    // Edit posts the held translation itself.
    QCOMPARE(qvariant_cast<qGlyphTranslation *>(bus.At(0).data), &translation);
    // The translation is selected again before each press, so every press below starts with a
    // translation held.
    Post(ActionTranslationSelected, QVariant::fromValue(&translation));
    GSelectItem *area = page.viewer.AddSelectArea(QPointF(20, 20), QSizeF(60, 40));
    Post(ActionAreaSelected, GSelectItem::Naming(area));
    ui->btnRemove->click();
    Deliver();
    QCOMPARE(bus.At(1).kind, int(ActionDeleteSelected));
    // With both an area and a translation held, Remove deletes the area, named by its serial,
    // instead of the translation.
    QCOMPARE(GSelectItem::Named(bus.At(1).data), area->Serial());
    Post(ActionRemoveArea, GSelectItem::Naming(area));
    // Once the area is gone, Remove falls back to the held translation.
    Post(ActionTranslationSelected, QVariant::fromValue(&translation));
    ui->btnRemove->click();
    Deliver();
    QCOMPARE(bus.At(2).kind, int(ActionRemoveTranslation));
}

// Both panels over a page that hears the area actions, as the tab bar has it. The person holds
// an area drawn where a gone one was, at its address. A panel keeps its area only when a
// removal names another area; one naming none (a press beside the areas, the page's area
// going to processing) or naming its own lets it go, and Recognize must not read an area
// nobody holds.
void tst_SidePanels::panelsFollowAreaRemovals_data()
{
    // step is the single event tried, held says whether both panels keep the area, and onPage
    // lists what remains on the page, in order.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("onPage"); // the areas left on the page

    QTest::newRow("press beside") << "press" << false << "other area";
    QTest::newRow("area to processing") << "processing" << false << "other area";
    QTest::newRow("its own removal") << "remove" << false << "other";
    QTest::newRow("another area's job ends") << "removeOther" << true << "area";
    QTest::newRow("removal of the gone area at its address") << "stale" << true << "other area";
}

void tst_SidePanels::panelsFollowAreaRemovals()
{
    QFETCH(QString, step);
    QFETCH(bool, held);
    QFETCH(QString, onPage);

    RecycledSpare spare;
    PageFixture page(QSize(200, 120), {});
    AnsweringPresenter presenter;
    GLanguageDialog ocr;
    GTranslationDialog tool;
    // Forwards the area actions to the page, as the tab bar does, so removals and clears act on
    // the page's areas too.
    ActionRecorder toPage({ActionAreaSelected, ActionRemoveArea, ActionClearAreas});
    toPage.SetForward([&page](const Action &a) { page.viewer.HandleAction(a); });
    page.viewer.kind = TabImageDocument;
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));

    GSelectItem *other = page.viewer.Draw(QRectF(120, 20, 30, 30));
    GSelectItem *gone = page.viewer.Draw(QRectF(20, 20, 60, 40));
    // Kept as a bare address, only to check that the next area drawn reuses it.
    const void *freed = gone;
    // Naming taken while the gone area still exists, used again for the stale row.
    const QVariant stale = GSelectItem::Naming(gone);
    Post(ActionRemoveArea, stale);
    GSelectItem *area = page.viewer.Draw(QRectF(20, 20, 60, 40));
    // The row depends on the new area getting the gone one's address; if it does not, the row
    // fails here.
    QCOMPARE(static_cast<const void *>(area), freed);
    Post(ActionAreaSelected, GSelectItem::Naming(area));
    auto buttons = [&] {
        return Flags({ocr.Widgets()->btnRecognize, ocr.Widgets()->btnErase,
                      ocr.Widgets()->btnTranslate, tool.Widgets()->btnAddGlyph,
                      tool.Widgets()->btnAddImage, tool.Widgets()->btnRemove});
    };
    // Both panels hold the new area: three recognition buttons and three tool buttons, all
    // enabled.
    QCOMPARE(buttons(), QStringLiteral("111111"));

    if (step == QLatin1String("press")) {
        GGraphicsView *view = page.viewer.GetGraphicsView();
        // Scene point (100, 100) lies outside both areas: the held one spans x 20 to 80 and y 20
        // to 60, the other x 120 to 150 and y 20 to 50.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(QPointF(100, 100)));
        Deliver();
        // The press reached the page: the area took its plain look.
        QCOMPARE(area->State(), 0);
    } else if (step == QLatin1String("processing")) {
        area->SetSelectionState(SelectionQueued);
        Deliver();
    } else if (step == QLatin1String("remove")) {
        Post(ActionRemoveArea, GSelectItem::Naming(area));
    } else if (step == QLatin1String("removeOther")) {
        Post(ActionRemoveArea, GSelectItem::Naming(other));
    } else if (step == QLatin1String("stale")) {
        // The same address as the held area, but a naming taken before it was reused. The panels
        // must keep their area, so the naming has to tell the two apart by more than the address.
        Post(ActionRemoveArea, stale);
    } else {
        QFAIL(qPrintable(step));
    }

    QCOMPARE(buttons(), QString(held ? "111111" : "000000"));
    QCOMPARE(ocr.SelectedItem(), held ? area : nullptr);
    QCOMPARE(tool.CurrentArea(), held ? area : nullptr);
    QStringList left;
    for (GSelectItem *each : page.viewer.Areas())
        left << (each == other ? "other" : each == area ? "area" : "?");
    QCOMPARE(left.join(QLatin1Char(' ')), onPage);
}

// A Locate Text job ends while the person presses the area both panels hold, or the
// translation panel's Remove: what the press posts is queued behind the job's clear, which
// deletes the area. Neither panel takes it up again, Remove deletes nothing, and a located
// area that took the gone one's address meanwhile is not taken for it.
void tst_SidePanels::areaGoneBehindAClear_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("addressTaken");
    for (const char *press : {"area", "remove"}) {
        // Two rows per press: one where the freed address stays free, one where a located area
        // reuses it.
        QTest::addRow("%s, gone", press) << press << false;
        QTest::addRow("%s, its address taken", press) << press << true;
    }
}

void tst_SidePanels::areaGoneBehindAClear()
{
    QFETCH(QString, press);
    QFETCH(bool, addressTaken);

    RecycledSpare spare;
    // The page starts with one outlined glyph; the count checked below shows Remove deleted
    // nothing and no glyph was added.
    PageFixture page(QSize(200, 120), {Outlined(120, 60, 20, 20)});
    AnsweringPresenter presenter;
    GLanguageDialog ocr;
    GTranslationDialog tool;
    GSelectItem *located = nullptr;
    ActionRecorder toPage({ActionAreaSelected, ActionClearAreas, ActionDeleteSelected});
    // Each forwarded action reaches the page first. After the clear, when the address is to be
    // taken, an area drawn at (100, 50, 60, 40) stands for the located one.
    toPage.SetForward([&](const Action &a) {
        page.viewer.HandleAction(a);
        if (a.kind == ActionClearAreas && addressTaken)
            located = page.viewer.Draw(QRectF(100, 50, 60, 40));
    });
    page.viewer.kind = TabImageDocument;
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&page.viewer));
    // The two rows build the held area in different ways: by drawing it, or by adding it as a
    // select area.
    GSelectItem *area = addressTaken
                            ? page.viewer.Draw(QRectF(20, 20, 60, 40))
                            : page.viewer.AddSelectArea(QPointF(20, 20), QSizeF(60, 40));
    const void *freed = area;
    // Selecting the area on the page is what makes both panels take it, checked once the events
    // are delivered.
    area->SetSelected(true);
    Deliver();
    auto buttons = [&] {
        return Flags({ocr.Widgets()->btnRecognize, ocr.Widgets()->btnErase,
                      ocr.Widgets()->btnTranslate, tool.Widgets()->btnAddGlyph,
                      tool.Widgets()->btnAddImage, tool.Widgets()->btnRemove});
    };
    QCOMPARE(buttons(), QStringLiteral("111111"));

    // Posted without delivery, so the clear sits in the queue ahead of everything the press below
    // posts.
    GEventManager::Instance()->Post(Action(ActionClearAreas, static_cast<GObject *>(nullptr)));
    if (press == QLatin1String("area"))
        area->SetSelected(true);
    else
        tool.Widgets()->btnRemove->click();
    // Runs the clear first, which deletes the area, and then what the press queued behind it.
    Deliver();

    if (addressTaken)
        QCOMPARE(static_cast<const void *>(located), freed);
    // The located area is the only one left, or none when no address was taken.
    QCOMPARE(page.viewer.Areas(),
             addressTaken ? std::list<GSelectItem *>{located} : std::list<GSelectItem *>{});
    QVERIFY(!page.viewer.CurrentArea());
    QCOMPARE(buttons(), QStringLiteral("000000"));
    QVERIFY(!ocr.SelectedItem());
    QVERIFY(!tool.CurrentArea());
    QCOMPARE(page.document->Glyphs().size(), 1);
    QVERIFY(presenter.shown.isEmpty());
    // Nothing is left for the panels to send.
    ActionRecorder sent({ActionRecognize, ActionEraseText, ActionAddGlyphs});
    // The slots are called directly after all this; with no area held by either panel they must
    // post nothing.
    ocr.on_btnRecognize_clicked();
    ocr.on_btnErase_clicked();
    tool.on_btnAddGlyph_clicked();
    Deliver();
    QCOMPARE(sent.Count(), 0);
}

// QTEST_MAIN creates the application object and runs every test slot of tst_SidePanels.
QTEST_MAIN(tst_SidePanels)
#include "tst_sidepanels.moc"
