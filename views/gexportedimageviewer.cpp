/*
 * Shows an exported picture as a tab: Load adds the page picture only while the tab is not yet
 * loaded, then lets the base viewer size the scene.
 */
#include "gexportedimageviewer.h"

#include "document.h"

GExportedImageViewer::GExportedImageViewer(QWidget *parent, Document *document)
    : GImageViewer(parent, document)
{
    kind = TabExportedImage;
    Load();
}

void GExportedImageViewer::Load()
{
    if (!loaded)
        AddPagePicture(document ? document->IsA("exported_image") : nullptr);
    GImageViewer::Load();
}

QColor GExportedImageViewer::GetTitleColor()
{
    return QColor(Qt::darkBlue);
}
