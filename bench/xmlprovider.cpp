// Saving and loading a project-sized file: one root element with N glyph-like children of
// six attributes each and N text elements with CDATA.
#include "xmlprovider.h"
#include "stringproperty.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <vector>

namespace {

// The lists the write callback hands out: g_top for the root level and g_items for the children of
// any bag.
std::list<StringProperty *> g_top;
std::list<StringProperty *> g_items;
int g_read = 0;

// Returns a fresh heap copy on each call: the children when a bag is given, the root list when it
// is null.
std::list<StringProperty *> *write(StringProperty *bag, const char *)
{
    return new std::list<StringProperty *>(bag ? g_items : g_top);
}

StringProperty *create(StringProperty *)
{
    return new StringProperty;
}

// Counts each bag read back and deletes it, since every bag comes from the create callback.
void read(StringProperty *bag, StringProperty *)
{
    ++g_read;
    delete bag;
}

struct Fixture
{
    // Quillora is registered under XMLProvider, and Glyph under Quillora with no write callback.
    // Each bag gets the same six attributes, among them a non-ASCII value and a value with & and
    // quotes that must be escaped. The fixture owns the bags, while g_items only points at them;
    // both globals are reset for each fixture.
    explicit Fixture(int count)
    {
        provider.Register("XMLProvider", "Quillora", create, read, write);
        provider.Register("Quillora", "Glyph", create, read, nullptr);
        root.Set("NAME", "bench");
        g_top = {&root};
        g_items.clear();
        for (int i = 0; i < count; ++i) {
            auto bag = std::make_unique<StringProperty>();
            bag->Set("AREA", " 120 340 180 340 180 410 120 410");
            bag->Set("HieroGlyph", " A1 90 A2 70 G17 40");
            bag->Set("Ancient Greek", " \xCE\xB1 30");
            bag->Set("LINK", "https://example.org/?a=1&b=\"2\"");
            bag->Set("color", "4278190335 4294967295 255");
            bag->Set("opacity", "40 90");
            g_items.push_back(bag.get());
            bags.push_back(std::move(bag));
        }
        path = dir.filePath("bench.qxp").toUtf8();
    }
    XMLProvider provider;
    StringProperty root;
    std::vector<std::unique_ptr<StringProperty>> bags;
    QTemporaryDir dir;
    QByteArray path;
};

void BM_Save(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.provider.Save(fixture.path.constData(), "Quillora"));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Load(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    // Saved once before the loop, so every iteration loads the same file.
    fixture.provider.Save(fixture.path.constData(), "Quillora");
    for (auto _ : state) {
        // g_read counts the bags read and is reset before each load.
        g_read = 0;
        benchmark::DoNotOptimize(fixture.provider.Load(fixture.path.constData(), "Quillora"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Save)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
