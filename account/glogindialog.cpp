#include "glogindialog.h"

#include "geventmanager.h"

namespace {
const int loginKinds[]
    = {ActionTabChanged, ActionLanguageChosen, ActionAccountChanged, ActionLoginState};
} // namespace

GLoginDialog::GLoginDialog(QWidget *parent)
    : GWidget(parent)
{
    setObjectName(QStringLiteral("GLoginDialog"));
    resize(190, 281);
    for (int kind : loginKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GLoginDialog::~GLoginDialog()
{
    for (int kind : loginKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
}

void GLoginDialog::HandleAction(const Action &) {}
