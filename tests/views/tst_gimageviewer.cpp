/*
 * Qt Test cases for DrawingPage, the image tab that shows a page picture with glyph, word,
 * translation, image-area and selection items laid over it. Each test gets a fresh page document
 * and a 400 x 300 viewer from init, with the four layer-visibility settings removed; cleanup
 * destroys the viewer before the document and delivers any posted events that remain. Tests pass
 * actions to the viewer through Handle, directly as the event bus would, and then read back the
 * document and the viewer's item maps. ActionRecorder captures posted actions, and its forward
 * hook passes them to the viewer in queue order. ThreadRun puts QueryItemsInArea on a worker
 * thread to test the cross-thread path.
 */
#include "drawingpage.h"
#include "exportedimage.h"
#include "gareaimageitem.h"
#include "gexportedimageviewer.h"
#include "gformfactory.h"
#include "gglyphimageviewer.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "gimageeventitem.h"
#include "gselectitem.h"
#include "gstandinform.h"
#include "gtranslationitem.h"
#include "gtranslationviewbase.h"
#include "gwordid.h"
#include "gworditem.h"
#include "imagearearesult.h"
#include "qglyphengine.h"
#include "qglyphtranslation.h"
#include "qimagearea.h"
#include "stylekeys.h"
#include "textarearesult.h"
#include "threadrun.h"
#include "viewfixture.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QThread>

#include <QtTest>

namespace {

// Builds an action with no GObject source and calls HandleAction on it synchronously, so nothing
// waits in the event queue. A non-null sender is how tests mark an action as coming from the
// engine's job.
void Handle(GImageViewer *viewer, int kind, const QVariant &data = QVariant(),
            QObject *sender = nullptr)
{
    Action action(kind, static_cast<GObject *>(nullptr), data);
    action.sender = sender;
    viewer->HandleAction(action);
}

// Gives the list size as int, so QCOMPARE can compare it with the int table columns.
int CountOf(const std::list<GGraphicsItem *> &items)
{
    return int(items.size());
}

} // namespace

class TestGImageViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode and a settings file in the temporary directory keep the tests away from the user's
    // real paths and settings. The white page file is written once and shared by every test.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        pagePath = WhitePage(dir);
    }

    // The layer keys are removed because deleteItemsInArea sets them, and every test must start
    // with all layers at their defaults.
    void init()
    {
        document.reset(PageDocument(pagePath));
        viewer.reset(new DrawingPage(nullptr, document.get()));
        viewer->resize(400, 300);
        viewer->SetActive(true);
        for (const char *key : {StyleKey::gGlyphSettings, StyleKey::gWordSettings,
                                StyleKey::gTranslationSettings, StyleKey::gAreaImageSettings})
            Settings::Instance()->Remove(key);
    }

    // The viewer goes first because it was built over the document. Posted events are delivered
    // now so that no queued action reaches the next test's viewer.
    void cleanup()
    {
        viewer.reset();
        document.reset();
        QCoreApplication::sendPostedEvents();
        RecycledArea::ReleaseSpare();
    }

    void title_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Every row pads the name with the same number of spaces on each side: 1 for one
        // character, 2 for seven, 4 for twelve.
        QTest::newRow("one character") << "A"
                                       << " A ";
        QTest::newRow("twelve characters") << "abcdefghijkl"
                                           << "    abcdefghijkl    ";
        QTest::newRow("ampersand kept visible") << "R&D.png"
                                                << "  R&&D.png  ";
    }

    void title()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        document->Set("NAME", name.toUtf8().constData());
        QCOMPARE(viewer->GetTitle(), title);
        // A viewer with no document has a fixed title, the image-document kind, and no ownership
        // of a document.
        GGlyphImageViewer empty(nullptr, nullptr);
        QCOMPARE(empty.GetTitle(), QStringLiteral("Empty Document"));
        QCOMPARE(empty.kind, int(TabImageDocument));
        QVERIFY(!empty.ownsDocument);
    }

    void exportedPictureTab()
    {
        // The tab reports ownsDocument, so the test never deletes the ExportedImage it creates.
        auto *exported = new ExportedImage(pagePath.toUtf8().constData());
        GExportedImageViewer tab(nullptr, exported);
        QCOMPARE(tab.kind, int(TabExportedImage));
        QVERIFY(tab.ownsDocument);
        QCOMPARE(tab.GetTitleColor(), QColor(Qt::darkBlue));
        auto *page = qobject_cast<GImageEventItem *>(tab.GetItem(0));
        QVERIFY(page);
        QCOMPARE(page->pixmap().size(), QSize(400, 300));
        // An exported picture takes no drops, whereas a drawing page accepts GWordId drops.
        QVERIFY(!page->DropType());
        QCOMPARE(tab.GetGraphicsView()->sceneRect(), QRectF(0, 0, 400, 300));
    }

    void loadBuildsPageAndItems()
    {
        // The glyph is added to the document before the viewer exists, so its item has to be built
        // when the page loads.
        qGlyph *glyph = Glyph(QRect(10, 10, 21, 21), 80);
        document.reset(PageDocument(pagePath));
        document->AddGlyphs(glyph);
        viewer.reset(new DrawingPage(nullptr, document.get()));
        viewer->SetActive(true);
        QCOMPARE(viewer->GetGraphicsView()->sceneRect(), QRectF(0, 0, 400, 300));
        auto *page = qobject_cast<GImageEventItem *>(viewer->GetItem(0));
        QVERIFY(page);
        QCOMPARE(page->pixmap().size(), QSize(400, 300));
        QCOMPARE(QByteArray(page->DropType()), QByteArray(GWordId::MimeType));
        QCOMPARE(page->State(), 1);
        QVERIFY(viewer->GlyphItems().value(glyph));
        // Only index 0, the page item, exists; indexes 1 and -1 give null.
        QVERIFY(!viewer->GetItem(1));
        QVERIFY(!viewer->GetItem(-1));
    }

    void itemsInAreaByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("glyphs") << int(ItemKindGlyph) << 2;
        // FillPage's image area lies inside the 200 x 200 query, and so does the 10 x 10 selection
        // at (150,150).
        QTest::newRow("image areas share the polygon type") << int(ItemKindImageArea) << 1;
        QTest::newRow("words") << int(ItemKindWord) << 1;
        QTest::newRow("no kind 4") << 4 << 0;
        QTest::newRow("selections") << int(ItemKindSelection) << 1;
    }

    void itemsInAreaByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        FillPage();
        viewer->AddSelectArea(QPointF(150, 150), QSizeF(10, 10));
        // The list starts with a null entry. The count, and the Kind() call on each item, pass
        // only if GetItemsInArea clears the list before filling it.
        std::list<GGraphicsItem *> out{nullptr};
        viewer->GetItemsInArea(QRectF(0, 0, 200, 200), kind, out);
        QCOMPARE(CountOf(out), count);
        for (GGraphicsItem *item : out)
            QCOMPARE(item->Kind(), kind);
        // Off the GUI thread the same answer comes through the bus.
        std::list<GGraphicsItem *> fromWorker;
        // From the worker thread the query travels through the bus to the GUI thread. QTRY_VERIFY
        // spins the GUI event loop, which lets that request be answered.
        ThreadRun<bool> worker(
            [&] { return viewer->QueryItemsInArea(QRectF(0, 0, 200, 200), kind, fromWorker); });
        QTRY_VERIFY(worker.Finished());
        QVERIFY(worker.Wait());
        QCOMPARE(CountOf(fromWorker), count);
    }

    void queryThatTimesOutSaysSo()
    {
        FillPage();
        std::list<GGraphicsItem *> out;
        ThreadRun<bool> worker(
            [&] { return viewer->QueryItemsInArea(QRectF(0, 0, 200, 200), ItemKindGlyph, out); });
        // The GUI thread does not run its loop: the worker gives up and says so.
        QVERIFY(!worker.Wait());
        QVERIFY(out.empty());
        // The late delivery writes nothing into the gone request.
        QCoreApplication::sendPostedEvents();
    }

    void closingWaitsForAWorkerInside()
    {
        FillPage();
        std::list<GGraphicsItem *> out;
        GGlyphImageViewer *page = viewer.get();
        ThreadRun<bool> worker(
            [&] { return page->QueryItemsInArea(QRectF(0, 0, 200, 200), ItemKindGlyph, out); });
        // Spins until the worker's request is counted as in flight, so the page is destroyed while
        // a query is waiting, not before it starts.
        while (page->CallsInFlight() == 0)
            QThread::yieldCurrentThread();
        // Closing the page answers the worker that waits for it before the page goes.
        viewer.reset();
        QVERIFY(worker.Wait());
        QCOMPARE(CountOf(out), 2);
        // Once the page is gone, the document no longer points to a tab.
        QVERIFY(!document->GetTab());
    }

    void locatedTextAddsEachRectangleOnce()
    {
        GSelectItem *existing = viewer->AddSelectArea(QPointF(5, 5), QSizeF(20, 10));
        QVERIFY(existing);
        auto *result = new TextAreaResult;
        // QRect corners are inclusive, so (50,50)-(79,59) is 30 x 10. That rectangle appears
        // twice, and the third one matches the existing 20 x 10 area at (5,5). Only one new area
        // results.
        result->rects
            = {QRect(QPoint(50, 50), QPoint(79, 59)), QRect(QPoint(50, 50), QPoint(79, 59)),
               QRect(QPoint(5, 5), QPoint(24, 14))};
        Handle(viewer.get(), ActionTextLocated, QVariant::fromValue(result));
        delete result;
        QCOMPARE(int(viewer->Areas().size()), 2);
        QCOMPARE(viewer->GetSelectionRect(viewer->Areas().back()), QRectF(50, 50, 30, 10));
        // Only the new area is a located line, which recognition reads with a margin.
        QVERIFY(viewer->Areas().back()->IsLocatedLine());
        QVERIFY(!existing->IsLocatedLine());
        // With no area named, it gives the existing area's rectangle; once that area is removed,
        // it gives an all-zero rectangle.
        QCOMPARE(viewer->GetSelectionRect(nullptr), QRectF(5, 5, 20, 10));
        Handle(viewer.get(), ActionRemoveArea, GSelectItem::Naming(existing));
        QCOMPARE(viewer->GetSelectionRect(nullptr), QRectF(0, 0, 0, 0));
    }

    // A removal still queued when its area has already gone (a second request, the job's
    // end after a clear) names it by serial: it removes nothing, not even a new area that took
    // the gone one's address. A removal naming none removes nothing either.
    void removalOfAnAreaAlreadyGone_data()
    {
        QTest::addColumn<bool>("fromJob");
        QTest::newRow("asked again") << false;
        QTest::newRow("the job's end") << true;
    }

    void removalOfAnAreaAlreadyGone()
    {
        QFETCH(bool, fromJob);
        QObject *sender = fromJob ? qGlyphEngine::Instance() : nullptr;
        GSelectItem *kept = viewer->AddSelectArea(QPointF(50, 50), QSizeF(20, 10));
        // Draw is used so that the next drawn area takes this one's address, which the fixture
        // comment on viewer relies on.
        GSelectItem *gone = viewer->Draw(QRectF(5, 5, 20, 10));
        const void *freed = gone;
        const QVariant removal = GSelectItem::Naming(gone);
        // A naming carries the area's serial, and Named reads it back.
        QCOMPARE(GSelectItem::Named(removal), gone->Serial());
        Handle(viewer.get(), ActionRemoveArea, removal, sender);
        QCOMPARE(viewer->Areas(), std::list<GSelectItem *>{kept});

        GSelectItem *drawn = viewer->Draw(QRectF(5, 5, 20, 10));
        // The address is confirmed to be reused; the old naming still holds the old serial.
        QCOMPARE(static_cast<const void *>(drawn), freed);
        Handle(viewer.get(), ActionRemoveArea, removal, sender);
        Handle(viewer.get(), ActionRemoveArea, GSelectItem::Naming(nullptr), sender);
        // An int QVariant that Naming did not produce must not remove anything either.
        Handle(viewer.get(), ActionRemoveArea, QVariant(7), sender);
        QCOMPARE(viewer->Areas(), (std::list<GSelectItem *>{kept, drawn}));
        QCOMPARE(viewer->GetSelectionRect(drawn), QRectF(5, 5, 20, 10));
    }

    // A press on an idle area while a Locate Text job ends: the selection is queued behind the
    // job's clear, which deletes the area. It selects nothing, not even a located area that
    // took the gone one's address meanwhile.
    void selectionOfAnAreaTheClearDeletes_data()
    {
        QTest::addColumn<bool>("addressTaken");
        QTest::newRow("gone") << false;
        QTest::newRow("its address taken by a new area") << true;
    }

    void selectionOfAnAreaTheClearDeletes()
    {
        QFETCH(bool, addressTaken);
        // With addressTaken, the pressed area comes from Draw, so the located area drawn after the
        // clear can take its freed address.
        GSelectItem *pressed = addressTaken ? viewer->Draw(QRectF(5, 5, 20, 10))
                                            : viewer->AddSelectArea(QPointF(5, 5), QSizeF(20, 10));
        const void *freed = pressed;
        GSelectItem *located = nullptr;
        ActionRecorder bus({ActionClearAreas, ActionAreaSelected});
        // Forwarded actions reach the viewer in queue order; right after the clear, a located area
        // may be drawn into the freed slot.
        bus.SetForward([&](const Action &a) {
            viewer->HandleAction(a);
            if (a.kind == ActionClearAreas && addressTaken)
                located = viewer->Draw(QRectF(50, 50, 30, 10));
        });
        // The clear is posted first, and selecting the area queues ActionAreaSelected behind it.
        // sendPostedEvents then delivers the clear before the selection.
        GEventManager::Instance()->Post(Action(ActionClearAreas, static_cast<GObject *>(nullptr)));
        pressed->SetSelected(true);
        QCoreApplication::sendPostedEvents();

        QCOMPARE(bus.Kinds(), (QList<int>{ActionClearAreas, ActionAreaSelected}));
        if (addressTaken)
            QCOMPARE(static_cast<const void *>(located), freed);
        QCOMPARE(viewer->Areas(), addressTaken ? std::list<GSelectItem *>{located}
                                               : std::list<GSelectItem *>{});
        // The stale selection must leave neither a current area nor a current item.
        QVERIFY(!viewer->CurrentArea());
        QVERIFY(!viewer->CurrentItem());
    }

    void busyAreasStayUntilTheirJobEnds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withArea");
        QTest::newRow("remove") << int(ActionRemoveArea) << true;
        QTest::newRow("clear") << int(ActionClearAreas) << false;
        QTest::newRow("delete selected with area") << int(ActionDeleteSelected) << true;
        QTest::newRow("delete selected without area") << int(ActionDeleteSelected) << false;
    }

    void busyAreasStayUntilTheirJobEnds()
    {
        QFETCH(int, kind);
        QFETCH(bool, withArea);
        AnsweringPresenter presenter;
        ActionRecorder bus({ActionRemoveArea});
        GSelectItem *idle = viewer->AddSelectArea(QPointF(10, 10), QSizeF(20, 20));
        GSelectItem *busy = viewer->AddSelectArea(QPointF(50, 50), QSizeF(20, 20));
        // The busy area is marked as being recognized, and it is made current before the covering
        // area is added.
        busy->SetSelectionState(SelectionRecognizing);
        Handle(viewer.get(), ActionAreaSelected, GSelectItem::Naming(busy));
        GSelectItem *around = viewer->AddSelectArea(QPointF(0, 0), QSizeF(200, 200));
        QVariant data;
        if (withArea)
            data = kind == ActionRemoveArea ? GSelectItem::Naming(busy)
                                            : GSelectItem::Naming(around);
        Handle(viewer.get(), kind, data);
        QCoreApplication::sendPostedEvents();
        // Handle does not go through the bus, so the removals the viewer posted are played back to
        // it here.
        for (const RecordedAction &a : bus.Actions())
            viewer->HandleAction(a.ToAction());
        const auto &areas = viewer->Areas();
        QVERIFY(std::find(areas.begin(), areas.end(), busy) != areas.end());
        if (kind == ActionClearAreas || (kind == ActionDeleteSelected && withArea))
            QVERIFY(std::find(areas.begin(), areas.end(), idle) == areas.end());

        // The job's own end removes it.
        qGlyphEngine *engine = qGlyphEngine::Instance();
        // The same naming with the engine as sender stands for the job's end, and that one is
        // obeyed.
        Handle(viewer.get(), ActionRemoveArea, GSelectItem::Naming(busy), engine);
        QVERIFY(std::find(areas.begin(), areas.end(), busy) == areas.end());
    }

    void toggleWhileDrawingKeepsTheArea()
    {
        ActionRecorder bus({ActionRemoveArea});
        // Drawing mode turns on the view's edit mode and sets the page item's state to 2.
        Handle(viewer.get(), ActionStartAreaSelection,
               QVariant::fromValue<const char *>(StyleKey::Rectangle));
        QVERIFY(viewer->Drawing());
        QVERIFY(viewer->GetGraphicsView()->editMode);
        QCOMPARE(viewer->GetItem(0)->State(), 2);
        GSelectItem *drawn = viewer->CurrentArea();
        Handle(viewer.get(), ActionButtonToggled);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bus.Count(), 1);
        // The one posted removal names serial 0, that is, no area, so the area being drawn stays
        // current.
        QCOMPARE(GSelectItem::Named(bus.At(0).data), quint64(0));
        QCOMPARE(viewer->CurrentArea(), drawn);
        // A key that names no shape still starts drawing mode, without an area.
        char rectangle[] = "Rectangle";
        Handle(viewer.get(), ActionStartAreaSelection,
               QVariant::fromValue<const char *>(rectangle));
        QVERIFY(!viewer->CurrentArea());
        QVERIFY(viewer->Drawing());
    }

    void renderHidesAreasAndRestoresLayers()
    {
        FillPage();
        GSelectItem *area = viewer->AddSelectArea(QPointF(5, 5), QSizeF(20, 20));
        // The word layer is switched off before rendering. It must still be off afterwards, while
        // the glyph layer must be back on and the area visible again.
        viewer->SetLayerVisible(ItemKindWord, false);
        QImage out(200, 150, QImage::Format_ARGB32);
        QPainter painter(&out);
        // The 400 x 300 page is drawn into a 200 x 150 image, so pixel (10,10) is page point
        // (20,20), inside glyph a (10..30).
        viewer->Render(&painter, QRectF(0, 0, 400, 300), nullptr);
        painter.end();
        QVERIFY(area->isVisible());
        QVERIFY(viewer->LayerVisible(ItemKindGlyph));
        QVERIFY(!viewer->LayerVisible(ItemKindWord));
        // Nothing but the page was drawn: the glyph layer was off for the render.
        QCOMPARE(out.pixelColor(10, 10), QColor(Qt::white));
    }

    void engineErrorDoesNotWait()
    {
        AnsweringPresenter presenter;
        // The error goes to the presenter's later list with the text as its informative text;
        // nothing is in the shown list.
        Handle(viewer.get(), ActionEngineError, QStringLiteral("busy"));
        QCOMPARE(presenter.later.size(), 1);
        QCOMPARE(presenter.later.first().informativeText, QStringLiteral("busy"));
        QVERIFY(presenter.shown.isEmpty());
    }

    void resultsReachOnlyTheirOwnDocument()
    {
        FillPage();
        const int glyphs = viewer->GlyphItems().size();
        // These objects belong to no document here. The unique_ptrs own them, so the test can read
        // them after every action.
        std::unique_ptr<qGlyphWord> foreign(new qGlyphWord(nullptr));
        std::unique_ptr<qGlyph> foreignGlyph(Glyph(QRect(1, 1, 5, 5), 10));
        std::unique_ptr<qGlyphTranslation> foreignTranslation(new qGlyphTranslation);
        Handle(viewer.get(), ActionWordSaved, QVariant::fromValue(foreign.get()));
        Handle(viewer.get(), ActionWordDeleted, QVariant::fromValue(foreign.get()));
        Handle(viewer.get(), ActionGlyphCommitted, QVariant::fromValue(foreignGlyph.get()));
        Handle(viewer.get(), ActionGlyphDeleted, QVariant::fromValue(foreignGlyph.get()));
        Handle(viewer.get(), ActionOpenTranslation, QVariant::fromValue(foreignTranslation.get()));
        Handle(viewer.get(), ActionRemoveTranslation,
               QVariant::fromValue(foreignTranslation.get()));
        QVERIFY(!viewer->WordItems().contains(foreign.get()));
        QVERIFY(!viewer->TranslationItems().contains(foreignTranslation.get()));
        QCOMPARE(viewer->GlyphItems().size(), glyphs);
        // Still alive: touching them would crash under the sanitizer otherwise.
        QCOMPARE(foreign->X(), -1);
        QVERIFY(foreignGlyph->GetPoints());
    }

    void dropAddsGlyphsBeforeTheWord()
    {
        // Forwarding makes the queued actions run, so the order in which the drop posts them can
        // be checked.
        ActionRecorder bus({ActionAddGlyphs, ActionAddWords});
        qGlyph *glyph = Glyph(QRect(10, 10, 11, 11), 50);
        document->AddGlyphs(glyph);
        qGlyphWord source(nullptr);
        StubLanguage language;
        source.SetLanguage(&language);
        source.AddGlyph(glyph, nullptr);
        // The copy added to the document must keep this X of 100.
        source.SetPosition(100, 120);
        bus.SetForward([this](const Action &a) { viewer->HandleAction(a); });
        Handle(viewer.get(), ActionWordDropped, QVariant::fromValue(&source));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bus.Kinds(), (QList<int>{ActionAddGlyphs, ActionAddWords}));
        QCOMPARE(document->Words().size(), 1);
        qGlyphWord *copy = document->Words().first();
        QCOMPARE(copy->X(), 100);
        QVERIFY(viewer->WordItems().value(copy));
        QCOMPARE(viewer->GlyphItems().size(), document->Glyphs().size());
    }

    void deleteItemsInArea_data()
    {
        // A layer is hidden by giving its settings key a value that starts with "false".
        QTest::addColumn<QStringList>("hidden"); // layer keys set to a "false..." value
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("glyphsLeft");
        QTest::addColumn<int>("wordsLeft");
        QTest::addColumn<int>("questions");
        QTest::newRow("all shown, yes") << QStringList() << int(QMessageBox::Yes) << 0 << 0 << 1;
        // Answering No keeps FillPage's 2 glyphs and 1 word. Hidden glyphs survive a Yes while the
        // word goes, and with every layer hidden no question is asked and nothing is deleted.
        QTest::newRow("all shown, no") << QStringList() << int(QMessageBox::No) << 2 << 1 << 1;
        QTest::newRow("glyphs hidden")
            << QStringList{QStringLiteral("glyph")} << int(QMessageBox::Yes) << 2 << 0 << 1;
        QTest::newRow("all hidden") << QStringList{"glyph", "word", "translation", "area"}
                                    << int(QMessageBox::Yes) << 2 << 1 << 0;
    }

    void deleteItemsInArea()
    {
        QFETCH(QStringList, hidden);
        QFETCH(int, answer);
        QFETCH(int, glyphsLeft);
        QFETCH(int, wordsLeft);
        QFETCH(int, questions);
        const QMap<QString, const char *> keys{{"glyph", StyleKey::gGlyphSettings},
                                               {"word", StyleKey::gWordSettings},
                                               {"translation", StyleKey::gTranslationSettings},
                                               {"area", StyleKey::gAreaImageSettings}};
        for (const QString &layer : hidden)
            Settings::Instance()->Set(keys.value(layer), "falsehood");
        AnsweringPresenter presenter;
        presenter.answer = QMessageBox::StandardButton(answer);
        FillPage();
        // The area covers FillPage's whole 200 x 200 corner, so every filled item lies inside it.
        GSelectItem *area = viewer->AddSelectArea(QPointF(0, 0), QSizeF(200, 200));
        Handle(viewer.get(), ActionDeleteSelected, GSelectItem::Naming(area));
        // The rows check how many questions the presenter was shown, and what is left in both the
        // document and the viewer.
        QCOMPARE(presenter.shown.size(), questions);
        QCOMPARE(document->Glyphs().size(), glyphsLeft);
        QCOMPARE(document->Words().size(), wordsLeft);
        QCOMPARE(viewer->GlyphItems().size(), glyphsLeft);
        QCOMPARE(viewer->WordItems().size(), wordsLeft);
    }

    void removeTranslationWithoutData()
    {
        auto *translation = new qGlyphTranslation;
        translation->SetPosition(30, 30);
        Handle(viewer.get(), ActionAddTranslation, QVariant::fromValue(translation));
        GTranslationItem *item = viewer->TranslationItems().value(translation);
        QVERIFY(item);
        Handle(viewer.get(), ActionTranslationSelected, QVariant::fromValue(translation));
        QCOMPARE(viewer->CurrentItem(), item);
        // A null translation removes the selected one, and that also clears the current item.
        Handle(viewer.get(), ActionRemoveTranslation,
               QVariant::fromValue<qGlyphTranslation *>(nullptr));
        QVERIFY(viewer->TranslationItems().isEmpty());
        QVERIFY(document->Translations().isEmpty());
        QVERIFY(!viewer->CurrentItem());
        QCoreApplication::sendPostedEvents();
    }

    void glyphFormIsReused()
    {
        qGlyph *a = Glyph(QRect(10, 10, 5, 5), 50);
        document->AddGlyphs(a);
        qGlyph *b = Glyph(QRect(30, 10, 5, 5), 50);
        // a is in the document and b is not; the viewer still builds an item for each.
        Handle(viewer.get(), ActionAddGlyphs, QVariant::fromValue(a));
        Handle(viewer.get(), ActionAddGlyphs, QVariant::fromValue(b));
        QCOMPARE(viewer->GlyphItems().size(), 2);
        Handle(viewer.get(), ActionGlyphSelected, QVariant::fromValue(a));
        auto *form = qobject_cast<GStandInForm *>(viewer->AttachedForm());
        QVERIFY(form);
        Handle(viewer.get(), ActionGlyphSelected, QVariant::fromValue(b));
        QCOMPARE(viewer->AttachedForm(), form);
        // Selecting a second glyph reopens the same form; it does not build a new one.
        QCOMPARE(form->OpenCount(), 2);
        // Another kind of form closes it; its close is reported and forgotten.
        QSignalSpy commits(form, &GWidget::RaiseAction);
        // Opening a word form replaces the glyph form, and the old form emits RaiseAction twice as
        // it goes.
        Handle(viewer.get(), ActionNewWord, QVariant::fromValue<qGlyphWord *>(nullptr));
        QVERIFY(viewer->AttachedForm() != form);
        QCOMPARE(commits.count(), 2);
        // A translation result with code 0x50 closes the form and shows nothing.
        AnsweringPresenter presenter;
        // Code 0 leaves the form attached.
        Handle(viewer.get(), ActionTranslationDone, 0u);
        QVERIFY(viewer->AttachedForm());
        Handle(viewer.get(), ActionTranslationDone, 0x50u);
        QVERIFY(!viewer->AttachedForm());
        QVERIFY(presenter.shown.isEmpty());
    }

    void erasedTextStaysOnThePage()
    {
        auto *result = new ImageAreaResult;
        result->image = new QImage(20, 20, QImage::Format_ARGB32);
        result->image->fill(Qt::red);
        // The outline is relative to the origin: (-10,-10) → (380,-5), (20,0) → (410,5), (20,20) →
        // (410,25). The stored points are clamped to the 400 x 300 page, giving (380,0) and
        // (400,5).
        result->origin = QPointF(390, 5);
        result->outline << QPointF(-10, -10) << QPointF(20, 0) << QPointF(20, 20);
        Handle(viewer.get(), ActionTextErased, QVariant::fromValue(result));
        QCOMPARE(document->ImageAreas().size(), 1);
        const GlyphPoint *p = document->ImageAreas().first()->Points();
        QCOMPARE(QPoint(int(p->x), int(p->y)), QPoint(380, 0));
        QCOMPARE(QPoint(int(p->next->x), int(p->next->y)), QPoint(400, 5));
        QCOMPARE(viewer->AreaItems().size(), 1);
        delete result;
        auto *empty = new ImageAreaResult;
        // A result with no image and no outline adds no area.
        Handle(viewer.get(), ActionTextErased, QVariant::fromValue(empty));
        QCOMPARE(document->ImageAreas().size(), 1);
        delete empty;
    }

private:
    // Two glyphs and a word in the top-left 200 x 200, an erased area there too.
    void FillPage()
    {
        // a runs from 10 to 30 and b from 50 to 70, both inside the 200 x 200 corner. They are
        // linked so that one ActionAddGlyphs adds both.
        qGlyph *a = Glyph(QRect(10, 10, 21, 21), 80);
        qGlyph *b = Glyph(QRect(50, 10, 21, 21), 20);
        a->SetNext(b);
        Handle(viewer.get(), ActionAddGlyphs, QVariant::fromValue(a));
        auto *word = new qGlyphWord(nullptr);
        word->AddGlyph(a, nullptr);
        WordMeaning meaning{};
        meaning.text = const_cast<char *>("sun");
        meaning.length = 3;
        meaning.confidence = 90;
        word->AddMeaning(&meaning);
        // The null entry ends the list of words that the action reads.
        qGlyphWord *words[] = {word, nullptr};
        Handle(viewer.get(), ActionAddWords,
               QVariant::fromValue(static_cast<qGlyphWord **>(words)));
        QPixmap picture(10, 10);
        picture.fill(Qt::blue);
        // The area's outline lies between 100 and 120 on both axes, inside the corner the queries
        // use.
        auto *area = new qImageArea(QStringLiteral(" 100 100 120 100 120 120"), picture);
        document->AddImageArea(area);
        viewer->AddAreaItem(area);
    }

    QTemporaryDir dir;
    QString pagePath;
    // Declared before viewer, so the members are destroyed with the viewer first, the same order
    // as cleanup.
    std::unique_ptr<Image> document;
    std::unique_ptr<DrawingPage> viewer; // its drawn areas take the address of the last gone
};

// The moc include after it compiles the Q_OBJECT test class declared in this file.
QTEST_MAIN(TestGImageViewer)
#include "tst_gimageviewer.moc"
