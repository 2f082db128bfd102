#include "gtranslationdialog.h"

GTranslationDialog::GTranslationDialog(QWidget *parent)
    : GWidget(parent)
{
    setObjectName(QStringLiteral("GTranslationDialog"));
    resize(190, 194);
}

void GTranslationDialog::HandleAction(const Action &) {}
