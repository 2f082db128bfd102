#pragma once

#include "webdocument.h"

// An exported HTML page with its picture and sprite sheet ("htmlPath", "imgPath", "spritePath").
class ExportedWebDoc : public WebDocument
{
public:
    ExportedWebDoc();

protected:
    explicit ExportedWebDoc(const char *type);
};
