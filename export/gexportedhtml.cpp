#include "gexportedhtml.h"

#include "document.h"

GExportedHTML::GExportedHTML(QWidget *parent, Document *document)
    : GTab(TabExportedHtml, document)
{
    if (parent)
        setParent(parent);
}

void GExportedHTML::HandleAction(const Action &) {}

void GExportedHTML::SetLayerVisible(int, bool) {}

void GExportedHTML::SetLanguage(Norvane::Language *) {}

QString GExportedHTML::GetTitle()
{
    const char *name = document ? document->Value("NAME") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QColor GExportedHTML::GetTitleColor()
{
    return QColor(Qt::black);
}

QString GExportedHTML::DocumentValue(const char *key)
{
    const char *value = document ? document->Value(key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

QString GExportedHTML::HtmlPath()
{
    return DocumentValue("htmlPath");
}

QString GExportedHTML::ImagePath()
{
    return DocumentValue("imgPath");
}

QString GExportedHTML::SpritePath()
{
    return DocumentValue("spritePath");
}

QString GExportedHTML::Keywords()
{
    return DocumentValue("keywords");
}
