// The export dialog and the export panel on a real screen, and an exported web page loaded in
// the browser with its picture and image map. The dialog shows every text whole.

#include "ui_gexportimage.h"

#include "exportedwebdoc.h"
#include "geventmanager.h"
#include "gexporthtml.h"
#include "gexportimage.h"
#include "gglyphimageviewer.h"
#include "gglyphselectiondialog.h"
#include "gpdfiumviewer.h"
#include "gpresenter.h"
#include "gtab.h"
#include "gtextinput.h"
#include "gwebenginebrowser.h"
#include "image.h"
#include "imagepreviewresult.h"
#include "kindtab.h"
#include "pagescript.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "projectdocument.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "settings.h"
#include "styleregistry.h"
#include "textfit.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Returns a path in the build tree's artifacts folder, making the folder first, so screenshots
// outlive the temporary directory; mkpath also succeeds when the folder already exists.
QString Artifact(const QString &name)
{
    QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
    return QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + name;
}

// Takes the documents the export opens, as the tab bar would, and frees them at the end.
class OpenedDocuments : public GObject
{
public:
    // Subscribes on construction so that any ActionOpenWebDocument sent while this object lives
    // lands in taken.
    OpenedDocuments() { GEventManager::Instance()->Subscribe(ActionOpenWebDocument, this); }
    ~OpenedDocuments() override
    {
        // Unsubscribing here stops the event manager from keeping a pointer to an object that has
        // left scope.
        GEventManager::Instance()->Unsubscribe(ActionOpenWebDocument, this);
    }
    void HandleAction(const Action &action) override
    {
        // qvariant_cast gives null when the action carries no Document pointer, and such actions
        // are skipped.
        if (auto *document = qvariant_cast<Document *>(action.data))
            taken.emplace_back(document);
    }
    // Owns every taken document; they are freed when the object goes out of scope.
    std::vector<std::unique_ptr<Document>> taken;
};

} // namespace

// The dir member holds the settings file, the source pictures and the exported site for every test
// function, and is removed with the test object.
class tst_ExportScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode keeps standard paths away from the real user's locations.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        // A non-empty list means a font could not be embedded or is missing, and the test stops
        // here with the names, because every text-fit check below depends on those fonts.
        const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
        // Languages are registered before Finalize; English is looked up again by name in the
        // export test.
        qGlyphManager::Instance()->GetLanguageInGroup("English", "European Languages");
        qGlyphManager::Instance()->GetLanguageInGroup("Haitian Creole", "Pacific Languages");
        qGlyphManager::Finalize();
        // HTML templates must be registered before the web page export runs.
        RegisterHtmlTemplates();
    }

    void exportedPageInTheBrowser()
    {
        // Declared first so it catches the documents the export opens, and destroyed last, after
        // the browser and viewer.
        OpenedDocuments opened;
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(240, 230, 200));
        const QString source = dir.filePath(QStringLiteral("temple.png"));
        QVERIFY(picture.save(source));
        // The unique_ptr owns the image, so the viewer below is told not to own it.
        std::unique_ptr<Image> image(Image::Create(nullptr));
        ProjectDocument::SetNameFields(image.get(), source.toUtf8().constData());
        // Each glyph is four x y corners: a 40-pixel square at 20..60 and another at 80..120, both
        // inside the 320x200 picture.
        image->AddGlyphs(new qGlyph(QStringLiteral(" 20 20 60 20 60 60 20 60")));
        image->AddGlyphs(new qGlyph(QStringLiteral(" 80 20 120 20 120 60 80 60")));
        auto *translation = new qGlyphTranslation;
        TranslationText text{};
        text.language = qGlyphManager::Instance()->GetLanguage("English");
        QByteArray words("Ancient temple of Amun, built!");
        // text.text points into the buffer of words, which lives until the function returns.
        text.text = words.data();
        text.length = words.size();
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(14);
        SetTextFont(&text, font);
        SetTextColor(&text, Qt::black);
        translation->SetText(&text);
        // Places the translation at 20,120, below both glyphs and inside the picture.
        translation->SetPosition(20, 120);
        image->AddTranslation(translation);
        GGlyphImageViewer viewer(nullptr, image.get());
        viewer.ownsDocument = false;
        viewer.resize(400, 300);
        viewer.SetActive(true);

        // Created with new and watched by a QPointer, because the export deletes the dialog
        // itself.
        auto *dialog = new GExportImage(&viewer, GExportImage::ModeHtml, nullptr);
        QPointer<GExportImage> guard(dialog);
        Ui::GExportImage *ui = dialog->Form();
        // Clicking flips each box from its default and emits its signals, as a user's click would.
        for (QCheckBox *box : {ui->chkGlyphs, ui->chkTranslations})
            box->click();
        ui->rdPreviewImage->setChecked(true);
        const QString page = dir.filePath(QStringLiteral("site/temple.html"));
        ui->gtxtDestination->setText(page);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Gives the layout time to settle before the screenshot and the text-fit check.
        QTest::qWait(200);
        QVERIFY(dialog->grab().save(Artifact(QStringLiteral("exportdialog.png"))));
        QStringList cut = TextFit::Problems(dialog);
        // Index 1 is the SEO tab, checked too because its boxes must also show their text whole.
        ui->tbExportSettings->setCurrentIndex(1);
        QTest::qWait(100);
        QVERIFY(dialog->grab().save(Artifact(QStringLiteral("exportdialog-seo.png"))));
        cut += TextFit::Problems(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
        dialog->on_btnExport_clicked();
        // Runs the pending deferred deletions, so the guard turns null only if the export
        // scheduled the dialog's deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());

        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Counts area tags case-insensitively; two glyphs and one translation should give at least
        // three.
        const int areas = html.count(QRegularExpression(QStringLiteral("<area "),
                                                        QRegularExpression::CaseInsensitiveOption));
        QVERIFY(areas >= 3);

        QWebEnginePage browser;
        QSignalSpy loaded(&browser, &QWebEnginePage::loadFinished);
        browser.load(QUrl::fromLocalFile(page));
        // Waits up to 30 s for the load; the signal's first argument tells whether it succeeded.
        QVERIFY(loaded.wait(30000));
        QVERIFY(loaded.first().first().toBool());
        // The browser's own DOM must hold exactly the areas found in the file, so every area
        // parsed.
        QCOMPARE(RunScript(&browser, QStringLiteral("document.querySelectorAll('map area').length"))
                     .toInt(),
                 areas);
        // Retried for up to 20 s until the usemap picture reports the source's 320-pixel width; -1
        // means no such image exists yet.
        QTRY_COMPARE_WITH_TIMEOUT(
            RunScript(&browser, QStringLiteral("document.querySelector('img[usemap]') ? "
                                               "document.querySelector('img[usemap]').naturalWidth"
                                               " : -1"))
                .toInt(),
            320, 20000);
    }

    // The picture and PDF modes show what the web page mode hides: the PDF mode the page
    // range and the layout, the picture mode its format without a template. A PDF document
    // shows the page navigator above the tabs, which leave the web page mode's SEO boxes less
    // room.
    void imageAndPdfDialogs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("shot");
        // Each row gives the export mode, whether the document is a PDF, and the screenshot name
        // prefix.
        QTest::newRow("image") << int(GExportImage::ModeImage) << false << "exportdialog-image";
        QTest::newRow("pdf") << int(GExportImage::ModePdf) << false << "exportdialog-pdf";
        QTest::newRow("html of a pdf")
            << int(GExportImage::ModeHtml) << true << "exportdialog-htmlofpdf";
    }

    void imageAndPdfDialogs()
    {
        QFETCH(int, mode);
        QFETCH(bool, pdf);
        QFETCH(QString, shot);
        std::unique_ptr<Document> document;
        std::unique_ptr<GImageViewer> viewer;
        if (pdf) {
            // Deep enough for its path to take a few lines beside the navigator.
            const QString folder
                = QStringLiteral("Documents/Quillora/Excavations/Thebes/East bank/Karnak");
            // The deep folder makes the file path long, so it wraps beside the page navigator.
            QVERIFY(QDir(dir.path()).mkpath(folder));
            const QString source
                = dir.filePath(folder + QStringLiteral("/Temple of Amun at Karnak.pdf"));
            // Writes a three-page PDF, each page 300 by 400.
            QVERIFY(PdfFixtures::WritePdf(source, QVector<QSizeF>(3, QSizeF(300, 400)).toList()));
            document.reset(Pdf::Create(nullptr));
            ProjectDocument::SetNameFields(document.get(), source.toUtf8().constData());
            viewer = std::make_unique<GPdfiumViewer>(nullptr, document.get());
        } else {
            QImage picture(320, 200, QImage::Format_RGB32);
            picture.fill(QColor(240, 230, 200));
            const QString source = dir.filePath(QStringLiteral("plain.png"));
            QVERIFY(picture.save(source));
            document.reset(Image::Create(nullptr));
            ProjectDocument::SetNameFields(document.get(), source.toUtf8().constData());
            viewer = std::make_unique<GGlyphImageViewer>(nullptr, document.get());
        }
        viewer->ownsDocument = false;
        viewer->resize(400, 300);
        viewer->SetActive(true);
        // Locals are destroyed in reverse order: the dialog goes first, then the viewer, then the
        // document each depends on.
        std::unique_ptr<GExportImage> dialog(new GExportImage(viewer.get(), mode, nullptr));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The window takes the size its rows need.
        QTRY_VERIFY(dialog->height() >= dialog->minimumHeight());
        QTabWidget *tabs = dialog->Form()->tbExportSettings;
        // Only the web page mode has the second, SEO tab.
        QCOMPARE(tabs->count(), mode == GExportImage::ModeHtml ? 2 : 1);
        // The page frame shows only for a PDF document.
        QCOMPARE(dialog->Form()->frPage->isHidden(), !pdf);
        QStringList cut;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QCoreApplication::sendPostedEvents(); // the opened page's layout
            // One screenshot per tab, for example exportdialog-pdf-0.png.
            QVERIFY(dialog->grab().save(Artifact(shot + QStringLiteral("-%1.png").arg(tab))));
            cut += TextFit::Problems(dialog.get());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // The encoded size beside "Quality Degradation:" leaves the label whole, however long.
    void sizeBesideDegradation_data()
    {
        QTest::addColumn<qint64>("bytes");
        // 33*1048576 + 249*1024 + 17 = 34858001 bytes, matching the row's tag.
        QTest::newRow("33MB 249KB") << qint64(33 * 1024 * 1024 + 249 * 1024 + 17);
        // 1073741823 bytes is one byte under 1024 MB, that is 1023 MB, 1023 KB and 1023 bytes, the
        // longest text below a gigabyte.
        QTest::newRow("1023MB 1023KB") << qint64(1024) * 1024 * 1024 - 1;
    }

    void sizeBesideDegradation()
    {
        QFETCH(qint64, bytes);
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(240, 230, 200));
        const QString source = dir.filePath(QStringLiteral("sized.png"));
        QVERIFY(picture.save(source));
        std::unique_ptr<Image> image(Image::Create(nullptr));
        ProjectDocument::SetNameFields(image.get(), source.toUtf8().constData());
        GGlyphImageViewer viewer(nullptr, image.get());
        viewer.ownsDocument = false;
        viewer.resize(400, 300);
        viewer.SetActive(true);
        GExportImage dialog(&viewer, GExportImage::ModeImage, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Waits until the dialog has sent a preview request, so a serial exists to answer.
        QTRY_VERIFY(dialog.LastSerial() != 0);
        // The answer to the dialog's preview: a large picture, much changed by its encoding.
        ImagePreviewResult result;
        result.image = picture;
        result.quality = 100;
        result.byteSize = bytes;
        result.difference = 1.0f;
        // Carrying the dialog's last serial marks this as the answer to its latest request.
        result.serial = dialog.LastSerial();
        // The result stays on the stack; the dialog handles it within this call.
        dialog.HandleAction(Action(ActionImagePreviewResult, static_cast<GObject *>(nullptr),
                                   QVariant::fromValue(&result)));
        // Compared with SizeText so the test does not depend on how sizes are formatted.
        QCOMPARE(dialog.Form()->lbSize->text(), GExportImage::SizeText(bytes));
        // A difference of 1.0 is shown as 100%.
        QCOMPARE(dialog.Form()->lbDegradation->text(), QStringLiteral("100%"));
        // The row's layout: a text that wraps gets its height in a second pass.
        QLabel *size = dialog.Form()->lbSize;
        // Retried, because the label's full height comes only in the layout's later pass.
        QTRY_VERIFY(size->height() >= size->heightForWidth(size->width()));
        QVERIFY(dialog.grab().save(
            Artifact(QStringLiteral("exportdialog-size-%1.png").arg(QTest::currentDataTag()))));
        const QStringList cut = TextFit::Problems(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    void panel()
    {
        GGlyphSelectionDialog panel;
        KindTab tab(TabImageDocument);
        // Tells the panel an image document tab became current, as the tab bar would, so it lays
        // out for that kind.
        panel.HandleAction(Action(ActionTabChanged, static_cast<GWidget *>(&tab),
                                  QVariant::fromValue<GTab *>(&tab)));
        panel.resize(190, 420);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTest::qWait(100);
        QVERIFY(panel.grab().save(Artifact(QStringLiteral("exportpanel.png"))));
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // HOME points to a temporary folder before the web engine and the application start, so their
    // profile files stay out of the real home; home lives until main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    // Runs before the QApplication is created.
    PrepareWebEngine();
    QApplication app(argc, argv);
    tst_ExportScreen test;
    // Records this source's path for the test library's data lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportscreen.moc"
