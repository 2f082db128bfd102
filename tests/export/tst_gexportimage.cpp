/*
 * Tests the export dialog GExportImage in its picture, web page and PDF modes against real page
 * views of generated pictures and PDFs. Cases build an Image document with ShowPicture, open a
 * GGlyphImageViewer on it with ShowView, and create the dialog through Dialog. Presenter records
 * each message and folder chooser and answers with a fixed button, while ActionRecorder captures
 * preview requests and exported-document actions. A finished export deletes its dialog later, so
 * exporting cases hand the dialog to a QPointer and use Survives to flush deferred deletions and
 * see whether it stayed. cleanup drops the view before the image and removes stored layer
 * settings.
 */
#include "ui_gexportimage.h"

#include "actionrecorder.h"
#include "documentfield.h"
#include "exportedwebdoc.h"
#include "exportfixtures.h"
#include "gexporthtml.h"
#include "gexportimage.h"
#include "gglyphimageviewer.h"
#include "ginputwidget.h"
#include "glyphimagepreview.h"
#include "gmainwindowaccess.h"
#include "gpdfiumviewer.h"
#include "gpresenter.h"
#include "gtextinput.h"
#include "gworditem.h"
#include "image.h"
#include "imagepreviewresult.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "projectdocument.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "recordingpresenter.h"
#include "settings.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QImageReader>
#include <QLineEdit>
#include <QtTest>

#include <poppler-qt5.h>

#include <memory>

namespace {

// Answers every question with one button and keeps what was shown.
class Presenter : public RecordingPresenter
{
public:
    // Yes unless a case sets answer. The folder chooser returns folder, which is empty and so
    // counts as cancelled unless set, and records the folder it was started in.
    Presenter() { answer = QMessageBox::Yes; }
    QString ExistingDirectory(QWidget *, const QString &, const QString &dir) override
    {
        startedIn = dir;
        return folder;
    }
    QString folder;
    QString startedIn;
};

// A white RGB picture, 200 x 100 unless a size is given. The path is returned so the call can feed
// ImageDocument directly.
QString WritePicture(const QString &path, QSize size = QSize(200, 100))
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.save(path);
    return path;
}

// The caller owns the returned Image; SetNameFields fills its name fields from the path.
Image *ImageDocument(const QString &path)
{
    Image *image = Image::Create(nullptr);
    ProjectDocument::SetNameFields(image, path.toUtf8().constData());
    return image;
}

// True when the dialog is still there after the deferred deletions ran.
bool Survives(QPointer<GExportImage> &dialog)
{
    // Deferred deletions run only when their events are dispatched, so the QPointer turns null
    // only after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !dialog.isNull() && dialog->isVisible();
}

void SetDestination(GExportImage *dialog, const QString &path)
{
    // Typing the destination directly, as a user would, without opening the chooser.
    dialog->Form()->gtxtDestination->setText(path);
}

// Makes the symbolic links "path>target" (paths under folder, targets as written).
bool MakeLinks(const QDir &folder, const QStringList &links)
{
    for (const QString &link : links) {
        // The part before '>' is the link path under folder, and the part after is written into
        // the link as given. Relative targets therefore resolve against the link's own folder:
        // "out/x.html>x.png" makes out/x.html point to out/x.png. Stops at the first link that
        // cannot be made.
        const QString path = folder.filePath(link.section(QLatin1Char('>'), 0, 0));
        if (!QDir().mkpath(QFileInfo(path).path())
            || !QFile::link(link.section(QLatin1Char('>'), 1), path))
            return false;
    }
    return true;
}

// Every file under folder with its bytes, to show that nothing was written or replaced.
QMap<QString, QByteArray> Files(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included. A link whose target does not exist cannot be opened, so it never
    // enters the map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file is keyed by its path and the bytes read through it. Comparing two snapshots
        // therefore shows any file written, replaced or removed.
        if (file.open(QIODevice::ReadOnly))
            files.insert(it.filePath(), file.readAll());
    }
    return files;
}

// Frees the page an export opens, which the tests do not show.
QVariantMap DropDocument(const Action &action)
{
    // Takes the exported document that the tab bar would otherwise receive, frees it and records
    // no fields.
    delete action.data.value<Document *>();
    return QVariantMap();
}

} // namespace

class tst_GExportImage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Looked up once in initTestCase and shared by all cases.
    Norvane::Language *english = nullptr;
    Norvane::Language *french = nullptr;
    Norvane::Language *greek = nullptr;
    // Declared before viewer, so at destruction the viewer goes first and never outlives the image
    // it shows.
    std::unique_ptr<Image> image;
    std::unique_ptr<GGlyphImageViewer> viewer;

    // A white 200 x 100 page shown in its page view.
    void ShowPicture(const QString &name = QStringLiteral("page.png"))
    {
        // The viewer is dropped before the image it shows is replaced.
        viewer.reset();
        image.reset(ImageDocument(WritePicture(dir.filePath(name))));
    }
    void ShowView()
    {
        viewer = std::make_unique<GGlyphImageViewer>(nullptr, image.get());
        // The test's unique_ptr frees the image, so the viewer must not.
        viewer->ownsDocument = false;
        viewer->resize(400, 300);
        viewer->SetActive(true);
    }
    std::unique_ptr<GExportImage> Dialog(int mode)
    {
        // The dialog reads its view when it is built, so ShowView must run first. Mode 0 is a
        // picture, 1 a web page and 2 a PDF, matching the extensions used in failedWrites.
        return std::make_unique<GExportImage>(viewer.get(), mode, nullptr);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        QVERIFY(StyleRegistry::Instance());
        // The languages come from the glyph manager, and English, French and Ancient Greek are
        // used by name in later cases.
        qGlyphManager *manager = qGlyphManager::Instance();
        english = manager->GetLanguage("English");
        french = manager->GetLanguage("French");
        greek = manager->GetLanguageInGroup("Ancient Greek", "Ancient");
        qGlyphManager::Finalize();
        // Registered once, so every web-page case can use the default template.
        RegisterHtmlTemplates();
    }
    void cleanup()
    {
        viewer.reset();
        image.reset();
        // A value stored under one of these keys would preset the next case's layer checkboxes.
        for (const char *key :
             {"gGlyphSettings", "gWordSettings", "gTranslationSettings", "gAreaImageSettings"})
            Settings::Instance()->Remove(key);
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Below a megabyte, only the byte count is shown. 3150858 bytes is 3 MiB (3145728) plus
        // 5130 bytes, shown as 5 KB with the last 10 bytes dropped. 5 GiB plus 1 byte shows only
        // 5GB.
        QTest::newRow("bytes only") << qint64(700) << QStringLiteral(" 700");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral(" 0");
        QTest::newRow("bytes under megabytes are not shown")
            << qint64(3150858) << QStringLiteral(" 3MB 5KB ");
        QTest::newRow("gigabytes") << (qint64(5) << 30) + 1 << QStringLiteral(" 5GB ");
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(GExportImage::SizeText(bytes), text);
    }

    // Names from documents: never a folder of their own, never a step up.
    void destinationName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("destination");
        // The extension follows the mode and replaces only the last suffix, so scan.v2.tif gives
        // scan.v2.html; picture mode takes the PNG save type. In the rows, each ".." becomes "."
        // and each slash or backslash becomes "_", so ../../etc/x.png gives ._._etc_x.pdf.
        QTest::newRow("picture") << "scan.tif" << 0 << "/out/scan.png";
        QTest::newRow("web page") << "scan.v2.tif" << 1 << "/out/scan.v2.html";
        QTest::newRow("pdf") << "scan" << 2 << "/out/scan.pdf";
        QTest::newRow("folders and steps up") << "../../etc/x.png" << 2 << "/out/._._etc_x.pdf";
        QTest::newRow("backslashes") << "..\\win\\y.png" << 2 << "/out/._win_y.pdf";
    }
    void destinationName()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, destination);
        ShowPicture();
        // The document's NAME is set apart from its file path, so the destination must come from
        // the name.
        image->Set("NAME", name.toUtf8().constData());
        ShowView();
        auto dialog = Dialog(mode);
        if (mode == 0)
            dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
        // Destination joins the given folder with the file name it builds.
        QCOMPARE(dialog->Destination(QStringLiteral("/out")), destination);
    }

    // A source whose extension no writer offers cannot be used as the page picture.
    void saveTypes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("saveType");
        QTest::addColumn<bool>("originalUsable");
        QTest::newRow("png source") << "page.png"
                                    << "PNG" << true;
        QTest::newRow("pdf-like source falls back to JPG") << "page.pdf"
                                                           << "JPG" << false;
    }
    void saveTypes()
    {
        QFETCH(QString, source);
        QFETCH(QString, saveType);
        QFETCH(bool, originalUsable);
        ShowPicture();
        // Only the path's extension changes; page.pdf need not exist for the dialog to judge the
        // format.
        image->Set("FILE_PATH", dir.filePath(source).toUtf8().constData());
        ShowView();
        auto dialog = Dialog(GExportImage::ModeHtml);
        QCOMPARE(dialog->Form()->cbSaveType->currentText(), saveType);
        // FormatName is the lower-case name of the chosen save type.
        QCOMPARE(QByteArray(dialog->FormatName()), saveType.toLower().toLatin1());
        // With no writer for the source's extension, the original picture is disabled and the
        // preview image is chosen instead.
        QCOMPARE(dialog->Form()->rdOriginalImage->isEnabled(), originalUsable);
        QCOMPARE(dialog->Form()->rdPreviewImage->isChecked(), !originalUsable);
    }

    void layerSettings_data()
    {
        // A stored value counts as on when it begins with lowercase "true", so "trueish" is on and
        // "True" is off. layer is what the dialog's layer map holds for the key afterwards: 1 on,
        // 0 off, -1 untouched.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("layer"); // -1: no key in the layer map
        QTest::newRow("true") << "true" << true << 1;
        QTest::newRow("true with more") << "trueish" << true << 1;
        QTest::newRow("capital True") << "True" << false << 0;
        QTest::newRow("false") << "false" << false << 0;
        QTest::newRow("absent") << QString() << false << -1;
    }
    void layerSettings()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QFETCH(int, layer);
        if (!value.isNull())
            Settings::Instance()->Set("gWordSettings", value.toUtf8().constData());
        ShowPicture();
        ShowView();
        auto dialog = Dialog(GExportImage::ModeImage);
        QCOMPARE(dialog->Form()->chkWords->isChecked(), checked);
        // Sentinel that stays when Get finds no key, which is what the "absent" row expects.
        void *stored = reinterpret_cast<void *>(-1);
        dialog->Layers().Get("gWordSettings", stored);
        QCOMPARE(reinterpret_cast<qintptr>(stored), qintptr(layer));
    }

    void navigator_data()
    {
        // Typed page numbers are held to 1 to pages: 0 shows page 1, 99 shows page 7, and text
        // that is not a number shows page 1.
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shownPage"); // 1-based, after typing
        QTest::newRow("one page") << 1 << QString() << 1;
        QTest::newRow("7 pages, 0") << 7 << "0" << 1;
        QTest::newRow("7 pages, 99") << 7 << "99" << 7;
        QTest::newRow("7 pages, 4") << 7 << "4" << 4;
        QTest::newRow("7 pages, abc") << 7 << "abc" << 1;
    }
    void navigator()
    {
        QFETCH(int, pages);
        QFETCH(QString, typed);
        QFETCH(int, shownPage);
        const QString path = dir.filePath(QStringLiteral("pages%1.pdf").arg(pages));
        // One PDF per page count, every page 300 x 400.
        QVERIFY(PdfFixtures::WritePdf(path, QVector<QSizeF>(pages, QSizeF(300, 400)).toList()));
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(pdf.get(), path.toUtf8().constData());
        GPdfiumViewer pdfView(nullptr, pdf.get());
        pdfView.ownsDocument = false;
        pdfView.SetActive(true);
        GExportImage dialog(&pdfView, GExportImage::ModePdf, nullptr);
        Ui::GExportImage *ui = dialog.Form();
        // With a single page the page frame is hidden and the range choices are disabled.
        QCOMPARE(ui->frPage->isHidden(), pages == 1);
        QVERIFY(ui->rbCurrentPage->isChecked());
        QCOMPARE(ui->rbAllPages->isEnabled(), pages > 1);
        QCOMPARE(ui->rbPagesFrom->isEnabled(), pages > 1);
        QVERIFY(!ui->spPageMin->isEnabled());
        if (pages == 1)
            return;
        QCOMPARE(ui->lbMaxPage->text(), QStringLiteral("  of 7"));
        QCOMPARE(ui->spPageMax->value(), 7);
        // Page counts from 0, so the shown text is always Page() plus one.
        QCOMPARE(dialog.Page(), 0);
        dialog.on_bntPrevious_clicked(); // nothing before the first page
        QCOMPARE(dialog.Page(), 0);
        ui->txtPage->setText(typed);
        dialog.on_txtPage_editingFinished();
        QCOMPARE(dialog.Page(), shownPage - 1);
        // The field is rewritten with the page actually shown, so a refused entry is corrected on
        // screen.
        QCOMPARE(ui->txtPage->text(), QString::number(shownPage));
        ui->txtPage->setText(QStringLiteral("7"));
        dialog.on_txtPage_editingFinished();
        // The area of page 7, kept to show that stepping past the last page changes neither the
        // page nor the area.
        const QRectF last = dialog.ExportArea();
        dialog.on_btnNext_clicked(); // nothing after the last page
        QCOMPARE(dialog.Page(), 6);
        QCOMPARE(dialog.ExportArea(), last);
    }

    // Slider moves while a request is pending only change the values; the answer then asks
    // once more with the values of that moment.
    void sliderWhilePending()
    {
        ShowPicture();
        ShowView();
        ActionRecorder requests({ActionImagePreview});
        // Records quality, serial and picture width of each request as it is sent.
        requests.SetCopier(ActionImagePreview, [](const Action &action) {
            auto *request = action.data.value<GlyphImagePreview *>();
            return QVariantMap{{"quality", request->quality},
                               {"serial", request->serial},
                               {"width", request->image.width()}};
        });
        auto dialog = Dialog(GExportImage::ModeImage);
        QVERIFY(requests.WaitFor(ActionImagePreview));
        QCOMPARE(requests.Count(), 1); // the page load's, none while the form was filled
        const quint64 first = requests.At(0).fields.value("serial").toULongLong();

        // The first move sends request 2 with 80 at once; 60 and 40 come while it is unanswered
        // and only update the values.
        for (int value : {80, 60, 40})
            dialog->Form()->sldSaveQuality->setValue(value);
        QVERIFY(requests.WaitFor(ActionImagePreview, 2));
        // Waits to show that no third request follows before an answer.
        QTest::qWait(50);
        QCOMPARE(requests.Count(), 2);
        QCOMPARE(requests.At(1).fields.value("quality").toInt(), 80);
        QVERIFY(dialog->Busy());

        // The page load's answer comes late: it belongs to an older request.
        ImagePreviewResult stale;
        stale.serial = first;
        stale.quality = 100;
        stale.byteSize = 700;
        dialog->HandleAction(Action(ActionImagePreviewResult, static_cast<GDialog *>(dialog.get()),
                                    QVariant::fromValue(&stale)));
        // The stale serial is not the last request's, so the size label keeps its initial "0".
        QCOMPARE(dialog->Form()->lbSize->text(), QStringLiteral("0"));

        ImagePreviewResult answer;
        answer.serial = requests.At(1).fields.value("serial").toULongLong();
        answer.quality = 80;
        answer.byteSize = 3150858;
        // A difference of 0.125 is shown as 12%.
        answer.difference = 0.125f;
        answer.image = QImage(10, 10, QImage::Format_RGB32);
        dialog->HandleAction(Action(ActionImagePreviewResult, static_cast<GDialog *>(dialog.get()),
                                    QVariant::fromValue(&answer)));
        QCOMPARE(dialog->Form()->lbSize->text(), QStringLiteral(" 3MB 5KB "));
        QCOMPARE(dialog->Form()->lbDegradation->text(), QStringLiteral("12%"));
        // The answer to request 2 sends one more request, with the value of that moment, 40, not
        // with the 60 that was passed.
        QVERIFY(requests.WaitFor(ActionImagePreview, 3));
        QTest::qWait(50);
        QCOMPARE(requests.Count(), 3);
        QCOMPARE(requests.At(2).fields.value("quality").toInt(), 40);
        QCOMPARE(dialog->Form()->sldSaveQuality->value(), 40);
        QCOMPARE(dialog->Quality(), 40);
    }

    // "Compute Best Size" asks the engine for the quality, and the slider shows its choice.
    void bestSize()
    {
        ShowPicture();
        ShowView();
        ActionRecorder requests({ActionImagePreview});
        requests.SetCopier(ActionImagePreview, [](const Action &action) {
            auto *request = action.data.value<GlyphImagePreview *>();
            return QVariantMap{{"quality", request->quality}, {"serial", request->serial}};
        });
        auto dialog = Dialog(GExportImage::ModeImage);
        QVERIFY(requests.WaitFor(ActionImagePreview));
        // Quality -1 in the request asks the engine to choose the quality.
        dialog->on_btnAutoSize_clicked();
        QVERIFY(requests.WaitFor(ActionImagePreview, 2));
        QCOMPARE(requests.At(1).fields.value("quality").toInt(), -1);
        ImagePreviewResult answer;
        answer.serial = requests.At(1).fields.value("serial").toULongLong();
        answer.quality = 37;
        dialog->HandleAction(Action(ActionImagePreviewResult, static_cast<GDialog *>(dialog.get()),
                                    QVariant::fromValue(&answer)));
        // The answer's quality 37 moves the slider.
        QCOMPARE(dialog->Form()->sldSaveQuality->value(), 37);
        QTest::qWait(50);
        // Moving the slider from the answer sends no new request, so the count stays at 2.
        QCOMPARE(requests.Count(), 2);
    }

    // Two dialogs at once: each takes only the answers to its own requests.
    void otherDialogsResultIgnored()
    {
        ShowPicture();
        ShowView();
        ActionRecorder requests({ActionImagePreview});
        requests.SetCopier(ActionImagePreview, [](const Action &action) {
            return QVariantMap{{"serial", action.data.value<GlyphImagePreview *>()->serial},
                               {"sender", QVariant::fromValue<QObject *>(action.sender)}};
        });
        auto a = Dialog(GExportImage::ModeImage);
        auto b = Dialog(GExportImage::ModeImage);
        QVERIFY(requests.WaitFor(ActionImagePreview, 2));
        // Each dialog numbers its own requests, so their last serials differ.
        QVERIFY(a->LastSerial() != b->LastSerial());
        ImagePreviewResult answer;
        answer.serial = a->LastSerial();
        answer.byteSize = 700;
        answer.image = QImage(3, 3, QImage::Format_RGB32);
        const Action action(ActionImagePreviewResult, static_cast<GDialog *>(a.get()),
                            QVariant::fromValue(&answer));
        // b sees the answer first and must ignore it, because the serial is a's.
        b->HandleAction(action);
        a->HandleAction(action);
        QCOMPARE(b->Form()->lbSize->text(), QStringLiteral("0"));
        QVERIFY(b->ProcessedImage().isNull());
        QCOMPARE(a->Form()->lbSize->text(), QStringLiteral(" 700"));
    }

    // The texts of the page's translations and words become descriptions and keywords.
    void seoTexts_data()
    {
        QTest::addColumn<QStringList>("translations"); // English texts
        QTest::addColumn<QStringList>("meanings");     // English word meanings
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("keywords");
        // The rows fit a rule that keeps words of five or more letters without punctuation: "of"
        // and "Amun" drop out, "built" stays. Translations join into one description with a space,
        // and with no translation the keywords also serve as the description.
        QTest::newRow("one translation") << QStringList{"Ancient temple of Amun, built!"}
                                         << QStringList() << "Ancient temple of Amun, built!"
                                         << "Ancient,temple,built";
        QTest::newRow("two translations")
            << QStringList{"Ancient temple of Amun, built!", "Karnak"} << QStringList()
            << "Ancient temple of Amun, built! Karnak"
            << "Ancient,temple,built,Karnak";
        QTest::newRow("short and long meanings")
            << QStringList{"Karnak"} << QStringList{"Sun", "Osiris"} << "Karnak"
            << "Karnak,Osiris";
        QTest::newRow("meanings only: keywords describe")
            << QStringList() << QStringList{"Osiris"} << "Osiris"
            << "Osiris";
    }
    void seoTexts()
    {
        QFETCH(QStringList, translations);
        QFETCH(QStringList, meanings);
        QFETCH(QString, description);
        QFETCH(QString, keywords);
        ShowPicture();
        // Each item sits 20 px below the previous one, starting at y 30, so none overlap.
        int y = 10;
        for (const QString &text : translations) {
            auto *translation = new qGlyphTranslation;
            AddText(translation, english, text.toUtf8());
            translation->SetPosition(10, y += 20);
            image->AddTranslation(translation);
        }
        for (const QString &text : meanings) {
            auto *word = new qGlyphWord(english);
            AddMeaning(word, english, text.toUtf8());
            word->SetPosition(100, y += 20);
            qGlyphWord *words[] = {word, nullptr};
            image->AddWords(words);
        }
        ShowView();
        auto dialog = Dialog(GExportImage::ModeHtml);
        QString text;
        dialog->Descriptions().Get(english, text);
        QCOMPARE(text, description);
        text.clear();
        dialog->Keywords().Get(english, text);
        QCOMPARE(text, keywords);
        QCOMPARE(dialog->Form()->cbMetaLanguage->currentText(), QStringLiteral("English"));
        // The keywords box shows the English keywords, the language the meta box starts on.
        QCOMPARE(dialog->Form()->txtSeoKeywords->toPlainText(), keywords);
    }

    // Greek and English on one page: the language boxes are sorted by name, English is the
    // default, and an edited text survives switching the meta language.
    void greekPage()
    {
        ShowPicture();
        auto *translation = new qGlyphTranslation;
        AddText(translation, greek, QStringLiteral("Ὁ ναὸς τοῦ Ἄμμωνος, μέγας!").toUtf8());
        AddText(translation, english, "The temple");
        translation->SetPosition(10, 10);
        image->AddTranslation(translation);
        ShowView();
        auto dialog = Dialog(GExportImage::ModeHtml);
        Ui::GExportImage *ui = dialog->Form();
        QCOMPARE(ui->cbLanguage->count(), 2);
        // Sorted by name, Ancient Greek comes before English, while English stays the selected
        // language.
        QCOMPARE(ui->cbLanguage->itemText(0), QStringLiteral("Ancient Greek"));
        QCOMPARE(ui->cbLanguage->currentText(), QStringLiteral("English"));
        QString keywords;
        dialog->Keywords().Get(greek, keywords);
        // The same word rule in Greek: ναὸς has four letters and is dropped.
        QCOMPARE(keywords, QStringLiteral("Ἄμμωνος,μέγας"));
        ui->txtSeoDescription->setPlainText(QStringLiteral("edited"));
        // Index 0 is Greek: its generated description replaces the edited English one in the box,
        // and switching back to index 1 restores the edit.
        ui->cbMetaLanguage->setCurrentIndex(0);
        QCOMPARE(ui->txtSeoDescription->toPlainText(),
                 QStringLiteral("Ὁ ναὸς τοῦ Ἄμμωνος, μέγας!"));
        ui->cbMetaLanguage->setCurrentIndex(1);
        QCOMPARE(ui->txtSeoDescription->toPlainText(), QStringLiteral("edited"));
    }

    // The picture's format is the one its file name names, whatever the save type box shows.
    void imageRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format"); // empty: refused
        QTest::newRow("png by extension") << "out/page.png" << QByteArray("png");
        QTest::newRow("jpeg by extension") << "out/deeper/page.jpeg" << QByteArray("jpeg");
        // An extension with no writer and a name without an extension are both refused with one
        // message.
        QTest::newRow("no writable format") << "out/page.xyz" << QByteArray();
        QTest::newRow("no extension") << "out/page" << QByteArray();
    }
    void imageRun()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        ShowPicture();
        ShowView();
        Presenter presenter;
        ActionRecorder opened({ActionOpenWebDocument});
        // Records the exported document's type and frees the document.
        opened.SetCopier(ActionOpenWebDocument, [](const Action &action) {
            Document *document = action.data.value<Document *>();
            QVariantMap fields{{"type", QString::fromUtf8(document->GetType())}};
            delete document;
            return fields;
        });
        auto owned = Dialog(GExportImage::ModeImage);
        owned->show();
        // A successful export deletes the dialog by itself, so ownership passes to a QPointer that
        // only watches it.
        QPointer<GExportImage> dialog(owned.release());
        // JPG is chosen in the box to show that the file name's extension decides the format.
        dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("JPG"));
        const QString path = dir.filePath(name);
        SetDestination(dialog, path);
        dialog->on_btnExport_clicked();
        if (format.isEmpty()) {
            QCOMPARE(presenter.shown.size(), 1);
            QVERIFY(!QFile::exists(path));
            QVERIFY(Survives(dialog));
            // The dialog stayed, so the test frees it.
            delete dialog;
            return;
        }
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QCOMPARE(QImageReader(path).format(), format);
        // The written picture keeps the page's 200 x 100 size.
        QCOMPARE(QImage(path).size(), QSize(200, 100));
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        // The export opens its result as a document of type exported_image.
        QCOMPARE(opened.At(0).fields.value("type").toString(), QStringLiteral("exported_image"));
        QVERIFY(!Survives(dialog));
    }

    // Failures are told, nothing half-written is left, and the dialog stays for another try.
    void failedWrites_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("existing"); // else: a file where the folder should be
        QTest::newRow("picture under a file") << 0 << false;
        QTest::newRow("web page under a file") << 1 << false;
        QTest::newRow("pdf under a file") << 2 << false;
        QTest::newRow("picture not replaced") << 0 << true;
        QTest::newRow("pdf not replaced") << 2 << true;
        QTest::newRow("web page picture not replaced") << 1 << true;
    }
    void failedWrites()
    {
        QFETCH(int, mode);
        QFETCH(bool, existing);
        ShowPicture();
        ShowView();
        Presenter presenter;
        // No to the overwrite question: the existing file must be kept.
        presenter.answer = QMessageBox::No;
        auto owned = Dialog(mode);
        owned->show();
        QPointer<GExportImage> dialog(owned.release());
        // Modes 0, 1 and 2 write png, html and pdf.
        const QString extension = mode == 0 ? "png" : mode == 1 ? "html" : "pdf";
        QString path;
        QString kept;
        if (existing) {
            path = dir.filePath(QStringLiteral("kept.") + extension);
            kept = path;
            if (mode == 1) {
                // The page is new; the picture it would write beside it is not.
                path = dir.filePath(QStringLiteral("kept.html"));
                kept = dir.filePath(QStringLiteral("kept.png"));
                // The preview image is written as a PNG beside the page, named kept.png after the
                // page kept.html.
                dialog->Form()->rdPreviewImage->setChecked(true);
                dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
            }
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        } else {
            const QString blocker = dir.filePath(QStringLiteral("plainfile"));
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The path runs through a regular file, so the folder plainfile/sub cannot be made.
            path = blocker + QStringLiteral("/sub/page.") + extension;
        }
        SetDestination(dialog, path);
        dialog->on_btnExport_clicked();
        // Either failure, a refused overwrite or an unwritable folder, shows exactly one message,
        // and the dialog stays open.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(Survives(dialog));
        if (existing) {
            QFile file(kept);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep me"));
            // In web mode the page path is new and stays absent; otherwise path is the kept file
            // itself.
            QCOMPARE(QFile::exists(path), path == kept);
        }
        delete dialog;
    }

    // The web page, its new picture without the page items and its image map.
    void htmlRun()
    {
        ShowPicture(QStringLiteral("scan.png"));
        image->AddGlyphs(new qGlyph(QStringLiteral(" 10 10 30 10 30 30 10 30")));
        auto *translation = new qGlyphTranslation;
        AddText(translation, english, "Ancient temple of Amun");
        translation->SetPosition(50, 50);
        image->AddTranslation(translation);
        ShowView();
        Presenter presenter;
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, [](const Action &action) {
            Document *document = action.data.value<Document *>();
            QVariantMap fields;
            // Field here is the fixtures' reader of a document's named field.
            for (const char *key : {"url", "htmlPath", "imgPath", "spritePath", "keywords"})
                fields.insert(key, Field(document, key));
            delete document;
            return fields;
        });
        auto owned = Dialog(GExportImage::ModeHtml);
        owned->show();
        QPointer<GExportImage> dialog(owned.release());
        // setChecked does not emit clicked, so each handler is called by hand after its box is
        // set.
        dialog->Form()->chkGlyphs->setChecked(true);
        dialog->on_chkGlyphs_clicked();
        dialog->Form()->chkTranslations->setChecked(true);
        dialog->on_chkTranslations_clicked();
        dialog->Form()->rdPreviewImage->setChecked(true);
        dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
        // The folder and the page name hold dots; only the last suffix is replaced, so the picture
        // beside the page is scan.page.png.
        const QString page = dir.filePath(QStringLiteral("web.v1/scan.page.html"));
        SetDestination(dialog, page);
        dialog->on_btnExport_clicked();
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        const QVariantMap fields = opened.At(0).fields;
        const QString picture = dir.filePath(QStringLiteral("web.v1/scan.page.png"));
        QCOMPARE(fields.value("htmlPath").toString(), page);
        QCOMPARE(fields.value("url").toString(), QUrl::fromLocalFile(page).toString());
        // A local file URL with exactly three slashes, the form that QUrl::fromLocalFile gives for
        // an absolute path.
        QVERIFY(fields.value("url").toString().startsWith(QStringLiteral("file:///")));
        QVERIFY(!fields.value("url").toString().startsWith(QStringLiteral("file:////")));
        QCOMPARE(fields.value("imgPath").toString(), picture);
        // "of" and "Amun" are too short to be keywords.
        QCOMPARE(fields.value("keywords").toString(), QStringLiteral("Ancient,temple"));
        // The picture is the plain page: the glyph lives in the image map only.
        const QImage written(picture);
        QCOMPARE(written.size(), QSize(200, 100));
        // Pixel (20, 20) lies inside the glyph and is still white, so the glyph was not painted
        // into the picture.
        QCOMPARE(written.pixelColor(20, 20), QColor(Qt::white));
        QCOMPARE(LintErrors(page), QString());
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("src=\"scan.page.png\"")));
        QVERIFY(html.contains(QStringLiteral("coords=\"10,10,30,10,30,30,10,30\"")));
        // The scripts go into the page's own folder.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("web.v1/scripts/quillora2.js"))));
        QVERIFY(!Survives(dialog));
    }

    // "Use Original Image" writes no picture and points the page at the source.
    void htmlRunWithOriginal()
    {
        ShowPicture(QStringLiteral("orig.png"));
        ShowView();
        Presenter presenter;
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, [](const Action &action) {
            Document *document = action.data.value<Document *>();
            QVariantMap fields{{"imgPath", Field(document, "imgPath")},
                               {"spritePath", Field(document, "spritePath")}};
            delete document;
            return fields;
        });
        auto owned = Dialog(GExportImage::ModeHtml);
        // The dialog is never shown, yet a successful export still deletes it.
        QPointer<GExportImage> dialog(owned.release());
        // For a PNG source, using the original image is the default.
        QVERIFY(dialog->Form()->rdOriginalImage->isChecked());
        const QString folder = dir.filePath(QStringLiteral("original"));
        SetDestination(dialog, folder + QStringLiteral("/orig.html"));
        dialog->on_btnExport_clicked();
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        // The page refers to the source picture, and no sheet is made.
        QCOMPARE(opened.At(0).fields.value("imgPath").toString(), dir.filePath("orig.png"));
        QCOMPARE(opened.At(0).fields.value("spritePath").toString(), QString());
        // The new folder holds only the page: no picture was written.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"orig.html"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }

    // An author or publisher link the page could not carry stops the export before anything
    // is written; one without a scheme is completed.
    void metadataLinks_data()
    {
        QTest::addColumn<int>("row"); // 2 author url, 3 publisher url
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // the LINK line; empty: refused
        QTest::newRow("script author link") << 2 << "javascript:alert(1)" << QString();
        // The leading space is trimmed before the link is judged, and the message names the
        // trimmed text.
        QTest::newRow("data publisher link") << 3 << " data:text/html,<b>x</b>" << QString();
        QTest::newRow("author link without a scheme")
            << 2 << "www.example.org/me"
            << "<LINK rel=\"author\" href=\"http://www.example.org/me\"/>";
        QTest::newRow("untouched publisher row") << 3 << "http://"
                                                 << "<LINK rel=\"publisher\" href=\"\"/>";
    }
    void metadataLinks()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        ShowPicture(QStringLiteral("links.png"));
        ShowView();
        Presenter presenter;
        // Plays the tab bar that takes the exported page.
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, DropDocument);
        auto owned = Dialog(GExportImage::ModeHtml);
        owned->show();
        QPointer<GExportImage> dialog(owned.release());
        // Row 2 of the input widget is the author link and row 3 the publisher link.
        dialog->Form()->wInput->SetRowText(row, typed);
        dialog->Form()->rdPreviewImage->setChecked(true);
        dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
        // A folder per row, so the check that a refused export made no folder is not upset by
        // other rows.
        const QString folder = dir.filePath(QStringLiteral("links/") + QTest::currentDataTag());
        const QString page = folder + QStringLiteral("/links.html");
        SetDestination(dialog, page);
        dialog->on_btnExport_clicked();
        if (written.isEmpty()) {
            QCOMPARE(presenter.shown.size(), 1);
            QVERIFY2(presenter.shown.first().contains(typed.trimmed()),
                     qPrintable(presenter.shown.first()));
            // Refused before anything was written, not even the folder.
            QVERIFY(!QFileInfo::exists(folder));
            QVERIFY(Survives(dialog));
            delete dialog;
            return;
        }
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(written));
        QVERIFY(!Survives(dialog));
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
    }

    // Two files of one export, or a file and the source picture, that are one file: refused
    // before anything is written, naming the file.
    void sameFileRefused_data()
    {
        QTest::addColumn<QString>("source");      // the page's picture
        QTest::addColumn<bool>("original");       // "Use Original Image"
        QTest::addColumn<bool>("sheet");          // a glyph shows a picture from the sheet
        QTest::addColumn<QString>("destination"); // the page
        QTest::addColumn<QStringList>("links");   // "path>target" besides linked>src
        QTest::addColumn<QString>("named");       // the file the message names
        // With destination out/x.png the page and its new picture would both be x.png.
        QTest::newRow("picture is the page")
            << "src/page.png" << false << false << "out/x.png" << QStringList() << "out/x.png";
        QTest::newRow("page is the original picture")
            << "src/page.png" << true << false << "src/page.png" << QStringList() << "src/page.png";
        QTest::newRow("page and new picture are the source")
            << "src/page.png" << false << false << "src/page.png" << QStringList()
            << "src/page.png";
        // With the original picture, the sheet takes the source's base name, scan, plus
        // sprite.png.
        QTest::newRow("page is the sprite sheet")
            << "src/scan.png" << true << true << "out/scansprite.png" << QStringList()
            << "out/scansprite.png";
        // The source psprite.png is the sheet that page p.html would write.
        QTest::newRow("sprite sheet is the source")
            << "out/psprite.png" << false << true << "out/p.html" << QStringList()
            << "out/psprite.png";
        // linked is a link to src, so linked/page.png is the source file itself.
        QTest::newRow("page is the source through a link")
            << "src/page.png" << true << false << "linked/page.png" << QStringList()
            << "linked/page.png";
        // The scripts copied beside the page include quillora2.css, here the source picture.
        QTest::newRow("page script is the source")
            << "out/scripts/quillora2.css" << false << false << "out/p.html" << QStringList()
            << "out/scripts/quillora2.css";
        // Links that lead nowhere yet: the write goes where they point.
        QTest::newRow("page is a dangling link to the picture")
            << "src/page.png" << false << false << "out/x.html" << QStringList{"out/x.html>x.png"}
            << "out/x.png";
        QTest::newRow("page leads through two links to the picture")
            << "src/page.png" << false << false << "out/x.html"
            << QStringList{"out/x.html>y.link", "out/y.link>../out/x.png"} << "out/x.png";
        QTest::newRow("picture is a dangling link to the page")
            << "src/page.png" << false << false << "out/x.html" << QStringList{"out/x.png>x.html"}
            << "out/x.png";
        QTest::newRow("page is a dangling link to the sprite sheet")
            << "src/scan.png" << true << true << "out/p.html"
            << QStringList{"out/p.html>scansprite.png"} << "out/scansprite.png";
    }
    void sameFileRefused()
    {
        QFETCH(QString, source);
        QFETCH(bool, original);
        QFETCH(bool, sheet);
        QFETCH(QString, destination);
        QFETCH(QStringList, links);
        QFETCH(QString, named);
        // A folder per row, so each row's files and links are separate.
        const QDir row(dir.filePath(QStringLiteral("same/") + QTest::currentDataTag()));
        QVERIFY(row.mkpath(QStringLiteral("src")) && row.mkpath(QFileInfo(source).path()));
        // Every row gets the linked folder pointing at src.
        QVERIFY(QFile::link(row.filePath(QStringLiteral("src")), row.filePath("linked")));
        QVERIFY(MakeLinks(row, links));
        viewer.reset();
        QImage white(200, 100, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(row.filePath(source), "PNG"));
        image.reset(ImageDocument(row.filePath(source)));
        if (sheet) {
            const QString custom = row.filePath(QStringLiteral("custom.png"));
            QVERIFY(white.save(custom));
            auto *glyph = new qGlyph(QStringLiteral(" 10 10 30 10 30 30 10 30"));
            glyph->SetImagePath(custom);
            glyph->SetDisplayImage(true);
            image->AddGlyphs(glyph);
        }
        ShowView();
        Presenter presenter;
        auto owned = Dialog(GExportImage::ModeHtml);
        owned->show();
        QPointer<GExportImage> dialog(owned.release());
        // Glyphs are exported only in the sheet rows, so only those write a sheet.
        dialog->Form()->chkGlyphs->setChecked(sheet);
        dialog->on_chkGlyphs_clicked();
        if (original) {
            QVERIFY(dialog->Form()->rdOriginalImage->isChecked());
        } else {
            dialog->Form()->rdPreviewImage->setChecked(true);
            dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
        }
        // Snapshot of every file in the row, to show afterwards that nothing changed.
        const QMap<QString, QByteArray> before = Files(row.path());
        SetDestination(dialog, row.filePath(destination));
        dialog->on_btnExport_clicked();
        QCOMPARE(presenter.shown.size(), 1);
        // The one message must name the file as the row expects and say that it would be written
        // twice.
        QVERIFY2(presenter.shown.first().contains(row.filePath(named))
                     && presenter.shown.first().contains(QLatin1String("would be written twice")),
                 qPrintable(presenter.shown.first()));
        QCOMPARE(Files(row.path()), before);
        QVERIFY(Survives(dialog));
        delete dialog;
    }

    // The overwrite question is about the file the write replaces: a link's target, or the
    // link itself when its links go round in a loop.
    void overwriteThroughLinks_data()
    {
        QTest::addColumn<QStringList>("links"); // "path>target", the picture path first
        QTest::addColumn<bool>("asked");        // answered No
        QTest::addColumn<QString>("written");   // where the new picture lands when not asked
        QTest::newRow("link to an existing file")
            << QStringList{"out/p.png>kept.png"} << true << QString();
        QTest::newRow("dangling link")
            << QStringList{"out/p.png>new.png"} << false << "out/new.png";
        QTest::newRow("links in a loop")
            << QStringList{"out/p.png>q.png", "out/q.png>p.png"} << true << QString();
    }
    void overwriteThroughLinks()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, asked);
        QFETCH(QString, written);
        const QDir row(dir.filePath(QStringLiteral("links/") + QTest::currentDataTag()));
        // Makes the out folder as well, which kept.png below needs.
        QVERIFY(MakeLinks(row, links));
        // Target of the first row's link, and the file a loop row leaves alone.
        QFile kept(row.filePath(QStringLiteral("out/kept.png")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("keep me");
        kept.close();
        ShowPicture();
        ShowView();
        Presenter presenter;
        presenter.answer = QMessageBox::No;
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, DropDocument);
        auto owned = Dialog(GExportImage::ModeImage);
        owned->show();
        QPointer<GExportImage> dialog(owned.release());
        const QMap<QString, QByteArray> before = Files(row.path());
        SetDestination(dialog, row.filePath(QStringLiteral("out/p.png")));
        dialog->on_btnExport_clicked();
        // Asked only when the link leads to an existing file or the links loop.
        QCOMPARE(presenter.shown.size(), asked ? 1 : 0);
        for (const QString &link : links)
            QVERIFY(QFileInfo(row.filePath(link.section(QLatin1Char('>'), 0, 0))).isSymLink());
        if (asked) {
            QCOMPARE(Files(row.path()), before);
            QVERIFY(Survives(dialog));
            delete dialog;
            return;
        }
        // A dangling link gets the picture written where it points, out/new.png.
        QCOMPARE(QImage(row.filePath(written)).size(), QSize(200, 100));
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        QVERIFY(!Survives(dialog));
    }

    // The sprite sheet beside the page gets the overwrite question, but only when the export
    // will really write one.
    void spriteSheetQuestion_data()
    {
        QTest::addColumn<bool>("loads"); // the glyph's own picture can be read
        QTest::newRow("sheet written") << true;
        QTest::newRow("nothing to pack") << false;
    }
    void spriteSheetQuestion()
    {
        QFETCH(bool, loads);
        const QDir row(dir.filePath(QStringLiteral("sheet/") + QTest::currentDataTag()));
        QVERIFY(row.mkpath(QStringLiteral("out")));
        // The page picture lies in the row's folder as s.png.
        ShowPicture(QStringLiteral("sheet/") + QTest::currentDataTag() + QStringLiteral("/s.png"));
        const QString custom = row.filePath(QStringLiteral("custom.png"));
        // Without a readable picture the glyph has nothing to pack, so no sheet is due and no
        // question is asked.
        if (loads)
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(custom));
        auto *glyph = new qGlyph(QStringLiteral(" 10 10 30 10 30 30 10 30"));
        glyph->SetImagePath(custom);
        glyph->SetDisplayImage(true);
        image->AddGlyphs(glyph);
        ShowView();
        // The sheet is named after the page's base name page, plus sprite.png.
        const QString sheetPath = row.filePath(QStringLiteral("out/pagesprite.png"));
        QFile sheetFile(sheetPath);
        QVERIFY(sheetFile.open(QIODevice::WriteOnly));
        sheetFile.write("keep me");
        sheetFile.close();
        Presenter presenter;
        presenter.answer = QMessageBox::No;
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, DropDocument);
        auto owned = Dialog(GExportImage::ModeHtml);
        owned->show();
        QPointer<GExportImage> dialog(owned.release());
        dialog->Form()->chkGlyphs->setChecked(true);
        dialog->on_chkGlyphs_clicked();
        dialog->Form()->rdPreviewImage->setChecked(true);
        dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
        const QString page = row.filePath(QStringLiteral("out/page.html"));
        SetDestination(dialog, page);
        dialog->on_btnExport_clicked();
        QCOMPARE(presenter.shown.size(), loads ? 1 : 0);
        // The page is written only when no question was asked.
        QCOMPARE(QFile::exists(page), !loads);
        QVERIFY(sheetFile.open(QIODevice::ReadOnly));
        QCOMPARE(sheetFile.readAll(), QByteArray("keep me"));
        QCOMPARE(Survives(dialog), loads);
        // A short wait when no document is expected, a long one when it must come.
        QCOMPARE(opened.WaitFor(ActionOpenWebDocument, 1, loads ? 50 : 5000), !loads);
        delete dialog;
    }

    // Pages 2 to 4 of 5: three copied pages, the items of page 2 on the first of them.
    void pdfRange()
    {
        const QString source = dir.filePath(QStringLiteral("five.pdf"));
        QList<QSizeF> sizes;
        for (int i = 0; i < 5; ++i)
            sizes << QSizeF(300 + 10 * i, 400);
        QVERIFY(PdfFixtures::WritePdf(source, sizes));
        std::unique_ptr<Pdf> pdf(Pdf::Create(nullptr));
        ProjectDocument::SetNameFields(pdf.get(), source.toUtf8().constData());
        QRectF second;
        {
            // Where the view lays out the second page.
            GPdfiumViewer layout(nullptr, pdf.get());
            layout.ownsDocument = false;
            layout.SetActive(true);
            int index = 1;
            pdf->GetPixmap(&second, &index, nullptr);
        }
        QVERIFY(!second.isEmpty());
        // An 80 x 80 square at (100, 150) to (180, 230) inside page 2.
        qGlyph *glyph = new qGlyph(QStringLiteral(" %1 %2 %3 %2 %3 %4 %1 %4")
                                       .arg(second.left() + 100)
                                       .arg(second.top() + 150)
                                       .arg(second.left() + 180)
                                       .arg(second.top() + 230));
        // Solid, fully opaque blue, so the rendered pages can be checked for it.
        glyph->SetColors(QColor(0, 0, 255), QColor(0, 0, 255), QColor(0, 0, 255));
        glyph->SetOpacity(100, 100);
        pdf->AddGlyphs(glyph);
        GPdfiumViewer pdfView(nullptr, pdf.get());
        pdfView.ownsDocument = false;
        pdfView.SetActive(true);

        Presenter presenter;
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, DropDocument);
        GExportImage *dialog = new GExportImage(&pdfView, GExportImage::ModePdf, nullptr);
        QPointer<GExportImage> guard(dialog);
        Ui::GExportImage *ui = dialog->Form();
        ui->chkGlyphs->setChecked(true);
        dialog->on_chkGlyphs_clicked();
        // Pages 2 to 4 of 5.
        ui->rbPagesFrom->setChecked(true);
        ui->spPageMin->setValue(2);
        ui->spPageMax->setValue(4);
        const QString out = dir.filePath(QStringLiteral("range/out.pdf"));
        SetDestination(dialog, out);
        dialog->on_btnExport_clicked();
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        QVERIFY(!Survives(guard));

        std::unique_ptr<Poppler::Document> written(Poppler::Document::load(out));
        QVERIFY(written);
        QCOMPARE(written->numPages(), 3);
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<Poppler::Page> page(written->page(i));
            // Output pages 0 to 2 have the sizes of source pages 2 to 4.
            QCOMPARE(page->pageSizeF(), sizes[i + 1]);
        }
        // The square's centre (140, 190) divided by the view's zoom gives the same spot in PDF
        // points at 72 dpi.
        const double scale = 1.0 / pdf->GetZoom();
        const QPoint centre(int(140 * scale), int(190 * scale));
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<Poppler::Page> page(written->page(i));
            const QColor seen = page->renderToImage(72, 72).pixelColor(centre);
            // Blue appears only on the first output page, the copy of page 2.
            QCOMPARE(seen.blue() > 200 && seen.red() < 100, i == 0);
        }
    }

    // An image page: one page of the picture's size, with the texts of the default language.
    void pdfOfImage()
    {
        ShowPicture();
        auto *word = new qGlyphWord(english);
        AddMeaning(word, english, "temple", 50);
        word->SetPosition(10, 10);
        qGlyphWord *words[] = {word, nullptr};
        image->AddWords(words);
        auto *english = new qGlyphTranslation;
        AddText(english, this->english, "Karnak");
        english->SetPosition(10, 50);
        image->AddTranslation(english);
        auto *french = new qGlyphTranslation;
        AddText(french, this->french, "Louxor");
        french->SetPosition(100, 50);
        image->AddTranslation(french);
        ShowView();
        Presenter presenter;
        ActionRecorder opened({ActionOpenWebDocument});
        opened.SetCopier(ActionOpenWebDocument, DropDocument);
        auto owned = Dialog(GExportImage::ModePdf);
        QPointer<GExportImage> dialog(owned.release());
        // click toggles each box and runs its handler, turning words and translations on.
        for (QCheckBox *box : {dialog->Form()->chkWords, dialog->Form()->chkTranslations})
            box->click();
        QCOMPARE(dialog->Form()->cbLanguage->currentText(), QStringLiteral("English"));
        const QString out = dir.filePath(QStringLiteral("image.pdf"));
        SetDestination(dialog, out);
        dialog->on_btnExport_clicked();
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QVERIFY(opened.WaitFor(ActionOpenWebDocument));
        std::unique_ptr<Poppler::Document> written(Poppler::Document::load(out));
        QVERIFY(written);
        QCOMPARE(written->numPages(), 1);
        std::unique_ptr<Poppler::Page> page(written->page(0));
        // At 72 dpi, the page in points has the picture's 200 x 100 pixels.
        QCOMPARE(page->pageSizeF(), QSizeF(200, 100));
        // Texts are placed as pictures: look for ink where each one stands.
        const QImage shot = page->renderToImage(72, 72);
        // A box counts as inked when any pixel in it has a grey value below 200.
        auto inked = [&shot](const QRect &box) {
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (qGray(shot.pixel(x, y)) < 200)
                        return true;
            return false;
        };
        QVERIFY(inked(QRect(10, 10, 60, 20)));   // the word
        QVERIFY(inked(QRect(10, 50, 60, 20)));   // its English translation
        QVERIFY(!inked(QRect(100, 50, 90, 40))); // French only: not in an English export
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The colour a word's confidence picks among its colours, and with two colours the one its
    // item on the page is painted in.
    void wordColourRule_data()
    {
        QTest::addColumn<int>("confidence");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // With two colours, 49 picks the first and 50 the second; with three, 100 picks the third;
        // a negative confidence picks the first.
        QTest::newRow("own colours, 49") << 49 << 2 << 0;
        QTest::newRow("own colours, 50") << 50 << 2 << 1;
        QTest::newRow("own colours, 51") << 51 << 2 << 1;
        QTest::newRow("three colours, 100") << 100 << 3 << 2;
        QTest::newRow("negative") << -5 << 3 << 0;
    }
    void wordColourRule()
    {
        QFETCH(int, confidence);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(GWordItem::ColorIndex(confidence, count), index);
        // Only two-colour rows are checked on a painted item.
        if (count != 2)
            return;
        ShowPicture();
        auto *word = new qGlyphWord(english);
        AddMeaning(word, english, "temple", confidence);
        word->SetColors(QColor(255, 0, 0), QColor(0, 0, 255));
        word->SetPosition(20, 20);
        qGlyphWord *words[] = {word, nullptr};
        image->AddWords(words);
        ShowView();
        const QColor expected = index ? QColor(0, 0, 255) : QColor(255, 0, 0);
        std::list<GGraphicsItem *> items;
        // Kind 2 returns the word items of the view's scene.
        viewer->GetItemsInArea(QRectF(0, 0, 200, 100), 2, items);
        QCOMPARE(items.size(), size_t(1));
        auto *item = qobject_cast<GWordItem *>(items.front());
        QVERIFY(item);
        QCOMPARE(item->brush().color(), expected);
    }

    // The folder chooser starts in the destination's folder; cancelling changes nothing.
    void chooseFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("destination");
        QTest::newRow("chosen") << "/srv/pages"
                                << "/srv/pages/page.pdf";
        QTest::newRow("cancelled") << QString() << "/old/place/page.pdf";
    }
    void chooseFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, destination);
        ShowPicture();
        ShowView();
        Presenter presenter;
        presenter.folder = chosen;
        auto dialog = Dialog(GExportImage::ModePdf);
        GtextInput *field = dialog->Form()->gtxtDestination;
        field->setText(QStringLiteral("/old/place/page.pdf"));
        // The chooser starts in the folder of the current text, /old/place.
        dialog->OpenDirectory(field, QStringLiteral("/old/place/page.pdf"));
        QCOMPARE(presenter.startedIn, QStringLiteral("/old/place"));
        // text() returns a QString the caller must free.
        std::unique_ptr<QString> text(field->text());
        // A chosen folder keeps the file name, /srv/pages/page.pdf; a cancel leaves the old text.
        QCOMPARE(*text, destination);
    }

    // Return (or the keypad's Enter) in the destination keeps what was typed: no chooser
    // opens and no button of the dialog fires, so nothing is exported.
    void returnInDestination_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    }
    void returnInDestination()
    {
        QFETCH(int, key);
        ShowPicture();
        ShowView();
        Presenter presenter;
        presenter.folder = QStringLiteral("/srv/elsewhere");
        auto dialog = Dialog(GExportImage::ModeImage);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        int clicks = 0;
        // Counts every click of every button in the dialog.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            connect(button, &QAbstractButton::clicked, this, [&clicks]() { ++clicks; });
        const QString target = dir.filePath(QStringLiteral("typed.png"));
        GtextInput *field = dialog->Form()->gtxtDestination;
        field->setText(target);
        // The key goes to the line edit inside the destination widget.
        QTest::keyClick(field->findChild<QLineEdit *>(), Qt::Key(key));
        // Gives any queued reaction time to run before checking.
        QTest::qWait(100);
        // startedIn is still null, so the chooser never opened.
        QVERIFY(presenter.startedIn.isNull());
        QCOMPARE(clicks, 0);
        std::unique_ptr<QString> text(field->text());
        QCOMPARE(*text, target);
        QVERIFY(!QFile::exists(target));
        QVERIFY(dialog->isVisible());
    }

    // The scale never reaches zero, and a huge render is capped with a word about it.
    void scaleLimits_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // The lowest position still renders 100 x 1; 50 gives the picture's own 5000 x 10. At 99
        // the width is capped at 8192 with the height kept in proportion, 10 × 8192 / 5000 ≈ 16.
        QTest::newRow("lowest") << 0 << "Exported size: 100x1";
        QTest::newRow("middle") << 50 << "Exported size: 5000x10";
        QTest::newRow("capped") << 99 << "Exported size: 8192x16 (largest size)";
    }
    void scaleLimits()
    {
        QFETCH(int, position);
        QFETCH(QString, label);
        viewer.reset();
        image.reset(
            ImageDocument(WritePicture(dir.filePath(QStringLiteral("wide.png")), QSize(5000, 10))));
        ShowView();
        auto dialog = Dialog(GExportImage::ModeImage);
        QCOMPARE(dialog->Form()->sldScale->minimum(), 1);
        // Setting another value first makes the final setValue a real change, so it emits
        // valueChanged even when the slider already shows that position.
        dialog->Form()->sldScale->setValue(position == 50 ? 51 : position);
        dialog->Form()->sldScale->setValue(position);
        QCOMPARE(dialog->Form()->lbImageSize->text(), label);
        QVERIFY(dialog->RenderImage().width() <= GExportImage::MaxRenderSide);
        QVERIFY(!dialog->RenderImage().isNull());
    }

    // A dialog whose view went away exports nothing and says so.
    void viewGone()
    {
        ShowPicture();
        ShowView();
        Presenter presenter;
        auto dialog = Dialog(GExportImage::ModeImage);
        QVERIFY(dialog->Form()->btnExport->isEnabled());
        viewer.reset();
        // Losing the view disables Export.
        QVERIFY(!dialog->Form()->btnExport->isEnabled());
        SetDestination(dialog.get(), dir.filePath(QStringLiteral("gone.png")));
        dialog->on_btnExport_clicked();
        // Calling the handler anyway only shows a message and writes nothing.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.png"))));
    }

    // A preview encoded on this thread is shown at once. Last: it starts the engine, which
    // would answer the other cases' requests.
    void previewOnThisThread()
    {
        ShowPicture();
        ShowView();
        auto dialog = Dialog(GExportImage::ModeImage);
        dialog->Form()->cbSaveType->setCurrentText(QStringLiteral("PNG"));
        QCOMPARE(dialog->Form()->lbSize->text(), QStringLiteral("0"));
        // The preview is encoded before the call returns, so the size label and the processed
        // image are already set.
        dialog->RenderPreview(false);
        QVERIFY(!dialog->ProcessedImage().isNull());
        QCOMPARE(dialog->ProcessedImage().size(), dialog->RenderImage().size());
        QVERIFY(dialog->Form()->lbSize->text() != QStringLiteral("0"));
        // With PNG chosen the quality stays at 100.
        QCOMPARE(dialog->Quality(), 100);
        QVERIFY(!dialog->Busy());
    }
};

QTEST_MAIN(tst_GExportImage)
#include "tst_gexportimage.moc"
