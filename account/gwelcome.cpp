#include "gwelcome.h"

#include "geventmanager.h"

namespace {
const int welcomeKinds[] = {ActionDocumentRemoved, ActionProjectOpened, ActionProjectClosed,
                            ActionAccountChanged,  ActionLoginState,    ActionShowAccount};
} // namespace

GWelcome::GWelcome(QWidget *parent)
    : GTab(TabWelcome, nullptr)
{
    if (parent)
        setParent(parent);
    setObjectName(QStringLiteral("GWelcome"));
    for (int kind : welcomeKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GWelcome::~GWelcome()
{
    for (int kind : welcomeKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
}

void GWelcome::HandleAction(const Action &) {}

void GWelcome::SetLayerVisible(int, bool) {}

void GWelcome::SetLanguage(Norvane::Language *) {}

QString GWelcome::GetTitle()
{
    return tr("Welcome");
}

QColor GWelcome::GetTitleColor()
{
    return QColor(Qt::black);
}
