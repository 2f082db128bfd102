/*
 * Tests a tab's ownership of its document and its lazy loading, using FakeTab, which fills in the
 * abstract members and counts Load calls. CountedDocument bumps a global counter when it is
 * destroyed, so each test can see exactly when the tab deleted a document. init resets that
 * counter before every slot. The tests cover deletion on tab destruction, replacement through
 * SetDocument, documents the tab does not own, documents deleted by someone else, and
 * GetItemsInArea.
 */
#include "gtab.h"
#include "webdocument.h"

#include <QtTest>

namespace {

// Reset in init, which QtTest calls before each test function, so every slot counts only its own
// deletions.
int g_documentsDeleted = 0;

struct CountedDocument : WebDocument
{
    CountedDocument()
        : WebDocument("webdoc")
    {
    }
    ~CountedDocument() override { ++g_documentsDeleted; }
};

// The smallest page: counts its loads.
class FakeTab : public GTab
{
public:
    using GTab::GTab;
    void SetLayerVisible(int, bool) override {}
    void SetLanguage(Norvane::Language *) override {}
    QString GetTitle() override { return QStringLiteral("fake"); }
    QColor GetTitleColor() override { return Qt::black; }
    void HandleAction(const Action &) override {}
    // Calls the base Load after counting, so the tab's own loading, including setting its loaded
    // flag, still happens.
    void Load() override
    {
        ++loads;
        GTab::Load();
    }
    int loads = 0;
};

} // namespace

class tst_GTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { g_documentsDeleted = 0; }
    void ownsItsDocument();
    void lazyLoad();
    void setDocument();
    void documentNotOwned();
    void documentDeletedElsewhere();
    void itemsInAreaEmptiesTheList();
};

void tst_GTab::ownsItsDocument()
{
    {
        FakeTab empty(TabWebPage, nullptr);
        QVERIFY(!empty.GetDocument());
        QVERIFY(!empty.parent());
    }
    QCOMPARE(g_documentsDeleted, 0);

    auto *document = new CountedDocument;
    {
        FakeTab tab(TabWebPage, document);
        QCOMPARE(tab.kind, int(TabWebPage));
        QCOMPARE(tab.GetDocument(), document);
        QCOMPARE(document->GetTab(), &tab);
        // A new tab owns the document it is given and stays unloaded until it is first activated.
        QVERIFY(tab.ownsDocument);
        QVERIFY(!tab.loaded);
    }
    // Destroying the owning tab deletes its document exactly once.
    QCOMPARE(g_documentsDeleted, 1);
}

void tst_GTab::lazyLoad()
{
    FakeTab tab(TabImageDocument, nullptr);
    // Activation loads lazily: an inactive tab never loads, and activating again after the first
    // time does not load again.
    tab.SetActive(false);
    QCOMPARE(tab.loads, 0);
    tab.SetActive(true);
    tab.SetActive(false);
    tab.SetActive(true);
    QCOMPARE(tab.loads, 1);
    QVERIFY(tab.loaded);
}

void tst_GTab::setDocument()
{
    auto *first = new CountedDocument;
    FakeTab tab(TabWebPage, first);
    auto *second = new CountedDocument;
    // Setting a new document deletes the old owned one, points the new one back at the tab and
    // marks the tab as loaded.
    tab.SetDocument(second);
    QCOMPARE(g_documentsDeleted, 1);
    QCOMPARE(tab.GetDocument(), second);
    QCOMPARE(second->GetTab(), &tab);
    QVERIFY(tab.loaded);
    tab.SetActive(true);
    QCOMPARE(tab.loads, 0); // counts as loaded already

    // Taking the same document again keeps it alive.
    tab.SetDocument(second);
    QCOMPARE(g_documentsDeleted, 1);
    QCOMPARE(tab.GetDocument(), second);

    // Setting null deletes the current owned document.
    tab.SetDocument(nullptr);
    QCOMPARE(g_documentsDeleted, 2);
    QVERIFY(!tab.GetDocument());
}

void tst_GTab::documentNotOwned()
{
    CountedDocument document;
    {
        FakeTab tab(TabWebPage, &document);
        // Ownership is cleared before the tab is destroyed, so the tab's destructor must leave the
        // stack document alone.
        tab.ownsDocument = false;
        QCOMPARE(document.GetTab(), &tab);
    }
    // The document outlives the tab and no longer points at it.
    QCOMPARE(g_documentsDeleted, 0);
    QVERIFY(!document.GetTab());
}

void tst_GTab::documentDeletedElsewhere()
{
    auto *document = new CountedDocument;
    {
        FakeTab tab(TabWebPage, document);
        delete document; // e.g. its project removed it
        QCOMPARE(g_documentsDeleted, 1);
        // The tab notices the deletion and drops its pointer, so its own destructor does not
        // delete the document a second time.
        QVERIFY(!tab.GetDocument());
    }
    QCOMPARE(g_documentsDeleted, 1);
}

void tst_GTab::itemsInAreaEmptiesTheList()
{
    FakeTab tab(TabWebPage, nullptr);
    // The list starts with a dummy pointer that is never dereferenced, only so the test can show
    // that the call empties the list.
    std::list<GGraphicsItem *> items{reinterpret_cast<GGraphicsItem *>(0x10)};
    tab.GetItemsInArea(QRectF(0, 0, 10, 10), 1, items);
    QVERIFY(items.empty());
}

QTEST_MAIN(tst_GTab)
#include "tst_gtab.moc"
