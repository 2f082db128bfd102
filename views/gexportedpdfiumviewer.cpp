/*
 * Shows an exported PDF as a tab. Construction points Pdf at GPdfPageItem for reading visible
 * areas, and the destructor has the page items forget this view. Load greys the scene, lays out
 * the pages, then lets the base viewer size the scene.
 */
#include "gexportedpdfiumviewer.h"

#include "exportedpdf.h"
#include "ggraphicsview.h"
#include "gpdfiumviewer.h"
#include "gpdfpageitem.h"

#include <QGraphicsScene>

GExportedPdfiumViewer::GExportedPdfiumViewer(QWidget *parent, Document *document)
    : GImageViewer(parent, document)
{
    kind = TabExportedPdf;
    Pdf::SetVisibleAreaReader(&GPdfPageItem::VisibleArea);
}

GExportedPdfiumViewer::~GExportedPdfiumViewer()
{
    GPdfPageItem::ForgetView(this);
}

void GExportedPdfiumViewer::Load()
{
    if (QGraphicsScene *scene = GetGraphicsView()->scene())
        scene->setBackgroundBrush(QColor(61, 61, 61));
    if (Document *exported = document ? document->IsA("exportedpdf") : nullptr)
        GPdfiumViewer::LayOutPages(this, static_cast<Pdf *>(exported), false);
    GImageViewer::Load();
}
