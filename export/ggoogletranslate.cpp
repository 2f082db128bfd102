#include "ggoogletranslate.h"

#include "document.h"

GGoogleTranslate::GGoogleTranslate(QWidget *parent, Document *document)
    : GTab(TabGoogleTranslate, document)
{
    if (parent)
        setParent(parent);
}

void GGoogleTranslate::HandleAction(const Action &) {}

void GGoogleTranslate::SetLayerVisible(int, bool) {}

void GGoogleTranslate::SetLanguage(Norvane::Language *) {}

QString GGoogleTranslate::GetTitle()
{
    const char *name = document ? document->Value("NAME") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QColor GGoogleTranslate::GetTitleColor()
{
    return QColor(Qt::black);
}
