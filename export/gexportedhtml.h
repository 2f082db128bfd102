#pragma once

#include "gwebviewer.h"

// The tab of a page just exported as HTML; the publish actions read the exported files from it.
class GExportedHTML : public GWebViewer
{
    Q_OBJECT

public:
    GExportedHTML(QWidget *parent, Document *document);

    // The document's "htmlPath", "imgPath", "spritePath" and "keywords"; empty when absent.
    QString HtmlPath();
    QString ImagePath();
    QString SpritePath();
    QString Keywords();
};
