#pragma once

class Document;
class GTab;
class GTabBar;

// Chooses the page that shows a document, by the document's type, and keeps the two online
// translator pages single: a second Google or Bing document goes to the page already open.
class GTabViewManager
{
public:
    static GTabViewManager *Instance();

    virtual ~GTabViewManager() = default;

    // A new page (without parent) for the document, the reused translator page, or null for
    // a type no page serves. A page made for a document of a project never owns it.
    virtual GTab *CreateView(Document *document, GTabBar *tabBar);
};
