/*
 * Opens an image document without owning it; Load adds a page picture that accepts dropped word
 * ids, puts it in state 1, then runs the base load.
 */
#include "gglyphimageviewer.h"

#include "document.h"
#include "gimageeventitem.h"
#include "gwordid.h"

GGlyphImageViewer::GGlyphImageViewer(QWidget *parent, Document *document)
    : GQuillora(parent, document)
{
    kind = TabImageDocument;
    ownsDocument = false;
}

void GGlyphImageViewer::Load()
{
    GImageEventItem *page = AddPagePicture(document ? document->IsA("image") : nullptr);
    page->AcceptDrops(GWordId::MimeType);
    page->SetState(1);
    GQuillora::Load();
}
