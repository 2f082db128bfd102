#pragma once

#include "gimageviewer.h"

// The read-only tab of an exported PDF: its pages one below the other on a dark ground. The
// exported document belongs to the tab.
class GExportedPdfiumViewer : public GImageViewer
{
    Q_OBJECT

public:
    GExportedPdfiumViewer(QWidget *parent, Document *document);
    ~GExportedPdfiumViewer() override;

    void Load() override;
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
};
