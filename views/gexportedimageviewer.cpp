#include "gexportedimageviewer.h"

#include "document.h"
#include "ggraphicsview.h"
#include "gimageeventitem.h"
#include "stylekeys.h"
#include "styleregistry.h"

GExportedImageViewer::GExportedImageViewer(QWidget *parent, Document *document)
    : GImageViewer(parent, document)
{
    kind = TabExportedImage;
    Load();
}

void GExportedImageViewer::Load()
{
    if (!built) {
        built = true;
        auto *page = new GImageEventItem(GetGraphicsView(), QPointF(0, 0), this);
        AddItem(page);
        GImageItemProp style
            = qvariant_cast<GImageItemProp>(StyleRegistry::Get(StyleKey::gImageSettings));
        style.document = document ? document->IsA("exported_image") : nullptr;
        StyleBag bag;
        bag.Set(StyleKey::gImageSettings, QVariant::fromValue(style));
        page->ApplySettings(&bag);
    }
    GImageViewer::Load();
}

QColor GExportedImageViewer::GetTitleColor()
{
    return QColor(Qt::darkBlue);
}
