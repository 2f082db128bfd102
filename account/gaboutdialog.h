#pragma once

#include "gdialog.h"

// Stand-in for the about box until it is built: the constructor its callers use.
class GAboutDialog : public GDialog
{
    Q_OBJECT

public:
    explicit GAboutDialog(QWidget *parent);
};
