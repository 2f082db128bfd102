#pragma once

#include "gquillora.h"

class Pdf;

// The tab of a project's PDF document: its pages one below the other, 10 pixels apart, as
// wide as the page view allows, each accepting dropped dictionary words, with the glyph
// layers above them. The document belongs to the project, not to the tab.
class GPdfiumViewer : public GQuillora
{
    Q_OBJECT

public:
    GPdfiumViewer(QWidget *parent, Document *document);
    ~GPdfiumViewer() override;

    void Load() override;

    // Places a page item per page of the document at (0, y), y growing by each page's
    // height and 10; returns the items' count.
    static int LayOutPages(GImageViewer *viewer, Pdf *pdf, bool editable);
};
