#pragma once

// PDF files made at run time for the PDF tests and the benchmark: pages of given sizes with
// a coloured block in each page's top-left corner, encrypted and rotated copies.

#define POINTERHOLDER_TRANSITION 4

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>
#include <QString>

namespace PdfFixtures {

// The top-left block of every page: 72 x 72 points of this colour.
inline QColor BlockColour()
{
    return QColor(200, 0, 0);
}

// Pages of the given sizes in points; each has the block at its top-left corner, a line of
// text and, when busy, a spread of shapes and text over the page (for rendering work).
inline bool WritePdf(const QString &path, const QList<QSizeF> &pages, bool busy = false)
{
    QPdfWriter pdf(path);
    pdf.setResolution(72);
    QPainter painter;
    for (int i = 0; i < pages.size(); ++i) {
        pdf.setPageLayout(
            QPageLayout(QPageSize(pages[i], QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (i == 0) {
            if (!painter.begin(&pdf))
                return false;
        } else {
            pdf.newPage();
        }
        painter.fillRect(QRectF(0, 0, 72, 72), BlockColour());
        painter.setPen(Qt::black);
        painter.drawText(QPointF(100, 40), QStringLiteral("Page %1").arg(i + 1));
        if (busy) {
            for (int k = 0; k < 40; ++k) {
                const double x = 20 + (k * 37) % int(pages[i].width() - 120);
                const double y = 100 + (k * 53) % int(pages[i].height() - 140);
                painter.setBrush(QColor::fromHsv((k * 29) % 360, 160, 220));
                painter.drawEllipse(QRectF(x, y, 60, 40));
                painter.drawText(QPointF(x, y + 60),
                                 QStringLiteral("Line %1 of busy text on the page").arg(k));
            }
        }
    }
    return painter.end();
}

// A copy encrypted with AES-256 that needs password to open.
inline bool Encrypt(const QString &from, const QString &to, const char *password)
{
    try {
        QPDF pdf;
        pdf.processFile(from.toLocal8Bit().constData());
        // The writer keeps the name it was given until it has written.
        const QByteArray name = to.toLocal8Bit();
        QPDFWriter writer(pdf, name.constData());
        writer.setR6EncryptionParameters(password, "owner-secret", true, true, true, true, true,
                                         true, qpdf_r3p_full, true);
        writer.write();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// A copy whose page has /Rotate set to degrees.
inline bool Rotate(const QString &from, const QString &to, int page, int degrees)
{
    try {
        QPDF pdf;
        pdf.processFile(from.toLocal8Bit().constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        pages.at(size_t(page)).rotatePage(degrees, false);
        const QByteArray name = to.toLocal8Bit();
        QPDFWriter writer(pdf, name.constData());
        writer.write();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Width and height of every page's MediaBox, in order.
inline QList<QSizeF> MediaBoxes(const QString &path)
{
    QList<QSizeF> sizes;
    QPDF pdf;
    pdf.processFile(path.toLocal8Bit().constData());
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        sizes.append(QSizeF(box.urx - box.llx, box.ury - box.lly));
    }
    return sizes;
}

} // namespace PdfFixtures
