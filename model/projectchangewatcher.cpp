/*
 * Watches the event bus for the document-changing actions in ChangeKinds and turns each one into a
 * project change mark. The constructor subscribes to every kind and the destructor unsubscribes
 * from the same list, so a kind added to the array is covered both ways; HandleAction does not
 * look at which action arrived.
 */
#include "projectchangewatcher_p.h"

#include "geventmanager.h"
#include "project.h"

namespace {
// Results that land in a document and edits that views announce on the bus.
const int ChangeKinds[] = {
    ActionGlyphMoved,          ActionGlyphCommitted,    ActionWordMoved,
    ActionWordSaved,           ActionWordDeleted,       ActionLinkWord,
    ActionRemoveGlyphFromWord, ActionRemoveAreaImage,   ActionAddGlyphs,
    ActionGlyphDeleted,        ActionAddWords,          ActionWordDropped,
    ActionAddTranslation,      ActionRemoveTranslation, ActionTranslationResized,
    ActionTranslationEdited,   ActionDeleteSelected,    ActionTextErased,
    ActionAreaTranslated,
};
} // namespace

ProjectChangeWatcher::ProjectChangeWatcher()
{
    for (int kind : ChangeKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

ProjectChangeWatcher::~ProjectChangeWatcher()
{
    for (int kind : ChangeKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
}

void ProjectChangeWatcher::HandleAction(const Action &)
{
    Project::MarkChanged();
}
