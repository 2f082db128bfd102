#include "gdownloaddialog.h"

GDownloadDialog::GDownloadDialog(QWidget *parent, Norvane::Language *language)
    : GDialog(parent)
    , language(language)
{
    setObjectName(QStringLiteral("GDownloadDialog"));
}
