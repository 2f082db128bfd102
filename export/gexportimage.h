#pragma once

#include "gdialog.h"

class GImageViewer;

// Stand-in for the export dialog until it is built: the constructor the main window calls
// (the view to export, 0 image, 1 HTML, 2 PDF, the main window) and its preview subscription.
class GExportImage : public GDialog
{
    Q_OBJECT

public:
    GExportImage(GImageViewer *view, int mode, QWidget *parent);
    ~GExportImage() override;

    void HandleAction(const Action &action) override;

    GImageViewer *view;
    int mode;
};
