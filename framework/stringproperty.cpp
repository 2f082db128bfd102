/*
 * Adapts the generic Property map to text values. The constructor gives the base a copy function
 * (NewText) and a free function (delete[]), so the bag keeps its own copy of each value and
 * releases it on replacement or removal. The char-pointer overloads return MissingArgument for a
 * null key before building a std::string, because constructing one from null is undefined.
 */
#include "stringproperty.h"

#include "commonhelpers.h"

const char *const StringProperty::RawKey = "RAW";
const char *const StringProperty::DelKey = "DEL";

namespace {
const int stringPropertyMetaType = qRegisterMetaType<StringProperty *>("StringProperty*");
} // namespace

StringProperty::StringProperty()
    : Base(&StringProperty::CopyValue, &StringProperty::FreeValue)
{
}

StringProperty::~StringProperty() = default;

char *StringProperty::CopyValue(char *value)
{
    return NewText(value);
}

void StringProperty::FreeValue(char *value)
{
    delete[] value;
}

int StringProperty::Set(const std::string &key, const char *value)
{
    if (!value)
        return MissingArgument;
    // The const_cast only matches the base's char* value type; CopyValue copies the text, so the
    // caller's buffer is never written or kept.
    return Base::Set(key, const_cast<char *>(value));
}

int StringProperty::Set(const char *key, const char *value)
{
    if (!key || !value)
        return MissingArgument;
    return Base::Set(std::string(key), const_cast<char *>(value));
}

int StringProperty::Get(const std::string &key, char *&out) const
{
    return Base::Get(key, out);
}

int StringProperty::Get(const char *key, char *&out) const
{
    if (!key)
        return MissingArgument;
    return Base::Get(std::string(key), out);
}

int StringProperty::Remove(const std::string &key)
{
    return Base::Remove(key);
}

int StringProperty::Remove(const char *key)
{
    if (!key)
        return MissingArgument;
    return Base::Remove(std::string(key));
}

const char *StringProperty::Value(const char *key) const
{
    char *value = nullptr;
    // Any code other than Ok, including MissingArgument for a null key, gives null. The returned
    // pointer is borrowed and becomes invalid once the key is set again or removed.
    return Get(key, value) == Ok ? value : nullptr;
}
