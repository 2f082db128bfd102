#pragma once

#include "geventmanager.h"
#include "webdocument.h"

#include <QString>

// Hands a document to the main window, which shows it in a web tab and owns it from then
// on. The sender is a GWidget, GDialog, GMainWindow or GObject (or derives from one): the
// action records which.
template<class Sender> void PostWebDocument(Sender *sender, Document *document)
{
    GEventManager::Instance()->Post(
        Action(ActionOpenWebDocument, sender, QVariant::fromValue(document)));
}

// Opens an address in a web tab of its own.
template<class Sender> void OpenWebPage(Sender *sender, const QString &url)
{
    auto *page = new WebDocument("webdoc");
    page->SetProperty("url", url);
    PostWebDocument(sender, page);
}
