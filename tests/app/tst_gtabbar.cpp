/*
 * Unit tests of the tab bar that holds the program's pages, run without a window. Each test gets a
 * fresh GTabBar and adds RecordingPage pages or has pages made from documents. It sends the bar
 * actions directly with HandleAction or posts them through GEventManager and delivers them with
 * Settle. It then checks the pages' recorded events, the actions a Listener caught, and which
 * documents were deleted. Pages the bar hands to deferred deletion are gathered by Drop and
 * deleted in cleanup, and tests that need documents open a project in a temporary directory and
 * close it before they end.
 */
#include "apptestsupport.h"
#include "collector.h"
#include "exportedimage.h"
#include "gdownloaddialog.h"
#include "glyphdocument.h"
#include "gselectitem.h"
#include "gtabbar.h"
#include "gtabviewmanager.h"
#include "gtabwidget.h"
#include "gtranslationdialog.h"
#include "pageaccess.h"
#include "project.h"
#include "projectdocument.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qlanguage.h"
#include "startup.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Delivers posted events twice, so that events posted while the first round is handled are
// delivered too before the test checks anything.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Release function handed to GEventManager::Post with a payload holding a void pointer to an int;
// each call adds one to that int, so routesByTarget can count how often the payload was freed.
void FreeCounted(QVariant *data)
{
    ++*static_cast<int *>(data->value<void *>());
}

// A glyph that tells when it goes.
class CountedGlyph : public qGlyph
{
public:
    explicit CountedGlyph(int *deleted)
        : deleted(deleted)
    {
    }
    // The counter belongs to the test; each destroyed glyph adds one, so a chain of two linked
    // with SetNext brings it to 2 only when the whole chain is freed.
    ~CountedGlyph() override { ++*deleted; }

    int *deleted;
};

} // namespace

class tst_GTabBar : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and destroyed first in cleanup, so each test starts with a new bar.
    std::unique_ptr<GTabBar> tabs;
    // Pages the bar handed to deferred deletion, collected by Drop; cleanup deletes them after the
    // bar is gone.
    QList<GTab *> dropped;

    // Hands the page to the bar with AddTab; by default it is an image page with no document.
    RecordingPage *AddPage(Document *document = nullptr, int kind = TabImageDocument)
    {
        auto *page = new RecordingPage(kind, document);
        tabs->AddTab(page);
        return page;
    }
    // Pages handed to the deferred deletion are no longer the tab bar's.
    void Drop(Listener &listener)
    {
        // Only ActionDeleteLater actions name a page to drop; qobject_cast gives null for a
        // payload that is not a GTab, and qDeleteAll later skips such a null entry.
        for (const Action &a : qAsConst(listener.received)) {
            if (a.kind == ActionDeleteLater)
                dropped << qobject_cast<GTab *>(a.data.value<QObject *>());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps the test's settings and data out of the user's standard locations.
        QStandardPaths::setTestModeEnabled(true);
        // Downloads go to a closed loopback port.
        qputenv("QUILLORA_TESSDATA_URL", "https://127.0.0.1:1/tessdata/");
        // CreateView maps document type names such as webdoc or bing to page kinds through these
        // registrations.
        Startup::RegisterDocumentTypes();
    }

    void init() { tabs = std::make_unique<GTabBar>(); }

    void cleanup()
    {
        // The bar goes before the dropped pages are deleted, and Settle then delivers whatever
        // either posted while being torn down.
        tabs.reset();
        qDeleteAll(dropped);
        dropped.clear();
        Settle();
    }

    // A new bar holds exactly one tab, the welcome page, which shows no close button and ignores a
    // close request for index 0.
    void welcomeComesFirstAndStays()
    {
        QCOMPARE(tabs->TabWidget()->count(), 1);
        GTab *welcome = tabs->CurrentTab();
        QVERIFY(welcome);
        QCOMPARE(welcome->kind, int(TabWelcome));
        QWidget *close = tabs->TabWidget()->tabBar()->tabButton(0, QTabBar::RightSide);
        QVERIFY(!close || close->isHidden());
        tabs->on_tabMain_tabCloseRequested(0);
        QCOMPARE(tabs->TabWidget()->count(), 1);
        // The view size is the current tab's size less ten in each direction: a 640 by 480 tab
        // gives 630 by 470.
        QCOMPARE(tabs->CurrentViewSize(),
                 QSize(tabs->CurrentTab()->width() - 10, tabs->CurrentTab()->height() - 10));
    }

    // Adding a page the bar already holds makes it current and applies its new title colour
    // instead of adding a tab, so the welcome tab and two pages make three.
    void samePageTwiceKeepsOneTab()
    {
        RecordingPage *page = AddPage();
        AddPage();
        page->titleColor = Qt::blue;
        tabs->AddTab(page);
        QCOMPARE(tabs->TabWidget()->count(), 3);
        QCOMPARE(tabs->CurrentTab(), static_cast<GTab *>(page));
        QCOMPARE(tabs->TabWidget()->tabBar()->tabTextColor(1), QColor(Qt::blue));
        // Its actions still reach the tab bar once.
        page->events.clear();
        Q_EMIT page->RaiseAction(Action(ActionGlyphSelected, static_cast<GWidget *>(page)));
        QCOMPARE(page->events, QStringList{QStringLiteral("17")});
    }

    // The last added page is current; closing it records off then close on it, and the page before
    // it records on.
    void closingCurrentPageActivatesTheNext()
    {
        RecordingPage *first = AddPage();
        RecordingPage *second = AddPage();
        first->events.clear();
        second->events.clear();
        Listener listener({ActionTabChanged, ActionTabClosing, ActionDeleteLater});
        tabs->on_tabMain_tabCloseRequested(tabs->TabWidget()->indexOf(second));
        Settle();
        Drop(listener);
        QCOMPARE(second->events, (QStringList{QStringLiteral("off"), QStringLiteral("close")}));
        QCOMPARE(first->events, QStringList{QStringLiteral("on")});
        // Closing, changed and deferred deletion come in that order, and the changed action names
        // the first page.
        QCOMPARE(listener.Kinds(),
                 (QList<int>{ActionTabClosing, ActionTabChanged, ActionDeleteLater}));
        QCOMPARE(listener.received[1].data.value<GTab *>(), static_cast<GTab *>(first));
        QCOMPARE(dropped, QList<GTab *>{second});
        QCOMPARE(second->parent(), nullptr);
    }

    // While the project is busy the bar switches tabs silently, with no TabChanged and no on or
    // off for the page.
    void lockedBarAnnouncesOnlyOnUnlock()
    {
        RecordingPage *page = AddPage();
        Listener listener({ActionTabChanged});
        tabs->HandleAction(Action(ActionProjectBusy, static_cast<GWidget *>(tabs.get()), true));
        tabs->TabWidget()->setCurrentIndex(0);
        tabs->TabWidget()->setCurrentIndex(1);
        tabs->TabWidget()->setCurrentIndex(0);
        Settle();
        QVERIFY(listener.received.isEmpty());
        QCOMPARE(page->events, QStringList{QStringLiteral("on")}); // from being added
        // On unlock a single TabChanged names the tab current by then, the welcome tab at index 0,
        // and the page that lost the view records off.
        tabs->HandleAction(Action(ActionProjectBusy, static_cast<GWidget *>(tabs.get()), false));
        Settle();
        QCOMPARE(listener.Kinds(), QList<int>{ActionTabChanged});
        QCOMPARE(listener.received[0].data.value<GTab *>(), tabs->CurrentTab());
        QCOMPARE(tabs->CurrentTab()->kind, int(TabWelcome));
        QCOMPARE(page->events.last(), QStringLiteral("off"));
    }

    // The document lives on this test's stack and is gone before cleanup deletes the page from
    // dropped; the checks show the page and document no longer refer to each other and FindTab no
    // longer finds the page.
    void removedDocumentLeavesItsPageDetached()
    {
        int deleted = 0;
        CountedWebDocument document("fake", &deleted);
        RecordingPage *page = AddPage(&document);
        QCOMPARE(document.GetTab(), static_cast<GTab *>(page));
        Listener listener({ActionDeleteLater});
        tabs->HandleAction(Action(ActionDocumentRemoved, static_cast<GWidget *>(tabs.get()),
                                  QVariant::fromValue(static_cast<Document *>(&document))));
        Settle();
        Drop(listener);
        QCOMPARE(dropped, QList<GTab *>{page});
        QCOMPARE(tabs->FindTab(&document, nullptr), nullptr);
        QCOMPARE(document.GetTab(), nullptr);
        QCOMPARE(page->GetDocument(), nullptr);
    }

    void routesByTarget_data()
    {
        QTest::addColumn<int>(
            "target"); // 0 none, 1 first page's document, 2 a document without page
        QTest::addColumn<QString>("firstGets");
        QTest::addColumn<QString>("secondGets");
        // With no target the current page, the last added, handles the action; a target shown in a
        // page makes that page current first, so the second records off; a target with no page
        // reaches neither.
        QTest::newRow("no target: current page") << 0 << ""
                                                 << "39";
        QTest::newRow("target: its page, made current") << 1 << "on,39"
                                                        << "off";
        QTest::newRow("target without page: dropped") << 2 << ""
                                                      << "";
    }

    void routesByTarget()
    {
        QFETCH(int, target);
        int none = 0;
        CountedWebDocument shown("fake", &none), hidden("fake", &none);
        RecordingPage *first = AddPage(&shown);
        RecordingPage *second = AddPage();
        first->events.clear();
        second->events.clear();
        // Only the document's address is used as the target; workForUnshownDocument passes an
        // int's address the same way.
        QObject *targetObject = target == 1   ? reinterpret_cast<QObject *>(&shown)
                                : target == 2 ? reinterpret_cast<QObject *>(&hidden)
                                              : nullptr;
        int freed = 0;
        GEventManager::Instance()->Post(Action(ActionAddGlyphs, static_cast<GWidget *>(second),
                                               QVariant::fromValue<void *>(&freed), targetObject),
                                        FreeCounted);
        Settle();
        QFETCH(QString, firstGets);
        QFETCH(QString, secondGets);
        QCOMPARE(first->events.join(QLatin1Char(',')), firstGets);
        QCOMPARE(second->events.join(QLatin1Char(',')), secondGets);
        QCOMPARE(freed, 1); // the payload is freed whoever handled it
    }

    void viewByDocumentType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("kind"); // 0: no page
        QTest::newRow("webdoc") << QByteArray("webdoc") << int(TabWebPage);
        QTest::newRow("exported") << QByteArray("exported") << int(TabExportedHtml);
        QTest::newRow("published") << QByteArray("published") << int(TabPublish);
        QTest::newRow("google") << QByteArray("google") << int(TabGoogleTranslate);
        QTest::newRow("bing, any case") << QByteArray("BING") << int(TabBingTranslate);
        QTest::newRow("unknown") << QByteArray("spreadsheet") << 0;
    }

    // Type names match without regard to case, as the BING row shows.
    void viewByDocumentType()
    {
        QFETCH(QByteArray, type);
        QFETCH(int, kind);
        int deleted = 0;
        auto *document = new CountedWebDocument(type.constData(), &deleted);
        std::unique_ptr<GTab> page(GTabViewManager::Instance()->CreateView(document, nullptr));
        // A kind of 0 stands for no page, matching the unknown row.
        QCOMPARE(page ? page->kind : 0, kind);
        if (page) {
            QCOMPARE(page->GetDocument(), static_cast<Document *>(document));
            // A page made here owns its document, so resetting the page deletes it and brings the
            // count to 1.
            QVERIFY(page->ownsDocument);
            page.reset();
            QCOMPARE(deleted, 1);
        } else {
            // Nothing adopted a document of an unknown type, so the test deletes it itself.
            delete document;
        }
    }

    // A project's document stays the project's; a picture the export wrote is the page's.
    void ownershipOfDocumentViews()
    {
        QTemporaryDir dir;
        QVERIFY(Project::New(dir.filePath(QStringLiteral("p")).toUtf8().constData()) == 0);
        QCOMPARE(Project::Current()->AddDocument("page.png", "image"), 0);
        Document *inProject = Project::Current()->Documents().front();
        std::unique_ptr<GTab> projectPage(
            GTabViewManager::Instance()->CreateView(inProject, tabs.get()));
        QCOMPARE(projectPage->kind, int(TabImageDocument));
        // A view of a project document does not own it; resetting the view leaves the project's
        // first document in place.
        QVERIFY(!projectPage->ownsDocument);
        projectPage.reset(); // the document stays
        QCOMPARE(Project::Current()->Documents().front(), inProject);
        Project::Current()->SetModified(false);
        Listener deletions({ActionDeleteLater});
        // Closing the project posts its objects for deferred deletion; the listener catches them
        // so the loop below deletes them.
        QCOMPARE(Project::Close(false), 0);
        Settle();
        // No window runs the deferred deletion here.
        for (const Action &a : qAsConst(deletions.received))
            delete a.data.value<GCobject *>();

        // An exported picture belongs to no project, so its page owns it and exportedPage frees it
        // when the test returns.
        auto *exported = new ExportedImage("exported.png");
        std::unique_ptr<GTab> exportedPage(
            GTabViewManager::Instance()->CreateView(exported, tabs.get()));
        QCOMPARE(exportedPage->kind, int(TabExportedImage));
        QVERIFY(exportedPage->ownsDocument);
    }

    void translatorPageIsReused_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("google") << QByteArray("google");
        QTest::newRow("bing") << QByteArray("bing");
    }

    // Both documents count into one counter: the first goes when the page takes the second, the
    // second goes with the page.
    void translatorPageIsReused()
    {
        QFETCH(QByteArray, type);
        int deleted = 0;
        auto *firstDocument = new CountedWebDocument(type.constData(), &deleted);
        auto *secondDocument = new CountedWebDocument(type.constData(), &deleted);
        Listener listener({ActionTabChanged});
        tabs->HandleAction(Action(ActionOpenWebDocument, static_cast<GWidget *>(tabs.get()),
                                  QVariant::fromValue(static_cast<Document *>(firstDocument))));
        GTab *page = tabs->CurrentTab();
        // Switching back to welcome first shows that the second open brings the reused page
        // forward, not merely leaves it current.
        tabs->TabWidget()->setCurrentIndex(0);
        tabs->HandleAction(Action(ActionOpenWebDocument, static_cast<GWidget *>(tabs.get()),
                                  QVariant::fromValue(static_cast<Document *>(secondDocument))));
        QCOMPARE(tabs->TabWidget()->count(), 2);
        QCOMPARE(tabs->CurrentTab(), page);
        QCOMPARE(page->GetDocument(), static_cast<Document *>(secondDocument));
        QCOMPARE(deleted, 1); // the first document went with the page's change
        // Connected once: a raised action comes back to the page once.
        Listener routed({ActionGlyphSelected});
        Q_EMIT page->RaiseAction(Action(ActionGlyphSelected, static_cast<GWidget *>(page)));
        QCOMPARE(tabs->FindTabByKind(page->kind, nullptr), page);
        // Destroying the bar deletes the page, which owns the second document, so the count
        // reaches 2.
        tabs.reset();
        QCOMPARE(deleted, 2);
    }

    // A project document sent to be shown again switches to its page: one page, one owner.
    void shownDocumentSwitchesToItsPage()
    {
        // Adding a document to the project posts its page; after Settle the bar holds the welcome
        // tab and that page.
        QTemporaryDir dir;
        QVERIFY(Project::New(dir.filePath(QStringLiteral("p")).toUtf8().constData()) == 0);
        QCOMPARE(Project::Current()->AddDocument("page.png", "image"), 0);
        Settle();
        QCOMPARE(tabs->TabWidget()->count(), 2);
        GTab *page = tabs->CurrentTab();
        Document *document = Project::Current()->Documents().front();
        QCOMPARE(page->GetDocument(), document);
        tabs->TabWidget()->setCurrentIndex(0);
        int deleted = 0;
        auto *web = new CountedWebDocument("webdoc", &deleted);
        // Each document is sent twice: the project document switches to its existing page, and the
        // web document gets one new page that the second send reuses, giving three tabs.
        for (Document *sent :
             {document, document, static_cast<Document *>(web), static_cast<Document *>(web)})
            tabs->HandleAction(Action(ActionOpenWebDocument, static_cast<GWidget *>(tabs.get()),
                                      QVariant::fromValue(sent)));
        QCOMPARE(tabs->TabWidget()->count(), 3);
        tabs->TabWidget()->setCurrentIndex(0);
        tabs->HandleAction(Action(ActionOpenWebDocument, static_cast<GWidget *>(tabs.get()),
                                  QVariant::fromValue(document)));
        QCOMPARE(tabs->CurrentTab(), page);
        QCOMPARE(deleted, 0);
        // The web document belongs to its page, so it is deleted only when the bar and its pages
        // go.
        tabs.reset();
        QCOMPARE(deleted, 1);
        Collector collector;
        Project::Current()->SetModified(false);
        QCOMPARE(Project::Close(false), 0);
        Settle();
    }

    // Work that arrives for a document whose page was closed stays with the document; work
    // for a document the project no longer has is freed, never handed to another page.
    void workForUnshownDocument()
    {
        QTemporaryDir dir;
        QVERIFY(Project::New(dir.filePath(QStringLiteral("p")).toUtf8().constData()) == 0);
        QCOMPARE(Project::Current()->AddDocument("page.png", "image"), 0);
        Settle();
        auto *document = dynamic_cast<GlyphDocument *>(Project::Current()->Documents().front());
        QVERIFY(document);
        Listener deletions({ActionDeleteLater});
        // Closing the page leaves the document in the project, so glyph and translation work
        // posted to its address afterwards is kept by the document.
        tabs->RemoveTab(document);
        Settle();
        Drop(deletions);
        QCOMPARE(tabs->TabWidget()->count(), 1);

        GEventManager *bus = GEventManager::Instance();
        auto *target = reinterpret_cast<QObject *>(static_cast<Document *>(document));
        auto *glyph = new qGlyph;
        auto *translation = new qGlyphTranslation;
        bus->Post(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                         QVariant::fromValue(glyph), target));
        bus->Post(Action(ActionAddTranslation, static_cast<GObject *>(nullptr),
                         QVariant::fromValue(translation), target));
        Settle();
        QVERIFY(document->HoldsGlyph(glyph));
        QVERIFY(document->HoldsTranslation(translation));

        int deleted = 0;
        auto *first = new CountedGlyph(&deleted);
        // A chain of two glyphs sent to an address no document has: both are freed, counting 2,
        // and the document keeps only its one earlier glyph.
        first->SetNext(new CountedGlyph(&deleted));
        int elsewhere = 0; // an address no document of the project has
        bus->Post(Action(ActionAddGlyphs, static_cast<GObject *>(nullptr),
                         QVariant::fromValue(static_cast<qGlyph *>(first)),
                         reinterpret_cast<QObject *>(&elsewhere)));
        Settle();
        QCOMPARE(deleted, 2);
        QCOMPARE(document->Glyphs().size(), 1);

        Collector collector;
        Project::Current()->SetModified(false);
        QCOMPARE(Project::Close(false), 0);
        Settle();
    }

    // A glyph made by hand from a page area while its document leaves the project (with or
    // without its page closed first) is freed exactly once, by whoever holds it last.
    void handMadeGlyphOfLeavingDocument_data()
    {
        QTest::addColumn<bool>("pageClosedFirst");
        QTest::newRow("page closed first") << true;
        QTest::newRow("page still open") << false;
    }

    // The add-glyph action is posted before the page closes and the document leaves, so Settle
    // delivers it only after; the two rows differ in whether the page's close or the document's
    // removal detaches the page first.
    void handMadeGlyphOfLeavingDocument()
    {
        QFETCH(bool, pageClosedFirst);
        QTemporaryDir dir;
        QVERIFY(Project::New(dir.filePath(QStringLiteral("p")).toUtf8().constData()) == 0);
        QCOMPARE(Project::Current()->AddDocument("page.png", "image"), 0);
        Settle();
        auto *page = qobject_cast<GImageViewer *>(tabs->CurrentTab());
        QVERIFY(page);
        auto *document = dynamic_cast<ProjectDocument *>(page->GetDocument());
        QVERIFY(document);
        PageAccess access(page);
        GTranslationDialog panel;
        // The area named to the panel is what on_btnAddGlyph_clicked makes its glyph from.
        GSelectItem *area = page->AddSelectArea(QPointF(10, 10), QSizeF(40, 30));
        panel.HandleAction(
            Action(ActionAreaSelected, static_cast<GObject *>(nullptr), GSelectItem::Naming(area)));
        Listener deletions({ActionDeleteLater});
        Collector collector;
        panel.on_btnAddGlyph_clicked(); // posted, not delivered yet
        if (pageClosedFirst)
            tabs->on_tabMain_tabCloseRequested(tabs->TabWidget()->indexOf(page));
        QCOMPARE(Project::Current()->RemoveDocument(document), 0);
        Settle();
        Drop(deletions);
        QCOMPARE(tabs->TabWidget()->count(), 1);
        Project::Current()->SetModified(false);
        QCOMPARE(Project::Close(false), 0);
        Settle();
    }

    // A document of a type no view handles is deleted at once by HandleAction, with no Settle
    // needed, and no tab is added.
    void unadoptedWebDocumentIsDeleted()
    {
        int deleted = 0;
        tabs->HandleAction(Action(ActionOpenWebDocument, static_cast<GWidget *>(tabs.get()),
                                  QVariant::fromValue(static_cast<Document *>(
                                      new CountedWebDocument("spreadsheet", &deleted)))));
        QCOMPARE(deleted, 1);
        QCOMPARE(tabs->TabWidget()->count(), 1);
    }

    void oneDownloadDialogPerLanguage()
    {
        Norvane::Language *greek = qGlyphManager::Instance()->GetLanguage("Greek");
        Norvane::Language *latin = qGlyphManager::Instance()->GetLanguage("Latin");
        // Counts only visible download dialogs among the top-level widgets.
        auto count = []() {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += qobject_cast<GDownloadDialog *>(w) && w->isVisible();
            return n;
        };
        for (Norvane::Language *language : {greek, greek, latin})
            tabs->HandleAction(Action(ActionLanguageDataMissing, static_cast<GWidget *>(tabs.get()),
                                      QVariant::fromValue(language)));
        // Greek twice and Latin once give two dialogs: the second Greek request finds the dialog
        // already open for Greek.
        QCOMPARE(count(), 2);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<GDownloadDialog *>(w))
                w->close();
        }
        Settle();
        // Asking for DeferredDelete by type delivers any deferred deletion the closed dialogs
        // posted, here outside an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tabs->HandleAction(Action(ActionLanguageDataMissing, static_cast<GWidget *>(tabs.get()),
                                  QVariant::fromValue(greek)));
        // One dialog again: once the Greek dialog is closed, a new Greek request opens a new one.
        QCOMPARE(count(), 1);
    }
};

QTEST_MAIN(tst_GTabBar)
#include "tst_gtabbar.moc"
