#pragma once

#include "gdialog.h"

namespace Norvane {
class Language;
}
// Stand-in for the language-data download dialog until it is built: the constructor its callers
// use.
class GDownloadDialog : public GDialog
{
    Q_OBJECT

public:
    GDownloadDialog(QWidget *parent, Norvane::Language *language);

    // The language whose data is missing.
    Norvane::Language *language;
};
