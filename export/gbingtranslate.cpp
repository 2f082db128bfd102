#include "gbingtranslate.h"

#include "document.h"

GBingTranslate::GBingTranslate(QWidget *parent, Document *document)
    : GTab(TabBingTranslate, document)
{
    if (parent)
        setParent(parent);
}

void GBingTranslate::HandleAction(const Action &) {}

void GBingTranslate::SetLayerVisible(int, bool) {}

void GBingTranslate::SetLanguage(Norvane::Language *) {}

QString GBingTranslate::GetTitle()
{
    const char *name = document ? document->Value("NAME") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QColor GBingTranslate::GetTitleColor()
{
    return QColor(Qt::black);
}
