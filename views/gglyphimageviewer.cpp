#include "gglyphimageviewer.h"

#include "document.h"
#include "gimageeventitem.h"
#include "gwordid.h"
#include "stylekeys.h"
#include "styleregistry.h"

GGlyphImageViewer::GGlyphImageViewer(QWidget *parent, Document *document)
    : GQuillora(parent, document)
{
    kind = TabImageDocument;
    ownsDocument = false;
}

void GGlyphImageViewer::Load()
{
    auto *page = new GImageEventItem(GetGraphicsView(), QPointF(0, 0), this);
    page->AcceptDrops(GWordId::MimeType);
    page->SetState(1);
    GImageItemProp style
        = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
    style.document = document ? document->IsA("image") : nullptr;
    StyleBag bag;
    bag.Set(StyleKey::gImageSettings, QVariant::fromValue(style));
    page->ApplySettings(&bag);
    AddItem(page);
    GQuillora::Load();
}
