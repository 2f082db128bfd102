#include "gexportedhtml.h"

GExportedHTML::GExportedHTML(QWidget *parent, Document *document)
    : GWebViewer(parent, document, true)
{
    kind = TabExportedHtml;
}

QString GExportedHTML::HtmlPath()
{
    return DocumentText("htmlPath");
}

QString GExportedHTML::ImagePath()
{
    return DocumentText("imgPath");
}

QString GExportedHTML::SpritePath()
{
    return DocumentText("spritePath");
}

QString GExportedHTML::Keywords()
{
    return DocumentText("keywords");
}
