#include "gaboutdialog.h"

GAboutDialog::GAboutDialog(QWidget *parent)
    : GDialog(parent)
{
    setObjectName(QStringLiteral("GAboutDialog"));
}
