#pragma once

#include "document.h"

#include <QString>

#include <string>

// A web page a tab shows in the browser: never part of a project, never saved, owned by
// its tab. "url" is the address the tab loads; other keys carry what the page's tab needs.
class WebDocument : public Document
{
public:
    explicit WebDocument(const char *type);
    ~WebDocument() override;

    Document *IsA(const char *type) override;
    // Stores the value's UTF-8 text: 0 for a new key, 0x20000 when a value was replaced.
    virtual int SetProperty(const char *key, const QString &value);

private:
    std::string m_typeName; // a copy: the bag's "type" may be changed by SetProperty
};
