#pragma once

#include "gquillora.h"

// The tab of an image document: its page picture accepts dropped dictionary words. The
// document belongs to the project, not to the tab.
class GGlyphImageViewer : public GQuillora
{
    Q_OBJECT

public:
    GGlyphImageViewer(QWidget *parent, Document *document);

    void Load() override;
};
