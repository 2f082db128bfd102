#pragma once

#include "gdialog.h"
#include "property.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <string>

class Document;
class GImageEventItem;
class GImageViewer;
class GtextInput;
class PdfWriter;
class QGraphicsItem;
struct ImagePreviewResult;
namespace Norvane {
class Language;
}
namespace Ui {
class GExportImage;
}

// The dialog through which a page of a document view is exported: 0 a picture file, 1 a
// search-engine friendly web page with its picture, image map and sprite sheet, 2 a PDF file.
// It shows a live preview of the encoded picture with its size, and runs the export of its
// mode when the user presses Export. Every failure is reported and leaves the dialog open;
// after a successful export, and when it is closed, the dialog deletes itself.
class GExportImage : public GDialog
{
    Q_OBJECT

public:
    enum Mode { ModeImage = 0, ModeHtml = 1, ModePdf = 2 };
    // The largest side of a rendered picture; the scale is lowered to stay within it.
    static const int MaxRenderSide = 8192;

    using LayerMap = Property<std::string, void *>;
    using LanguageTexts = Property<Norvane::Language *, QString>;
    using Metadata = Property<std::string, QString>;

    GExportImage(GImageViewer *view, int mode, QWidget *parent);
    ~GExportImage() override;

    // Only results of this dialog's last preview request are taken over.
    void HandleAction(const Action &action) override;

    void RenderPreview(bool async);
    void UpdateSizeInfo();
    void LoadPage();
    void FillSaveTypes(const QString &filePath);
    void InitSeoTab();
    void AutoFillSeo();
    void CollectSeoData();

    // False when nothing was written (the reason has been shown).
    bool ExportImage(const QString &path);
    bool ExportHtml(const QString &path);
    bool ExportPdf(const QString &path);
    void DrawItemToPdf(PdfWriter *writer, int page, QGraphicsItem *item, double opacity,
                       QPointF offset, double scale);

    // The destination file in folder for the document shown (see the class comment).
    QString Destination(const QString &folder) const;
    // The document's name made safe as a file name: no folders, no "..".
    static QString SafeName(const QString &name);
    // The size text of a byte count, e.g. " 3MB 5KB ".
    static QString SizeText(qint64 bytes);

    Ui::GExportImage *Form() const { return form; }
    GImageViewer *View() const;
    int Mode() const { return mode; }
    int Page() const { return page; }
    int Quality() const { return quality; }
    double Scale() const { return scale; }
    QRectF ExportArea() const { return exportArea; }
    const char *FormatName() const { return formatName; }
    bool Busy() const { return busy; }
    const LayerMap &Layers() const { return layers; }
    const LanguageTexts &Descriptions() const { return descriptions; }
    const LanguageTexts &Keywords() const { return keywords; }
    const Metadata &MetadataTexts() const { return metadata; }
    const QImage &RenderImage() const { return renderImage; }
    const QImage &ProcessedImage() const { return processedImage; }
    quint64 LastSerial() const { return lastSerial; }

public Q_SLOTS:
    void OpenDirectory(GtextInput *input, const QString &text);
    void on_btnExport_clicked();
    void on_cbSaveType_currentIndexChanged(const QString &text);
    void on_sldSaveQuality_valueChanged(int value);
    void on_btnAutoSize_clicked();
    void on_chkGlyphs_clicked();
    void on_chkWords_clicked();
    void on_chkTranslations_clicked();
    void on_chkErasure_clicked();
    void on_cbMetaLanguage_currentIndexChanged(const QString &text);
    void on_cbLanguage_currentIndexChanged(const QString &text);
    void on_bntPrevious_clicked();
    void on_btnNext_clicked();
    void on_txtPage_editingFinished();
    void on_rbAllPages_clicked();
    void on_rbCurrentPage_clicked();
    void on_rbPagesFrom_clicked();
    void on_spPageMin_valueChanged(int value);
    void on_spPageMax_valueChanged(int value);
    void on_sldScale_valueChanged(int value);
    void on_rdOriginalImage_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Document *CurrentDocument() const;
    void SetLayer(const char *key, bool on);
    // Sizes the render image for the page picture at the current scale, within MaxRenderSide.
    void SizeRenderImage(const QPixmap &picture);
    // The page rendered with the layer map at the current scale.
    QImage RenderPage();
    // Makes the folder of path; false (with a message) when it cannot be made.
    bool MakeFolder(const QString &path);
    // False when the file the write would replace (through links) exists and the user does
    // not want it replaced.
    bool MayWrite(const QString &path);
    // Writes picture to path in format through a save file; false with a message.
    bool WritePicture(const QImage &picture, const QString &path, const QByteArray &format,
                      int quality);
    void Open(Document *result);
    void TakeResult(ImagePreviewResult *result);

    QPointer<GImageViewer> view;
    QImage renderImage;
    QImage processedImage;
    QPixmap previewPixmap;
    GImageEventItem *previewItem = nullptr;
    qint64 byteSize = 0;
    float degradation = 0;
    int quality = 100;
    char formatName[32] = {0};
    bool bestQuality = false;
    int mode;
    QRectF exportArea;
    int page = -1;
    Ui::GExportImage *form;
    LayerMap layers;
    LanguageTexts descriptions;
    LanguageTexts keywords;
    Metadata metadata;
    Norvane::Language *metaLanguage = nullptr;
    bool busy = true;
    int sourceFormatIndex = -1;
    double scale = 1.0;
    double baseScale = 1.0;
    double inFlightScale = 1.0;
    int inFlightQuality = 100;
    quint64 lastSerial = 0;
};
