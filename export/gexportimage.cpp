/*
 * Runs the export dialog, which writes the shown page of a document as a picture, an HTML page
 * with its picture, or a PDF of one or more pages. Every setting change renders the export area
 * through the viewer into renderImage and sends it, with a serial number, to the glyph engine for
 * encoding; TakeResult shows the returned preview with its byte size and degradation. The busy
 * flag and the in-flight scale and quality let slider moves that arrive during a request be merged
 * into one follow-up request. Pressing Export checks the destination and the overwrites, writes
 * through QSaveFile, and passes the result document to the application before the dialog deletes
 * itself. The same layers map controls which item layers appear in both the preview and the
 * exported picture.
 */
#include "gexportimage.h"
#include "ui_gexportimage.h"

#include "document.h"
#include "exportedimage.h"
#include "exportedpdf.h"
#include "exportedwebdoc.h"
#include "geventmanager.h"
#include "gexporthtml.h"
#include "gglyphitem.h"
#include "gimageeventitem.h"
#include "gimageviewer.h"
#include "ginputwidget.h"
#include "glyphdocument.h"
#include "glyphimagepreview.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "gtextinput.h"
#include "gtranslationitem.h"
#include "gworditem.h"
#include "imagepreviewresult.h"
#include "norvane/language.h"
#include "pdf.h"
#include "pdfwriter.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "results.h"
#include "savefile.h"
#include "settings.h"
#include "stylekeys.h"
#include "stylerecords.h"
#include "styleregistry.h"
#include "webpage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSaveFile>
#include <QStyleOptionGraphicsItem>
#include <QTabBar>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Layer settings keys, in the same order as the four layer check boxes; the constructor, the
// checkbox handlers and ExportHtml use them by index.
const char *const layerKeys[]
    = {"gGlyphSettings", "gWordSettings", "gTranslationSettings", "gAreaImageSettings"};

// Serials are unique across dialogs, so no dialog takes over another one's answer.
std::atomic<quint64> nextSerial{0};

// Registers the pointer types at static initialisation, so they can travel in QVariant through the
// event manager. The array is never read; it only holds the registration calls.
const int metaTypes[] = {qRegisterMetaType<GlyphImagePreview *>("GlyphImagePreview*"),
                         qRegisterMetaType<ImagePreviewResult *>("ImagePreviewResult*"),
                         qRegisterMetaType<Document *>("Document*")};

// A null text gives an empty string. A length of -1 reads up to the terminating zero.
QString Utf8(const char *text, int length = -1)
{
    return text ? QString::fromUtf8(text, length) : QString();
}

QString LanguageName(Norvane::Language *language)
{
    return language ? Utf8(language->GetName()) : QString();
}

// Centres the text of an editable combo box and disables its line edit, so the box shows the
// selection without accepting typing. Boxes that are not editable are left as they are.
void CenterLineEdit(QComboBox *box)
{
    if (QLineEdit *edit = box->lineEdit()) {
        edit->setAlignment(Qt::AlignCenter);
        edit->setEnabled(false);
    }
}

// Every part of text longer than four characters, split at separators, joined by commas.
QString KeywordPart(const QString &text)
{
    // For example, "Hello big world, again" splits into "Hello", "big", "world", "" and "again",
    // and the result is "Hello,world,again".
    static const QRegularExpression separators(QStringLiteral("[, \\.\r\n!?]"));
    QStringList kept;
    for (const QString &part : text.split(separators))
        if (part.size() > 4)
            kept << part;
    return kept.join(QLatin1Char(','));
}

// Adds part to the language's entry. A Get result of 0 is treated as an existing entry, and the
// part is appended to it after separator; any other result makes the part the start of a new
// entry.
void Append(Property<Norvane::Language *, QString> &map, Norvane::Language *language,
            const QString &part, QChar separator)
{
    if (part.isEmpty())
        return; // nothing long enough to be a keyword
    QString existing;
    if (map.Get(language, existing) == 0)
        map.Set(language, existing + separator + part);
    else
        map.Set(language, part);
}

// The format a file name's extension names, lower case; empty when no writer has it.
QByteArray WritableFormat(const QString &path)
{
    // The suffix is compared lower case against the writer's format names. For example, "out.PNG"
    // gives "png" when a PNG writer exists, and "out" gives nothing.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        return QByteArray();
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

// The file a path names, for comparing paths: the canonical path where the file exists (links
// resolved), else that of its nearest existing folder followed by the rest of the path.
QString FileIdentity(const QString &path)
{
    // Walks up from the path until an existing entry is found. For example, if /home/u exists but
    // /home/u/new does not, "/home/u/new/out.html" becomes the canonical /home/u followed by
    // "/new/out.html".
    QFileInfo at(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QStringList rest;
    while (!at.exists()) {
        const QString parent = at.absolutePath();
        if (parent == at.absoluteFilePath())
            break; // the root itself is missing: compare as written
        rest.prepend(at.fileName());
        at = QFileInfo(parent);
    }
    QString base = at.exists() ? at.canonicalFilePath() : at.absoluteFilePath();
    if (rest.isEmpty())
        return base;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QDir::cleanPath(base + rest.join(QLatin1Char('/')));
}

// The path QSaveFile writes when asked to write path: a symbolic link, a dangling one too,
// is followed to its last target, as QSaveFile does it (at most 127 steps; past that, as in
// a loop of links, it replaces the link itself).
QString SavedPath(const QString &path)
{
    // The loop follows at most 127 links, because the counter is decremented before each check.
    // When the counter runs out, the path as given is returned.
    const QString given = QFileInfo(path).absoluteFilePath();
    QFileInfo at(given);
    int steps = 128;
    while (--steps && at.isSymLink())
        at.setFile(at.symLinkTarget());
    return steps > 0 ? at.absoluteFilePath() : given;
}

// The first of outputs that is the same file as another output or as one of sources (as
// given); empty when every output is a file of its own. Outputs are compared where their
// writes land, so a link to where another output goes counts as that output.
QString SharedFile(const QStringList &outputs, const QStringList &sources)
{
    // Sources are compared as written, not followed through links, because they are only read.
    // Outputs are first resolved with SavedPath, so they are compared where QSaveFile would
    // actually write.
    QStringList taken;
    for (const QString &source : sources) {
        if (!source.isEmpty())
            taken << FileIdentity(source);
    }
    for (const QString &output : outputs) {
        const QString identity = FileIdentity(SavedPath(output));
        // The clash is reported under the path the user gave, not the resolved one.
        if (taken.contains(identity))
            return QFileInfo(output).absoluteFilePath();
        taken << identity;
    }
    return QString();
}

} // namespace

// The mode picks which controls are shown. Image mode has no template, printer settings or second
// tab, and it always starts from the preview image. HTML mode keeps everything except the printer
// frame. Any other mode (PDF) drops the image and template controls and encodes its preview as
// "jpg".
GExportImage::GExportImage(GImageViewer *view, int mode, QWidget *parent)
    : GDialog(parent)
    , view(view)
    , mode(mode)
    , form(new Ui::GExportImage)
{
    // Refers to the registration array only so that the compiler sees it used.
    Q_UNUSED(metaTypes);
    form->setupUi(this);
    // A dialog closed without exporting goes as well: nothing holds it afterwards.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    form->tbExportSettings->tabBar()->setCursor(Qt::PointingHandCursor);
    form->tbExportSettings->tabBar()->setFocusPolicy(Qt::NoFocus);
    CenterLineEdit(form->cbLanguage);
    CenterLineEdit(form->cbSaveType);
    // A scale of zero would render nothing.
    form->sldScale->setMinimum(1);

    switch (mode) {
    case ModeImage:
        form->cbTemplate->hide();
        form->lbDefTemplate->hide();
        form->frPrinter->hide();
        form->tbExportSettings->removeTab(1);
        form->rdPreviewImage->setChecked(true);
        form->rdOriginalImage->setEnabled(false);
        break;
    case ModeHtml:
        form->frPrinter->hide();
        CenterLineEdit(form->cbMetaLanguage);
        CenterLineEdit(form->cbTemplate);
        break;
    default:
        form->frImageSetting->hide();
        form->btnAutoSize->hide();
        form->cbTemplate->hide();
        form->lbDefTemplate->hide();
        form->frChooseImage->hide();
        form->tbExportSettings->removeTab(1);
        qstrncpy(formatName, "jpg", sizeof formatName);
        break;
    }

    // exportArea still holds its default here; LoadPage fills it and later calls reset the scene
    // rect.
    form->graphicsView->setSceneRect(exportArea);
    previewItem = new GImageEventItem(form->graphicsView, exportArea.topLeft(), nullptr);

    // Subscribes to preview results. The destructor must unsubscribe, or the event manager would
    // still hold this dialog after it is deleted.
    GEventManager::Instance()->Subscribe(ActionImagePreviewResult, this);
    // A page closed while the dialog is open leaves nothing to export.
    if (view)
        connect(view, &QObject::destroyed, form->btnExport,
                [this]() { form->btnExport->setEnabled(false); });
    else
        form->btnExport->setEnabled(false);

    // Without a document the dialog stays open, but Export is disabled, and no page, format or SEO
    // data is loaded.
    Document *document = CurrentDocument();
    if (!document)
        return;
    const QString filePath = Utf8(document->Value("FILE_PATH"));
    form->lbOriginalPath->setText(filePath);
    const double zoom = document->GetZoom();
    // The base scale undoes the document zoom. A zoom of 2.0 gives 0.5, and a zoom of zero or
    // below gives 1. The scale slider multiplies this base scale.
    baseScale = scale = zoom > 0 ? 1.0 / zoom : 1.0;
    FillSaveTypes(filePath);

    form->gtxtDestination->setButtonPicture(StyleRegistry::ResourcePath(0));
    QString folder;
    // The project's export folder is returned as a new char array, which this code deletes with
    // delete[]. A leading "${app}", in any case, is replaced by the application folder; for
    // example, "${app}/out" becomes the application folder followed by "/out".
    if (Project *project = Project::Current()) {
        char *exportFolder = project->ExportFolder();
        folder = Utf8(exportFolder);
        delete[] exportFolder;
        if (folder.startsWith(QStringLiteral("${app}"), Qt::CaseInsensitive))
            folder = QCoreApplication::applicationDirPath() + folder.mid(6);
    } else {
        // Without a project the export goes where the user last worked.
        folder = GMainWindowAccess::Folder();
        if (folder.isEmpty())
            folder = QDir::currentPath();
    }
    // Destination builds the file name from the document name and the current save type, so
    // FillSaveTypes must run first.
    form->gtxtDestination->setText(Destination(folder));
    connect(form->gtxtDestination, &GtextInput::buttonPressed, this, &GExportImage::OpenDirectory);
    // Return in the destination neither opens the chooser nor starts an export.
    form->gtxtDestination->SetReturnPressesButton(false);
    // Typing starts in the destination, not in the page number above it.
    SetFirstField(form->gtxtDestination);

    // The spin boxes count pages from 1, while page counts from 0. The range controls stay
    // disabled until "pages from" is chosen.
    const int pages = document->PageCount();
    if (pages > 1) {
        form->spPageMin->setMaximum(pages);
        form->spPageMax->setMaximum(pages);
        form->spPageMax->setValue(pages);
        form->lbMaxPage->setText(QStringLiteral("  of ") + QString::number(pages));
        form->rbCurrentPage->setChecked(true);
        form->spPageMin->setEnabled(false);
        form->spPageMax->setEnabled(false);
    } else {
        form->frPage->hide();
        form->rbCurrentPage->setChecked(true);
        form->spPageMin->setEnabled(false);
        form->spPageMax->setEnabled(false);
        form->rbAllPages->setEnabled(false);
        form->rbPagesFrom->setEnabled(false);
    }
    form->rbCurrentLayout->setChecked(true);

    InitSeoTab();
    // The settings box is as tall as its fullest page needs: in some fonts the SEO page's six
    // rows and two text boxes take more than the usual height.
    QTabWidget *tabs = form->tbExportSettings;
    // Fixes the tab widget height at the larger of its set minimum and its size hint, so switching
    // tabs does not resize the dialog.
    tabs->setFixedHeight(qMax(tabs->minimumHeight(), tabs->minimumSizeHint().height()));

    Settings *settings = Settings::Instance();
    QCheckBox *boxes[] = {form->chkGlyphs, form->chkWords, form->chkTranslations, form->chkErasure};
    // Only layers that have a stored setting are applied. The value counts as on when its first
    // four characters are "true". Layers with no stored value keep the form's default, and nothing
    // is put in the layers map for them.
    for (int i = 0; i < 4; ++i) {
        const char *value = settings ? settings->Value(layerKeys[i]) : nullptr;
        if (!value)
            continue;
        boxes[i]->setChecked(qstrncmp(value, "true", 4) == 0);
        SetLayer(layerKeys[i], boxes[i]->isChecked());
    }

    // Loads the page last, because it renders with the layers, format and scale set above.
    LoadPage();
}

GExportImage::~GExportImage()
{
    // Unsubscribes before the form is deleted, so no preview result can reach a dialog that is
    // half torn down.
    GEventManager::Instance()->Unsubscribe(ActionImagePreviewResult, this);
    delete form;
    previewItem = nullptr;
}

// A long source path wraps beside the page navigator to more lines than the window's minimum
// height counts (a layout leaves wrapped texts out of it), and the tabs below would lose the
// difference: the window keeps at least the height its rows need at its width.
void GExportImage::resizeEvent(QResizeEvent *event)
{
    GDialog::resizeEvent(event);
    QLayout *rows = layout();
    if (!rows)
        return;
    // Takes the larger of the layout's total minimum height and its height for the current width.
    // The minimum height is set only when it changes, which keeps repeated resize events from
    // doing extra work.
    const int need = qMax(rows->totalMinimumSize().height(),
                          rows->hasHeightForWidth() ? rows->minimumHeightForWidth(width()) : 0);
    if (need != minimumHeight())
        setMinimumHeight(need);
}

GImageViewer *GExportImage::View() const
{
    return view.data();
}

Document *GExportImage::CurrentDocument() const
{
    return view ? view->GetDocument() : nullptr;
}

void GExportImage::SetLayer(const char *key, bool on)
{
    // The on/off state is stored as the pointer value 1 or 0, because the layers map holds void
    // pointers; the viewer's Render reads this map.
    layers.Set(key, reinterpret_cast<void *>(quintptr(on ? 1 : 0)));
}

// Turns a document name into a single file name. For example, "a/b..c" becomes "a_b.c": slashes
// become underscores, and repeated dots shrink to one until no ".." is left.
QString GExportImage::SafeName(const QString &name)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    while (safe.contains(QStringLiteral("..")))
        safe.replace(QStringLiteral(".."), QStringLiteral("."));
    return safe;
}

QString GExportImage::Destination(const QString &folder) const
{
    // Drops only the last extension, so "scan.v2.png" gives "scan.v2". An empty or missing name
    // falls back to "export".
    Document *document = CurrentDocument();
    QString name = document ? SafeName(Utf8(document->Value("NAME"))) : QString();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        name = QStringLiteral("export");
    QString extension;
    if (mode == ModePdf)
        extension = QStringLiteral("pdf");
    else if (mode == ModeHtml)
        extension = QStringLiteral("html");
    else
        extension = form->cbSaveType->currentText().toLower();
    return folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
}

// Gives a space followed by the non-zero units, largest first; bytes appear only when the size is
// under 1 KB. For example, 1536 gives " 1KB ", because the 512 leftover bytes are dropped, and 500
// gives " 500".
QString GExportImage::SizeText(qint64 s)
{
    const qint64 b = s % 1024;
    const qint64 k = (s / 1024) % 1024;
    const qint64 m = (s / (1024 * 1024)) % 1024;
    const qint64 g = s / (qint64(1024) * 1024 * 1024);
    QString text = QStringLiteral(" ");
    if (g)
        text += QString::number(g) + QStringLiteral("GB ");
    if (m)
        text += QString::number(m) + QStringLiteral("MB ");
    if (k)
        text += QString::number(k) + QStringLiteral("KB ");
    if (!g && !m && !k)
        text += QString::number(b);
    return text;
}

void GExportImage::FillSaveTypes(const QString &filePath)
{
    // PDF mode has no picture format to choose and only relabels the type field.
    if (mode == ModePdf) {
        form->lbType->setText(StyleRegistry::Text(84));
        return;
    }
    {
        // The combo box is filled with its signals blocked, so the format handler does not fire
        // and re-render for each item added.
        const QSignalBlocker blocker(form->cbSaveType);
        form->cbSaveType->clear();
        for (const QByteArray &format : QImageWriter::supportedImageFormats())
            form->cbSaveType->addItem(QString::fromLatin1(format).toUpper());
        form->cbSaveType->setCurrentIndex(-1);
    }
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    // Matches the source extension in upper case. "photo.png" selects "PNG". A source whose format
    // has no writer cannot be exported as the original image, so the preview option is forced.
    const int found = dot >= 0
                          ? form->cbSaveType->findText(filePath.mid(dot + 1).toUpper(),
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive)
                          : -1;
    if (found >= 0) {
        sourceFormatIndex = found;
        form->cbSaveType->setCurrentIndex(found);
    } else {
        form->rdOriginalImage->setEnabled(false);
        form->rdPreviewImage->setChecked(true);
    }
    // This selection happens outside the blocker, so on_cbSaveType_currentIndexChanged runs and
    // sets formatName.
    if (form->cbSaveType->currentIndex() < 0) {
        const int jpg = form->cbSaveType->findText(QStringLiteral("JPG"), Qt::MatchExactly);
        form->cbSaveType->setCurrentIndex(jpg >= 0 ? jpg : 0);
    }
}

void GExportImage::SizeRenderImage(const QPixmap &picture)
{
    // The picture size times the scale gives the render size; values are truncated, and at least
    // 1x1 is kept.
    int w = int(picture.width() * scale);
    int h = int(picture.height() * scale);
    QString note;
    const int largest = std::max(w, h);
    // When the longer side exceeds MaxRenderSide, the scale itself is reduced, so later renders
    // and exports keep the smaller size. For example, a width of twice MaxRenderSide halves the
    // scale and both sides.
    if (largest > MaxRenderSide) {
        // Keep the aspect ratio and say why the size is smaller than asked.
        const double shrink = double(MaxRenderSide) / largest;
        scale *= shrink;
        w = int(picture.width() * scale);
        h = int(picture.height() * scale);
        note = tr(" (largest size)");
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    // A new buffer is created only when the size changes; otherwise the same image is reused and
    // cleared on each render.
    if (renderImage.size() != QSize(w, h))
        renderImage = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    form->lbImageSize->setText(StyleRegistry::Text(92) + QString::number(w) + QLatin1Char('x')
                               + QString::number(h) + note);
}

void GExportImage::LoadPage()
{
    Document *document = CurrentDocument();
    if (!document)
        return;
    exportArea = QRectF();
    // GetPixmap updates both exportArea and page. A page below 0 with no picture means no page is
    // visible, so the first page is loaded instead.
    QPixmap picture = document->GetPixmap(&exportArea, &page, nullptr);
    if (picture.isNull() && page < 0) {
        // No page in sight (the view is not shown yet): the first one.
        page = 0;
        picture = document->GetPixmap(&exportArea, &page, nullptr);
    }
    if (!picture.isNull())
        SizeRenderImage(picture);
    // A new page starts with full quality and no size information until its first preview result
    // arrives.
    byteSize = 0;
    degradation = 0;
    bestQuality = false;
    quality = 100;

    AutoFillSeo();

    form->cbLanguage->clear();
    form->cbMetaLanguage->clear();
    // Offers only languages that have text in the export area, sorted by name; AutoFillSeo fills
    // descriptions just before this.
    QStringList names;
    for (const auto &entry : descriptions)
        if (entry.first)
            names << LanguageName(entry.first);
    std::sort(names.begin(), names.end());
    {
        const QSignalBlocker a(form->cbLanguage);
        const QSignalBlocker b(form->cbMetaLanguage);
        form->cbLanguage->addItems(names);
        form->cbMetaLanguage->addItems(names);
        form->cbLanguage->setCurrentIndex(-1);
        form->cbMetaLanguage->setCurrentIndex(-1);
    }
    // English is chosen when present, otherwise the first language. These selections happen
    // outside the blockers, so the language handlers set the render language and load that
    // language's SEO text.
    int index = form->cbLanguage->findText(QStringLiteral("English"),
                                           Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = 0;
    form->cbLanguage->setCurrentIndex(index);
    form->cbMetaLanguage->setCurrentIndex(index);

    // Clears any pending busy state left by an earlier page, so this page's first preview is
    // always requested.
    busy = false;
    RenderPreview(true);
    const QSignalBlocker blocker(form->txtPage);
    form->txtPage->setText(QString::number(page + 1));
}

QImage GExportImage::RenderPage()
{
    // The returned image shares its pixels with renderImage, which is why callers that keep it
    // take a copy.
    if (renderImage.isNull() || !view)
        return renderImage;
    renderImage.fill(Qt::transparent);
    QPainter painter(&renderImage);
    view->Render(&painter, exportArea, &layers);
    painter.end();
    return renderImage;
}

void GExportImage::RenderPreview(bool async)
{
    // While busy, requests are dropped; TakeResult clears the flag and asks again if the scale or
    // quality changed in the meantime.
    if (busy)
        return;
    // Records the settings this request is made with, so TakeResult can tell whether they changed
    // before the answer came back.
    inFlightScale = scale;
    inFlightQuality = quality;
    RenderPage();
    // bestQuality sends -1 as the quality, leaving the choice to the encoder; the result's quality
    // is then shown on the slider.
    auto *request = new GlyphImagePreview(renderImage, formatName, bestQuality ? -1 : quality);
    // Each request takes a new serial from the counter shared by all dialogs, and this dialog
    // remembers it as its latest one.
    request->serial = lastSerial = ++nextSerial;
    if (async) {
        // The event manager owns the posted request and frees it with DeleteGlyphImagePreview.
        GEventManager::Instance()->Post(
            Action(ActionImagePreview, static_cast<GDialog *>(this), QVariant::fromValue(request)),
            DeleteGlyphImagePreview);
        return;
    }
    ImagePreviewResult result;
    qGlyphEngine::Instance()->EncodeImagePreview(request, &result);
    delete request;
    // Nothing changed meanwhile: the result's quality is taken over.
    TakeResult(&result);
}

void GExportImage::TakeResult(ImagePreviewResult *result)
{
    processedImage = result->image;
    if (!processedImage.isNull())
        previewPixmap = QPixmap::fromImage(processedImage);
    byteSize = result->byteSize;
    degradation = result->difference;
    // When the scale or quality changed during the request, the slider keeps the user's value, and
    // a new request follows for the current settings.
    const bool changed = inFlightScale != scale || inFlightQuality != quality;
    if (!changed)
        quality = result->quality;
    bestQuality = false;
    UpdateSizeInfo();
    // busy must be cleared before the follow-up request, because RenderPreview returns at once
    // while it is set.
    busy = false;
    if (changed)
        RenderPreview(true);
}

void GExportImage::HandleAction(const Action &action)
{
    if (action.kind != ActionImagePreviewResult)
        return;
    // Ignores results whose payload is not an ImagePreviewResult pointer.
    if (action.data.userType() != qMetaTypeId<ImagePreviewResult *>())
        return;
    auto *result = action.data.value<ImagePreviewResult *>();
    // Only the answer to this dialog's latest request: older answers and those of other
    // dialogs would show a picture that no longer matches the settings.
    if (!result || result->serial != lastSerial || lastSerial == 0)
        return;
    TakeResult(result);
}

void GExportImage::UpdateSizeInfo()
{
    form->lbSize->setText(SizeText(byteSize));
    // Degradation is a fraction shown as a truncated percentage; 0.237 shows as "23%".
    form->lbDegradation->setText(QString::number(int(degradation * 100)) + QLatin1Char('%'));
    {
        // Signals are blocked so moving the slider to the result's quality does not start another
        // render.
        const QSignalBlocker blocker(form->sldSaveQuality);
        form->sldSaveQuality->setValue(quality);
    }
    // Copies the shared image style and points it at this dialog's previewPixmap member, which
    // lives as long as the dialog. The style carries no document.
    GImageItemProp style
        = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
    style.document = nullptr;
    style.pixmap = &previewPixmap;
    StyleBag bag;
    bag.Set(StyleKey::gImageSettings, QVariant::fromValue(style));
    // After the picture is applied, the scene is fitted to the item's bounds and centred on it, so
    // pictures of any size stay in view.
    if (previewItem && !previewPixmap.isNull()) {
        previewItem->ApplySettings(&bag);
        if (QGraphicsItem *item = previewItem->GetItem()) {
            const QRectF bounds = item->mapRectToScene(item->boundingRect());
            form->graphicsView->setSceneRect(bounds);
            form->graphicsView->centerOn(bounds.center());
        }
    }
}

void GExportImage::InitSeoTab()
{
    // The SEO tab exists only in HTML mode.
    if (mode != ModeHtml)
        return;
    form->wInput->HideButtons(true, true);
    Settings *settings = Settings::Instance();
    const struct
    {
        int text;
        const char *key;
        const char *fallback;
    } rows[] = {{41, nullptr, ""},
                {36, "author", ""},
                {37, "author_url", "http://"},
                {38, "publisher_url", "http://"},
                {39, "copyright", "@YourCompany"},
                {40, "fb_userid", "00000"}};
    for (const auto &row : rows) {
        const char *value = row.key && settings ? settings->Value(row.key) : nullptr;
        GtextInput *field
            = form->wInput->AddField(StyleRegistry::Text(row.text),
                                     Utf8(value ? value : row.fallback), QString(), false, false);
        // Each field's button clears that field.
        if (field)
            connect(field, &GtextInput::buttonPressed, form->wInput,
                    &gInputWidget::ClearInputField);
    }
    const QSignalBlocker blocker(form->cbTemplate);
    form->cbTemplate->clear();
    form->cbTemplate->addItems(GSeoEngine::TemplateNames());
    form->cbTemplate->setCurrentIndex(0);
}

void GExportImage::AutoFillSeo()
{
    Document *document = CurrentDocument();
    // Only glyph documents carry translations and words; other documents leave the SEO data as it
    // was.
    auto *glyphs = document && document->IsGlyphDocument() ? static_cast<GlyphDocument *>(document)
                                                           : nullptr;
    if (!glyphs)
        return;
    form->txtSeoDescription->clear();
    form->txtSeoKeywords->clear();
    metaLanguage = nullptr;
    descriptions.Clear();
    keywords.Clear();
    const bool html = mode == ModeHtml;

    // For each language, descriptions gets all translation texts in the area, joined by spaces. In
    // HTML mode, keywords also gets each text's words longer than four characters, joined by
    // commas.
    QList<qGlyphTranslation *> translations;
    glyphs->TranslationsInArea(exportArea, translations);
    for (qGlyphTranslation *translation : qAsConst(translations)) {
        for (TranslationText *text = translation->Texts(); text; text = text->next) {
            const QString t = Utf8(text->text, text->length);
            Append(descriptions, text->language, t, QLatin1Char(' '));
            if (html)
                Append(keywords, text->language, KeywordPart(t), QLatin1Char(','));
        }
    }
    // Outside HTML mode the descriptions are still filled, because LoadPage builds the language
    // list from them.
    if (!html)
        return;
    QList<qGlyphWord *> words;
    glyphs->WordsInArea(exportArea, words);
    for (qGlyphWord *word : qAsConst(words)) {
        for (WordMeaning *meaning : word->Meanings()) {
            if (!meaning)
                continue;
            const QString t = Utf8(meaning->text, meaning->length);
            // A word meaning becomes a keyword only when it is longer than four characters;
            // shorter ones pass as empty and Append skips them.
            Append(keywords, meaning->language, t.size() > 4 ? t : QString(), QLatin1Char(','));
        }
    }
    // A language that has only word meanings uses its keywords as its description, which also adds
    // it to the language list.
    for (const auto &entry : keywords)
        if (!descriptions.Contains(entry.first))
            descriptions.Set(entry.first, entry.second);
}

void GExportImage::CollectSeoData()
{
    // The edit boxes hold only the current meta language's text, so it is saved into the maps
    // before they are read.
    if (metaLanguage) {
        descriptions.Set(metaLanguage, form->txtSeoDescription->toPlainText());
        keywords.Set(metaLanguage, form->txtSeoKeywords->toPlainText());
    }
    static const char *const keys[]
        = {"title", "author", "author_url", "publisher_url", "copyright", "fb_userid"};
    const QStringList values = form->wInput->Values();
    // Values pair with keys by position, and any extra fields are ignored.
    for (int i = 0; i < 6 && i < values.size(); ++i)
        metadata.Set(keys[i], values.at(i));
}

void GExportImage::OpenDirectory(GtextInput *input, const QString &text)
{
    if (!input)
        return;
    // The field holds a file; the chooser starts in its folder.
    const QString start = text.isEmpty() ? QDir::currentPath() : QFileInfo(text).path();
    const QString folder
        = GPresenter::Instance()->ExistingDirectory(this, StyleRegistry::Text(15), start);
    if (folder.isEmpty())
        return;
    // The chosen folder gets a file name built from the document name again, so a name the user
    // typed is replaced.
    input->setText(Destination(folder));
}

void GExportImage::on_cbSaveType_currentIndexChanged(const QString &text)
{
    if (mode == ModePdf)
        return;
    // The lower-case format name is copied with truncation to the size of formatName, and the copy
    // is always terminated.
    qstrncpy(formatName, text.toLower().toLatin1().constData(), sizeof formatName);
    if (mode == ModeImage) {
        QString *current = form->gtxtDestination->text();
        QString destination = current ? *current : QString();
        delete current;
        // Only the file name's extension changes; a dot in a folder name stays.
        const int slash = std::max(destination.lastIndexOf(QLatin1Char('/')),
                                   destination.lastIndexOf(QLatin1Char('\\')));
        // Only a dot after the last slash or backslash is an extension. For example,
        // "C:/my.dir/pic" has no extension and becomes "C:/my.dir/pic.png".
        const int dot = destination.lastIndexOf(QLatin1Char('.'));
        if (dot > slash)
            destination.truncate(dot);
        if (!destination.isEmpty())
            form->gtxtDestination->setText(destination + QLatin1Char('.') + text.toLower());
    }
    RenderPreview(true);
}

void GExportImage::on_sldSaveQuality_valueChanged(int value)
{
    quality = value;
    RenderPreview(true);
    // busy is set after the request goes out, so further slider moves make no new request until
    // the answer arrives; TakeResult then sees the changed quality and requests once more.
    busy = true;
}

void GExportImage::on_btnAutoSize_clicked()
{
    // Lets the encoder choose the quality for the next preview, and for an export started before
    // another setting change.
    bestQuality = true;
    RenderPreview(true);
}

void GExportImage::on_chkGlyphs_clicked()
{
    SetLayer(layerKeys[0], form->chkGlyphs->isChecked());
    RenderPreview(true);
}

void GExportImage::on_chkWords_clicked()
{
    SetLayer(layerKeys[1], form->chkWords->isChecked());
    RenderPreview(true);
}

void GExportImage::on_chkTranslations_clicked()
{
    SetLayer(layerKeys[2], form->chkTranslations->isChecked());
    RenderPreview(true);
}

void GExportImage::on_chkErasure_clicked()
{
    SetLayer(layerKeys[3], form->chkErasure->isChecked());
    RenderPreview(true);
}

void GExportImage::on_cbMetaLanguage_currentIndexChanged(const QString &text)
{
    if (metaLanguage) {
        descriptions.Set(metaLanguage, form->txtSeoDescription->toPlainText());
        keywords.Set(metaLanguage, form->txtSeoKeywords->toPlainText());
    }
    // The text being left is saved first. The new language's stored description and keywords, or
    // empty text when it has none, are then shown.
    metaLanguage = text.isEmpty() ? nullptr : qGlyphManager::Instance()->GetLanguageByName(text);
    if (!metaLanguage) {
        form->txtSeoDescription->clear();
        form->txtSeoKeywords->clear();
        return;
    }
    QString description;
    QString keyword;
    descriptions.Get(metaLanguage, description);
    keywords.Get(metaLanguage, keyword);
    form->txtSeoDescription->setPlainText(description);
    form->txtSeoKeywords->setPlainText(keyword);
}

void GExportImage::on_cbLanguage_currentIndexChanged(const QString &text)
{
    Norvane::Language *language
        = text.isEmpty() ? nullptr : qGlyphManager::Instance()->GetLanguageByName(text);
    // The language is stored in the same layers map the viewer renders with; an empty name removes
    // the language choice with a null pointer.
    layers.Set("language", language);
    RenderPreview(true);
}

void GExportImage::on_bntPrevious_clicked()
{
    // On the first page, the button does nothing and reloads nothing.
    if (page - 1 >= 0) {
        --page;
        LoadPage();
    } else {
        page = 0;
    }
}

void GExportImage::on_btnNext_clicked()
{
    Document *document = CurrentDocument();
    const int count = document ? document->PageCount() : 1;
    // Without a document the page count is taken as 1, so the last page is 0.
    if (page + 1 < count) {
        ++page;
        LoadPage();
    } else {
        page = count - 1;
    }
}

void GExportImage::on_txtPage_editingFinished()
{
    bool ok = false;
    // A non-number restores the current page number. Numbers are clamped to the document, so "0"
    // gives the first page and "99" in a five-page document gives page 5.
    const int n = form->txtPage->text().trimmed().toInt(&ok, 10);
    if (!ok) {
        const QSignalBlocker blocker(form->txtPage);
        form->txtPage->setText(QString::number(page + 1));
        return;
    }
    Document *document = CurrentDocument();
    const int count = document ? document->PageCount() : 1;
    page = std::max(std::min(n - 1, count - 1), 0);
    LoadPage();
}

void GExportImage::on_rbAllPages_clicked()
{
    form->spPageMin->setEnabled(false);
    form->spPageMax->setEnabled(false);
}

void GExportImage::on_rbCurrentPage_clicked()
{
    // Current page uses the same disabled range controls as all pages.
    on_rbAllPages_clicked();
}

void GExportImage::on_rbPagesFrom_clicked()
{
    form->spPageMin->setEnabled(true);
    form->spPageMax->setEnabled(true);
}

void GExportImage::on_spPageMin_valueChanged(int value)
{
    // Keeps min no larger than max; with max 3, setting min to 5 sets it back to 3.
    if (form->spPageMax->value() < value)
        form->spPageMin->setValue(form->spPageMax->value());
}

void GExportImage::on_spPageMax_valueChanged(int value)
{
    if (value < form->spPageMin->value())
        form->spPageMax->setValue(form->spPageMin->value());
}

void GExportImage::on_sldScale_valueChanged(int value)
{
    form->rdPreviewImage->setChecked(true);
    // A slider value of 50 gives the base scale, 100 doubles it, and the minimum of 1 gives one
    // fiftieth. Any scale change switches to the preview image, because the original file has only
    // its own size.
    scale = baseScale * (value / 50.0);
    if (Document *document = CurrentDocument()) {
        QRectF area = exportArea;
        int current = page;
        // Uses copies of the area and the page number, so reading the picture size changes
        // neither.
        const QPixmap picture = document->GetPixmap(&area, &current, nullptr);
        if (!picture.isNull())
            SizeRenderImage(picture);
    }
    RenderPreview(true);
    busy = true;
}

void GExportImage::on_rdOriginalImage_clicked()
{
    // busy stays set while the slider and format change, so their handlers make no requests; only
    // the one request below is sent.
    busy = true;
    form->sldScale->setValue(50);
    {
        const QSignalBlocker blocker(form->rdOriginalImage);
        form->rdOriginalImage->setChecked(true);
    }
    {
        // The index is reset to -1 with signals blocked, so the selection below always emits a
        // change, even when the source format was already selected.
        const QSignalBlocker blocker(form->cbSaveType);
        form->cbSaveType->setCurrentIndex(-1);
    }
    form->cbSaveType->setCurrentIndex(sourceFormatIndex);
    busy = false;
    RenderPreview(true);
    busy = true;
}

// ---- export runs ----

bool GExportImage::MakeFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Creates every missing folder above the file; when it cannot, the error is shown and the
    // export stops.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    ShowResult(ResultFileNotOpened, this);
    return false;
}

bool GExportImage::MayWrite(const QString &path)
{
    // The file the write replaces: a link's last target, or the link itself when the links
    // lead nowhere (a loop), which would be replaced by the new file.
    const QFileInfo replaced(SavedPath(path));
    // Nothing is there to replace, so no question is asked. A dangling link counts as existing,
    // because the write would replace it.
    if (!replaced.exists() && !replaced.isSymLink())
        return true;
    // An answer of 0 is taken as permission to overwrite.
    return ShowResult(ResultAskOverwrite | ResultFileExists, this) == 0;
}

bool GExportImage::WritePicture(const QImage &picture, const QString &path,
                                const QByteArray &format, int quality)
{
    QSaveFile file(path);
    // A null picture counts as a failed write. On failure, cancelWriting drops the temporary file,
    // so the file at the path stays as it was.
    bool ok = !picture.isNull() && file.open(QIODevice::WriteOnly);
    if (ok) {
        QImageWriter writer(&file, format);
        writer.setQuality(quality);
        ok = writer.write(picture) && CommitSaveFile(file);
    }
    if (!ok) {
        file.cancelWriting();
        ShowResult(ResultFileNotOpened, this);
    }
    return ok;
}

void GExportImage::Open(Document *result)
{
    // The new document is passed to the application; this dialog no longer keeps it.
    PostWebDocument(static_cast<GDialog *>(this), result);
}

void GExportImage::on_btnExport_clicked()
{
    if (!view || !CurrentDocument()) {
        ShowResult(ResultNoImage, this);
        return;
    }
    QString *text = form->gtxtDestination->text();
    const QString path = text ? text->trimmed() : QString();
    delete text;
    // A path that ends in a folder separator has no file name and is refused.
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty()) {
        ShowResult(ResultFileNotOpened, this);
        return;
    }
    bool done = false;
    if (mode == ModeImage)
        done = ExportImage(path);
    else if (mode == ModeHtml)
        done = ExportHtml(path);
    else
        done = ExportPdf(path);
    if (!done)
        return; // the reason was shown; the user may change the settings and try again
    hide();
    deleteLater();
}

bool GExportImage::ExportImage(const QString &path)
{
    // The format comes from the destination's extension, not from the save-type box, so a typed
    // extension wins.
    const QByteArray format = WritableFormat(path);
    if (format.isEmpty()) {
        ShowResult(ResultFileInvalid, this);
        return false;
    }
    if (!MakeFolder(path) || !MayWrite(path))
        return false;
    // The page as the preview showed it, rendered now and encoded once at the chosen quality.
    const QImage picture = RenderPage().copy();
    if (!WritePicture(picture, path, format, bestQuality ? -1 : quality))
        return false;
    Open(new ExportedImage(path.toUtf8().constData()));
    return true;
}

bool GExportImage::ExportHtml(const QString &path)
{
    // Reads the form into the SEO maps first, so the link check and the page use the values as
    // edited.
    CollectSeoData();
    Document *document = CurrentDocument();
    if (!document || !document->IsGlyphDocument()) {
        ShowResult(ResultNoImage, this);
        return false;
    }
    // A link the page could not carry is refused here rather than left out of the page.
    for (const char *key : {"author_url", "publisher_url"}) {
        QString link;
        metadata.Get(key, link);
        if (IsUnsafeWebUrl(link)) {
            ShowResultNaming(ResultUnsafeLink, link.trimmed(), this);
            return false;
        }
    }
    Norvane::Language *language
        = qGlyphManager::Instance()->GetLanguageByName(form->cbLanguage->currentText());

    const QString sourcePath = Utf8(document->Value("FILE_PATH"));
    // With the original image, the page points at the source file and nothing new is written for
    // it. Otherwise a picture is written beside the page, named after it; for example,
    // "/w/page.v2.html" with "jpg" gives "/w/page.v2.jpg".
    const bool newPicture = !form->rdOriginalImage->isChecked();
    QString picturePath;
    if (!newPicture) {
        picturePath = sourcePath;
    } else {
        const QFileInfo page(path);
        picturePath = page.path() + QLatin1Char('/') + page.completeBaseName() + QLatin1Char('.')
                      + QString::fromLatin1(formatName);
    }

    // The template name picks the engine; no engine means the template is unknown, and the export
    // stops.
    std::unique_ptr<GSeoEngine> engine(
        GSeoEngine::Create(form->cbTemplate->currentText().toUtf8().constData()));
    if (!engine) {
        ShowResult(ResultNotAvailable, this);
        return false;
    }
    engine->SetOptions(picturePath, document, language, exportArea, scale,
                       form->chkGlyphs->isChecked(), form->chkWords->isChecked(),
                       form->chkTranslations->isChecked(), form->chkErasure->isChecked());
    engine->SetSeoData(&metadata, &descriptions, &keywords);

    // Every file the export writes, known before the first is written.
    const QString sheetPath = engine->PlannedSpritePath(path);
    QStringList outputs{path};
    if (newPicture)
        outputs << picturePath;
    if (!sheetPath.isEmpty())
        outputs << sheetPath;
    outputs << engine->OwnFiles(path);
    // Refuses when any two planned files are the same file, or when one of them is the source
    // picture, for example a new picture that would replace the document's own file.
    const QString clash = SharedFile(outputs, QStringList{sourcePath});
    if (!clash.isEmpty()) {
        ShowResultNaming(ResultSameFile, QDir::toNativeSeparators(clash), this);
        return false;
    }
    // The picture and the sheet beside the page may be someone's own files.
    if (!MakeFolder(path) || !MayWrite(path) || (newPicture && !MayWrite(picturePath))
        || (!sheetPath.isEmpty() && !MayWrite(sheetPath)))
        return false;

    if (newPicture) {
        // The page items live in the web page, not in its picture.
        void *saved[4];
        for (int i = 0; i < 4; ++i) {
            saved[i] = nullptr;
            layers.Get(layerKeys[i], saved[i]);
            SetLayer(layerKeys[i], false);
        }
        const QImage picture = RenderPage().copy();
        for (int i = 0; i < 4; ++i)
            layers.Set(layerKeys[i], saved[i]);
        if (!WritePicture(picture, picturePath, formatName, bestQuality ? -1 : quality))
            return false;
    }

    const bool ok = engine->Generate(path);
    // The sprite path is read before the engine is destroyed, because it comes from the engine.
    const QString spritePath = engine->SpritePath();
    engine.reset();
    if (!ok) {
        ShowResult(ResultFileNotOpened, this);
        return false;
    }
    QString english;
    // The result carries the English keywords, or an empty string when there is no English
    // language or no English keywords.
    if (Norvane::Language *en = qGlyphManager::Instance()->GetLanguage("English"))
        keywords.Get(en, english);
    auto *result = new ExportedWebDoc;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    result->SetProperty("url", QUrl::fromLocalFile(absolute).toString());
    result->SetProperty("htmlPath", absolute);
    result->SetProperty("imgPath", picturePath);
    result->SetProperty("spritePath", spritePath);
    result->SetProperty("keywords", english);
    Open(result);
    return true;
}

bool GExportImage::ExportPdf(const QString &path)
{
    Document *document = CurrentDocument();
    if (!document || !document->IsGlyphDocument() || !view) {
        ShowResult(ResultNoImage, this);
        return false;
    }
    if (!MakeFolder(path) || !MayWrite(path))
        return false;
    Norvane::Language *language
        = qGlyphManager::Instance()->GetLanguageByName(form->cbLanguage->currentText());
    // Pages are counted from 0 and clamped. For example, "pages from 2 to 4" in a three-page
    // document gives pages 1 to 2, and the last page is never before the first.
    const int count = std::max(document->PageCount(), 1);
    int first = 0;
    int last = count - 1;
    if (form->rbCurrentPage->isChecked()) {
        first = last = page;
    } else if (form->rbPagesFrom->isChecked()) {
        first = form->spPageMin->value() - 1;
        last = form->spPageMax->value() - 1;
    }
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, first, count - 1);

    PdfWriter writer;
    int status = 0;
    // A PDF source has its pages imported. Any other document is added as one page, and only that
    // page is decorated.
    if (document->IsA("pdf")) {
        Pdf *pdf = dynamic_cast<Pdf *>(document);
        status = pdf ? writer.ImportPages(pdf, first, last) : int(ResultFileInvalid);
    } else {
        status = writer.AddPage(document);
        first = last = 0;
    }
    if (status != 0) {
        // Any failure other than a picture that could not load is reported as an invalid file.
        ShowResult(status == ResultPictureNotLoaded ? status : int(ResultFileInvalid), this);
        return false;
    }

    const GGlyphItemProp glyphStyle
        = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
    const GWordItemProp wordStyle
        = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    const bool glyphs = form->chkGlyphs->isChecked();
    const bool words = form->chkWords->isChecked();
    const bool translations = form->chkTranslations->isChecked();
    const bool erasure = form->chkErasure->isChecked();
    // The view renders items in the export language while the PDF is built; after Save it is reset
    // whether or not the save worked.
    view->SetLanguage(language);
    const double zoom = document->GetZoom();
    const double pdfScale = zoom > 0 ? 1.0 / zoom : 1.0;
    // A text placed where it stands on the page, its font scaled as the page is.
    const auto drawText
        = [&writer, pdfScale](int page, const QPointF &origin, const int position[2],
                              const QString &text, const QFont &font, const QColor &colour,
                              double opacity) {
              // Font size and position are both scaled by pdfScale. A 20 px font at 0.5 becomes 10
              // px, with a minimum of 1. Position (300,200) on a page whose origin is (100,0) is
              // placed at (100,100).
              PdfTextRecord record;
              record.text = text;
              record.font = PixelSizeFont(font);
              record.font.setPixelSize(std::max(1, int(record.font.pixelSize() * pdfScale)));
              record.colour = colour;
              record.opacity = opacity;
              record.page = page;
              record.x = (position[0] - origin.x()) * pdfScale;
              record.y = (position[1] - origin.y()) * pdfScale;
              writer.DrawText(record);
          };

    for (int p = first; p <= last; ++p) {
        // Writer pages are counted from the first exported page, so the first page in the range
        // goes to writer page 0.
        const int i = p - first;
        QRectF area;
        int index = p;
        document->GetPixmap(&area, &index, nullptr);
        const QPointF origin = area.topLeft();
        std::list<GGraphicsItem *> items;
        // The layers are drawn in the order erasure, glyphs, words, translations. Each kind of
        // item is fetched with its own kind number.
        if (erasure) {
            view->GetItemsInArea(area, 6, items);
            for (GGraphicsItem *item : items)
                if (QGraphicsItem *qt = item->GetItem())
                    DrawItemToPdf(&writer, i, qt, 1.0, qt->pos() - origin, pdfScale);
        }
        if (glyphs) {
            view->GetItemsInArea(area, 1, items);
            for (GGraphicsItem *item : items) {
                QGraphicsItem *qt = item->GetItem();
                auto *glyphItem = qobject_cast<GGlyphItem *>(item);
                if (!qt)
                    continue;
                qGlyph *glyph = glyphItem ? glyphItem->Glyph() : nullptr;
                // A glyph's own opacity is a percentage, so 80 becomes 0.8; otherwise the glyph
                // style's default is used.
                const double opacity = glyph && glyph->HasOpacity() ? glyph->NormalOpacity() / 100.0
                                                                    : glyphStyle.normalOpacity;
                DrawItemToPdf(&writer, i, qt, opacity, qt->pos() - origin, pdfScale);
            }
        }
        if (words) {
            view->GetItemsInArea(area, 2, items);
            for (GGraphicsItem *item : items) {
                auto *wordItem = qobject_cast<GWordItem *>(item);
                qGlyphWord *word = wordItem ? wordItem->Word() : nullptr;
                WordMeaning *meaning = word ? word->GetMeaning(language) : nullptr;
                // Words without a meaning in the export language are left out.
                if (!meaning)
                    continue;
                GWordItemProp look = wordStyle;
                // The word's own look replaces the shared style before its colour is chosen by
                // confidence.
                GWordItem::TakeOwnLook(word, look);
                const QColor colour
                    = look.colors[GWordItem::ColorIndex(meaning->confidence, look.colorCount)];
                int position[2] = {0, 0};
                word->GetPosition(position);
                drawText(
                    i, origin, position, Utf8(meaning->text, meaning->length), look.font, colour,
                    word->HasOpacity() ? word->NormalOpacity() / 100.0 : wordStyle.normalOpacity);
            }
        }
        if (translations) {
            view->GetItemsInArea(area, 3, items);
            for (GGraphicsItem *item : items) {
                auto *translationItem = qobject_cast<GTranslationItem *>(item);
                qGlyphTranslation *translation
                    = translationItem ? translationItem->Translation() : nullptr;
                TranslationText *text = translation ? translation->GetText(language) : nullptr;
                // Translations without text in the export language are left out.
                if (!text)
                    continue;
                int position[2] = {0, 0};
                translation->GetPosition(position);
                drawText(i, origin, position, Utf8(text->text, text->length), TextFont(text),
                         TextColor(text), 1.0);
            }
        }
    }
    const int saved = writer.Save(path);
    view->SetLanguage(nullptr);
    if (saved != 0) {
        ShowResult(saved, this);
        return false;
    }
    Open(new ExportedPdf(path.toUtf8().constData()));
    return true;
}

void GExportImage::DrawItemToPdf(PdfWriter *writer, int page, QGraphicsItem *item, double opacity,
                                 QPointF offset, double scale)
{
    if (!writer || !item)
        return;
    const QRectF r = item->boundingRect();
    // Rounds the bounding size to whole pixels, then scales and rounds again, with a minimum of 1.
    // A width of 100.4 at a scale of 0.5 becomes 50.
    const QSize size(std::max(1, qRound(qRound(r.width()) * scale)),
                     std::max(1, qRound(qRound(r.height()) * scale)));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Scaling first, then moving the bounding box's top-left to the pixmap origin, paints the item
    // so it fills the pixmap exactly.
    painter.scale(scale, scale);
    painter.translate(-r.topLeft());
    painter.setOpacity(opacity);
    QStyleOptionGraphicsItem option;
    option.exposedRect = r;
    item->paint(&painter, &option, nullptr);
    painter.end();
    // The image is placed at the item position plus its bounding top-left, both scaled. An offset
    // of (40,10) with a bounding top-left of (-5,-5) at 0.5 lands at (17.5,2.5).
    writer->DrawImage(pixmap, page, offset.x() * scale + r.left() * scale,
                      offset.y() * scale + r.top() * scale);
}
