// Feeds arbitrary bytes to the XML reader. Whatever it accepts must survive a write and a
// second read unchanged: the writer may never produce a file the reader refuses.
#include "stringproperty.h"
#include "xmlprovider.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// One element as the reader delivered it: its tag, the bag made for it, and the parent bag the
// reader passed.
struct Record
{
    std::string tag;
    StringProperty *bag;
    StringProperty *parent;
};

// g_bags owns every bag create makes, and g_read logs reads in order. g_top and g_children are
// what write hands back to SaveData.
std::vector<std::unique_ptr<StringProperty>> g_bags;
std::vector<Record> g_read;
std::list<StringProperty *> g_top;
std::map<StringProperty *, std::map<std::string, std::list<StringProperty *>>> g_children;

StringProperty *create(StringProperty *)
{
    g_bags.push_back(std::make_unique<StringProperty>());
    return g_bags.back().get();
}

template<const char *Tag> void read(StringProperty *bag, StringProperty *parent)
{
    g_read.push_back({Tag, bag, parent});
}

// A null bag asks for the top-level list. Otherwise the bag's list for childTag is returned as a
// fresh copy, or null when the bag has no children of that tag.
std::list<StringProperty *> *write(StringProperty *bag, const char *childTag)
{
    if (!bag)
        return new std::list<StringProperty *>(g_top);
    auto it = g_children.find(bag);
    if (it == g_children.end())
        return nullptr;
    auto list = it->second.find(childTag);
    return list == it->second.end() ? nullptr : new std::list<StringProperty *>(list->second);
}

const char RootTag[] = "Root";
const char ItemTag[] = "Item";
const char NoteTag[] = "Note";

// Registration happens once per process. Note is registered under both Item and Root, so one tag
// can be read at two kinds of parent.
XMLProvider *Provider()
{
    static XMLProvider *provider = [] {
        auto *p = new XMLProvider;
        p->Register("XMLProvider", RootTag, create, read<RootTag>, write);
        p->Register(RootTag, ItemTag, create, read<ItemTag>, write);
        p->Register(ItemTag, NoteTag, create, read<NoteTag>, write);
        p->Register(RootTag, NoteTag, create, read<NoteTag>, write);
        return p;
    }();
    return provider;
}

using Snapshot = std::vector<std::pair<std::string, std::map<std::string, std::string>>>;

// Reduces each read element to its tag and key/value map.
Snapshot Take()
{
    Snapshot out;
    for (const Record &r : g_read) {
        std::map<std::string, std::string> values;
        for (const auto &entry : *r.bag) {
            // The writer leaves out keys whose escaped name is longer than parsers take.
            if (XMLProvider::EncodeName(entry.first).size() <= XMLProvider::MaxNameLength)
                values[entry.first] = entry.second;
        }
        out.emplace_back(r.tag, values);
    }
    // The writer groups children by tag, so only the multiset of elements is compared.
    std::sort(out.begin(), out.end());
    return out;
}

void Reset()
{
    g_read.clear();
    g_bags.clear();
    g_top.clear();
    g_children.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XMLProvider *provider = Provider();
    Reset();
    const int result
        = provider->LoadData(QByteArray(reinterpret_cast<const char *>(data), int(size)), RootTag);
    // A refused input ends the run after its partial reads are cleared.
    if (result != 0) {
        Reset();
        return 0;
    }
    const Snapshot first = Take();

    // Rebuild the tree that was read and write it out again.
    for (const Record &r : g_read) {
        // Root elements go to the top-level list, and other elements go under their parent grouped
        // by tag. A non-root record with a null parent is left out of the rewrite.
        if (r.tag == RootTag)
            g_top.push_back(r.bag);
        else if (r.parent)
            g_children[r.parent][r.tag].push_back(r.bag);
    }
    QByteArray written;
    if (provider->SaveData(RootTag, &written) != 0)
        abort();
    // The first read's bags move into keep and stay alive until the function returns, since g_top
    // and g_children still point at them. The moved-from vector is cleared so that only the second
    // read's bags collect in it.
    const std::vector<std::unique_ptr<StringProperty>> keep = std::move(g_bags);
    g_read.clear();
    g_bags.clear();
    if (provider->LoadData(written, RootTag) != 0) {
        fprintf(stderr, "written file refused:\n%s\n", written.constData());
        abort();
    }
    // Both reads must yield the same sorted elements with the same keys and values. On a
    // difference, both sides are printed before aborting.
    if (Take() != first) {
        fprintf(stderr, "re-read differs; written:\n%s\n", written.constData());
        for (const auto &e : first)
            for (const auto &v : e.second)
                fprintf(stderr, "first %s %s=[%s]\n", e.first.c_str(), v.first.c_str(),
                        v.second.c_str());
        for (const auto &e : Take())
            for (const auto &v : e.second)
                fprintf(stderr, "second %s %s=[%s]\n", e.first.c_str(), v.first.c_str(),
                        v.second.c_str());
        abort();
    }
    // Frees the second read's bags and the lists; the first read's bags go when keep leaves scope.
    Reset();
    return 0;
}
