#pragma once

// Deletes what is handed over for deferred deletion (a closed project's documents), as the
// main window does.

#include "action.h"
#include "gcobject.h"
#include "geventmanager.h"
#include "gobject.h"

class Collector : public GObject
{
public:
    Collector() { GEventManager::Instance()->Subscribe(ActionDeleteLater, this); }
    ~Collector() override { GEventManager::Instance()->Unsubscribe(ActionDeleteLater, this); }
    void HandleAction(const Action &action) override
    {
        if (action.kind == ActionDeleteLater)
            delete action.data.value<GCobject *>();
    }
};
