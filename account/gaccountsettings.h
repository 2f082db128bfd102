#pragma once

#include "gdialog.h"

// Stand-in for the settings dialog of the account until it is built: the constructor its callers
// use.
class GAccountSettings : public GDialog
{
    Q_OBJECT

public:
    GAccountSettings(QWidget *parent, int page);

    // The page it opens on; 3 for an index out of range.
    int page;
};
