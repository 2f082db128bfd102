#include "gaccountsettings.h"

GAccountSettings::GAccountSettings(QWidget *parent, int page)
    : GDialog(parent)
    , page(page < 0 || page > 3 ? 3 : page)
{
    setObjectName(QStringLiteral("GAccountSettings"));
}
