// The library's own pointer type is not used here.
#define POINTERHOLDER_TRANSITION 4

#include "pdfwriter.h"

#include "gpdfium.h"
#include "pdf.h"
#include "results.h"
#include "savefile.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>
#include <cstring>

namespace {

// Measuring and painting use these same flags, so the box measured in DrawText is the box the text
// is painted into.
const int TextFlags = Qt::AlignLeft | Qt::AlignTop;

// The page's size in points as it is shown: its trim box, turned by its rotation.
QSizeF ShownSize(QPDFPageObjectHelper &page)
{
    // The corners of a box may come in either order, so the size is taken from absolute
    // differences.
    const QPDFObjectHandle::Rectangle box = page.getTrimBox().getArrayAsRectangle();
    QSizeF size(std::fabs(box.urx - box.llx), std::fabs(box.ury - box.lly));
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    // A page without an integer /Rotate counts as unturned.
    const long long turn = rotate.isInteger() ? rotate.getIntValue() : 0;
    // The turn is brought into 0..359 first, so negative turns count too: -90 gives -90 % 360 =
    // -90, then +360 and % 360 give 270, and a 612 x 792 box becomes 792 x 612.
    if (((turn % 360) + 360) % 360 == 90 || ((turn % 360) + 360) % 360 == 270)
        size.transpose();
    return size;
}

// Lays the first page of a drawn overlay over an imported page, upright as the page shows.
void Overlay(QPDF &out, QPDFPageObjectHelper &target, QPDFPageObjectHelper &drawn)
{
    // The drawn page lives in a separate QPDF, so its form XObject is copied into the output
    // before it can be referenced there.
    QPDFObjectHandle form = out.copyForeignObject(drawn.getFormXObjectForPage());
    // A page without a /Resources dictionary gets an empty one, so the form has somewhere to be
    // registered.
    QPDFObjectHandle resources = target.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        target.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) {
        xobjects = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
    }
    int suffix = 0;
    // The library picks a name starting with /Fx that is not yet used in the page's resources, so
    // no existing resource is overwritten.
    const std::string name = resources.getUniqueResourceName("/Fx", suffix);
    // The returned content-stream text draws the form fitted to the page's trim box; it draws
    // nothing until it is appended to the page below.
    const std::string place = target.placeFormXObject(
        form, name, target.getTrimBox().getArrayAsRectangle(), true, true, true);
    xobjects.replaceKey(name, form);
    // The page's own content keeps its graphics state to itself.
    target.addPageContents(QPDFObjectHandle::newStream(&out, "q\n"), true);
    // The placing text comes after the closing Q, so the overlay starts from the graphics state
    // that was in force before the page's own content ran.
    target.addPageContents(QPDFObjectHandle::newStream(&out, "\nQ\n" + place + "\n"), false);
}

} // namespace

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter() = default;

int PdfWriter::AddPage(Document *source)
{
    if (!source)
        return ResultMissingArgument;
    QRectF area;
    // Only the picture is used; the area is asked for but never read.
    const QPixmap picture = source->GetPixmap(&area, nullptr, nullptr);
    if (picture.isNull())
        return ResultPictureNotLoaded;
    Page page;
    // Each pixel counts as one point, so a 600 x 800 picture gives a 600 x 800 point page.
    page.points = QSizeF(picture.width(), picture.height());
    m_pages.push_back(std::move(page));
    // The page is appended first, so size - 1 is its index and DrawImage finds it.
    return DrawImage(picture, int(m_pages.size()) - 1, 0, 0);
}

int PdfWriter::ImportPages(Pdf *source, int first, int last)
{
    // Passing false never creates a wrapper, so only a document that is already open can be
    // imported.
    GPdfium *wrapper = source ? source->Wrapper(false) : nullptr;
    if (!wrapper || !wrapper->IsLoaded() || first < 0 || last < first)
        return ResultNotAvailable;
    // Every page imported by this call shares one opened document, and Save later reads their page
    // objects from it.
    auto opened = std::make_shared<QPDF>();
    std::vector<QSizeF> sizes;
    try {
        opened->setSuppressWarnings(true);
        QByteArray password = wrapper->Password();
        opened->processFile(wrapper->FilePath().toLocal8Bit().constData(),
                            password.isEmpty() ? nullptr : password.constData());
        std::memset(password.data(), 0, size_t(password.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*opened).getAllPages();
        // The page count is known only after opening. A range past the end fails before anything
        // is appended.
        if (last >= int(pages.size()))
            return ResultNotAvailable;
        // Sizes are gathered inside the try block and pages are appended only after it, so a throw
        // or a bad range leaves m_pages unchanged.
        for (int i = first; i <= last; ++i)
            sizes.push_back(ShownSize(pages[size_t(i)]));
    } catch (const std::exception &) {
        return ResultNotAvailable;
    }
    for (int i = first; i <= last; ++i) {
        Page page;
        page.points = sizes[size_t(i - first)];
        page.source = opened;
        page.sourceIndex = i;
        m_pages.push_back(std::move(page));
    }
    return 0;
}

int PdfWriter::Place(QImage picture, int page, double x, double y)
{
    if (page < 0 || page >= int(m_pages.size()))
        return ResultNotFound;
    // A null picture is accepted but places nothing.
    if (picture.isNull())
        return 0;
    m_pages[size_t(page)].items.push_back(Placed{std::move(picture), QPointF(x, y)});
    return 0;
}

int PdfWriter::DrawImage(const QPixmap &picture, int page, double x, double y)
{
    return Place(picture.toImage().convertToFormat(QImage::Format_ARGB32), page, x, y);
}

int PdfWriter::DrawText(const PdfTextRecord &record)
{
    if (record.page < 0 || record.page >= int(m_pages.size()))
        return ResultNotFound;
    if (record.text.isEmpty())
        return 0;
    // Measured on the picture it is painted into, with the flags it is painted with, so the
    // lines of a text with line breaks stay lines.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Metrics are taken on the probe image, so they use the same resolution as the picture painted
    // below.
    const QFontMetricsF metrics(record.font, &probe);
    const QRectF bounds = metrics.boundingRect(QRectF(), TextFlags, record.text);
    // The bounds are rounded up so fractional extents are covered: 40.2 x 13.6 becomes 41 x 14.
    const QSize size(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())));
    // Text that measures to nothing places nothing and still returns success.
    if (size.isEmpty())
        return 0;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // The picture copies the probe's resolution, so the font is painted at the size it was
    // measured at.
    picture.setDotsPerMeterX(probe.dotsPerMeterX());
    picture.setDotsPerMeterY(probe.dotsPerMeterY());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setPen(record.colour);
        painter.setFont(record.font);
        painter.setOpacity(record.opacity);
        painter.drawText(QRectF(QPointF(0, 0), QSizeF(size)), TextFlags, record.text);
    }
    // The result is converted to the same format DrawImage stores.
    return Place(picture.convertToFormat(QImage::Format_ARGB32), record.page, record.x, record.y);
}

// One page per writer page, each at its own size, with what was placed on it.
QByteArray PdfWriter::DrawnPages() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // At 72 dots per inch, one painter unit is one point, which keeps placed pixels equal to
    // points.
    pdf.setResolution(72);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages[i];
        // ExactMatch keeps the page at its own size instead of snapping it to a near standard
        // size.
        const QPageSize size(page.points, QPageSize::Point, QString(), QPageSize::ExactMatch);
        // The layout is set before begin or newPage, so that page takes this size.
        pdf.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (i == 0) {
            // If painting cannot start, the result is an empty array, and Save treats that as
            // failure.
            if (!painter.begin(&pdf))
                return QByteArray();
        } else {
            pdf.newPage();
        }
        // Imported pages also get a drawn page here, blank when nothing is placed on them, so
        // index i matches between m_pages and the drawn document.
        for (const Placed &item : page.items)
            painter.drawImage(QRectF(item.at, QSizeF(item.picture.size())), item.picture);
    }
    if (painter.isActive())
        painter.end();
    buffer.close();
    return bytes;
}

int PdfWriter::Save(const QString &path)
{
    QByteArray written;
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        QPDF drawn;
        std::vector<QPDFPageObjectHelper> drawnPages;
        QByteArray drawnBytes;
        if (!m_pages.empty()) {
            drawnBytes = DrawnPages();
            if (drawnBytes.isEmpty())
                return ResultFileNotOpened;
            drawn.processMemoryFile("drawn", drawnBytes.constData(), size_t(drawnBytes.size()));
            drawnPages = QPDFPageDocumentHelper(drawn).getAllPages();
            // Save relies on one drawn page per writer page; any other count is treated as
            // failure.
            if (drawnPages.size() != m_pages.size())
                return ResultFileNotOpened;
        }
        for (size_t i = 0; i < m_pages.size(); ++i) {
            const Page &page = m_pages[i];
            if (!page.source) {
                // A page that was not imported is taken whole from the drawn document.
                outPages.addPage(drawnPages[i], false);
                continue;
            }
            // Each document's own page list is read in place: copying it per page would make
            // a save quadratic in the page count.
            outPages.addPage(page.source->getAllPages()[size_t(page.sourceIndex)], false);
            if (page.items.empty())
                continue;
            // The target is the copy just appended to the output, not the page in the source
            // document.
            QPDFPageObjectHelper target(out.getAllPages().back());
            Overlay(out, target, drawnPages[i]);
        }
        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString("Quillora"));
        info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Quillora"));
        const QString date
            = QDateTime::currentDateTime().toString(QStringLiteral("'D:'yyyyMMddHHmmss"));
        info.replaceKey("/CreationDate", QPDFObjectHandle::newString(date.toStdString()));
        out.getTrailer().replaceKey("/Info", out.makeIndirectObject(info));
        QPDFWriter writer(out);
        // The PDF is written to memory, so nothing touches the disk until the whole file exists.
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        written = QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()),
                             int(buffer->getSize()));
    } catch (const std::exception &) {
        // Any library exception, during either building or writing, gives 0x300.
        return ResultFileNotOpened;
    }
    // The old file is replaced only by a complete new one.
    QSaveFile file(path);
    // The save file is committed only when every byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(written) != written.size()
        || !CommitSaveFile(file))
        return ResultFileNotOpened;
    return 0;
}
