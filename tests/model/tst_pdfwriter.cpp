/*
 * Tests writing PDFs: pages made from pictures, pages copied from a loaded source PDF (an
 * encrypted one too), pictures and text drawn onto pages by index, the info dictionary, and saves
 * that fail. Each case builds a PdfWriter, feeds it pages and drawings, saves into the temporary
 * folder, then reads the result back with Poppler, rendering at 72 dpi so one pixel is one point,
 * or with QPDF and the fixture helpers. The source has three pages of 612 x 792, 792 x 612 and 300
 * x 400 points and is written once. The presenter answers every password prompt with "right".
 */
#include "gpresenter.h"
#include "image.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "pdfwriter.h"

#include <poppler-qt5.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

class FakePresenter : public GPresenter
{
public:
    // Boxes are answered with Ok at once, so a failing case never waits for a click.
    QMessageBox::StandardButton ShowMessage(const Message &) override { return QMessageBox::Ok; }
    // Always gives the password the encrypted fixture is locked with.
    bool PdfPassword(QWidget *, QString *password) override
    {
        *password = QStringLiteral("right");
        return true;
    }
};

const QSizeF Letter(612, 792);

QPixmap Filled(int w, int h, const QColor &colour)
{
    QPixmap picture(w, h);
    picture.fill(colour);
    return picture;
}

// A page of the written file at 72 dpi: one pixel per point.
QImage RenderAtPoints(const QString &path, int page)
{
    // Returns a null image when the file cannot be read, is locked or lacks the page.
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked())
        return QImage();
    std::unique_ptr<Poppler::Page> opened(document->page(page));
    return opened ? opened->renderToImage(72, 72) : QImage();
}

int PageCountOf(const QString &path)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    // -1 marks a file that could not be read or is locked, apart from a real count of 0.
    return document && !document->isLocked() ? document->numPages() : -1;
}

bool IsColour(const QImage &image, int x, int y, const QColor &colour)
{
    const QColor seen = image.pixelColor(x, y);
    // Rendering may shift colours slightly, so each channel may differ by up to 7.
    return qAbs(seen.red() - colour.red()) < 8 && qAbs(seen.green() - colour.green()) < 8
           && qAbs(seen.blue() - colour.blue()) < 8;
}

// An image document whose picture is a file of the given size and colour.
std::unique_ptr<Image> PictureDocument(const QString &path, int w, int h, const QColor &colour)
{
    // The picture file is written first; the document is only named after it and not loaded here.
    Filled(w, h, colour).save(path, "PNG");
    std::unique_ptr<Image> image(Image::Create(nullptr));
    ProjectDocument::SetNameFields(image.get(), path.toUtf8().constData());
    return image;
}

} // namespace

class tst_PdfWriter : public QObject
{
    Q_OBJECT

    QString Source()
    {
        const QString path = m_dir.filePath(QStringLiteral("source.pdf"));
        // Written once and then reused by every test.
        if (!QFile::exists(path))
            PdfFixtures::WritePdf(path, {Letter, {792, 612}, {300, 400}});
        return path;
    }
    std::unique_ptr<Pdf> OpenSource(const QString &path)
    {
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(pdf.get(), path.toUtf8().constData());
        pdf->Load();
        return pdf;
    }
    // Every output path lies in the temporary folder.
    QString Out(const char *name) { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        GPresenter::Install(&m_presenter);
    }

    void destroyedWithoutSaveWritesNothing()
    {
        {
            // The writer lives only in this block, so its destructor has run before the folder is
            // checked.
            PdfWriter writer;
            std::unique_ptr<Pdf> source = OpenSource(Source());
            QCOMPARE(writer.ImportPages(source.get(), 0, 0), 0);
            writer.DrawImage(Filled(10, 10, Qt::blue), 0, 0, 0);
        }
        // Test functions run in declaration order and this one runs first, so the folder should
        // hold only the source; any other file would have come from the writer.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"source.pdf"});
    }

    void importPages_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<QSizeF>>("boxes");
        QTest::newRow("all") << 0 << 2 << 0 << QList<QSizeF>{Letter, {792, 612}, {300, 400}};
        QTest::newRow("last two") << 1 << 2 << 0 << QList<QSizeF>{{792, 612}, {300, 400}};
        QTest::newRow("one") << 1 << 1 << 0 << QList<QSizeF>{{792, 612}};
        // Index 3 is past the source's last page: the row expects the error and no imported pages.
        QTest::newRow("past the end") << 0 << 3 << int(0x50000) << QList<QSizeF>{};
        // A first page after the last is refused in the same way.
        QTest::newRow("backwards") << 2 << 1 << int(0x50000) << QList<QSizeF>{};
        QTest::newRow("negative") << -1 << 0 << int(0x50000) << QList<QSizeF>{};
    }
    void importPages()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, result);
        QFETCH(QList<QSizeF>, boxes);
        std::unique_ptr<Pdf> source = OpenSource(Source());
        std::unique_ptr<Image> picture = PictureDocument(Out("lead.png"), 100, 50, Qt::green);
        PdfWriter writer;
        // A 100 x 50 lead page comes first, so imported pages must follow it.
        QCOMPARE(writer.AddPage(picture.get()), 0);
        QCOMPARE(writer.ImportPages(source.get(), first, last), result);
        const QString out = Out("imported.pdf");
        // Save still succeeds after a refused import, with only the lead page in the file.
        QCOMPARE(writer.Save(out), 0);
        // Appended after what was there, in order.
        QCOMPARE(PdfFixtures::MediaBoxes(out), QList<QSizeF>{QSizeF(100, 50)} + boxes);
    }

    void importNeedsALoadedSource()
    {
        PdfWriter writer;
        // Both a null source and one never loaded are refused, and nothing is added.
        QCOMPARE(writer.ImportPages(nullptr, 0, 0), int(0x50000));
        std::unique_ptr<Pdf> unopened(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(unopened.get(), Source().toUtf8().constData());
        QCOMPARE(writer.ImportPages(unopened.get(), 0, 0), int(0x50000));
        QCOMPARE(writer.PageCount(), 0);
    }

    void importsEncryptedSourceWithItsPassword()
    {
        const QString locked = Out("locked.pdf");
        // Locks the source with the password the presenter will give.
        QVERIFY(PdfFixtures::Encrypt(Source(), locked, "right"));
        std::unique_ptr<Pdf> source = OpenSource(locked);
        QCOMPARE(source->PageCount(), 3);
        PdfWriter writer;
        QCOMPARE(writer.ImportPages(source.get(), 0, 2), 0);
        const QString out = Out("unlocked.pdf");
        QCOMPARE(writer.Save(out), 0);
        QCOMPARE(PageCountOf(out), 3);
        // The block at the top-left of the first page shows the content was copied, not just the
        // page count.
        QVERIFY(IsColour(RenderAtPoints(out, 0), 10, 10, PdfFixtures::BlockColour()));
    }

    // A picture drawn at (0, 0) covers the page's top-left, on drawn and imported pages
    // alike, also after another page was drawn on in between and on a turned page.
    void picturesLandAtTheirPoints_data()
    {
        QTest::addColumn<bool>("imported");
        QTest::addColumn<int>("rotate");
        QTest::newRow("drawn page") << false << 0;
        QTest::newRow("imported page") << true << 0;
        QTest::newRow("imported turned page") << true << 90;
    }
    void picturesLandAtTheirPoints()
    {
        QFETCH(bool, imported);
        QFETCH(int, rotate);
        QString path = Source();
        if (rotate) {
            path = Out("turned.pdf");
            // Turns the first page, index 0, by the row's angle.
            QVERIFY(PdfFixtures::Rotate(Source(), path, 0, rotate));
        }
        std::unique_ptr<Pdf> source = OpenSource(path);
        std::unique_ptr<Image> white = PictureDocument(Out("white.png"), 800, 600, Qt::white);
        PdfWriter writer;
        if (imported) {
            // Copies pages 0 and 1 of the source; drawing then uses their point coordinates.
            QCOMPARE(writer.ImportPages(source.get(), 0, 1), 0);
        } else {
            QCOMPARE(writer.AddPage(white.get()), 0);
            QCOMPARE(writer.AddPage(white.get()), 0);
        }
        // Arguments after the picture are the page index, then x and y in points from the
        // top-left.
        QCOMPARE(writer.DrawImage(Filled(40, 30, Qt::blue), 0, 0, 0), 0);
        QCOMPARE(writer.DrawImage(Filled(20, 20, Qt::blue), 1, 5, 5), 0);
        QCOMPARE(writer.DrawImage(Filled(40, 30, Qt::darkGreen), 0, 200, 100), 0);
        // Page 7 does not exist, so the call is refused and draws nothing.
        QCOMPARE(writer.DrawImage(Filled(5, 5, Qt::blue), 7, 0, 0), int(0x30000));
        const QString out = Out("placed.pdf");
        QCOMPARE(writer.Save(out), 0);
        const QImage page = RenderAtPoints(out, 0);
        QVERIFY(!page.isNull());
        // The 40 x 30 blue picture covers (2, 2) and (37, 27) and must stop before (42, 32).
        QVERIFY(IsColour(page, 2, 2, Qt::blue));
        QVERIFY(IsColour(page, 37, 27, Qt::blue));
        QVERIFY(!IsColour(page, 42, 32, Qt::blue));
        // The green picture at (200, 100) covers (220, 115), its middle.
        QVERIFY(IsColour(page, 220, 115, Qt::darkGreen));
        // The 20 x 20 picture at (5, 5) on page 1 covers (10, 10).
        QVERIFY(IsColour(RenderAtPoints(out, 1), 10, 10, Qt::blue));
    }

    void addedPageHasThePictureSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("300x900") << QSize(300, 900);
    }
    void addedPageHasThePictureSize()
    {
        QFETCH(QSize, size);
        std::unique_ptr<Image> picture
            = PictureDocument(Out("page.png"), size.width(), size.height(), Qt::red);
        PdfWriter writer;
        QCOMPARE(writer.AddPage(picture.get()), 0);
        const QString out = Out("added.pdf");
        QCOMPARE(writer.Save(out), 0);
        // The media box is the picture's size, one point per pixel.
        QCOMPARE(PdfFixtures::MediaBoxes(out), QList<QSizeF>{QSizeF(size)});
        // The picture covers the page exactly.
        const QImage page = RenderAtPoints(out, 0);
        QCOMPARE(page.size(), size);
        QVERIFY(IsColour(page, 0, 0, Qt::red));
        QVERIFY(IsColour(page, size.width() - 1, size.height() - 1, Qt::red));
    }

    void infoNamesTheCreator()
    {
        std::unique_ptr<Image> picture = PictureDocument(Out("p.png"), 20, 20, Qt::red);
        PdfWriter writer;
        writer.AddPage(picture.get());
        const QString out = Out("info.pdf");
        QCOMPARE(writer.Save(out), 0);
        QPDF pdf;
        pdf.processFile(out.toLocal8Bit().constData());
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        QVERIFY(info.isDictionary());
        QCOMPARE(QString::fromStdString(info.getKey("/Creator").getUTF8Value()),
                 QStringLiteral("Quillora"));
        const QString date = QString::fromStdString(info.getKey("/CreationDate").getUTF8Value());
        // A PDF date starts with "D:" and fourteen digits for year through seconds.
        QVERIFY2(QRegularExpression(QStringLiteral("^D:\\d{14}")).match(date).hasMatch(),
                 qPrintable(date));
    }

    // Text with a line break is painted as two lines: the second line has ink too.
    void textKeepsItsLines()
    {
        std::unique_ptr<Image> picture = PictureDocument(Out("t.png"), 300, 200, Qt::white);
        PdfWriter writer;
        writer.AddPage(picture.get());
        PdfTextRecord record;
        record.text = QStringLiteral("MMMM\nMMMM");
        record.font = QFont(QStringLiteral("DejaVu Sans"));
        // At 20 pixels from y 10, the first line falls in rows 10..32 and the second in 34..56;
        // nothing is expected from row 70 down.
        record.font.setPixelSize(20);
        record.colour = Qt::black;
        record.page = 0;
        record.x = 10;
        record.y = 10;
        QCOMPARE(writer.DrawText(record), 0);
        const QString out = Out("text.pdf");
        QCOMPARE(writer.Save(out), 0);
        const QImage page = RenderAtPoints(out, 0);
        auto inkInRows = [&](int from, int to) {
            for (int y = from; y < to; ++y)
                for (int x = 10; x < 100; ++x)
                    if (page.pixelColor(x, y).lightness() < 100)
                        return true;
            return false;
        };
        QVERIFY(inkInRows(10, 32));
        QVERIFY(inkInRows(34, 56));
        QVERIFY(!inkInRows(70, 190));
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("missingFolder");
        QTest::newRow("folder does not exist") << true;
        QTest::newRow("write fails") << false;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, missingFolder);
        // 400 x 400 so the saved file is sure to pass the 64-byte limit set below.
        std::unique_ptr<Image> picture = PictureDocument(Out("big.png"), 400, 400, Qt::red);
        PdfWriter writer;
        writer.AddPage(picture.get());
        if (missingFolder) {
            // The folder does not exist, so the save fails with 0x300.
            QCOMPARE(writer.Save(Out("no/such/folder/x.pdf")), int(0x300));
            return;
        }
        const QString target = Out("kept.pdf");
        QVERIFY(PdfFixtures::WriteBytes(target, "old"));
        // Files may not grow past a few bytes: the new file cannot be written.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 64;
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int result = writer.Save(target);
        // The limit and the signal are put back before any check, since a failing QCOMPARE returns
        // at once and would leave them in force for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        QFile kept(target);
        QCOMPARE(result, int(0x300));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The old three bytes are still there, unchanged.
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

private:
    QTemporaryDir m_dir;
    FakePresenter m_presenter;
};

QTEST_MAIN(tst_PdfWriter)
#include "tst_pdfwriter.moc"
