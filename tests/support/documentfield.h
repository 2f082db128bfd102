#pragma once

// A document's value for key as text; empty when there is no document or no such value.

#include "document.h"

#include <QString>

inline QString Field(Document *document, const char *key)
{
    const char *value = document ? document->Value(key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}
