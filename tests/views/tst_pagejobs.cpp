/*
 * Runs twenty-four recognition jobs through the engine on one page while the GUI thread keeps
 * adding, rendering and deleting a glyph of its own between posts. Each job is an ActionRecognize
 * request for one select area, posted with the recorder as its sender. The recorder passes the
 * engine's answers on to the viewer, which adds the glyphs found and removes the area. The test
 * then waits for one status per job and checks that the page and the viewer agree on the glyph
 * count.
 */
#include "enginefixture.h"

#include "gglyphimageviewer.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "glyphrecognize.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "styleregistry.h"
#include "viewfixture.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QtTest>

// The engine recognizes areas of a real page on its pool threads, asking the page where its
// areas are, while the GUI thread keeps adding, painting and deleting items on that page.
class TestPageJobs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recognizeWhileTheGuiWorks()
    {
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        FakeOcr ocr;
        qGlyphEngine::Register();
        qGlyphManager *manager = qGlyphManager::Instance();
        Norvane::Language *english = manager->GetLanguage("English");
        QCOMPARE(manager->RegisterOcr(&ocr), 0);
        // Two outlines per recognized area, so 24 jobs are expected to leave 48 glyphs on the page
        // and 48 glyph items in the viewer.
        ocr.glyphOutlines = {QPolygon(QRect(2, 2, 8, 8)), QPolygon(QRect(12, 2, 8, 8))};

        std::unique_ptr<Image> document(PageDocument(WhitePage(dir, QSize(600, 400))));
        {
            GGlyphImageViewer viewer(nullptr, document.get());
            viewer.resize(600, 400);
            viewer.SetActive(true);
            ActionRecorder results({ActionAddGlyphs, ActionAddTranslation, ActionRemoveArea,
                                    ActionRecognizeStatus, ActionEngineError});
            results.SetForward([&](const Action &a) { viewer.HandleAction(a); });

            constexpr int Jobs = 24;
            for (int i = 0; i < Jobs; ++i) {
                // Eight areas per row, 70 pixels apart, with rows 120 apart. Job 23 is column 7,
                // row 2, at (500, 250), so every 60-by-60 area fits the 600-by-400 page and ends
                // above the GUI's own glyph at y 350.
                const QRectF rect(10 + (i % 8) * 70, 10 + (i / 8) * 120, 60, 60);
                GSelectItem *area = viewer.AddSelectArea(rect.topLeft(), rect.size());
                area->SetSelectionState(SelectionQueued);
                GEventManager::Instance()->Post(
                    Action(ActionRecognize, static_cast<GObject *>(&results),
                           QVariant::fromValue(
                               new GlyphRecognize(english, document.get(), QPolygonF(rect), area))),
                    DeleteGlyphRecognize);
                // Meanwhile the GUI adds, paints and deletes items of its own.
                qGlyph *own = Glyph(QRect(300, 350, 10, 10), 50);
                viewer.HandleAction(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                                           QVariant::fromValue(own)));
                QImage target(300, 200, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&target);
                viewer.Render(&painter, QRectF(0, 0, 600, 400), nullptr);
                painter.end();
                viewer.HandleAction(Action(ActionGlyphDeleted, static_cast<GObject *>(nullptr),
                                           QVariant::fromValue(own)));
                QTest::qWait(2);
            }
            // Every job must report its status, with up to 30 seconds allowed for the pool
            // threads.
            QTRY_COMPARE_WITH_TIMEOUT(results.Kinds().count(ActionRecognizeStatus), Jobs, 30000);
            QTest::qWait(50);
            // Every job ended by removing its area; every glyph found has its item.
            QVERIFY(viewer.Areas().empty());
            QCOMPARE(document->Glyphs().size(), Jobs * 2);
            QCOMPARE(viewer.GlyphItems().size(), Jobs * 2);
            QVERIFY(!results.Kinds().contains(ActionEngineError));
        }
        // The viewer is gone by here, so any job still running is awaited before the manager is
        // released and the document freed.
        qGlyphEngine::WaitForJobs(10000);
        QCOMPARE(qGlyphManager::Release(), 0);
        document.reset();
        Settings::Destroy();
    }
};

QTEST_MAIN(TestPageJobs)
#include "tst_pagejobs.moc"
