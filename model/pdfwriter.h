#pragma once

#include "pdftextrecord.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class Document;
class Pdf;
class QPDF;

// Writes a new PDF file: pages made from pictures or imported from a PDF document, with
// pictures and texts placed on them. Every position and size is in points from the page's
// top-left; a picture's pixels count as points. Nothing reaches the disk before Save.
class PdfWriter
{
public:
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // Appends a page the size of the source's picture, with the picture on it. 0x400 when
    // the source gives no picture.
    int AddPage(Document *source);
    // Appends pages first to last (counted from 0) of a loaded PDF document, in order.
    // 0x50000 when the source is not loaded or the range is not within it.
    int ImportPages(Pdf *source, int first, int last);
    // 0x30000 for a page that does not exist.
    int DrawImage(const QPixmap &picture, int page, double x, double y);
    int DrawText(const PdfTextRecord &record);
    // Writes the file, replacing an existing one only when the whole file was written:
    // 0, or 0x300 when it could not be written.
    int Save(const QString &path);

    int PageCount() const { return int(m_pages.size()); }

private:
    struct Placed
    {
        QImage picture;
        QPointF at;
    };
    struct Page
    {
        QSizeF points;
        // Imported pages: the opened source and the page's index in it.
        std::shared_ptr<QPDF> source;
        int sourceIndex = -1;
        std::vector<Placed> items;
    };

    int Place(QImage picture, int page, double x, double y);
    QByteArray DrawnPages() const;

    std::vector<Page> m_pages;
};
