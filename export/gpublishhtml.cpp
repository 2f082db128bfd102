#include "gpublishhtml.h"

#include "document.h"

GPublishHTML::GPublishHTML(QWidget *parent, Document *document)
    : GTab(TabPublish, document)
{
    if (parent)
        setParent(parent);
}

void GPublishHTML::HandleAction(const Action &) {}

void GPublishHTML::SetLayerVisible(int, bool) {}

void GPublishHTML::SetLanguage(Norvane::Language *) {}

QString GPublishHTML::GetTitle()
{
    const char *name = document ? document->Value("NAME") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QColor GPublishHTML::GetTitleColor()
{
    return QColor(Qt::black);
}
