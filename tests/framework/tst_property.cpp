/*
 * Exercises the Property key-value container in three forms: StringProperty, a pointer-valued bag
 * with counting copy and free hooks, and a bag keyed by const char* that holds QVariant values.
 * The counting hooks log every copy and every freed value in file-scope state. init resets that
 * state before each test function, so each test counts from zero. The tests cover hook calls
 * across Set, replace, Remove, Clear and destruction. They also cover the codes returned for new,
 * replaced, missing and null entries, iteration order by key bytes, and registration with Qt's
 * meta-type system.
 */
#include "stringproperty.h"

#include <QVariant>
#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Hooks that count: a copy hands out a fresh heap int, a free records the value it got.
int g_copies = 0;
// Values in the order the free hook received them, so tests can check both which entries were
// released and in what order.
std::vector<int> g_freed;

// Copy hook: returns a new heap int holding the same number, so the bag's storage is distinct from
// the caller's pointer.
int *countingCopy(int *value)
{
    ++g_copies;
    return new int(*value);
}

// Logs the value before deleting it, because it can't be read after delete.
void countingFree(int *value)
{
    g_freed.push_back(*value);
    delete value;
}

using CountingBag = Property<std::string, int *>;

// Collects keys in the bag's own iteration order; each entry is a pair whose first member is the
// key.
std::vector<std::string> keysOf(const StringProperty &bag)
{
    std::vector<std::string> keys;
    for (const auto &entry : bag)
        keys.push_back(entry.first);
    return keys;
}

} // namespace

class tst_Property : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so counts from one test never carry into the next.
    void init()
    {
        g_copies = 0;
        g_freed.clear();
    }

    // Trace: two inserts copy twice, and the two replacements of "a" free 1 and then 3.
    // Remove("b") frees 2, and Clear frees 4 and 1 in key order "a", "c". The destructor frees the
    // final 2, for six copies and six frees.
    void hooksCountOverLifetime()
    {
        int one = 1, two = 2, three = 3, four = 4;
        {
            CountingBag bag(&countingCopy, &countingFree);
            QCOMPARE(bag.Set("a", &one), 0);
            QCOMPARE(bag.Set("b", &two), 0);
            QCOMPARE(g_copies, 2);
            QVERIFY(g_freed.empty());

            // Replacing twice frees each replaced value exactly once.
            QCOMPARE(bag.Set("a", &three), 0x20000);
            QCOMPARE(bag.Set("a", &four), 0x20000);
            QCOMPARE(g_freed, (std::vector<int>{1, 3}));

            int *stored = nullptr;
            QCOMPARE(bag.Get("a", stored), 0);
            QVERIFY(stored != &four); // a copy, not the caller's pointer
            QCOMPARE(*stored, 4);

            QCOMPARE(bag.Remove("b"), 0);
            QCOMPARE(g_freed, (std::vector<int>{1, 3, 2}));
            // A second Remove of the same key reports 0x30000 and frees nothing.
            QCOMPARE(bag.Remove("b"), 0x30000);
            QCOMPARE(int(g_freed.size()), 3);

            QCOMPARE(bag.Set("c", &one), 0);
            bag.Clear();
            QVERIFY(bag.IsEmpty());
            QCOMPARE(g_freed, (std::vector<int>{1, 3, 2, 4, 1})); // cleared in key order
            QCOMPARE(bag.Set("d", &two), 0);
        }
        // The destructor releases what is left, once.
        QCOMPARE(g_copies, 6);
        QCOMPARE(g_freed, (std::vector<int>{1, 3, 2, 4, 1, 2}));
    }

    // With no hooks the bag stores the caller's pointer as given and never copies or frees it.
    void noHooksStoresValueItself()
    {
        int one = 1;
        CountingBag bag;
        QCOMPARE(bag.Set("a", &one), 0);
        int *out = nullptr;
        QCOMPARE(bag.Get("a", out), 0);
        QCOMPARE(out, &one);
        QCOMPARE(bag.Remove("a"), 0);
        QCOMPARE(g_copies, 0);
        QVERIFY(g_freed.empty());
    }

    // A failed Get must not write its output argument, so the sentinel pointer has to survive each
    // miss.
    void missingKeyLeavesOutputUntouched()
    {
        StringProperty bag;
        bag.Set("PATH", "/tmp");
        char sentinel[] = "untouched";
        char *out = sentinel;
        QCOMPARE(bag.Get("Path", out), 0x30000); // keys are case-sensitive
        QCOMPARE(out, static_cast<char *>(sentinel));
        QCOMPARE(bag.Get(std::string("NAME"), out), 0x30000);
        QCOMPARE(out, static_cast<char *>(sentinel));
        QCOMPARE(bag.Remove("NAME"), 0x30000);
        QCOMPARE(bag.Count(), 1);
    }

    // Changing the caller's buffer after Set leaves the stored text alone, so the bag keeps its
    // own copy of the characters.
    void stringBagCopiesValues()
    {
        StringProperty bag;
        char text[] = "first";
        QCOMPARE(bag.Set("NAME", text), 0);
        text[0] = 'X';
        QCOMPARE(bag.Value("NAME"), "first");
        QVERIFY(bag.Value("NAME") != text);

        QCOMPARE(bag.Set(std::string("NAME"), "second"), 0x20000);
        QCOMPARE(bag.Value("NAME"), "second");

        // The empty text is a valid key and a valid value; case makes distinct keys.
        QCOMPARE(bag.Set("", ""), 0);
        QCOMPARE(bag.Value(""), "");
        QCOMPARE(bag.Set("Name", "third"), 0);
        QCOMPARE(bag.Count(), 3);
    }

    void nullArgumentsRefused_data()
    {
        QTest::addColumn<bool>("nullKey");
        QTest::addColumn<bool>("nullValue");
        QTest::newRow("null key") << true << false;
        QTest::newRow("null value") << false << true;
        QTest::newRow("both null") << true << true;
    }

    // Each row passes a null key, a null value or both; Set answers 0x10000 and stores nothing.
    void nullArgumentsRefused()
    {
        QFETCH(bool, nullKey);
        QFETCH(bool, nullValue);
        StringProperty bag;
        const char *key = nullKey ? nullptr : "KEY";
        const char *value = nullValue ? nullptr : "value";
        QCOMPARE(bag.Set(key, value), 0x10000);
        QVERIFY(bag.IsEmpty());

        // Through the template itself too: the copy hook would read a null value.
        Property<std::string, char *> &base = bag;
        QCOMPARE(base.Set("KEY", nullptr), 0x10000);
        QVERIFY(bag.IsEmpty());

        char *out = nullptr;
        QCOMPARE(bag.Get(static_cast<const char *>(nullptr), out), 0x10000);
        QCOMPARE(bag.Remove(static_cast<const char *>(nullptr)), 0x10000);
    }

    // Keys sort by raw byte value, so every uppercase ASCII key comes before every lowercase one.
    void walkIsByteOrder()
    {
        StringProperty bag;
        for (const char *key : {"color", "AREA", "border", "LINK", "opacity", "DEL", "PATH"})
            bag.Set(key, "Y");
        QCOMPARE(keysOf(bag), (std::vector<std::string>{"AREA", "DEL", "LINK", "PATH", "border",
                                                        "color", "opacity"}));

        // Bytes above 0x7f (UTF-8 lead bytes) sort after ASCII, and a prefix comes first.
        StringProperty utf8;
        utf8.Set("\xc3\xa9t\xc3\xa9", "1");
        utf8.Set("z", "1");
        utf8.Set("zz", "1");
        QCOMPARE(keysOf(utf8), (std::vector<std::string>{"z", "zz", "\xc3\xa9t\xc3\xa9"}));
    }

    // With const char* keys, two equal strings at different addresses are distinct keys. A lookup
    // with keyB misses and leaves out unchanged, and setting keyB adds a second entry.
    void pointerKeysCompareByAddress()
    {
        static const char keyA[] = "gGlyphSettings";
        static char keyB[] = "gGlyphSettings";
        QVERIFY(static_cast<const void *>(keyA) != static_cast<const void *>(keyB));

        Property<const char *, QVariant> bag;
        QCOMPARE(bag.Set(keyA, QVariant(1)), 0);
        QVariant out(42);
        QCOMPARE(bag.Get(keyB, out), 0x30000);
        QCOMPARE(out, QVariant(42));
        QCOMPARE(bag.Set(keyB, QVariant(2)), 0);
        QCOMPARE(bag.Count(), 2);
        QCOMPARE(bag.Get(keyA, out), 0);
        QCOMPARE(out, QVariant(1));
    }

    // Both pointer types must be registered under these names for a StringProperty* to round-trip
    // through QVariant.
    void metatypes()
    {
        QCOMPARE(QMetaType::type("GCobject*"), qMetaTypeId<GCobject *>());
        QCOMPARE(QMetaType::type("StringProperty*"), qMetaTypeId<StringProperty *>());

        StringProperty *bag = new StringProperty;
        // DelKey addresses the entry later read back as "DEL".
        bag->Set(StringProperty::DelKey, "Y");
        QVariant payload = QVariant::fromValue(bag);
        QCOMPARE(payload.typeName(), "StringProperty*");
        StringProperty *back = payload.value<StringProperty *>();
        QCOMPARE(back, bag);
        QCOMPARE(back->Value("DEL"), "Y");
        delete static_cast<GCobject *>(back); // deleted through the collectable root
    }
};

QTEST_GUILESS_MAIN(tst_Property)
#include "tst_property.moc"
