#pragma once

#include "exportedwebdoc.h"

// The maker's upload page with the exported files to publish ("url", "htmlPath", "imgPath",
// "spritePath", "keywords", "token").
class PublishWebDoc : public ExportedWebDoc
{
public:
    PublishWebDoc();
};
