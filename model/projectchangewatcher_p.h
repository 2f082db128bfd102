#pragma once

#include "gobject.h"

// Listens on the event bus for the actions that change a document's contents and marks the
// current project as changed, so closing asks before the work is lost.
class ProjectChangeWatcher : public GObject
{
    Q_OBJECT

public:
    ProjectChangeWatcher();
    ~ProjectChangeWatcher() override;

public Q_SLOTS:
    void HandleAction(const Action &action) override;
};
