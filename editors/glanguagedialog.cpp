#include "glanguagedialog.h"

GLanguageDialog::GLanguageDialog(QWidget *parent)
    : GWidget(parent)
{
    setObjectName(QStringLiteral("GLanguageDialog"));
    resize(190, 237);
}

void GLanguageDialog::HandleAction(const Action &) {}
