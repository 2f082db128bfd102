/*
 * Runs the main window's document area on top of a GTabWidget. The constructor subscribes the bar
 * to the event bus for every kind in tabBarKinds and opens the welcome page. HandleAction creates
 * or drops pages as documents come and go, and sends editing actions to the page whose document is
 * the action's target. Pages leave only through DropPage, which detaches project documents and
 * posts ActionDeleteLater for the page. activePage tracks the page last activated, and locked
 * holds back activation while a project is busy.
 */
#include "gtabbar.h"

#include "document.h"
#include "gdownloaddialog.h"
#include "geventmanager.h"
#include "glyphdocument.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "gtab.h"
#include "gtabviewmanager.h"
#include "gtabwidget.h"
#include "gwelcome.h"
#include "projectdocument.h"
#include "qlanguage.h"
#include "quillora.h"

#include <QHBoxLayout>
#include <QSet>
#include <QTabBar>

namespace {

// Subscribed in this order, unsubscribed on destruction.
const int tabBarKinds[] = {ActionOpenWebDocument,
                           ActionDocumentAdded,
                           ActionDocumentRemoved,
                           ActionProjectBusy,
                           ActionEditTranslation,
                           ActionRemoveTranslation,
                           ActionAddGlyphs,
                           ActionAddWords,
                           ActionOpenTranslation,
                           ActionWordSaved,
                           ActionNewWord,
                           ActionAddTranslation,
                           ActionTextLocated,
                           ActionStartAreaSelection,
                           ActionAreaSelected,
                           ActionRemoveArea,
                           ActionClearAreas,
                           ActionTextErased,
                           ActionRemoveAreaImage,
                           ActionGlyphSelected,
                           ActionLanguageDataMissing,
                           ActionTranslationDone,
                           ActionEngineError,
                           ActionDeleteSelected};

// The project's glyph document at that address, or null when the project no longer has it.
GlyphDocument *ProjectGlyphDocument(const QObject *target)
{
    // Without a current project nothing can match, so the caller treats the work as having no
    // owner.
    Project *project = Project::Current();
    if (!project)
        return nullptr;
    // The documents are only compared by address with the target; the target itself is never
    // dereferenced.
    for (ProjectDocument *document : project->Documents()) {
        // A matching document that is not a glyph document still yields null, so its work is freed
        // rather than handed to it.
        if (reinterpret_cast<const QObject *>(static_cast<Document *>(document)) == target)
            return document->IsGlyphDocument() ? static_cast<GlyphDocument *>(document) : nullptr;
    }
    return nullptr;
}

// The new glyphs of an action 39 are the tab bar's until a document takes them in: the
// glyphs of the chain that holder (may be null) does not hold are freed.
void FreeUntakenGlyphs(const Action &action, GlyphDocument *holder)
{
    // seen stops the walk on a chain that loops back on itself, so no glyph is deleted twice.
    QSet<Norvane::Glyph *> seen;
    // The walk stops at the first glyph that holder holds, leaving it and the rest of the chain
    // alone. For example, with chain A, B, C and holder holding B, only A is deleted.
    for (auto *glyph = qvariant_cast<qGlyph *>(action.data);
         glyph && !seen.contains(glyph) && !(holder && holder->HoldsGlyph(glyph));) {
        seen.insert(glyph);
        // The next link is read before the glyph is deleted, because it cannot be read afterwards.
        auto *next = static_cast<qGlyph *>(glyph->GetNext());
        delete glyph;
        glyph = next;
    }
}

// New work for a document no page shows: the document keeps it, so it is there when its
// page opens again; work for a document the project no longer has is freed. Words the
// engine posts are its document's already, so only their adding is repeated here.
void KeepUnshownWork(const Action &action)
{
    // One lookup serves all kinds; any kind other than the three below is neither kept nor freed.
    GlyphDocument *document = ProjectGlyphDocument(action.target);
    switch (action.kind) {
    case ActionAddGlyphs:
        if (document)
            document->AddGlyphs(qvariant_cast<qGlyph *>(action.data));
        else
            FreeUntakenGlyphs(action, nullptr);
        break;
    case ActionAddTranslation: {
        auto *translation = qvariant_cast<qGlyphTranslation *>(action.data);
        if (document)
            document->AddTranslation(translation);
        else
            delete translation;
        break;
    }
    case ActionAddWords:
        if (document)
            document->AddWords(qvariant_cast<qGlyphWord **>(action.data));
        break;
    default:
        break;
    }
}

// The tab widget's style sheet, set by SetupForm. It uses the tab.png border image for the
// selected tab and a bottom border for the others, and swaps the close button image on hover.
const char tabStyle[] = "QTabWidget#tabMain {\n"
                        "background-color: rgb(255, 255, 255);\n"
                        "margin:0px;\n"
                        "padding:0px;\n"
                        "border:0px;\n"
                        "}\n"
                        "QTabWidget#tabMain::pane {\n"
                        "background-color: rgb(255, 255, 255);\n"
                        "border-image: none;\n"
                        "margin:0px;\n"
                        "padding:0px;\n"
                        "}\n"
                        "QTabWidget#tabMain::tab-bar {\n"
                        "left: 20px;\n"
                        "bottom: -2px;\n"
                        "background-color: rgb(255, 255, 255);\n"
                        "margin-right:30px;\n"
                        "}\n"
                        "QTabBar {\n"
                        "background-color: rgb(255, 255, 255);\n"
                        "color: rgb(0, 0, 0);\n"
                        "margin: 0px 2px 0px 2px;\n"
                        "}\n"
                        "QTabBar::tab {\n"
                        "background-color: rgb(255, 255, 255);\n"
                        "min-width: 70px;\n"
                        "min-height:16px;\n"
                        "}\n"
                        "QTabBar::tab:selected {\n"
                        "border-image: url(:/images/tab.png);\n"
                        "border:4px;\n"
                        "font-weight: bold;\n"
                        "padding:0px;\n"
                        "margin-left: 4px;\n"
                        "margin-right: -2px;\n"
                        "}\n"
                        "QTabBar::tab:!selected {\n"
                        "font-weight: normal;\n"
                        "border-image: none;\n"
                        "border-bottom: 2px solid rgb(255, 170, 127);\n"
                        "background-color: rgb(255, 255, 255);\n"
                        "padding:0px;\n"
                        "}\n"
                        "QTabBar::tab:only-one {\n"
                        "margin:0px;\n"
                        "padding:0px;\n"
                        "}\n"
                        "QTabBar::tab:first {\n"
                        "margin-left: 0px;\n"
                        "}\n"
                        "QTabBar::tab:last {\n"
                        "margin-left: 0px;\n"
                        "margin-right: 3px;\n"
                        "}\n"
                        "QTabBar::tab:hover {\n"
                        "font-weight: bold;\n"
                        "padding: 0px 0px 0px 0px;\n"
                        "}\n"
                        "QTabBar::close-button:!hover {\n"
                        "image: url(:/images/clear.png);\n"
                        "margin-left: 2px;\n"
                        "margin-right: 2px; \n"
                        "subcontrol-position: right;\n"
                        "}\n"
                        "QTabBar::close-button:hover {\n"
                        "image: url(:/images/clearHover.png);\n"
                        "margin-left: 2px;\n"
                        "margin-right: 2px; \n"
                        "subcontrol-position: right;\n"
                        "}";

// Documents travel as Document* or as ProjectDocument*.
Document *DocumentOf(const QVariant &data)
{
    // The type ids are looked up on the first call only.
    static const int documentType = qMetaTypeId<Document *>();
    static const int projectDocumentType = qMetaTypeId<ProjectDocument *>();
    // The match is on the exact type; data of any other type, or empty data, gives null.
    if (data.userType() == documentType)
        return data.value<Document *>();
    // A ProjectDocument pointer is returned as its Document base.
    if (data.userType() == projectDocumentType)
        return data.value<ProjectDocument *>();
    return nullptr;
}

void Post(GTabBar *sender, int kind, const QVariant &data)
{
    // The bar is passed as its GWidget base, the type the Action takes as sender.
    GEventManager::Instance()->Post(Action(kind, static_cast<GWidget *>(sender), data));
}

} // namespace

GTabBar::GTabBar(QWidget *parent)
    : GWidget(parent)
{
    // SetupForm adds two design pages; removing them here leaves the welcome page alone at index
    // 0.
    SetupForm();
    while (tabMain->count() > 0)
        tabMain->removeTab(0);
    tabMain->tabBar()->setCursor(Qt::PointingHandCursor);
    tabMain->tabBar()->setFocusPolicy(Qt::NoFocus);
    // Window actions are connected only if the main window already exists when the bar is built.
    if (Quillora *window = Quillora::Instance())
        ConnectActions(window, this);
    GEventManager *bus = GEventManager::Instance();
    for (int kind : tabBarKinds)
        bus->Subscribe(kind, this);
    // The welcome page gets no close button, and on_tabMain_tabCloseRequested also refuses
    // TabWelcome pages.
    AddTab(new GWelcome, false);
}

GTabBar::~GTabBar()
{
    // The bar is unsubscribed first, so the bus stops delivering to an object being destroyed.
    GEventManager *bus = GEventManager::Instance();
    for (int kind : tabBarKinds)
        bus->Unsubscribe(kind, this);
    // Clearing activePage keeps it from referring to a page that is being torn down.
    activePage = nullptr;
    for (int i = 0; i < tabMain->count(); ++i)
        tabMain->widget(i)->deleteLater();
}

void GTabBar::SetupForm()
{
    // Builds in code what a designer form would: a zero-margin horizontal layout that holds
    // tabMain.
    setObjectName(QStringLiteral("GTabBar"));
    setWindowTitle(QStringLiteral("Form"));
    resize(640, 480);
    setMinimumSize(640, 480);
    setStyleSheet(
        QStringLiteral("background-color: rgb(255, 255, 255);\nmargin:0px;\npadding:0px;"));
    GTabLayout = new QHBoxLayout(this);
    GTabLayout->setObjectName(QStringLiteral("GTabLayout"));
    GTabLayout->setSpacing(0);
    GTabLayout->setContentsMargins(0, 0, 0, 0);
    tabMain = new GTabWidget(this);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    tabMain->setIconSize(QSize(16, 16));
    tabMain->setUsesScrollButtons(true);
    tabMain->setTabsClosable(true);
    // The sheet's selectors use the tabMain object name set just above.
    tabMain->setStyleSheet(QString::fromLatin1(tabStyle));
    // The two design pages of the form; the constructor removes them again.
    tabMain->addTab(new QWidget, QStringLiteral("Tab 1"));
    tabMain->addTab(new QWidget, QStringLiteral("Tab 2"));
    GTabLayout->addWidget(tabMain);
    // Links on_tabMain_currentChanged and on_tabMain_tabCloseRequested by name. This depends on
    // tabMain's object name, so renaming either one silently breaks the link.
    QMetaObject::connectSlotsByName(this);
}

GTab *GTabBar::CurrentTab() const
{
    // Null when there is no page or the current widget is not a GTab.
    return qobject_cast<GTab *>(tabMain->currentWidget());
}

Document *GTabBar::CurrentDocument() const
{
    GTab *page = CurrentTab();
    return page ? page->GetDocument() : nullptr;
}

QSize GTabBar::CurrentViewSize() const
{
    // 10 pixels come off each side's size. For example, a 640 x 480 page gives 630 x 470.
    QWidget *page = tabMain->currentWidget();
    if (!page)
        return QSize(500, 500);
    return QSize(page->width() - 10, page->height() - 10);
}

void GTabBar::SetCurrentLayerVisible(int layer, bool visible)
{
    // Does nothing when no GTab is current.
    if (GTab *page = CurrentTab())
        page->SetLayerVisible(layer, visible);
}

GTab *GTabBar::FindTab(const Document *doc, int *index) const
{
    // A null doc never enters the loop, so index ends as -1 and the result is null.
    for (int i = 0; doc && i < tabMain->count(); ++i) {
        auto *page = qobject_cast<GTab *>(tabMain->widget(i));
        // Compares pointers only. When several pages show one document, the lowest index wins.
        if (page && page->GetDocument() == doc) {
            if (index)
                *index = i;
            return page;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

GTab *GTabBar::FindTabByKind(int kind, int *index) const
{
    // The same search by page kind, which GTabViewManager uses to find a page of a kind that is
    // reused.
    for (int i = 0; i < tabMain->count(); ++i) {
        auto *page = qobject_cast<GTab *>(tabMain->widget(i));
        if (page && page->kind == kind) {
            if (index)
                *index = i;
            return page;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

void GTabBar::AddTab(GTab *tab, bool showClose)
{
    // A null tab is ignored.
    if (!tab)
        return;
    // A page already in the widget is not added a second time; it is only restyled and selected
    // again.
    int index = tabMain->indexOf(tab);
    if (index < 0) {
        tabMain->addTab(tab, tab->GetTitle());
        index = tabMain->indexOf(tab);
        // Falls back to 0 if addTab did not take the page.
        if (index < 0)
            index = 0;
    }
    // The title color is set by index, so it is applied again each time the page is added or
    // reselected.
    tabMain->tabBar()->setTabTextColor(index, tab->GetTitleColor());
    // Only a tab with a right-side close button is touched. Hiding also sets its width to 0, so
    // the tab keeps no gap for it.
    if (QWidget *button = tabMain->tabBar()->tabButton(index, QTabBar::RightSide)) {
        if (showClose) {
            button->setCursor(Qt::PointingHandCursor);
        } else {
            button->setMaximumWidth(0);
            button->hide();
        }
    }
    // If the index changes, this emits currentChanged, which activates the page through
    // on_tabMain_currentChanged.
    tabMain->setCurrentIndex(index);
    // A reused page is added again: its actions must still arrive once.
    DisconnectActions(tab, this);
    ConnectActions(tab, this);
}

void GTabBar::DropPage(GTab *page)
{
    // activePage is cleared before anything else, so it never points at a page being dropped.
    if (page == activePage)
        activePage = nullptr;
    // removeTab only takes the page out of the widget and does not delete it.
    tabMain->removeTab(tabMain->indexOf(page));
    page->Close();
    // A project document outlives its view: it must no longer lead to the page, and the page
    // must not reach it while it waits for deletion.
    Document *doc = page->GetDocument();
    // Only a page that does not own its document detaches it; an owning page keeps its document.
    if (doc && !page->ownsDocument) {
        // The document's link is cleared only while it still points at this page, so a newer page
        // of the same document keeps its link.
        if (doc->GetTab() == page)
            doc->SetTab(nullptr);
        page->document = nullptr;
    }
    // Once disconnected, the page no longer sends actions to the bar.
    DisconnectActions(page, this);
    page->hide();
    // Only the deferred deletion owns the page from now on.
    page->setParent(nullptr);
    Post(this, ActionDeleteLater, QVariant::fromValue(static_cast<GWidget *>(page)));
}

void GTabBar::RemoveTab(Document *doc)
{
    // A null doc, or a document with no page, changes nothing.
    if (!doc)
        return;
    // Only the first page found for the document is dropped.
    if (GTab *page = FindTab(doc, nullptr))
        DropPage(page);
}

void GTabBar::on_tabMain_currentChanged(int index)
{
    // While a project is busy, page switches are neither activated nor announced.
    // ActionProjectBusy with false replays this for the current index.
    if (locked)
        return;
    auto *page = qobject_cast<GTab *>(tabMain->widget(index));
    // Index -1, from an empty widget, and non-GTab widgets are ignored.
    if (!page)
        return;
    // The old page is deactivated before the new one is activated, so at most one page is active.
    if (activePage)
        activePage->SetActive(false);
    activePage = page;
    page->SetActive(true);
    Post(this, ActionTabChanged, QVariant::fromValue(page));
}

void GTabBar::on_tabMain_tabCloseRequested(int index)
{
    // Requests for the welcome page are dropped, so it can never be closed.
    auto *page = qobject_cast<GTab *>(tabMain->widget(index));
    if (!page || page->kind == TabWelcome)
        return;
    // The action is posted while the page is still intact, before it is deactivated or dropped.
    Post(this, ActionTabClosing, QVariant::fromValue(page));
    // Deactivated before anything else happens to it.
    if (page == activePage) {
        page->SetActive(false);
        activePage = nullptr;
    }
    DropPage(page);
}

void GTabBar::OpenView(Document *document)
{
    // A null document is ignored.
    if (!document)
        return;
    // A document already shown gets its page back, never a second page (and owner).
    int shownAt = -1;
    if (FindTab(document, &shownAt)) {
        // Selecting an existing page emits currentChanged only if it was not already current.
        tabMain->setCurrentIndex(shownAt);
        return;
    }
    // Passing the bar lets CreateView hand back an existing page of a kind that is reused.
    GTab *page = GTabViewManager::Instance()->CreateView(document, this);
    if (page) {
        // AddTab also copes with a reused page that is already in the widget: it selects it and
        // reconnects its actions.
        AddTab(page, true);
        return;
    }
    // A web document handed over to be shown belongs to nobody else.
    if (!document->IsProjectDocument() && !document->GetTab())
        delete document;
}

void GTabBar::ShowDownload(Norvane::Language *language)
{
    // One dialog per language: a second report raises the open one.
    if (language)
        GDownloadDialog::Open(Quillora::Instance(), language);
}

void GTabBar::HandleAction(const Action &action)
{
    // The bar itself handles the five kinds below and returns; every other kind goes on to a page.
    switch (action.kind) {
    case ActionDocumentAdded:
        // Data that is neither a Document nor a ProjectDocument pointer adds nothing.
        if (Document *doc = DocumentOf(action.data)) {
            // A document that no view row matches gets no page.
            if (GTab *page = GTabViewManager::Instance()->CreateView(doc, this))
                AddTab(page, true);
        }
        return;
    case ActionDocumentRemoved:
        RemoveTab(DocumentOf(action.data));
        return;
    case ActionProjectBusy:
        // When unlocked, the current index is replayed, so the page selected while locked is
        // activated and announced.
        locked = action.data.toBool();
        if (!locked)
            on_tabMain_currentChanged(tabMain->currentIndex());
        return;
    case ActionOpenWebDocument:
        OpenView(DocumentOf(action.data));
        return;
    case ActionLanguageDataMissing:
        // A null language, or data of another type, opens no dialog.
        ShowDownload(action.data.value<Norvane::Language *>());
        return;
    default:
        break;
    }
    GTab *page = nullptr;
    // With a target, the target's page is made current first, and only then handles the action.
    if (action.target) {
        // The target is compared by address only: it may already be gone.
        int index = -1;
        // The target is treated only as a Document address; FindTab compares it and never
        // dereferences it.
        page = FindTab(reinterpret_cast<const Document *>(action.target), &index);
        // A document without a page drops the action: another page must not get it.
        if (!page) {
            KeepUnshownWork(action);
            return;
        }
        if (tabMain->currentIndex() != index)
            tabMain->setCurrentIndex(index);
    } else {
        // Without a target the current page gets the action; this is null when no GTab is current.
        page = CurrentTab();
    }
    // With no page the action is dropped. Added glyphs are still freed below, and the whole chain
    // goes when the page's document is not a GlyphDocument.
    if (page)
        page->HandleAction(action);
    // A page that does not keep glyphs leaves them here.
    if (action.kind == ActionAddGlyphs)
        FreeUntakenGlyphs(action,
                          page ? dynamic_cast<GlyphDocument *>(page->GetDocument()) : nullptr);
}
