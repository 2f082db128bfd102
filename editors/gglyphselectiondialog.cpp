#include "gglyphselectiondialog.h"

GGlyphSelectionDialog::GGlyphSelectionDialog(QWidget *parent)
    : GWidget(parent)
{
    setObjectName(QStringLiteral("GGlyphSelectionDialog"));
    resize(190, 216);
}

void GGlyphSelectionDialog::HandleAction(const Action &) {}
