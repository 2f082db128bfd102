#pragma once

#include "property.h"

#include <QMetaType>
#include <string>

// The string bag: text keys, zero-terminated UTF-8 text values. It never keeps a caller's
// pointer: Set stores a fresh copy and frees the value it replaces. Base of the project,
// the documents, the settings and the project-file storages, whose keys become attributes.
class StringProperty : public Property<std::string, char *>
{
public:
    using Base = Property<std::string, char *>;

    // Keys with a fixed meaning to the project-file writer and reader.
    static const char *const RawKey; // "RAW": the element's CDATA text
    static const char *const DelKey; // "DEL": delete the bag once its element is written

    StringProperty();
    ~StringProperty() override;

    static char *CopyValue(char *value);
    static void FreeValue(char *value);

    // Set refuses a null key or value with 0x10000; otherwise 0 (new) or 0x20000 (replaced).
    int Set(const std::string &key, const char *value);
    int Set(const char *key, const char *value);
    // Get lends the stored text; 0x30000 (0x10000 for a null key) leaves the output untouched.
    int Get(const std::string &key, char *&out) const;
    int Get(const char *key, char *&out) const;
    int Remove(const std::string &key);
    int Remove(const char *key);

    // The stored text or null; borrowed like Get's output.
    const char *Value(const char *key) const;
};

Q_DECLARE_METATYPE(StringProperty *)
