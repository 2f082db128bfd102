#include "gexportimage.h"

#include "geventmanager.h"

GExportImage::GExportImage(GImageViewer *view, int mode, QWidget *parent)
    : GDialog(parent)
    , view(view)
    , mode(mode)
{
    setObjectName(QStringLiteral("GExportImage"));
    GEventManager::Instance()->Subscribe(ActionImagePreviewResult, this);
}

GExportImage::~GExportImage()
{
    GEventManager::Instance()->Unsubscribe(ActionImagePreviewResult, this);
}

void GExportImage::HandleAction(const Action &) {}
