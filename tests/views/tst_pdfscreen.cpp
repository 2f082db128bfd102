#include "exportedpdf.h"
#include "gexportedpdfiumviewer.h"
#include "ggraphicsview.h"
#include "gpdfiumviewer.h"
#include "pdffixtures.h"
#include "viewfixture.h"

#include <QDir>
#include <QScreen>
#include <QtTest>

// PDF pages as a person sees them in a real window: the project view with a glyph on the
// second page, and the exported view.
class tst_PdfScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesOnScreen_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::newRow("project PDF") << false;
        QTest::newRow("exported PDF") << true;
    }
    void pagesOnScreen()
    {
        QFETCH(bool, exported);
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir dir;
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        const QString path = dir.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(PdfFixtures::WritePdf(path, {{612, 792}, {792, 612}}, true));
        std::unique_ptr<GImageViewer> viewer;
        if (exported) {
            viewer.reset(new GExportedPdfiumViewer(nullptr, new ExportedPdf(path.toUtf8())));
        } else {
            Pdf *pdf = Pdf::Create(nullptr);
            ProjectDocument::SetNameFields(pdf, path.toUtf8().constData());
            pdf->AddGlyphs(Glyph(QRect(20, 1086, 121, 81), 80));
            viewer.reset(new GPdfiumViewer(nullptr, pdf));
            viewer->ownsDocument = true; // no project here to keep it
        }
        viewer->resize(900, 1000);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        viewer->SetActive(true);
        GGraphicsView *view = viewer->GetGraphicsView();
        view->centerOn(450, 900);
        auto grab = [&] {
            return viewer->screen()
                ->grabWindow(viewer->winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        auto colourIn = [&](const QImage &picture, const QPointF &scenePoint) {
            return picture.pixelColor(
                view->viewport()->mapTo(viewer.get(), view->mapFromScene(scenePoint)));
        };
        // The look animations settle and the pages are laid out; a loaded machine takes longer.
        QTest::qWait(300);
        QImage shot = grab();
        QTest::qWaitFor(
            [&] {
                shot = grab();
                return colourIn(shot, QPointF(400, 1061)) == QColor(61, 61, 61);
            },
            5000);
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        const QString kept = QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/%1.png")
                                 .arg(exported ? "exportedpdf" : "pdfpages");
        QVERIFY(shot.save(kept));
        qInfo("picture kept at %s", qPrintable(kept));

        auto colourAt = [&](const QPointF &scenePoint) { return colourIn(shot, scenePoint); };
        // The second page's block, the dark ground between the pages, the paper.
        QCOMPARE(colourAt(QPointF(10, 1076)), PdfFixtures::BlockColour());
        QCOMPARE(colourAt(QPointF(400, 1061)), QColor(61, 61, 61));
        QCOMPARE(colourAt(QPointF(850, 1166)), QColor(Qt::white));
        if (!exported) {
            // The glyph lays its tint over the block.
            const QColor tinted = colourAt(QPointF(80, 1120));
            QVERIFY2(tinted != PdfFixtures::BlockColour(), qPrintable(tinted.name()));
        }
    }
};

QTEST_MAIN(tst_PdfScreen)
#include "tst_pdfscreen.moc"
