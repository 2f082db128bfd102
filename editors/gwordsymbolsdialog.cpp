#include "gwordsymbolsdialog.h"

GWordSymbolsDialog::GWordSymbolsDialog(QWidget *parent)
    : GWidget(parent)
{
    setObjectName(QStringLiteral("GWordSymbolsDialog"));
    resize(190, 520);
}

void GWordSymbolsDialog::HandleAction(const Action &) {}
