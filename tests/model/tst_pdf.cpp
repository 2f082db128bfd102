/*
 * Tests the PDF document model against generated fixture files in a temporary folder. It covers
 * page counts, page and layout sizes in pixels, the render cache, password prompts, bad and
 * missing files, zoom from a stored view or a scale, page lookup for the engine, and adding and
 * saving PDFs in a project. A fake presenter stands in for every message box and password prompt:
 * its answer queue is filled before a file is opened and is reset before each data row. Fixtures
 * are written once and reused by name, and an encrypted copy is built from the three-page file.
 * Every pixel figure follows from 96 dpi and the 10-pixel gap between laid-out pages.
 */
#include "collector.h"
#include "exportedpdf.h"
#include "geventmanager.h"
#include "gobject.h"
#include "gpdfium.h"
#include "gpresenter.h"
#include "kindtab.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "project.h"
#include "projectelements.h"
#include "qglyph.h"
#include "xmlprovider.h"

#include "threadrun.h"
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Answers the password prompts from a queue (an empty entry cancels) and records the boxes.
class FakePresenter : public GPresenter
{
public:
    // Each box is recorded as its text and informative text joined by a bar, so a test can check
    // either half; the answer is always Ok.
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        shown.append(message.text + QLatin1Char('|') + message.informativeText);
        return QMessageBox::Ok;
    }
    // Takes the next queued answer; an empty entry or an empty queue returns false, which the
    // document treats as a cancelled prompt. Every call is counted, cancelled or not.
    bool PdfPassword(QWidget *, QString *password) override
    {
        ++prompts;
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isEmpty())
            return false;
        *password = answer;
        return true;
    }
    QStringList answers;
    QStringList shown;
    int prompts = 0;
};

// The least of a tab: the PDF document asks it which part of the layout is on screen.
class FakeTab : public KindTab
{
public:
    explicit FakeTab(Document *document)
        : KindTab(TabPdfDocument, document)
    {
    }
    // Read back by VisibleArea; a test sets it to the part of the layout the engine should treat
    // as on screen.
    QRectF visible;
};

// Installed as the document's visible-area reader; the cast holds only because every tab these
// tests build is a FakeTab.
QRectF VisibleArea(GTab *tab)
{
    return static_cast<FakeTab *>(tab)->visible;
}

// US Letter in points; at 96 dpi it is 816 x 1056 pixels (612 * 96 / 72 and 792 * 96 / 72).
const QSizeF Letter(612, 792);

// Counts the documents announced as added to a project.
class AddedDocuments : public GObject
{
public:
    // Subscribes for its whole lifetime and unsubscribes in the destructor, so it counts only
    // announcements made while the test that built it runs.
    AddedDocuments() { GEventManager::Instance()->Subscribe(ActionDocumentAdded, this); }
    ~AddedDocuments() override
    {
        GEventManager::Instance()->Unsubscribe(ActionDocumentAdded, this);
    }
    void HandleAction(const Action &) override { ++count; }
    int count = 0;
};

// Names the document after the file and loads it at once, so any prompt or error box happens here
// on the calling thread; the document belongs to no project.
std::unique_ptr<Pdf> OpenPdf(const QString &path)
{
    std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
    ProjectDocument::SetNameFields(pdf.get(), path.toUtf8().constData());
    pdf->Load();
    return pdf;
}

} // namespace

class tst_Pdf : public QObject
{
    Q_OBJECT

    QString Fixture(const QString &name, const QList<QSizeF> &pages)
    {
        // Written only if missing, so every row and test asking for the same name shares one file,
        // and the first page list given wins.
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path))
            PdfFixtures::WritePdf(path, pages);
        return path;
    }
    QString ThreeLetters()
    {
        return Fixture(QStringLiteral("three.pdf"), {Letter, Letter, Letter});
    }
    QString Encrypted()
    {
        // The locked copy is made from three.pdf with the password "right", which the password
        // tests queue as the good answer.
        const QString path = m_dir.filePath(QStringLiteral("locked.pdf"));
        if (!QFile::exists(path))
            PdfFixtures::Encrypt(ThreeLetters(), path, "right");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode keeps standard paths away from the user's own settings and data folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Every pixel size below assumes 96 dpi, so a different screen dpi would break them all;
        // it is checked once up front.
        QCOMPARE(GPdfium::DpiX(), 96.0);
        GPresenter::Install(&m_presenter);
        // Without this reader GetPixmap has no way to learn what a tab shows.
        Pdf::SetVisibleAreaReader(VisibleArea);
    }
    void init()
    {
        // The presenter is shared by all tests; clearing it makes each data row start with no
        // queued answers, no recorded boxes and no prompts.
        m_presenter.answers.clear();
        m_presenter.shown.clear();
        m_presenter.prompts = 0;
    }

    void typeNames()
    {
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ExportedPdf exported("x/e.pdf");
        // On a match IsA returns the object itself, otherwise null; a Pdf and an ExportedPdf do
        // not answer to each other's name.
        QCOMPARE(pdf->IsA("PDF"), pdf.get());
        QVERIFY(!pdf->IsA("exportedpdf"));
        QCOMPARE(exported.IsA("exportedpdf"), &exported);
        QVERIFY(!exported.IsA("pdf"));
        QVERIFY(!pdf->IsSinglePage());
        // Before the file is opened: one page, zoom 1, and nothing is opened by asking.
        QCOMPARE(pdf->PageCount(), 1);
        QCOMPARE(pdf->GetZoom(), 1.0);
        // Passing false asks for the wrapper without opening the file, so it is still null here.
        QVERIFY(!pdf->Wrapper(false));
    }

    // Every page at its own size and orientation; rotation shows in the page's size.
    void pageSizes_data()
    {
        QTest::addColumn<QList<QSizeF>>("points");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QList<QSize>>("pixels");
        QTest::addColumn<QSize>("whole");
        // Three Letter pages and two 10-pixel gaps: 3 * 1056 + 2 * 10 = 3188 high, 816 wide.
        QTest::newRow("three letters")
            << QList<QSizeF>{Letter, Letter, Letter} << 0
            << QList<QSize>{{816, 1056}, {816, 1056}, {816, 1056}} << QSize(816, 3188);
        // The width is the widest page, 1056; the height is 1056 + 816 + 200 + 20 = 2092, where
        // 300 x 150 points is 400 x 200 pixels.
        QTest::newRow("mixed") << QList<QSizeF>{Letter, {792, 612}, {300, 150}} << 0
                               << QList<QSize>{{816, 1056}, {1056, 816}, {400, 200}}
                               << QSize(1056, 2092);
        // Turning the second page by 90 swaps it to 1056 x 816, so the whole is 1056 wide and 1056
        // + 816 + 10 = 1882 high.
        QTest::newRow("second turned")
            << QList<QSizeF>{Letter, Letter} << 90 << QList<QSize>{{816, 1056}, {1056, 816}}
            << QSize(1056, 1882);
    }
    void pageSizes()
    {
        QFETCH(QList<QSizeF>, points);
        QFETCH(int, rotate);
        QFETCH(QList<QSize>, pixels);
        QFETCH(QSize, whole);
        // Each row writes its own file named after its tag instead of using Fixture, so rows with
        // different page lists never share a file.
        QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        QVERIFY(PdfFixtures::WritePdf(path, points));
        if (rotate) {
            const QString turned = path + QStringLiteral(".turned.pdf");
            // Page index 1, the second page, is turned by the row's angle into a new file, which
            // is then the one opened.
            QVERIFY(PdfFixtures::Rotate(path, turned, 1, rotate));
            path = turned;
        }
        std::unique_ptr<Pdf> pdf = OpenPdf(path);
        QCOMPARE(pdf->PageCount(), pixels.size());
        for (int i = 0; i < pixels.size(); ++i) {
            QCOMPARE(pdf->GetSize(i), pixels[i]);
            const QPixmap page = pdf->RenderPage(i, 1, 1);
            QCOMPARE(page.size(), pixels[i]);
        }
        // Page -1 stands for the whole layout, all pages and gaps together.
        QCOMPARE(pdf->GetSize(-1), whole);
        // The stored VIEW value is the whole size written as "width height".
        QCOMPARE(QByteArray(pdf->Value("VIEW")),
                 QByteArray::number(whole.width()) + ' ' + QByteArray::number(whole.height()));
        // The block of the first page sits at its top-left, the far corner is paper.
        const QImage first = pdf->RenderPage(0, 1, 1).toImage();
        QCOMPARE(first.pixelColor(10, 10), PdfFixtures::BlockColour());
        QCOMPARE(first.pixelColor(first.width() - 3, first.height() - 3), QColor(Qt::white));
    }

    void sameZoomRendersOnce()
    {
        std::unique_ptr<Pdf> pdf = OpenPdf(ThreeLetters());
        GPdfium *wrapper = pdf->Wrapper();
        QVERIFY(wrapper);
        // RenderCount counts the engine's renders; the repeat at the same page and zoom must be
        // answered without one.
        pdf->RenderPage(1, 1, 1);
        pdf->RenderPage(1, 1, 1);
        QCOMPARE(wrapper->RenderCount(), 1);
        // A new zoom is a new render: 816 * 0.5 by 1056 * 0.5.
        QCOMPARE(pdf->RenderPage(1, 0.5, 0.5).size(), QSize(408, 528));
        QCOMPARE(wrapper->RenderCount(), 2);
    }

    void pagesOutOfRangeGiveNothing_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("-1") << -1;
        // Index 3 is one past the last of three pages.
        QTest::newRow("count") << 3;
        QTest::newRow("far") << 1000000;
    }
    void pagesOutOfRangeGiveNothing()
    {
        QFETCH(int, page);
        std::unique_ptr<Pdf> pdf = OpenPdf(ThreeLetters());
        QVERIFY(pdf->RenderPage(page, 1, 1).isNull());
        // A negative index gives the whole layout, 816 x 3188; any index past the end gives 0 x 0.
        QCOMPARE(pdf->GetSize(page), page < 0 ? QSize(816, 3188) : QSize(0, 0));
        // The lock was let go: the next page renders.
        QCOMPARE(pdf->RenderPage(2, 1, 1).size(), QSize(816, 1056));
    }

    void password_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("messages");
        // Each wrong answer leads to another prompt until "right" opens all three pages; no box is
        // shown.
        QTest::newRow("wrong, wrong, right") << QStringList{"no", "nope", "right"} << 3 << 3 << 0;
        QTest::newRow("right at once") << QStringList{"right"} << 3 << 1 << 0;
        // An empty answer cancels: the document ends up with no pages after a single prompt.
        QTest::newRow("cancel") << QStringList{QString()} << 0 << 1 << 0;
        // Five attempts in all: four prompts, then the failure is told.
        QTest::newRow("wrong five times") << QStringList{"a", "b", "c", "d", "e"} << 0 << 4 << 1;
    }
    void password()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, pages);
        QFETCH(int, prompts);
        QFETCH(int, messages);
        m_presenter.answers = answers;
        // Answers must be queued before this, since the prompts come during the load in OpenPdf.
        std::unique_ptr<Pdf> pdf = OpenPdf(Encrypted());
        QCOMPARE(pdf->PageCount(), pages);
        QCOMPARE(m_presenter.prompts, prompts);
        QCOMPARE(m_presenter.shown.size(), messages);
        if (messages)
            QVERIFY(m_presenter.shown.first().contains("Password required or incorrect password"));
        // The wrapper keeps the password that opened the file, and an empty one when nothing
        // opened it.
        QCOMPARE(pdf->Wrapper()->Password(), pages ? QByteArray("right") : QByteArray());
        // A document without pages paints nothing and asks nothing again.
        if (!pages) {
            QVERIFY(pdf->RenderPage(0, 1, 1).isNull());
            QCOMPARE(pdf->GetSize(-1), QSize(0, 0));
            QCOMPARE(m_presenter.prompts, prompts);
        }
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A real PNG saved under a .pdf name: valid image bytes that are not a PDF.
        QImage png(4, 4, QImage::Format_RGB32);
        png.fill(Qt::red);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        QTest::newRow("empty") << QByteArray() << "File not in PDF format or corrupted";
        QTest::newRow("png named pdf") << pngBytes << "File not in PDF format or corrupted";
        // Starts like a PDF and then breaks off; the wording after the prefix is not fixed, so
        // this row checks only the prefix.
        QTest::newRow("garbage") << QByteArray("%PDF-1.4\n\x01\x02 obj <<<<") << "";
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        QVERIFY(PdfFixtures::WriteBytes(path, bytes));
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Pdf> pdf = OpenPdf(path);
        QCOMPARE(pdf->PageCount(), 0);
        QVERIFY(pdf->RenderPage(0, 1, 1).isNull());
        QCOMPARE(pdf->GetSize(-1), QSize(0, 0));
        // Each bad file shows exactly one box, and it starts with "Pdf error:".
        QCOMPARE(m_presenter.shown.size(), 1);
        QVERIFY(m_presenter.shown.first().startsWith("Pdf error:"));
        if (!message.isEmpty())
            QVERIFY(m_presenter.shown.first().endsWith(message));
        // Opening a bad file must not hang or retry for long; five seconds is the bound.
        QVERIFY(timer.elapsed() < 5000);
    }

    // A cut-off file either gives the pages that can be read or is refused with a message.
    void truncatedFile()
    {
        QFile whole(Fixture(QStringLiteral("long.pdf"), QVector<QSizeF>(8, Letter).toList()));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString path = m_dir.filePath(QStringLiteral("cut.pdf"));
        // Keeps the first 60 percent of an eight-page file, so the end of the file is gone.
        QVERIFY(PdfFixtures::WriteBytes(path, bytes.left(bytes.size() * 6 / 10)));
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Pdf> pdf = OpenPdf(path);
        // Either outcome passes; a refusal must show one box, and any pages that are reported must
        // render within the time bound.
        if (pdf->PageCount() == 0)
            QCOMPARE(m_presenter.shown.size(), 1);
        for (int i = 0; i < pdf->PageCount(); ++i)
            pdf->RenderPage(i, 0.25, 0.25);
        QVERIFY(timer.elapsed() < 5000);
    }

    void missingFile_data()
    {
        QTest::addColumn<QByteArray>("path");
        // With no name set, Load runs on a document that names no file at all.
        QTest::newRow("no path") << QByteArray();
        QTest::newRow("no file") << QByteArray("/nonexistent/quillora/x.pdf");
    }
    void missingFile()
    {
        QFETCH(QByteArray, path);
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        if (!path.isEmpty())
            ProjectDocument::SetNameFields(pdf.get(), path.constData());
        // Load returns the page count, here 0, and tells the failure in one box.
        QCOMPARE(pdf->Load(), 0);
        QCOMPARE(m_presenter.shown.size(), 1);
        QCOMPARE(pdf->GetSize(-1), QSize(0, 0));
    }

    // A stored view width other than the pages' width is the zoom of the layout; the height is
    // always that of the pages laid out at that zoom (a project may have stored a shorter or
    // a taller one); a failed load keeps the stored size and divides by nothing.
    void storedViewSetsZoom_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("whole");
        // Pages of 1056 * 1000 / 816 = 1294 pixels, 10 apart.
        QTest::newRow("short") << QSize(1000, 3800) << QSize(1000, 3902);
        // A stored height taller than the layout is brought down to 3902 as well.
        QTest::newRow("tall") << QSize(1000, 4000) << QSize(1000, 3902);
        QTest::newRow("laid out") << QSize(1000, 3902) << QSize(1000, 3902);
    }
    void storedViewSetsZoom()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, whole);
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(pdf.get(), ThreeLetters().toUtf8().constData());
        // The view is set before the pages are measured, so the zoom comes from the stored width:
        // 1000 / 816.
        pdf->SetView(stored.width(), stored.height());
        QCOMPARE(pdf->GetSize(-1), whole);
        QCOMPARE(pdf->GetZoom(), 1000.0 / 816);
        // At that zoom page 0 renders 1000 wide even at render scale 1.
        QCOMPARE(pdf->RenderPage(0, 1, 1).width(), 1000);
        // The third page ends exactly where the layout ends: no gap after the last page.
        QCOMPARE(pdf->PageRect(2).bottom(), double(whole.height()));
        QCOMPARE(QByteArray(pdf->Value("VIEW")),
                 QStringLiteral("%1 %2").arg(whole.width()).arg(whole.height()).toLatin1());

        std::unique_ptr<Pdf> broken(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(broken.get(), "/nonexistent/x.pdf");
        // This file cannot be read, so there is no page width to divide by; the size stays as
        // stored and the zoom stays 1.
        broken->SetView(stored.width(), stored.height());
        QCOMPARE(broken->GetSize(-1), stored);
        QCOMPARE(broken->GetZoom(), 1.0);
    }

    // Scaling zooms the pages but not the 10 pixels between them: the stored view is the
    // pages at the new zoom plus the gaps, so the last page ends where the view ends.
    void setScaleZoomsTheLayout_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("whole");
        // 528 * 3 + 2 * 10 = 1604.
        QTest::newRow("three at half") << 3 << 0.5 << QSize(408, 528) << QSize(408, 1604);
        // 816 * 0.75 = 612 wide, 1056 * 0.75 = 792 high; 36 pages and 35 gaps.
        QTest::newRow("thirty-six at three quarters")
            << 36 << 0.75 << QSize(612, 792) << QSize(612, 36 * 792 + 35 * 10);
        // 2112 * 3 + 2 * 10 = 6356; the gaps stay at 10 while the pages double.
        QTest::newRow("three doubled") << 3 << 2.0 << QSize(1632, 2112) << QSize(1632, 6356);
    }
    void setScaleZoomsTheLayout()
    {
        QFETCH(int, pages);
        QFETCH(double, factor);
        QFETCH(QSize, page);
        QFETCH(QSize, whole);
        // Each page count gets its own name, so letters3.pdf and letters36.pdf are separate files.
        std::unique_ptr<Pdf> pdf = OpenPdf(Fixture(QStringLiteral("letters%1.pdf").arg(pages),
                                                   QVector<QSizeF>(pages, Letter).toList()));
        auto *glyph = new qGlyph();
        pdf->AddGlyphs(glyph);
        pdf->SetScale(factor);
        QCOMPARE(pdf->GetZoom(), factor);
        QCOMPARE(pdf->GetSize(0), page);
        const QByteArray view
            = QByteArray::number(whole.width()) + ' ' + QByteArray::number(whole.height());
        QCOMPARE(QByteArray(pdf->Value("VIEW")), view);
        QCOMPARE(pdf->GetSize(-1), whole);
        // The last page's bottom meets the stored view's bottom, so the gaps were counted only
        // between pages.
        QCOMPARE(pdf->PageRect(pages - 1).bottom(), double(whole.height()));
        QCOMPARE(pdf->GetScale(), factor);
    }

    void cacheKeepsToItsBudget()
    {
        std::unique_ptr<Pdf> pdf = OpenPdf(ThreeLetters());
        GPdfium *wrapper = pdf->Wrapper();
        // Room for two pages of 816 x 1056 at 4 bytes a pixel.
        wrapper->SetCacheBudget(2 * 816 * 1056 * 4);
        pdf->RenderPage(0, 1, 1);
        pdf->RenderPage(1, 1, 1);
        pdf->RenderPage(0, 1, 1); // page 0 is now the most recently used
        pdf->RenderPage(2, 1, 1); // page 1 goes
        // Three renders so far, one each for pages 0, 1 and 2; the second request for page 0 came
        // from the cache.
        QCOMPARE(wrapper->RenderCount(), 3);
        pdf->RenderPage(0, 1, 1);
        // Page 0 stayed cached.
        QCOMPARE(wrapper->RenderCount(), 3);
        pdf->RenderPage(1, 1, 1);
        // Page 1 was dropped when page 2 came in, so asking for it again renders it anew.
        QCOMPARE(wrapper->RenderCount(), 4);
    }

    void hugeRenderRefused()
    {
        std::unique_ptr<Pdf> pdf = OpenPdf(ThreeLetters());
        // 1056 * 16 = 16896 pixels high: over the limit.
        QVERIFY(pdf->RenderPage(0, 16, 16).isNull());
        // 1056 * 15 = 15840 pixels high is still allowed.
        QVERIFY(!pdf->RenderPage(0, 15, 15).isNull());
    }

    // A pool thread never opens the file (that may need a prompt): it gets nothing.
    void poolThreadDoesNotOpen()
    {
        // The right password is queued so that, if the pool thread did prompt, the file would open
        // and the checks below would fail.
        m_presenter.answers = QStringList{QStringLiteral("right")};
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(pdf.get(), Encrypted().toUtf8().constData());
        const QPixmap picture = RunOnThread([&] { return pdf->RenderPage(0, 1, 1); });
        QVERIFY(picture.isNull());
        // The file is still not opened and no prompt was shown.
        QVERIFY(!pdf->Wrapper(false));
        QCOMPARE(m_presenter.prompts, 0);
    }

    // The view paints on the GUI thread while the engine renders on a pool thread.
    void guiAndPoolRenderTogether()
    {
        std::unique_ptr<Pdf> pdf = OpenPdf(ThreeLetters());
        std::atomic<bool> stop{false};
        std::atomic<int> wrong{0};
        // The worker switches between zoom 0.5 and 0.25 over all three pages, so it keeps missing
        // the cache and rendering; its widths should be 408 and 204.
        std::thread worker([&] {
            for (int i = 0; !stop && i < 200; ++i) {
                const double zoom = (i % 2) ? 0.25 : 0.5;
                if (pdf->RenderPage(i % 3, zoom, zoom).width() != int(816 * zoom))
                    ++wrong;
            }
        });
        // Meanwhile this thread renders at 0.3 (int(244.8) = 244 wide) and reads the layout size;
        // a wrong width or size means the two threads disturbed each other's renders.
        for (int i = 0; i < 40; ++i) {
            if (pdf->RenderPage(i % 3, 0.3, 0.3).width() != int(816 * 0.3))
                ++wrong;
            QCOMPARE(pdf->GetSize(-1), QSize(816, 3188));
        }
        // Stops the worker early if it is still going; otherwise it ends by itself after 200
        // renders.
        stop = true;
        worker.join();
        QCOMPARE(wrong.load(), 0);
    }

    void pagePictureForTheEngine_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QRectF>("pageRect");
        const QRectF first(0, 0, 816, 1056);
        // Page 1 starts after page 0's 1056 pixels and the 10-pixel gap, at 1066.
        const QRectF second(0, 1066, 816, 1056);
        QTest::newRow("page given") << 1 << QRectF() << 1 << second;
        QTest::newRow("area in page one") << -1 << QRectF(10, 10, 50, 50) << 0 << first;
        // Over the gap: the middle lies below the second page's top edge.
        QTest::newRow("area mostly on two") << -1 << QRectF(10, 1000, 50, 200) << 1 << second;
        // The middle of 900..1100 is 1000, which lies within page 0 (0..1056).
        QTest::newRow("area mostly on one") << -1 << QRectF(10, 900, 50, 200) << 0 << first;
        // Page 2 starts at 2 * 1066 = 2132.
        QTest::newRow("area in page three")
            << -1 << QRectF(10, 2200, 50, 50) << 2 << QRectF(0, 2132, 816, 1056);
        // An empty area stands for what the tab shows.
        QTest::newRow("visible part") << -1 << QRectF() << 1 << second;
        // 5000 is past the end of the layout at 3188, so no page is found.
        QTest::newRow("below the pages") << -1 << QRectF(0, 5000, 10, 10) << -1 << QRectF();
    }
    void pagePictureForTheEngine()
    {
        QFETCH(int, page);
        QFETCH(QRectF, area);
        QFETCH(int, expectedPage);
        QFETCH(QRectF, pageRect);
        std::unique_ptr<Pdf> pdf = OpenPdf(ThreeLetters());
        QRectF asked = area;
        QVERIFY(pdf->GetPixmap(&asked, &page).isNull()); // no tab yet
        FakeTab tab(pdf.get());
        // The tab shows 1500..1800; its middle, 1650, lies in page 1 (1066..2122), which the
        // "visible part" row expects.
        tab.visible = QRectF(0, 1500, 816, 300);
        // Scale 0.5 makes the picture 408 x 528 whichever page is chosen.
        float scale = 0.5f;
        // page and asked are in-out: on return page holds the chosen index and asked holds that
        // page's rectangle in the layout.
        const QPixmap picture = pdf->GetPixmap(&asked, &page, &scale);
        if (expectedPage < 0) {
            QVERIFY(picture.isNull());
            return;
        }
        QCOMPARE(page, expectedPage);
        QCOMPARE(asked, pageRect);
        QCOMPARE(picture.size(), QSize(408, 528));
    }

    // Adding a PDF opens it first. A file that cannot be read as one is refused after the PDF
    // error naming it, and the project is left as it was (nothing added, posted or marked
    // changed); a locked one whose prompt is cancelled joins without pages; one that opens
    // joins with its wrapper open, so a later load asks nothing again.
    void addOpensFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("prompts");
        QTest::newRow("empty") << "empty" << QStringList() << false << 0 << 0;
        QTest::newRow("not a pdf") << "text" << QStringList() << false << 0 << 0;
        // Only the first 64 bytes of three.pdf are kept.
        QTest::newRow("cut to its header") << "cut" << QStringList() << false << 0 << 0;
        QTest::newRow("no pages") << "pageless" << QStringList() << false << 0 << 0;
        QTest::newRow("readable") << "good" << QStringList() << true << 3 << 0;
        QTest::newRow("locked, password given")
            << "locked" << QStringList{"right"} << true << 3 << 1;
        QTest::newRow("locked, prompt cancelled")
            << "locked" << QStringList{QString()} << true << 0 << 1;
    }
    void addOpensFirst()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, answers);
        QFETCH(bool, added);
        QFETCH(int, pages);
        QFETCH(int, prompts);
        QString path = m_dir.filePath(kind + QStringLiteral("-added.pdf"));
        if (kind == QLatin1String("empty")) {
            QVERIFY(PdfFixtures::WriteBytes(path, QByteArray()));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(PdfFixtures::WriteBytes(path, "Just some words, no PDF at all.\n"));
        } else if (kind == QLatin1String("cut")) {
            QFile whole(ThreeLetters());
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QVERIFY(PdfFixtures::WriteBytes(path, whole.read(64)));
        } else if (kind == QLatin1String("pageless")) {
            // A valid PDF with no pages, which the add refuses just like an unreadable file.
            QPDF empty;
            empty.emptyPDF();
            const QByteArray name = path.toLocal8Bit();
            QPDFWriter writer(empty, name.constData());
            writer.write();
        } else {
            path = kind == QLatin1String("good") ? ThreeLetters() : Encrypted();
        }
        m_presenter.answers = answers;
        Collector collector;
        AddedDocuments announced;
        // Registers the factory that AddDocument uses for the pdf type name.
        RegisterDocumentType(Pdf::TypeName,
                             [](Project *owner) -> Document * { return Pdf::Create(owner); });
        // New returns 0 on success and makes the new project current.
        QCOMPARE(Project::New(m_dir.filePath(QStringLiteral("adding")).toUtf8().constData()), 0);
        Project *project = Project::Current();
        QVERIFY(!project->IsModified());

        const int code = project->AddDocument(path.toUtf8().constData(), Pdf::TypeName);
        // Delivers posted events so the added-document announcement reaches the counter before it
        // is read.
        QCoreApplication::sendPostedEvents();
        // A refused add returns 0x500 instead of 0, and the checks that follow show the project
        // unchanged.
        QCOMPARE(code, added ? 0 : 0x500);
        QCOMPARE(int(project->Documents().size()), added ? 1 : 0);
        QCOMPARE(announced.count, added ? 1 : 0);
        QCOMPARE(project->IsModified(), added);
        QCOMPARE(m_presenter.prompts, prompts);
        if (added) {
            auto *pdf = dynamic_cast<Pdf *>(project->DocumentAt(0));
            QVERIFY(pdf && pdf->Wrapper(false));
            // The wrapper was opened during the add, so this Load gives the page count without
            // prompting again.
            QCOMPARE(pdf->Load(), pages);
            QCOMPARE(m_presenter.prompts, prompts);
            QVERIFY(m_presenter.shown.isEmpty());
        } else {
            QCOMPARE(m_presenter.shown.size(), 1);
            QVERIFY(m_presenter.shown.first().startsWith(QStringLiteral("Pdf error:|")));
            // The message names the file with native separators.
            QVERIFY2(m_presenter.shown.first().contains(QDir::toNativeSeparators(path)),
                     qPrintable(m_presenter.shown.first()));
        }
        project->SetModified(false);
        Project::Close(false);
        QCoreApplication::sendPostedEvents();
    }

    // A project with a PDF document keeps its pages and glyphs through save and open.
    void projectRoundTrip()
    {
        Collector collector;
        RegisterDocumentType(Pdf::TypeName,
                             [](Project *owner) -> Document * { return Pdf::Create(owner); });
        auto *provider = new XMLProvider;
        QCOMPARE(RegisterProjectElements(provider), 0);
        const QString file = m_dir.filePath(QStringLiteral("round.qxp"));
        QCOMPARE(Project::New(m_dir.filePath(QStringLiteral("round")).toUtf8().constData()), 0);
        QCOMPARE(Project::Current()->AddDocument(ThreeLetters().toUtf8().constData(), "pdf"), 0);
        auto *pdf = dynamic_cast<Pdf *>(Project::Current()->DocumentAt(0));
        QVERIFY(pdf);
        QCOMPARE(pdf->Load(), 3);
        pdf->GetSize(-1);
        // Two points, the first linking to the second, which ends the chain; at y 1100 and 1130
        // they lie on page 1, below its top at 1066.
        GlyphPoint points[2] = {{10, 1100, &points[1]}, {40, 1130, nullptr}};
        pdf->AddGlyphs(new qGlyph(points));
        QCOMPARE(Project::Current()->Save(), 0);
        Project::Current()->SetModified(false);
        Project::Close(false);

        // The saved project is expected at round.qxp, beside the folder given to New.
        QCOMPARE(Project::Open(file.toUtf8().constData()), 0);
        QVERIFY(Project::Current());
        auto *reopened = dynamic_cast<Pdf *>(Project::Current()->DocumentAt(0));
        QVERIFY(reopened);
        QCOMPARE(reopened->Load(), 3);
        // After reopening, the layout is the same 816 x 3188 as a fresh load.
        QCOMPARE(reopened->GetSize(-1), QSize(816, 3188));
        QCOMPARE(reopened->Glyphs().size(), 1);
        Project::Current()->SetModified(false);
        Project::Close(false);
        QCoreApplication::processEvents();
        DBProvider::ReleaseAll();
    }

private:
    // Removed with all its fixtures when the test object is destroyed.
    QTemporaryDir m_dir;
    FakePresenter m_presenter;
};

QTEST_MAIN(tst_Pdf)
#include "tst_pdf.moc"
