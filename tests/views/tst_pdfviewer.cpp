/*
 * Drives the PDF page viewers against PDFs that PdfFixtures writes into one temporary folder,
 * which every test function shares. Each test builds a Pdf project document or an ExportedPdf and
 * wraps it in a GPdfiumViewer or a GExportedPdfiumViewer. It then calls SetActive before checking
 * page items, the scene rectangle, render counts or grabbed pixels. initTestCase must run first:
 * it points settings into that folder and confirms 96 dpi, which every expected size assumes, so a
 * 612 by 792 point Letter page becomes 816 by 1056 scene units. init resets the shared password
 * presenter before each function.
 */
#include "exportedpdf.h"
#include "gexportedpdfiumviewer.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "gmainwindowaccess.h"
#include "gpdfium.h"
#include "gpdfiumviewer.h"
#include "gpdfpageitem.h"
#include "pdffixtures.h"
#include "threadrun.h"
#include "viewfixture.h"

#include <QGraphicsScene>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Answers every password prompt with one answer; an empty one cancels.
class PasswordPresenter : public AnsweringPresenter
{
public:
    bool PdfPassword(QWidget *, QString *password) override
    {
        // Counted on every call, so a test can check that opening a locked file asked exactly
        // once.
        ++prompts;
        // An empty answer reports a cancel, and init clears it, so each test starts by cancelling
        // any prompt.
        if (password_.isEmpty())
            return false;
        *password = password_;
        return true;
    }
    QString password_;
    int prompts = 0;
};

const QSizeF Letter(612, 792);

// A main window whose page view is 1000 pixels wide.
class WideWindow : public GMainWindowAccess
{
public:
    // The other accessors return nothing; the fit test relies only on the 1000 pixel width from
    // CurrentViewSize.
    QWidget *MainWidget() override { return nullptr; }
    GWidget *TabBar() override { return nullptr; }
    GTab *CurrentTab() override { return nullptr; }
    QSize CurrentViewSize() override { return QSize(1000, 700); }
    QString &CurrentFolder() override { return folder; }
    QString folder;
};

// The caller owns the returned document unless a viewer takes it over through ownsDocument.
Pdf *PdfDocument(const QString &path)
{
    Pdf *pdf = Pdf::Create(nullptr);
    ProjectDocument::SetNameFields(pdf, path.toUtf8().constData());
    return pdf;
}

// The point goes from scene to view coordinates, then from the viewport to the viewer widget,
// because the grabbed image covers the whole viewer and not just its viewport.
QColor SceneColour(GImageViewer &viewer, const QImage &shot, const QPointF &scenePoint)
{
    GGraphicsView *view = viewer.GetGraphicsView();
    return shot.pixelColor(view->viewport()->mapTo(&viewer, view->mapFromScene(scenePoint)));
}

} // namespace

class tst_PdfViewer : public QObject
{
    Q_OBJECT

    QString ThreeLetters()
    {
        // The file is written on first use and then reused from the shared folder by later tests;
        // WritePdf's result is not checked here.
        const QString path = m_dir.filePath(QStringLiteral("three.pdf"));
        if (!QFile::exists(path))
            PdfFixtures::WritePdf(path, {Letter, Letter, Letter});
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        Settings::SetFilePath(m_dir.filePath(QStringLiteral("settings.xml")));
        // Every expected size below assumes 96 dpi, that is points times 96/72.
        QCOMPARE(GPdfium::DpiY(), 96.0);
    }
    void init()
    {
        m_presenter.password_.clear();
        m_presenter.prompts = 0;
        m_presenter.shown.clear();
    }

    // Pages one below the other, 10 apart, each at its own size; only the project view
    // takes dropped words.
    void pagesLaidOut_data()
    {
        QTest::addColumn<bool>("exported");
        QTest::newRow("project PDF") << false;
        QTest::newRow("exported PDF") << true;
    }
    void pagesLaidOut()
    {
        QFETCH(bool, exported);
        const QString path = m_dir.filePath(QStringLiteral("mixed.pdf"));
        QVERIFY(PdfFixtures::WritePdf(path, {Letter, {792, 612}, {300, 150}}));
        std::unique_ptr<GImageViewer> viewer;
        if (exported)
            viewer.reset(
                new GExportedPdfiumViewer(nullptr, new ExportedPdf(path.toUtf8().constData())));
        else
            viewer.reset(new GPdfiumViewer(nullptr, PdfDocument(path)));
        if (!exported)
            viewer->ownsDocument = true; // no project here to keep it
        viewer->SetActive(true);
        QCOMPARE(viewer->kind, exported ? int(TabExportedPdf) : int(TabPdfDocument));
        // Traced with a gap of 10: the 612x792 point page gives 816x1056 at the top; the landscape
        // page gives 1056x816 starting at 1056+10=1066; the 300x150 page gives 400x200 at
        // 1066+816+10=1892. The scene is as wide as the widest page, 1056, and 1892+200=2092 tall.
        const QList<QRectF> expected{{0, 0, 816, 1056}, {0, 1066, 1056, 816}, {0, 1892, 400, 200}};
        for (int i = 0; i < expected.size(); ++i) {
            auto *page = qobject_cast<GPdfPageItem *>(viewer->GetItem(i));
            QVERIFY(page);
            QCOMPARE(page->Page(), i);
            QCOMPARE(page->Kind(), 7);
            QCOMPARE(page->GetItem()->sceneBoundingRect(), expected[i]);
            QCOMPARE(page->DropType() != nullptr, !exported);
            QCOMPARE(page->State(), exported ? 0 : 1);
        }
        // There are three pages, so index 3 has no item.
        QVERIFY(!viewer->GetItem(3));
        QCOMPARE(viewer->GetGraphicsView()->sceneRect(), QRectF(0, 0, 1056, 2092));
        QCOMPARE(viewer->GetGraphicsView()->scene()->backgroundBrush().color(), QColor(61, 61, 61));
    }

    // The pages take the share of the page view's width the style asks for (0.8), and the
    // document's glyphs follow them.
    void pagesFitThePageView()
    {
        WideWindow window;
        // Installed only around SetActive, and removed before the stack-local window goes out of
        // scope.
        GMainWindowAccess::Install(&window);
        std::unique_ptr<Pdf> pdf(PdfDocument(ThreeLetters()));
        pdf->AddGlyphs(Glyph(QRect(408, 1066, 100, 100)));
        GPdfiumViewer viewer(nullptr, pdf.get());
        viewer.SetActive(true);
        GMainWindowAccess::Install(nullptr);
        // A zoom of 800/816 turns each 1056 tall page into about 1035.3. The second page therefore
        // starts at about 1045 after the gap of 10, and three pages with two gaps give 3125.
        QCOMPARE(viewer.GetItem(1)->GetItem()->sceneBoundingRect(), QRectF(0, 1045, 800, 1035));
        QCOMPARE(pdf->GetZoom(), 800.0 / 816);
        QCOMPARE(pdf->GetSize(-1), QSize(800, 3125));
        QCOMPARE(viewer.GetGraphicsView()->sceneRect(), QRectF(0, 0, 800, 3125));
        // The glyph placed at (408, 1066) in unzoomed units scales by 800/816 to about (400,
        // 1045.1), hence the one unit tolerance.
        const QRectF glyph
            = viewer.GlyphItems().value(pdf->Glyphs().first())->GetItem()->sceneBoundingRect();
        QVERIFY2(qAbs(glyph.left() - 400) <= 1 && qAbs(glyph.top() - 1045) <= 1,
                 qPrintable(QString("%1 %2").arg(glyph.left()).arg(glyph.top())));
    }

    void otherDocumentsShowNoPages()
    {
        QTemporaryDir dir;
        // An image document given to the PDF viewer yields no page items, and neither does a
        // project Pdf given to the exported viewer.
        std::unique_ptr<Image> image(PageDocument(WhitePage(dir)));
        GPdfiumViewer pdfView(nullptr, image.get());
        pdfView.SetActive(true);
        QVERIFY(!pdfView.GetItem(0));
        std::unique_ptr<Pdf> pdf(PdfDocument(ThreeLetters()));
        GExportedPdfiumViewer exportedView(nullptr, pdf.get());
        // The unique_ptr owns the document here, so the viewer must not delete it as well.
        exportedView.ownsDocument = false;
        exportedView.SetActive(true);
        QVERIFY(!exportedView.GetItem(0));
    }

    // The project's document outlives the tab that showed it.
    void closingTheTabKeepsTheDocument()
    {
        std::unique_ptr<Pdf> pdf(PdfDocument(ThreeLetters()));
        auto *viewer = new GPdfiumViewer(nullptr, pdf.get());
        viewer->SetActive(true);
        viewer->resize(600, 400);
        // Paints once, so the document has been shown through this tab before the tab is deleted.
        viewer->grab();
        QCOMPARE(pdf->GetTab(), viewer);
        delete viewer;
        QVERIFY(!pdf->GetTab());
        QCOMPARE(pdf->PageCount(), 3);
        // Rendering page 0 still yields a full 816 by 1056 picture after the tab is gone.
        QCOMPARE(pdf->RenderPage(0, 1, 1).size(), QSize(816, 1056));
    }

    // Painting at an unchanged zoom renders nothing again; zooming renders anew, and the
    // picture stays as sharp as the screen.
    void paintingRendersOncePerZoom()
    {
        std::unique_ptr<Pdf> pdf(PdfDocument(ThreeLetters()));
        GPdfiumViewer viewer(nullptr, pdf.get());
        viewer.resize(900, 1200);
        viewer.SetActive(true);
        GPdfium *wrapper = pdf->Wrapper(false);
        QVERIFY(wrapper);
        QImage shot = viewer.grab().toImage();
        // A second grab at the same zoom must leave this count unchanged.
        const int first = wrapper->RenderCount();
        QVERIFY(first >= 1);
        QCOMPARE(SceneColour(viewer, shot, QPointF(20, 20)), PdfFixtures::BlockColour());
        QCOMPARE(SceneColour(viewer, shot, QPointF(400, 600)), QColor(Qt::white));
        // Scene y 1061 lies in the 10 unit gap between the first page, which ends at 1056, and the
        // second, which starts at 1066, so the background shows.
        QCOMPARE(SceneColour(viewer, shot, QPointF(400, 1061)), QColor(61, 61, 61));
        viewer.grab();
        QCOMPARE(wrapper->RenderCount(), first);
        viewer.GetGraphicsView()->Zoom(QPointF(100, 100), 120);
        viewer.GetGraphicsView()->centerOn(60, 60);
        shot = viewer.grab().toImage();
        // The zoom forces a fresh render; after centring on (60, 60), the block colour and the
        // white paper must still sit at their scene points.
        QVERIFY(wrapper->RenderCount() > first);
        QCOMPARE(SceneColour(viewer, shot, QPointF(60, 60)), PdfFixtures::BlockColour());
        QCOMPARE(SceneColour(viewer, shot, QPointF(110, 110)), QColor(Qt::white));
    }

    // The engine asks for the page under the visible part from a pool thread.
    void engineFindsTheVisiblePage()
    {
        std::unique_ptr<Pdf> pdf(PdfDocument(ThreeLetters()));
        GPdfiumViewer viewer(nullptr, pdf.get());
        viewer.resize(900, 700);
        viewer.SetActive(true);
        // y 1566 lies inside the second page, which spans 1066 to 2122, so the engine reports page
        // index 1 and that page's full rectangle.
        viewer.GetGraphicsView()->centerOn(400, 1066 + 500);
        viewer.grab();
        struct Answer
        {
            QPixmap picture;
            QRectF area;
            int page = -1;
        };
        // GetPixmap is called from a thread other than the GUI thread.
        const Answer answer = RunOnThread([&] {
            Answer a;
            a.picture = pdf->GetPixmap(&a.area, &a.page);
            return a;
        });
        QCOMPARE(answer.page, 1);
        QCOMPARE(answer.area, QRectF(0, 1066, 816, 1056));
        QCOMPARE(answer.picture.size(), QSize(816, 1056));
    }

    void cancelledPasswordShowsNoPages()
    {
        const QString locked = m_dir.filePath(QStringLiteral("locked.pdf"));
        QVERIFY(PdfFixtures::Encrypt(ThreeLetters(), locked, "right"));
        std::unique_ptr<Pdf> pdf(PdfDocument(locked));
        GPdfiumViewer viewer(nullptr, pdf.get());
        viewer.resize(600, 400);
        viewer.SetActive(true);
        // init left the password empty, so the single prompt is cancelled and the document opens
        // with no pages, yet the viewer must still paint.
        QCOMPARE(m_presenter.prompts, 1);
        QVERIFY(!viewer.GetItem(0));
        QVERIFY(!viewer.grab().isNull());
        QCOMPARE(pdf->PageCount(), 0);
    }

    // The view paints on the GUI thread while the engine renders the same pages.
    void paintingWhileThePoolRenders()
    {
        std::unique_ptr<Pdf> pdf(PdfDocument(ThreeLetters()));
        GPdfiumViewer viewer(nullptr, pdf.get());
        viewer.resize(600, 500);
        viewer.SetActive(true);
        std::atomic<bool> stop{false};
        std::atomic<int> wrong{0};
        // y cycles through 10, 1076 and 2142, one point on each page, and the scale alternates
        // between 0.5 and 0.25; each returned picture must be 816 times the scale wide, that is
        // 408 or 204.
        std::thread worker([&] {
            for (int i = 0; !stop && i < 100; ++i) {
                QRectF area(10, 10 + (i % 3) * 1066, 50, 50);
                int page = -1;
                float scale = (i % 2) ? 0.5f : 0.25f;
                if (pdf->GetPixmap(&area, &page, &scale).width() != int(816 * scale))
                    ++wrong;
            }
        });
        for (int i = 0; i < 20; ++i) {
            // Alternating deltas zoom in and back out, and each is followed by a paint, so GUI
            // rendering overlaps the worker's requests.
            viewer.GetGraphicsView()->Zoom(QPointF(100, 100), (i % 2) ? 120 : -120);
            viewer.grab();
        }
        // Stops the worker early if it has not finished its 100 requests.
        stop = true;
        worker.join();
        QCOMPARE(wrong.load(), 0);
    }

private:
    QTemporaryDir m_dir;
    PasswordPresenter m_presenter;
};

QTEST_MAIN(tst_PdfViewer)
#include "tst_pdfviewer.moc"
