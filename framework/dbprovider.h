#pragma once

#include <list>

class StringProperty;

// Abstract base of the named data providers (the project and settings files are read and
// written through one). Every provider registers itself in a process-wide list on
// construction, so users only need to know its name.
class DBProvider
{
public:
    // An element's callbacks. Every bag is a StringProperty or derived from one.
    // create: (parent bag) -> new bag for the element, or null to skip it.
    using CreateCallback = StringProperty *(*)(StringProperty *parent);
    // read: (bag, parent bag), called once the element's children have been read; it decides
    // what becomes of the bag.
    using ReadCallback = void (*)(StringProperty *bag, StringProperty *parent);
    // write: (bag, child tag) -> a new list of bags to write as elements of that child tag,
    // or null. The writer deletes the list, and each bag that carries "DEL".
    using WriteCallback
        = std::list<StringProperty *> *(*)(StringProperty *bag, const char *childTag);

    explicit DBProvider(const char *name);
    virtual ~DBProvider();

    DBProvider(const DBProvider &) = delete;
    DBProvider &operator=(const DBProvider &) = delete;

    const char *GetName() const { return m_name; }

    // The first provider registered under the name (byte comparison), or null.
    static DBProvider *Find(const char *name);
    // Deletes every registered provider (shutdown).
    static void ReleaseAll();

    virtual int Register(const char *parentTag, const char *tag, CreateCallback create,
                         ReadCallback read, WriteCallback write)
        = 0;
    virtual int Save(const char *path, const char *tag) = 0;
    virtual int Load(const char *path, const char *tag) = 0;

private:
    const char *m_name;
};
