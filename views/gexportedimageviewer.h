#pragma once

#include "gimageviewer.h"

// The read-only tab of an exported picture; the exported-image document belongs to it.
class GExportedImageViewer : public GImageViewer
{
    Q_OBJECT

public:
    GExportedImageViewer(QWidget *parent, Document *document);

    void Load() override;
    QColor GetTitleColor() override;
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
};
