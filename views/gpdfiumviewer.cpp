/*
 * Shows a project's PDF document as a vertical stack of page items and then the glyph layers
 * GQuillora adds above them. Load scales the document so a page's width matches a share of the
 * main window's view, lays out the pages, and then lets GQuillora::Load add its items. The
 * constructor hands Pdf the page items' visible-area reader, and the destructor removes what this
 * tab recorded there.
 */
#include "gpdfiumviewer.h"

#include "ggraphicsview.h"
#include "gmainwindowaccess.h"
#include "gpdfpageitem.h"
#include "gwordid.h"
#include "pdf.h"
#include "project.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QGraphicsScene>

GPdfiumViewer::GPdfiumViewer(QWidget *parent, Document *document)
    : GQuillora(parent, document)
{
    // The document stays owned by the project: closing the tab does not free it.
    kind = TabPdfDocument;
    // Closing the tab must leave the project's document in the project.
    ownsDocument = false;
    // Gives Pdf a way to learn what a view last showed, through the page items' shared table.
    Pdf::SetVisibleAreaReader(&GPdfPageItem::VisibleArea);
}

GPdfiumViewer::~GPdfiumViewer()
{
    // Drops this tab's entry from the visible-area table so no stale rectangle is reported for it.
    GPdfPageItem::ForgetView(this);
}

int GPdfiumViewer::LayOutPages(GImageViewer *viewer, Pdf *pdf, bool editable)
{
    // Load returns the page count; 0 lays out nothing and returns 0.
    const int count = pdf->Load();
    double y = 0;
    for (int page = 0; page < count; ++page) {
        auto *item = new GPdfPageItem(viewer->GetGraphicsView(), QPointF(0, y), viewer, pdf, page);
        // Each page starts below the previous one plus Pdf::PageGap; pages 800 and 900 high put
        // the second at 800 plus the gap.
        y += item->boundingRect().height() + Pdf::PageGap;
        if (editable) {
            item->AcceptDrops(GWordId::MimeType);
            // Only editable layouts accept dropped words and get state 1.
            item->SetState(1);
        }
        viewer->AddItem(item);
    }
    return count;
}

void GPdfiumViewer::Load()
{
    if (QGraphicsScene *scene = GetGraphicsView()->scene())
        scene->setBackgroundBrush(StyleRegistry::Get(StyleKey::DocViewBackground).value<QColor>());
    // A document that is not a PDF falls back to the plain image viewer load, without GQuillora's
    // layers.
    Pdf *pdf = document ? static_cast<Pdf *>(document->IsA("pdf")) : nullptr;
    if (!pdf) {
        GImageViewer::Load();
        return;
    }
    const QSize size = pdf->GetSize(-1);
    const double share = StyleRegistry::Get(StyleKey::DocViewPercentage).toDouble();
    // For a view 1000 wide and a share of 0.8 the target is 800, so a page 1000 wide is scaled by
    // 0.8.
    const int target = int(GMainWindowAccess::ViewSize().width() * share);
    // Without a page view to fit (no window) the pages keep their size.
    if (target > 0 && size.width() > 0 && target != size.width())
        Project::Refit(pdf->GetProject(),
                       [&] { pdf->SetScale(double(target) / size.width()); });
    LayOutPages(this, pdf, true);
    GQuillora::Load();
}
