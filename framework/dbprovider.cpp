/*
 * Keeps a process-wide list of named providers. Each provider adds itself on construction and
 * removes itself on destruction. Find looks providers up by name, and ReleaseAll deletes whatever
 * is left.
 */
#include "dbprovider.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char *, DBProvider *>> &Providers()
{
    // A function-local static is built on first use, so providers constructed during static
    // initialisation in other files find it ready.
    static std::vector<std::pair<const char *, DBProvider *>> list;
    return list;
}

} // namespace

DBProvider::DBProvider(const char *name)
    : m_name(name)
{
    // Only the pointer to the name is kept, so the caller's text must outlive the provider.
    Providers().emplace_back(name, this);
}

DBProvider::~DBProvider()
{
    auto &list = Providers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->second == this) {
            list.erase(it);
            break;
        }
    }
}

DBProvider *DBProvider::Find(const char *name)
{
    if (!name)
        return nullptr;
    for (const auto &entry : Providers()) {
        // Entries with a null name are skipped, and with duplicate names the earliest registration
        // wins.
        if (entry.first && std::strcmp(entry.first, name) == 0)
            return entry.second;
    }
    return nullptr;
}

void DBProvider::ReleaseAll()
{
    // Each destructor removes its own entry; take the last one until none is left.
    auto &list = Providers();
    // Each delete shrinks the list through the destructor, so the loop ends once every provider is
    // gone.
    while (!list.empty())
        delete list.back().second;
}
