#include "gwebviewer.h"

#include "document.h"

GWebViewer::GWebViewer(QWidget *parent, Document *document)
    : GTab(TabWebPage, document)
{
    if (parent)
        setParent(parent);
}

void GWebViewer::HandleAction(const Action &) {}

void GWebViewer::SetLayerVisible(int, bool) {}

void GWebViewer::SetLanguage(Norvane::Language *) {}

QString GWebViewer::GetTitle()
{
    const char *name = document ? document->Value("NAME") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QColor GWebViewer::GetTitleColor()
{
    return QColor(Qt::black);
}
