// A form opened by a click on the page (the glyph properties form, the word builder, the
// translation builder) leaves the keyboard with the page, on a real display with real input
// (XTest): the keys a person types next scroll the page or delete its selected area, whichever
// tab of the form is chosen, and never change the item the form edits; a click into a field of
// the form, or a choice from the list of one of its boxes, gives that field the keys until a
// click on the page. What the keys did is read from the saved project file.

#include "apptestsupport.h"
#include "geventmanager.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "ginputwidget.h"
#include "gquillora.h"
#include "gselectitem.h"
#include "gtextinput.h"
#include "gtranslationitem.h"
#include "gtranslationviewbase.h"
#include "gworditem.h"
#include "norvane/language.h"
#include "norvane/records.h"
#include "pagedriver.h"
#include "programrun.h"
#include "project.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "quillora.h"
#include "startup.h"
#include "xperson.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

// Xlib names an event type as Qt does.
#undef KeyPress

namespace {

// The key presses the display hands the program, with the window each went to.
class KeyLog : public QObject
{
public:
    KeyLog() { qApp->installEventFilter(this); }
    ~KeyLog() override { qApp->removeEventFilter(this); }

    int Count() const { return windows.size(); }
    QWindow *WindowOf(int press) const { return windows.value(press); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key from the keyboard reaches a window before any of its widgets.
        if (event->type() == QEvent::KeyPress && event->spontaneous()) {
            if (auto *window = qobject_cast<QWindow *>(watched))
                windows << window;
        }
        return false;
    }

private:
    QList<QPointer<QWindow>> windows;
};

QString NameOf(QWindow *window)
{
    if (!window)
        return QStringLiteral("no window");
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return QString::fromLatin1(top->metaObject()->className());
    }
    return window->objectName();
}

QPoint GlobalOf(QGraphicsView *view, const QPointF &scenePoint)
{
    return view->viewport()->mapToGlobal(view->mapFromScene(scenePoint));
}

QPoint Centre(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

class tst_FormKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;
    std::unique_ptr<XPerson> person;
    KeyLog keys;
    GQuillora *page = nullptr;
    qGlyph *glyph = nullptr;
    qGlyphWord *word = nullptr;
    qGlyphTranslation *translation = nullptr;
    // A point of the page with no item near it, beside the form (which shows in the middle of
    // the screen).
    static constexpr QPointF Aside{30, 600};

    // The project as a file: what every change a person made comes down to.
    QByteArray Saved()
    {
        if (Project::Current()->Save() != 0)
            return QByteArray("not saved: ") + Project::Current()->SaveError().toUtf8();
        QFile file(Project::Current()->SaveFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }

    // A real click where the person sees the point; false when another widget lies over it.
    bool ClickAt(QPoint global, QWidget *expected)
    {
        QWidget *there = QApplication::widgetAt(global);
        if (!there || (there != expected && !expected->isAncestorOf(there))) {
            qWarning("%s lies over %s", there ? there->metaObject()->className() : "nothing",
                     expected->metaObject()->className());
            return false;
        }
        person->Click(global);
        return true;
    }

    bool ClickOnPage(const QPointF &scenePoint)
    {
        GGraphicsView *view = page->GetGraphicsView();
        view->ensureVisible(QRectF(scenePoint, QSizeF(1, 1)));
        return ClickAt(GlobalOf(view, scenePoint), view->viewport());
    }

    bool ClickItem(const QGraphicsItem *item)
    {
        return item && ClickOnPage(item->sceneBoundingRect().center());
    }

    // Clicks on the page what the row names; false when the click could not be made.
    bool OpenByClick(const QString &what)
    {
        if (what == QLatin1String("glyph"))
            return ClickItem(page->GlyphItems().value(glyph));
        if (what == QLatin1String("word"))
            return ClickItem(page->WordItems().value(word));
        GTranslationItem *item = page->TranslationItems().value(translation);
        if (what == QLatin1String("translation"))
            return item && ClickItem(item->Proxy());
        if (what == QLatin1String("translation's edit button")) {
            // The button shows while the pointer is over the translation.
            if (!item || !ClickItem(item->Proxy()))
                return false;
            auto *edit = item->View()->findChild<QAbstractButton *>(QStringLiteral("btnEdit"));
            if (!edit || !QTest::qWaitFor([edit] { return edit->isVisible(); }, HangGuardMs))
                return false;
            const QPointF inView = edit->mapTo(item->View(), edit->rect().center());
            return ClickOnPage(item->Proxy()->mapToScene(inView));
        }
        if (what == QLatin1String("area")) {
            if (page->Areas().empty())
                return false;
            return ClickItem(page->Areas().front()->GetItem());
        }
        return false;
    }

    // The form a click on what the row names opens, once it is on the display; null when none
    // came.
    QWidget *FormOpenedByClick(const QString &what)
    {
        if (!OpenByClick(what) || !QTest::qWaitFor([this] { return Form(); }, HangGuardMs)
            || !QTest::qWaitForWindowExposed(Form(), HangGuardMs))
            return nullptr;
        return Form();
    }

    // Presses each key (X key names) and waits until the program has it; the windows the
    // presses went to, by class.
    QStringList Press(const QStringList &names)
    {
        QStringList went;
        for (const QString &name : names) {
            const int before = keys.Count();
            person->Key(XStringToKeysym(name.toLatin1().constData()));
            if (!QTest::qWaitFor([&] { return keys.Count() > before; }, HangGuardMs))
                went << name + QStringLiteral(": never reached the program");
            else
                went << NameOf(keys.WindowOf(before));
        }
        return went;
    }

    static QStringList Everywhere(const QStringList &names, const char *windowClass)
    {
        QStringList went;
        for (int i = 0; i < names.size(); ++i)
            went << QLatin1String(windowClass);
        return went;
    }

    QWidget *Form() const { return ShownWindow("GForm"); }

    // Closes the form as the person does, with its own button, so that it commits.
    bool CloseForm()
    {
        QPointer<QWidget> form = Form();
        if (!form)
            return true;
        auto *close = form->findChild<QAbstractButton *>(QStringLiteral("btnClose"));
        if (!close || !ClickAt(Centre(close), close))
            return false;
        return QTest::qWaitFor([&] { return !form || !form->isVisible(); }, HangGuardMs);
    }

    bool ChooseTab(QWidget *form, int index)
    {
        auto *tabs = form->findChild<QTabWidget *>();
        if (!tabs || index >= tabs->count())
            return false;
        QTabBar *bar = tabs->tabBar();
        if (!ClickAt(bar->mapToGlobal(bar->tabRect(index).center()), bar))
            return false;
        return QTest::qWaitFor([tabs, index] { return tabs->currentIndex() == index; },
                               HangGuardMs);
    }

    // Clicks into the field of that name (or the first row of the rows of that name) and
    // waits until it has the keyboard.
    bool ClickIntoField(QWidget *form, const QString &name)
    {
        QWidget *field = form->findChild<QWidget *>(name);
        if (auto *rows = qobject_cast<gInputWidget *>(field))
            field = rows->findChild<GtextInput *>()->findChild<QLineEdit *>();
        if (!field || !ClickAt(Centre(field), field))
            return false;
        return QTest::qWaitFor([field] { return QApplication::focusWidget() == field; },
                               HangGuardMs);
    }

    // Opens the list of the box of that name with a click and chooses from it as said: a row
    // number clicks that row, else the keys (X key names) are typed into the list. True once
    // the list closed and the box shows a row.
    bool ChooseFromList(QWidget *form, const QString &name, const QString &choice)
    {
        auto *box = form->findChild<QComboBox *>(name);
        if (!box)
            return false;
        // A click on the text of an editable box opens no list.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxArrow, box);
        if (!ClickAt(box->mapToGlobal(arrow.center()), box))
            return false;
        QAbstractItemView *list = box->view();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, HangGuardMs)
            || !QTest::qWaitForWindowExposed(list->window(), HangGuardMs))
            return false;
        bool isRow = false;
        const int row = choice.toInt(&isRow);
        if (isRow) {
            const QModelIndex index
                = box->model()->index(row, box->modelColumn(), box->rootModelIndex());
            list->scrollTo(index);
            QWidget *port = list->viewport();
            if (!ClickAt(port->mapToGlobal(list->visualRect(index).center()), port))
                return false;
        } else {
            const QStringList typed = choice.split(QLatin1Char(' '));
            if (Press(typed) != Everywhere(typed, "QComboBoxPrivateContainer"))
                return false;
        }
        return QTest::qWaitFor([box, list, isRow, row] {
            return !list->isVisible()
                   && (isRow ? box->currentIndex() == row : box->currentIndex() >= 0);
        }, HangGuardMs);
    }

    // What the person does in the form, in order: "tab N" chooses the tab, "field NAME" clicks
    // into the field, "list NAME CHOICE" chooses from the box's list (ChooseFromList), "page"
    // clicks on the page beside its items and waits until the main window is the active one.
    bool Do(QWidget *form, const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QString what = step.section(QLatin1Char(' '), 1);
            bool done = false;
            if (step.startsWith(QLatin1String("tab ")))
                done = ChooseTab(form, what.toInt());
            else if (step.startsWith(QLatin1String("field ")))
                done = ClickIntoField(form, what);
            else if (step.startsWith(QLatin1String("list ")))
                done = ChooseFromList(form, step.section(QLatin1Char(' '), 1, 1),
                                      step.section(QLatin1Char(' '), 2));
            else if (step == QLatin1String("page"))
                done = ClickOnPage(Aside) && QTest::qWaitFor([this] {
                           return QGuiApplication::focusWindow() == window->windowHandle();
                       }, HangGuardMs);
            if (!done) {
                qWarning("%s failed", qPrintable(step));
                return false;
            }
        }
        return true;
    }

    // The current rows of the form's boxes.
    static QList<int> Choices(QWidget *form)
    {
        QList<int> rows;
        for (QComboBox *box : form->findChildren<QComboBox *>())
            rows << box->currentIndex();
        return rows;
    }

    // A selection area below the signs and the word, holding none of the page's items.
    bool DrawAreaAside()
    {
        return DrawArea(window.get(), page, QRect(350, 300, 150, 80)) && page->Areas().size() == 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        person = std::make_unique<XPerson>();
        QVERIFY(person->Ready());
        GPresenter::Install(&presenter);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        window.reset(Startup::CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), HangGuardMs));

        // A page taller than the view, so that the scroll keys have somewhere to go.
        const QString path = dir.filePath(QStringLiteral("tomb.png"));
        QVERIFY(SaveSignsPicture(path, 2, 2400));
        page = qobject_cast<GQuillora *>(
            NewProjectWithPage(window.get(), dir.path(), QStringLiteral("Tomb"), path));
        QVERIFY(page);

        SignsWordAndTranslation shown;
        QVERIFY(ShowSignsWordAndTranslation(page, &shown));
        glyph = shown.glyph;
        word = shown.word;
        translation = shown.translation;
    }

    void init() { page->GetGraphicsView()->verticalScrollBar()->setValue(0); }

    // A failed check leaves its form open, or an area on the page: the next test starts
    // without them.
    void cleanup()
    {
        if (QWidget *form = Form()) {
            if (auto *close = form->findChild<QAbstractButton *>(QStringLiteral("btnClose")))
                close->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Form(), HangGuardMs);
        // A Delete that reached the page removes its area in two posts, the command and then
        // the area's own removal, which must not come after the area was cleared.
        for (int post = 0; post < 2; ++post)
            QCoreApplication::sendPostedEvents();
        GEventManager::Instance()->Post(Action(ActionClearAreas, static_cast<GObject *>(nullptr)));
        QTRY_VERIFY_WITH_TIMEOUT(page->Areas().empty(), HangGuardMs);
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
        person.reset();
    }

    // Whatever the click on the page opened, the main window keeps the keyboard.
    void mainWindowKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("opens"); // the form the click opens, if any
        QTest::newRow("glyph") << "glyph"
                               << "GGlyphSelection";
        QTest::newRow("word") << "word"
                              << "GWordSelection";
        QTest::newRow("translation") << "translation"
                                     << "";
        QTest::newRow("translation's edit button") << "translation's edit button"
                                                   << "GTranslationSelection";
        QTest::newRow("area") << "area"
                              << "";
    }

    void mainWindowKeepsTheKeyboard()
    {
        QFETCH(QString, what);
        QFETCH(QString, opens);
        if (what == QLatin1String("area"))
            QVERIFY(DrawAreaAside());
        QVERIFY(OpenByClick(what));
        if (!opens.isEmpty()) {
            QVERIFY(QTest::qWaitFor([&] { return ShownWindow(opens.toLatin1().constData()); },
                                    HangGuardMs));
            QVERIFY(QTest::qWaitForWindowExposed(Form(), HangGuardMs));
        }
        const QStringList went = Press({QStringLiteral("Shift_L")});
        QCOMPARE(went, QStringList{QStringLiteral("Quillora")});
        QCOMPARE(person->KeyboardWindow(), static_cast<unsigned long>(window->winId()));
    }

    // The keys after a click on a glyph or a word, and after the choice of a tab of the form
    // it opens, reach the page and change no item, neither then nor when the form closes.
    void pageKeepsTheKeys_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("steps"); // in the form, after it opened
        QTest::addColumn<QStringList>("keys");
        const QStringList scroll{"Home", "End", "Next", "Down"};
        const QStringList typing{"z", "z"};
        QTest::newRow("glyph") << "glyph" << QStringList() << scroll;
        QTest::newRow("glyph, symbols tab") << "glyph" << QStringList{"tab 0"} << scroll;
        QTest::newRow("glyph, display tab") << "glyph" << QStringList{"tab 1"} << scroll;
        QTest::newRow("glyph, settings tab") << "glyph" << QStringList{"tab 2"} << scroll;
        // The tab chosen takes the keyboard from the field that had it.
        QTest::newRow("glyph, image path, settings tab")
            << "glyph" << QStringList{"tab 1", "field wImageInput", "tab 2"} << scroll;
        QTest::newRow("word") << "word" << QStringList() << typing;
        QTest::newRow("word, settings tab") << "word" << QStringList{"tab 1"} << scroll;
        QTest::newRow("word, meaning, settings tab")
            << "word" << QStringList{"field txtTranslation", "tab 1"} << scroll + typing;
        // The form's boxes answer Up and Down too: these stay with the page.
        const QStringList arrows{"Down", "Up", "Down"};
        QTest::newRow("glyph, arrows") << "glyph" << QStringList() << arrows;
        // A click on the page takes the keys back from the box chosen from.
        QTest::newRow("glyph, category chosen, page")
            << "glyph" << QStringList{"list cbCategory 2", "page"} << scroll + arrows;
    }

    void pageKeepsTheKeys()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, keys);
        const QByteArray before = Saved();
        QPointer<QWidget> form = FormOpenedByClick(what);
        QVERIFY(form);
        QVERIFY(Do(form, steps));
        QScrollBar *bar = page->GetGraphicsView()->verticalScrollBar();
        const int top = bar->value();
        const QList<int> chosen = Choices(form);
        const QStringList went = Press(keys);
        const bool scrolled = bar->value() > top;
        const QList<int> choices = Choices(form);
        QVERIFY(CloseForm());
        QCOMPARE(Differences(before, Saved()), QStringList());
        QCOMPARE(went, Everywhere(keys, "Quillora"));
        QCOMPARE(choices, chosen);
        if (keys.contains(QLatin1String("Next")))
            QVERIFY2(scrolled, "Page Down did not scroll the page");
    }

    // A box chosen from keeps the keys, as a text field clicked into does, until a click on the
    // page: Up and Down move its choice instead of scrolling the page, Delete leaves the page's
    // selected area.
    void chosenBoxKeepsTheKeys_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("choice"); // from the box's list (ChooseFromList)
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("moves"); // the rows the keys move the box's choice by
        QTest::newRow("glyph's category, row clicked, Down") << "glyph"
                                                             << "cbCategory"
                                                             << "2" << QStringList{"Down"} << 1;
        QTest::newRow("glyph's category, row clicked, Up, Up, Down")
            << "glyph"
            << "cbCategory"
            << "3" << QStringList{"Up", "Up", "Down"} << -1;
        QTest::newRow("glyph's category, row clicked, Delete") << "glyph"
                                                               << "cbCategory"
                                                               << "2" << QStringList{"Delete"} << 0;
        QTest::newRow("glyph's category, row typed, Down, Delete")
            << "glyph"
            << "cbCategory"
            << "Down Return" << QStringList{"Down", "Delete"} << 1;
        QTest::newRow("word's language, row clicked, Up") << "word"
                                                          << "cbLanguage"
                                                          << "2" << QStringList{"Up"} << -1;
    }

    void chosenBoxKeepsTheKeys()
    {
        QFETCH(QString, what);
        QFETCH(QString, box);
        QFETCH(QString, choice);
        QFETCH(QStringList, keys);
        QFETCH(int, moves);
        const QByteArray before = Saved();
        QPointer<QWidget> form = FormOpenedByClick(what);
        QVERIFY(form);
        QVERIFY(DrawAreaAside());
        QVERIFY(Do(form, {QStringLiteral("list %1 %2").arg(box, choice)}));
        auto *chosen = form->findChild<QComboBox *>(box);
        const int row = chosen->currentIndex();
        QScrollBar *bar = page->GetGraphicsView()->verticalScrollBar();
        const int top = bar->value();
        QCOMPARE(Press(keys), Everywhere(keys, form->metaObject()->className()));
        QCOMPARE(chosen->currentIndex(), row + moves);
        QCOMPARE(bar->value(), top);
        QCOMPARE(page->Areas().size(), size_t(1));

        QVERIFY(Do(form, {QStringLiteral("page")}));
        const int last = chosen->currentIndex();
        const int shown = bar->value();
        QCOMPARE(Press({QStringLiteral("Next")}), QStringList{QStringLiteral("Quillora")});
        QVERIFY2(bar->value() > shown, "Page Down did not scroll the page");
        QCOMPARE(chosen->currentIndex(), last);
        QVERIFY(CloseForm());
        QCOMPARE(Differences(before, Saved()), QStringList());
    }

    // Delete removes the page's selected area while the glyph form shows.
    void deleteRemovesTheSelectedArea()
    {
        const QByteArray before = Saved();
        QVERIFY(FormOpenedByClick(QStringLiteral("glyph")));
        QVERIFY(DrawAreaAside());
        QCOMPARE(Press({QStringLiteral("Delete")}), QStringList{QStringLiteral("Quillora")});
        QVERIFY(QTest::qWaitFor([this] { return page->Areas().empty(); }, HangGuardMs));
        QVERIFY(CloseForm());
        QCOMPARE(Differences(before, Saved()), QStringList());
    }

    // A click into a field of the form gives it the keys, and the item takes what was typed.
    void clickedFieldTakesTheKeys_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("turns"); // what the saved project then holds
        QTest::newRow("word's meaning") << "word" << QStringList{"field txtTranslation"}
                                        << QStringList{"End", "z", "z"} << "[sunzz]";
        QTest::newRow("glyph's address, after another tab")
            << "glyph" << QStringList{"tab 1", "tab 2", "field wInput"}
            << QStringList{"End", "q", "period", "e", "g"} << "http://q.eg";
    }

    void clickedFieldTakesTheKeys()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, keys);
        QFETCH(QString, turns);
        const QByteArray before = Saved();
        QVERIFY2(!before.contains(turns.toUtf8()), before.constData());
        QPointer<QWidget> form = FormOpenedByClick(what);
        QVERIFY(form);
        QVERIFY(Do(form, steps));
        QCOMPARE(Press(keys), Everywhere(keys, form->metaObject()->className()));
        QVERIFY(CloseForm());
        const QByteArray after = Saved();
        QVERIFY2(after.contains(turns.toUtf8()), after.constData());
    }
};

QTEST_MAIN(tst_FormKeys)
#include "tst_formkeys.moc"
