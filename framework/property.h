#pragma once

#include "gcobject.h"

#include <map>
#include <type_traits>

// A sorted keyed store with two hooks: the copy hook decides what Set keeps of a value,
// the free hook releases every value that leaves the bag (replaced, removed, cleared,
// destroyed). Values produced by the copy hook are owned by the bag.
//
// Keys keep the natural order of K: std::string compares byte by byte as unsigned
// characters (upper case before lower case), and `const char*` keys compare by address,
// so bags keyed by static strings never confuse two equal texts stored apart.
template<class K, class V> class Property : public GCobject
{
public:
    using CopyHook = V (*)(V);
    using FreeHook = void (*)(V);
    using Map = std::map<K, V>;
    using const_iterator = typename Map::const_iterator;

    enum : int {
        Ok = 0,
        MissingArgument = 0x10000,
        Replaced = 0x20000,
        NotFound = 0x30000,
    };

    explicit Property(CopyHook copy = nullptr, FreeHook free = nullptr)
        : m_copy(copy)
        , m_free(free)
    {
    }
    ~Property() override { Clear(); }

    // Values are owned through the hooks: a member-wise copy would free them twice.
    Property(const Property &) = delete;
    Property &operator=(const Property &) = delete;

    // Stores the (copied) value; 0 for a new key, 0x20000 when an old value was replaced.
    int Set(const K &key, const V &value)
    {
        if constexpr (std::is_pointer_v<V>) {
            // The copy hook reads through the pointer: a null value has nothing to copy.
            if (m_copy && !value)
                return MissingArgument;
        }
        auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            m_entries.emplace(key, Take(value));
            return Ok;
        }
        V stored = Take(value);
        V old = it->second;
        it->second = stored;
        Release(old);
        return Replaced;
    }

    // Lends the stored value itself; the output is untouched when the key is absent.
    int Get(const K &key, V &out) const
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return NotFound;
        out = it->second;
        return Ok;
    }

    int Remove(const K &key)
    {
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return NotFound;
        V old = it->second;
        m_entries.erase(it);
        Release(old);
        return Ok;
    }

    void Clear()
    {
        // Empty the map first so a free hook never sees a half-cleared bag.
        Map old;
        old.swap(m_entries);
        for (auto &entry : old)
            Release(entry.second);
    }

    bool Contains(const K &key) const { return m_entries.find(key) != m_entries.end(); }
    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }

    // Walk in key order.
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const Map &Entries() const { return m_entries; }

    CopyHook GetCopyHook() const { return m_copy; }
    FreeHook GetFreeHook() const { return m_free; }

private:
    V Take(const V &value) const { return m_copy ? m_copy(value) : value; }
    void Release(V value) const
    {
        if (m_free)
            m_free(value);
    }

    CopyHook m_copy;
    FreeHook m_free;
    Map m_entries;
};
