// The program runs its own event loop (QApplication::exec) as main runs it, on a real display,
// while a person at the display (a thread of the test, with real X input) asks it to close the
// way a window manager does: beneath each modal window, beneath the question about the
// project, while work runs, and many times over. The program is started as main starts it,
// with the shipped OCR data.
//
// Closing the window stops the processing engine for good, so each road that ends with the
// window closed runs in a process of its own (ctest names the function and row).

#include "a4page.h"
#include "admissiongate.h"
#include "apptestsupport.h"
#include "closinglog.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "gimageviewer.h"
#include "ginputdialog.h"
#include "ginputwidget.h"
#include "glanguagedialog.h"
#include "glyphdocument.h"
#include "gtextinput.h"
#include "gtranslationitem.h"
#include "gtranslationviewbase.h"
#include "gworditem.h"
#include "menudriver.h"
#include "pagedriver.h"
#include "pdffixtures.h"
#include "programrun.h"
#include "project.h"
#include "qglyphengine.h"
#include "quillora.h"
#include "sidebardriver.h"
#include "startup.h"
#include "tesseractocr.h"
#include "textfit.h"
#include "ui_glanguagedialog.h"
#include "ui_quillora.h"
#include "xperson.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

const char *const Closing = "quillora.closing";
// What went wrong on the person's side, kept for the test's checks.
class Findings
{
public:
    bool Check(bool holds, const QString &what)
    {
        if (!holds) {
            std::lock_guard<std::mutex> lock(mutex);
            list << what;
        }
        return holds;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.clear();
    }
    QString Text() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list.join(QLatin1Char('\n'));
    }

private:
    mutable std::mutex mutex;
    QStringList list;
};

// On the GUI thread: the modal window shown, if any.
QMessageBox *ShownBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

int ShownBoxes()
{
    int n = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        n += qobject_cast<QMessageBox *>(top) && top->isVisible();
    return n;
}

QPoint Centre(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// On the GUI thread: the box in which a Yes waits for running work, if it shows.
QProgressDialog *WaitBox()
{
    auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// While it lives, holds a recognition inside the OCR plug-in: the library's cancel check, which
// it asks while it reads the page, waits until the engine is closing and then cancels, as the
// program's own check does. Its end lets a recognition held there go on.
class OcrHold
{
public:
    OcrHold()
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.reached = state.released = false;
        TesseractOcr::SetCancelCheck(&Check);
    }
    ~OcrHold()
    {
        TesseractOcr::SetCancelCheck(&qGlyphEngine::ClosingRequested);
        std::lock_guard<std::mutex> lock(state.mutex);
        state.released = true;
        state.changed.notify_all();
    }
    OcrHold(const OcrHold &) = delete;
    OcrHold &operator=(const OcrHold &) = delete;

    // Whether a recognition came to the hold within ms.
    static bool WaitReached(int ms)
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        return state.changed.wait_for(lock, std::chrono::milliseconds(ms),
                                      [] { return state.reached; });
    }

private:
    static bool Check()
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.reached = true;
        state.changed.notify_all();
        // Nothing tells the hold that closing has begun: it looks at the flag now and then.
        while (!qGlyphEngine::ClosingRequested() && !state.released)
            state.changed.wait_for(lock, std::chrono::milliseconds(5));
        return qGlyphEngine::ClosingRequested();
    }

    static inline struct
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached;
        bool released;
    } state;
};

QByteArray Bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_ClosingRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<Quillora> window;
    std::unique_ptr<LogKeeper> log;
    Findings findings;
    int made = 0;

    // The program's own loop runs while the person plays the script; a script that leaves
    // the window open ends the loop itself. The loop's exit code.
    int Run(const std::function<void(XPerson &)> &script)
    {
        std::thread person([this, script] {
            XPerson at;
            if (!findings.Check(at.Ready(), QStringLiteral("no display")))
                return;
            script(at);
            // The loop may still run: a road that keeps the window ends it here.
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        const int code = QApplication::exec();
        person.join();
        return code;
    }

    QString Closed() const
    {
        QString text = findings.Text();
        if (!text.isEmpty())
            text += QStringLiteral("\nclosing log:\n")
                    + log->Lines().filter(QLatin1String(Closing)).join(QLatin1Char('\n'));
        return text;
    }

    // A new project with one page added through the menus; saved when asked.
    GImageViewer *ProjectWithPage(const QImage &picture, bool saved, QString *pagePath = nullptr)
    {
        const QString name = QStringLiteral("Road%1").arg(++made);
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        if (!picture.save(path))
            return nullptr;
        GImageViewer *page = NewProjectWithPage(window.get(), dir.path(), name, path);
        if (page && saved && Project::Current()->Save() != 0)
            return nullptr;
        if (pagePath)
            *pagePath = path;
        return page;
    }

    // Waits for the close request to have been seen by the window, whatever it did with it.
    static bool Seen(XPerson &at, const LogKeeper &log, int before)
    {
        return at.WaitFor([&log, before] {
            return log.Count(Closing, QStringLiteral("close request received")) > before;
        });
    }

    // The question's button, clicked through the display once the box is on it: a click that
    // comes before lands on the window beneath.
    static bool Answer(XPerson &at, QMessageBox::StandardButton button)
    {
        at.WaitFor(
            [] {
                QMessageBox *box = ShownBox();
                return box && box->windowHandle() && box->windowHandle()->isExposed();
            },
            HangGuardMs);
        const QPoint where = at.Ask<QPoint>([button] {
            QMessageBox *box = ShownBox();
            return box && box->button(button) ? Centre(box->button(button)) : QPoint(-1, -1);
        });
        if (where.x() < 0)
            return false;
        at.Click(where);
        return at.WaitFor([] { return !ShownBox(); });
    }

    static QString BoxText(XPerson &at)
    {
        return at.Ask<QString>([] { return ShownBox() ? ShownBox()->text() : QString(); });
    }

    // Waits until the window the probe names is the active one for Qt and the display gives
    // it the keys: a key typed then reaches it.
    static bool KeysGoTo(XPerson &at, const std::function<QWidget *()> &window)
    {
        return at.WaitFor([&at, &window] {
            QWidget *shown = window();
            return shown && QApplication::activeWindow() == shown
                   && at.KeyboardWindow() == shown->winId();
        });
    }

    // A saved project to open, written beside without disturbing the open one.
    QString StoredProject()
    {
        const QString stored = dir.filePath(QStringLiteral("Stored"));
        const QString file = stored + QLatin1String(Project::FileSuffix);
        if (!QFile::exists(file)) {
            Project other(stored.toUtf8().constData());
            if (other.Save() != 0)
                return QString();
        }
        return file;
    }

    // Gives a project command from the program's own loop, as its menu entry does; its path
    // dialog, when rows are given, filled and accepted, or its folder button pressed. False
    // when the path dialog did not come.
    static bool Command(XPerson &at, QAction *command, const QStringList &rows,
                        bool chooser = false)
    {
        at.Do([command] { QTimer::singleShot(0, command, &QAction::trigger); });
        if (rows.isEmpty() && !chooser)
            return true;
        if (!at.WaitFor([] { return MenuDriver::OpenInputDialog() != nullptr; }))
            return false;
        at.Do([rows, chooser] {
            gInputDialog *dialog = MenuDriver::OpenInputDialog();
            const QList<GtextInput *> inputs = dialog->findChildren<GtextInput *>();
            for (int i = 0; i < rows.size() && i < inputs.size(); ++i)
                inputs[i]->findChild<QLineEdit *>()->setText(rows[i]);
            if (chooser) {
                QTimer::singleShot(0, inputs.first(), [field = inputs.first()] {
                    const std::unique_ptr<QString> text(field->text());
                    Q_EMIT field->buttonPressed(field, *text);
                });
            } else {
                QPushButton *ok
                    = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
                QTimer::singleShot(0, ok, &QPushButton::click);
            }
        });
        return true;
    }

    // A saved project whose page shows a glyph, a word of it and a translation, each opening
    // its form when clicked.
    struct Items : SignsWordAndTranslation
    {
        GQuillora *page = nullptr;
    };
    Items ProjectWithItems()
    {
        Items items;
        const QString path = dir.filePath(QStringLiteral("Signs%1.png").arg(++made));
        if (!SaveSignsPicture(path, 2))
            return Items();
        items.page = qobject_cast<GQuillora *>(NewProjectWithPage(
            window.get(), dir.path(), QStringLiteral("Signs%1").arg(made), path));
        if (!ShowSignsWordAndTranslation(items.page, &items) || Project::Current()->Save() != 0)
            return Items();
        return items;
    }

    // The point of the display at the centre of a scene item of the page, brought into view.
    static QPoint OnScreen(GQuillora *page, const QGraphicsItem *item)
    {
        GGraphicsView *view = page->GetGraphicsView();
        const QPointF centre = item->sceneBoundingRect().center();
        view->ensureVisible(QRectF(centre, QSizeF(1, 1)));
        return view->viewport()->mapToGlobal(view->mapFromScene(centre));
    }

    static QPoint OnScreen(GQuillora *page, QPointF scene)
    {
        GGraphicsView *view = page->GetGraphicsView();
        view->ensureVisible(QRectF(scene, QSizeF(1, 1)));
        return view->viewport()->mapToGlobal(view->mapFromScene(scene));
    }

    // The glyph's outline or the word's place as the project file writes it.
    static QByteArray PlaceText(const Items &items, const QString &edit)
    {
        QByteArray text;
        if (edit == "glyph") {
            text = "AREA=\"";
            for (const GlyphPoint *p = items.glyph->GetPoints(); p; p = p->next)
                text += ' ' + QByteArray::number(p->x) + ' ' + QByteArray::number(p->y);
        } else {
            text = "WordPos=\"" + QByteArray::number(items.word->X()) + ' '
                   + QByteArray::number(items.word->Y());
        }
        return text + '"';
    }

    // Opens the item's form by clicks on the page (the translation's through its edit button).
    static bool OpenForm(XPerson &at, const Items &items, const QString &form)
    {
        GQuillora *page = items.page;
        // A person's pause: a click where the last row clicked would be taken as a double click.
        XPerson::Pause(at.Ask<int>([] { return QApplication::doubleClickInterval(); }) + 100);
        at.Click(at.Ask<QPoint>([&items, page, form] {
            if (form == "glyph")
                return OnScreen(page, page->GlyphItems().value(items.glyph)->GetItem());
            if (form == "word")
                return OnScreen(page, page->WordItems().value(items.word)->GetItem());
            return OnScreen(page, page->TranslationItems().value(items.translation)->Proxy());
        }));
        if (form == "translation") {
            // The edit button shows while the pointer is over the translation.
            auto button = [&items, page]() -> QWidget * {
                GTranslationItem *item = page->TranslationItems().value(items.translation);
                return item ? item->View()->findChild<QWidget *>(QStringLiteral("btnEdit"))
                            : nullptr;
            };
            if (!at.WaitFor([button] { return button() && button()->isVisible(); }))
                return false;
            at.Click(at.Ask<QPoint>([&items, page, button] {
                GTranslationItem *item = page->TranslationItems().value(items.translation);
                const QPointF inView = button()->mapTo(item->View(), button()->rect().center());
                const QPointF scene = item->Proxy()->mapToScene(inView);
                GGraphicsView *view = page->GetGraphicsView();
                return view->viewport()->mapToGlobal(view->mapFromScene(scene));
            }));
        }
        return at.WaitFor([] {
            QWidget *shown = ShownWindow("GForm");
            return shown && shown->windowHandle() && shown->windowHandle()->isExposed();
        });
    }

    // Clicks into the form's text field (the translation's text, the word's meaning, the
    // glyph's address on its settings tab) and types "qq" at its end; the field's text then.
    static QString TypeIntoForm(XPerson &at, const QString &form)
    {
        auto field = [form]() -> QWidget * {
            QWidget *shown = ShownWindow("GForm");
            if (!shown)
                return nullptr;
            if (form != "glyph")
                return shown->findChild<QWidget *>(QStringLiteral("txtTranslation"));
            auto *rows = shown->findChild<gInputWidget *>(QStringLiteral("wInput"));
            return rows ? rows->findChild<QLineEdit *>() : nullptr;
        };
        if (form == "glyph") {
            const QPoint tab = at.Ask<QPoint>([] {
                QTabBar *bar = ShownWindow("GForm")->findChild<QTabWidget *>()->tabBar();
                return bar->mapToGlobal(bar->tabRect(2).center());
            });
            at.Click(tab);
            if (!at.WaitFor([field] { return field() && field()->isVisible(); }))
                return QStringLiteral("no address field");
        }
        at.Click(at.Ask<QPoint>([field] { return Centre(field()); }));
        if (!at.WaitFor([field] { return QApplication::focusWidget() == field(); }))
            return QStringLiteral("the field did not take the keys");
        for (KeySym key : {KeySym(XK_End), KeySym(XK_q), KeySym(XK_q)})
            at.Key(key);
        auto text = [field] {
            QWidget *shown = field();
            if (auto *line = qobject_cast<QLineEdit *>(shown))
                return line->text();
            if (auto *plain = qobject_cast<QPlainTextEdit *>(shown))
                return plain->toPlainText();
            auto *rich = qobject_cast<QTextEdit *>(shown);
            return rich ? rich->toPlainText() : QString();
        };
        at.WaitFor([text] { return text().endsWith(QLatin1String("qq")); });
        return at.Ask<QString>(text);
    }

    // The form's text once TypeIntoForm has typed "qq" at its end.
    static QByteArray Typed(const QString &form)
    {
        return form == "glyph" ? "http://qq" : form == "word" ? "sunqq" : "the sun risesqq";
    }

    // What the item holds of the text the form shows.
    static QString HeldText(const Items &items, const QString &form)
    {
        if (form == "glyph")
            return items.glyph->HasLink() ? items.glyph->Link() : QString();
        if (form == "word") {
            const WordMeaning *meaning
                = items.word->GetMeaning(qGlyphManager::Instance()->GetLanguage("English"));
            return meaning ? QString::fromUtf8(meaning->text, meaning->length) : QString();
        }
        const TranslationText *text
            = items.translation->GetText(qGlyphManager::Instance()->GetLanguage("English"));
        return text ? QString::fromUtf8(text->text, text->length) : QString();
    }

    // Ends the project by the road named: the window's close through the display, or Close,
    // New or Open Project from their menu entries; then answers the question about the project
    // (0: it must not come). False, with a finding, when the road could not be taken.
    bool EndProject(XPerson &at, const QString &command, WId id, const QString &stored,
                    int answer)
    {
        Ui::Quillora *f = window->Form();
        bool given = true;
        if (command == "window")
            at.CloseRequest(id);
        else if (command == "close")
            given = Command(at, f->actionClose_Project, {});
        else if (command == "new")
            given = Command(at, f->actionNew_Project,
                            {dir.path(), QStringLiteral("Next%1").arg(++made)});
        else
            given = Command(at, f->actionOpen_Project, {stored});
        if (!findings.Check(given, "the command did not start"))
            return false;
        if (answer == 0)
            return true;
        return findings.Check(at.WaitFor([] { return ShownBox() != nullptr; }, HangGuardMs),
                              "no question about the change")
               && findings.Check(Answer(at, QMessageBox::StandardButton(answer)),
                                 "the question could not be answered");
    }

    // Waits for the road to have ended the project: the window closed, or another project
    // in its place.
    void WaitEnded(XPerson &at, const QString &command, Project *project)
    {
        if (command == "window")
            findings.Check(at.WaitFor([this] { return !window->isVisible(); }, HangGuardMs),
                           "the window did not close");
        else
            findings.Check(
                at.WaitFor([project] { return Project::Current() != project; }, HangGuardMs),
                "the project stayed");
    }

    // A form is open on the page, with "qq" typed into its text or nothing typed; then the
    // command, and the answer to the question it asks (0: it must not ask).
    void CloseWithFormOpen(const QString &form, bool typed, const QString &command, int answer)
    {
        const Items items = ProjectWithItems();
        QVERIFY(items.page);
        Project *project = Project::Current();
        const QString file = QString::fromUtf8(project->Value("FILE_PATH"));
        const QByteArray savedBefore = Bytes(file);
        QVERIFY(!savedBefore.isEmpty());
        const QString stored = command == "open" ? StoredProject() : QString();
        const QByteArray expected = Typed(form);
        QVERIFY(!savedBefore.contains(expected));
        const WId id = window->winId();
        LogKeeper &log = *this->log;
        const int askedBefore = log.Count(Closing, QStringLiteral("asking to save"));

        const int code = Run([&](XPerson &at) {
            if (!findings.Check(OpenForm(at, items, form), "the form did not open"))
                return;
            if (typed) {
                const QString shown = TypeIntoForm(at, form);
                if (!findings.Check(shown.toUtf8() == expected, "typed: " + shown))
                    return;
            }
            if (!EndProject(at, command, id, stored, answer))
                return;
            if (answer == QMessageBox::Cancel) {
                // The program, the project and the text stay; the form has let it go.
                findings.Check(at.Ask<bool>([&] {
                    return window->isVisible() && Project::Current() == project
                           && project->IsModified() && HeldText(items, form).toUtf8() == expected
                           && !ShownWindow("GForm");
                }),
                               "Cancel did not keep the program, the project and the text");
                return;
            }
            WaitEnded(at, command, project);
        });
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        QCOMPARE(code, 0);
        if (answer == 0)
            QCOMPARE(log.Count(Closing, QStringLiteral("asking to save")), askedBefore);
        const QByteArray after = Bytes(file);
        if (answer == QMessageBox::Yes)
            QVERIFY2(after.contains(expected), after.constData());
        else
            QCOMPARE(after, savedBefore);
        QCOMPARE(window->isVisible(), command != "window" || answer == QMessageBox::Cancel);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QLoggingCategory::setFilterRules(QStringLiteral("quillora.closing.debug=true"));
        log = std::make_unique<LogKeeper>();
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        findings.Clear();
        if (!window || !window->isVisible()) {
            window.reset();
            window.reset(Startup::CreateMainWindow());
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
    }

    void cleanup()
    {
        AdmissionGate::Instance().Open();
        qGlyphEngine::SetPageCheckPause(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!qGlyphEngine::HasRunningJobs(), 120000);
        if (Project::Current()) {
            Project::Current()->SetModified(false);
            Project::Close(true);
        }
        QCoreApplication::sendPostedEvents();
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        log.reset();
    }

    // A close while a modal window is open brings that window to the front, with the keyboard,
    // and does nothing else, whether the window system asks for it or the program's own code
    // calls close(): the program never closes beneath it, and no close follows once it is
    // over. What the modal window was for then goes on as if nothing had been asked.
    void modalWindowKeepsTheProgram_data()
    {
        QTest::addColumn<QString>("modal");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("request"); // the window system's request, or close()
        QTest::newRow("password prompt, changed project") << "password" << true << true;
        QTest::newRow("password prompt, nothing unsaved") << "password" << false << true;
        QTest::newRow("path dialog") << "path" << true << true;
        QTest::newRow("folder chooser") << "chooser" << true << true;
        QTest::newRow("question of New Project") << "new" << true << true;
        QTest::newRow("question of Open Project") << "open" << true << true;
        QTest::newRow("question of Close Project") << "close" << true << true;
        QTest::newRow("password prompt, close()") << "password" << true << false;
        QTest::newRow("path dialog, close()") << "path" << true << false;
        QTest::newRow("question of New Project, close()") << "new" << true << false;
    }
    void modalWindowKeepsTheProgram()
    {
        QFETCH(QString, modal);
        QFETCH(bool, changed);
        QFETCH(bool, request);
        QVERIFY(ProjectWithPage(TextPage(2, 800), !changed));
        Project *project = Project::Current();
        const QString pdf = dir.filePath(QStringLiteral("locked%1.pdf").arg(made));
        if (modal == "password") {
            const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
            QVERIFY(PdfFixtures::WritePdf(plain, {QSizeF(612, 792)}));
            QVERIFY(PdfFixtures::Encrypt(plain, pdf, "sesame"));
        }
        Ui::Quillora *f = window->Form();
        const QString stored = modal == "open" ? StoredProject() : QString();
        // The command that opens the modal window; it must run in the program's own loop.
        QAction *command = modal == "password"                    ? f->actionOpenPdf
                           : modal == "chooser" || modal == "new" ? f->actionNew_Project
                           : modal == "open" || modal == "path"   ? f->actionOpen_Project
                                                                  : f->actionClose_Project;
        const QStringList rows = modal == "password" ? QStringList{pdf}
                                 : modal == "new"    ? QStringList{dir.path(), "Next"}
                                 : modal == "open"   ? QStringList{stored}
                                                     : QStringList();
        const WId id = window->winId();
        LogKeeper &log = *this->log;

        const int code = Run([&](XPerson &at) {
            if (!findings.Check(Command(at, command, rows, modal == "chooser"), "no path dialog"))
                return;
            auto modalShown = [modal] {
                QWidget *shown = QApplication::activeModalWidget();
                if (!shown || !shown->isVisible())
                    return false;
                if (modal == "password" || modal == "path")
                    return qobject_cast<gInputDialog *>(shown) != nullptr;
                if (modal == "chooser")
                    return qobject_cast<QFileDialog *>(shown) != nullptr;
                return qobject_cast<QMessageBox *>(shown) != nullptr;
            };
            if (!findings.Check(at.WaitFor(modalShown), "the modal window did not show"))
                return;
            // Something else takes the front first, as a person's other window would.
            at.Do([this] { window->activateWindow(); });
            if (request) {
                const int before = log.Count(Closing, QStringLiteral("close request received"));
                at.CloseRequest(id);
                findings.Check(Seen(at, log, before), "the close request never reached the window");
            } else {
                findings.Check(!at.Ask<bool>([this] { return window->close(); }),
                               "close() beneath the modal window was accepted");
            }
            findings.Check(at.WaitFor([] {
                QWidget *shown = QApplication::activeModalWidget();
                QWidget *focus = QApplication::focusWidget();
                return shown && QApplication::activeWindow() == shown && focus
                       && (focus == shown || shown->isAncestorOf(focus));
            }),
                           "the modal window was not brought to the front with the keyboard");
            findings.Check(at.Ask<bool>(modalShown), "the modal window went");
            const bool question = modal == "new" || modal == "open" || modal == "close";
            findings.Check(at.Ask<int>([] { return ShownBoxes(); }) == (question ? 1 : 0),
                           "a second box came");
            findings.Check(at.Ask<bool>([this, project] {
                return window->isVisible() && Project::Current() == project;
            }),
                           "the window or its project went beneath the modal window");

            // Then the modal window's business goes on undisturbed.
            if (modal == "password") {
                at.Do([] {
                    auto *prompt = qobject_cast<gInputDialog *>(QApplication::activeModalWidget());
                    prompt->findChild<QLineEdit *>()->setText(QStringLiteral("sesame"));
                });
                const QPoint ok = at.Ask<QPoint>([] {
                    auto *prompt = qobject_cast<gInputDialog *>(QApplication::activeModalWidget());
                    return Centre(
                        prompt->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
                });
                at.Click(ok);
                findings.Check(at.WaitFor([pdf] { return PageOf(pdf) != nullptr; }, 60000),
                               "the PDF was not added once its password was given");
            } else if (modal == "path") {
                at.Do([] { MenuDriver::OpenInputDialog()->reject(); });
            } else if (modal == "chooser") {
                at.Do([] {
                    if (auto *chooser = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                        chooser->reject();
                });
                findings.Check(at.WaitFor([] {
                    return !qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                }),
                               "the chooser stayed");
                at.Do([] {
                    if (gInputDialog *dialog = MenuDriver::OpenInputDialog())
                        dialog->reject();
                });
            } else {
                findings.Check(Answer(at, QMessageBox::Cancel),
                               "the question could not be cancelled");
                findings.Check(at.Ask<bool>([project] {
                    return Project::Current() == project && project->IsModified();
                }),
                               "Cancel did not keep the project");
            }
            // The close was answered beneath the modal window: none comes after it. A close
            // left to follow the command would be under way by the second turn of the loop.
            at.Ask<bool>([] { return true; });
            findings.Check(at.Ask<bool>([this, project] {
                return window->isVisible() && Project::Current() == project && ShownBoxes() == 0
                       && !QApplication::activeModalWidget();
            }),
                           "a close followed the modal window");
        });
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        QCOMPARE(code, 0);
        QVERIFY(window->isVisible());
    }

    // Yes to the question while work runs waits for the work in a box that says so and has a
    // way out. A close request or a click on the page meanwhile only brings the box to the
    // front. Escape, Cancel or closing the box gives the wait up: the program, the project and
    // its file stay as they were and the work goes on to bring its result; the next close asks
    // again, and Yes saves the result.
    void yesWaitHasAWayOut_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("way");
        QTest::newRow("window close, Escape") << "window"
                                              << "escape";
        QTest::newRow("window close, Cancel") << "window"
                                              << "cancel";
        QTest::newRow("window close, box closed") << "window"
                                                  << "close";
        QTest::newRow("Close Project, Escape") << "close"
                                               << "escape";
        QTest::newRow("New Project, Cancel") << "new"
                                             << "cancel";
        QTest::newRow("Open Project, box closed") << "open"
                                                  << "close";
    }
    void yesWaitHasAWayOut()
    {
        QFETCH(QString, command);
        QFETCH(QString, way);
        GImageViewer *page = ProjectWithPage(TextPage(4), true);
        QVERIFY(page);
        Project *project = Project::Current();
        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QVERIFY(doc);
        const QString file = QString::fromUtf8(project->Value("FILE_PATH"));
        const QByteArray savedBefore = Bytes(file);
        QVERIFY(!savedBefore.isEmpty());
        const QString stored = StoredProject();
        QVERIFY(!stored.isEmpty());
        QVERIFY(DrawArea(window.get(), page, QRect(200, 230, 2100, 420)));
        // The erase is held at its admission until the person has given the wait up.
        AdmissionGate &gate = AdmissionGate::Instance();
        gate.Reset();
        qGlyphEngine::SetPageCheckPause(&AdmissionGate::Pause);
        QPushButton *erase = RecognitionPanel()->Widgets()->btnErase;
        Ui::Quillora *f = window->Form();
        const WId id = window->winId();
        LogKeeper &log = *this->log;
        // The command as a person gives it: the close button of the frame, or the menu entry
        // with its path dialog filled in.
        auto give = [&](XPerson &at) {
            if (command == "window") {
                at.CloseRequest(id);
                return true;
            }
            if (command == "close")
                return Command(at, f->actionClose_Project, {});
            if (command == "new")
                return Command(at, f->actionNew_Project,
                               {dir.path(), QStringLiteral("Next%1").arg(++made)});
            return Command(at, f->actionOpen_Project, {stored});
        };

        const int code = Run([&](XPerson &at) {
            const QPoint onPage
                = at.Ask<QPoint>([page] { return Centre(page->GetGraphicsView()->viewport()); });
            at.Do([erase] { erase->click(); });
            if (!findings.Check(gate.WaitReached(), "the erase did not start"))
                return;
            if (!findings.Check(give(at), "the command did not start")
                || !findings.Check(at.WaitFor([] { return ShownBox() != nullptr; }, HangGuardMs),
                                   "no question while the work ran")
                || !findings.Check(Answer(at, QMessageBox::Yes),
                                   "the question could not be answered"))
                return;
            if (!findings.Check(at.WaitFor([] { return WaitBox() != nullptr; }),
                                "no box while Yes waits for the work"))
                return;
            const QString said
                = at.Ask<QString>([] { return WaitBox() ? WaitBox()->labelText() : QString(); });
            findings.Check(said.contains(QLatin1String("Jobs still running: 1")),
                           QStringLiteral("the box does not say what it waits for: ") + said);
            // Kept for a look, and its texts whole.
            const QStringList cut = at.Ask<QStringList>([] {
                QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
                WaitBox()->grab().save(
                    QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/workwait.png"));
                return TextFit::Problems(WaitBox());
            });
            findings.Check(cut.isEmpty(), TextFit::Report(cut));

            const int before = log.Count(Closing, QStringLiteral("close request received"));
            at.CloseRequest(id);
            findings.Check(Seen(at, log, before), "the close request never reached the window");
            at.Click(onPage);
            findings.Check(KeysGoTo(at, [] { return WaitBox(); }),
                           "the box was not brought to the front with the keyboard");
            findings.Check(at.Ask<bool>([this, project] {
                return window->isVisible() && Project::Current() == project && ShownBoxes() == 0;
            }),
                           "the window, its project or a question came beneath the box");

            if (way == "escape") {
                at.Key(XK_Escape);
            } else if (way == "cancel") {
                at.Click(at.Ask<QPoint>([] {
                    auto *cancel = WaitBox() ? WaitBox()->findChild<QPushButton *>() : nullptr;
                    return cancel ? Centre(cancel) : QPoint(-1, -1);
                }));
            } else {
                at.CloseRequest(
                    at.Ask<unsigned long>([] { return WaitBox() ? WaitBox()->winId() : 0; }));
            }
            findings.Check(at.WaitFor([] { return !WaitBox(); }), "the wait could not be given up");
            // Nothing saved, nothing dropped, the work still under way.
            findings.Check(at.Ask<bool>([this, project, doc] {
                return window->isVisible() && Project::Current() == project
                       && !project->IsModified() && qGlyphEngine::HasJobsFor(doc)
                       && !QApplication::activeModalWidget();
            }),
                           "giving the wait up did not keep the program, the project and the work");
            findings.Check(Bytes(file) == savedBefore, "the project file changed");

            gate.Open();
            findings.Check(at.WaitFor(
                               [doc] {
                                   return !doc->ImageAreas().isEmpty()
                                          && !qGlyphEngine::HasJobsFor(doc);
                               },
                               60000),
                           "the work went on did not bring its result");
            findings.Check(at.Ask<bool>([project] {
                return Project::Current() == project && project->IsModified();
            }),
                           "the result is not counted as a change");
            // The next close asks again; Yes now saves at once.
            if (!findings.Check(give(at), "the next command did not start")
                || !findings.Check(at.WaitFor([] { return ShownBox() != nullptr; }, HangGuardMs),
                                   "the next close did not ask")
                || !findings.Check(Answer(at, QMessageBox::Yes), "the question was not answered"))
                return;
            if (command == "window")
                findings.Check(at.WaitFor([this] { return !window->isVisible(); }),
                               "the window did not close");
            else
                findings.Check(at.WaitFor([project] { return Project::Current() != project; }),
                               "the project stayed");
        });
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        const QByteArray saved = Bytes(file);
        QVERIFY2(saved.contains("<ImageArea"), saved.left(2000).constData());
        QCOMPARE(code, 0);
        QCOMPARE(window->isVisible(), command != "window");
    }

    // Work queued or running for the project is work not yet saved, even on a saved project:
    // the close asks. Yes waits for it and saves its results; No ends at once; Cancel keeps
    // the program and lets the work run. A recognition that finds nothing is no error in the
    // way of the question.
    void runningWorkIsAsked_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("answer");
        // Where the work is held from before the question until the window has gone: at its
        // admission, or inside the OCR until the engine closes; empty: nowhere.
        QTest::addColumn<QString>("held");
        QTest::newRow("erase, Yes") << "erase" << int(QMessageBox::Yes) << "";
        QTest::newRow("recognition, Yes") << "recognize" << int(QMessageBox::Yes) << "";
        QTest::newRow("recognition, No") << "recognize" << int(QMessageBox::No) << "admission";
        QTest::newRow("recognition inside the OCR, No")
            << "recognize" << int(QMessageBox::No) << "ocr";
        QTest::newRow("recognition, Cancel") << "recognize" << int(QMessageBox::Cancel) << "";
        QTest::newRow("three areas, one blank, No") << "three" << int(QMessageBox::No) << "";
        QTest::newRow("Close Project, Yes") << "closeProject" << int(QMessageBox::Yes) << "";
    }
    void runningWorkIsAsked()
    {
        QFETCH(QString, work);
        QFETCH(int, answer);
        QFETCH(QString, held);
        QString path;
        GImageViewer *page = ProjectWithPage(TextPage(work == "erase" ? 4 : 26), true, &path);
        QVERIFY(page);
        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QVERIFY(doc);
        const QString file = QString::fromUtf8(Project::Current()->Value("FILE_PATH"));
        const QByteArray savedBefore = Bytes(file);
        QVERIFY(!savedBefore.isEmpty());
        QVERIFY(!Project::Current()->IsModified());

        GLanguageDialog *panel = RecognitionPanel();
        QPushButton *start
            = work == "erase" ? panel->Widgets()->btnErase : panel->Widgets()->btnRecognize;
        if (work != "three") {
            QVERIFY(
                DrawArea(window.get(), page,
                         work == "erase" ? QRect(200, 230, 2100, 420) : QRect(2, 2, 2475, 3503)));
        }
        const WId id = window->winId();
        QString asked;
        std::optional<OcrHold> inOcr;
        if (held == "ocr")
            inOcr.emplace();
        if (held == "admission") {
            AdmissionGate::Instance().Reset();
            qGlyphEngine::SetPageCheckPause(&AdmissionGate::Pause);
        }

        const int code = Run([&](XPerson &at) {
            if (work == "three") {
                // Two areas of text and a blank margin, each sent off; the close comes right
                // after the last.
                at.Do([&] {
                    for (const QRect &area :
                         {QRect(200, 250, 2100, 300), QRect(200, 600, 2100, 300),
                          QRect(2300, 3000, 150, 400)}) {
                        findings.Check(DrawArea(window.get(), page, area), "an area not drawn");
                        start->click();
                    }
                });
            } else {
                at.Do([start] { start->click(); });
            }
            findings.Check(at.WaitFor([] { return qGlyphEngine::HasRunningJobs(); }),
                           "the work did not start");
            if (held == "ocr"
                && !findings.Check(OcrHold::WaitReached(120000),
                                   "the recognition did not reach the OCR"))
                return;
            at.Pause(150);
            if (work == "closeProject") {
                Ui::Quillora *f = window->Form();
                at.Do([f] { QTimer::singleShot(0, f->actionClose_Project, &QAction::trigger); });
            } else {
                at.CloseRequest(id);
            }
            if (!findings.Check(at.WaitFor([] { return ShownBox() != nullptr; }, HangGuardMs),
                                "no question while the work ran"))
                return;
            asked = BoxText(at);
            findings.Check(Answer(at, QMessageBox::StandardButton(answer)),
                           "the question could not be answered");
            if (answer == QMessageBox::Cancel) {
                findings.Check(at.Ask<bool>([this] { return window->isVisible(); }),
                               "Cancel closed the window");
                findings.Check(at.WaitFor([doc] { return !doc->Translations().empty(); }, 120000),
                               "the work kept running did not bring its result");
                findings.Check(at.Ask<bool>([] { return Project::Current()->IsModified(); }),
                               "the result is not counted as a change");
                return;
            }
            if (work == "closeProject") {
                findings.Check(at.WaitFor([] { return !Project::Current(); }, 120000),
                               "Close Project did not go on after the work");
                findings.Check(at.Ask<bool>([this] { return window->isVisible(); }),
                               "Close Project closed the window");
                return;
            }
            if (answer == QMessageBox::No && !held.isEmpty()) {
                // No does not wait for the work: the window goes while the work is held.
                findings.Check(at.WaitFor([this] { return !window->isVisible(); }),
                               "the window did not close");
                // Held inside the OCR, the work may have let go already: the engine closes with
                // the window.
                if (held == "admission") {
                    findings.Check(at.Ask<bool>([] { return qGlyphEngine::HasRunningJobs(); }),
                                   "the close waited for the work");
                    AdmissionGate::Instance().Open();
                }
                return;
            }
            // Yes waits for the work and saves it before the window goes.
            findings.Check(at.WaitFor([this] { return !window->isVisible(); }, 120000),
                           "the window did not close");
        });
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        QVERIFY2(asked.startsWith(QLatin1String("Your project has changed")), qPrintable(asked));
        const QByteArray after = Bytes(file);
        if (answer == QMessageBox::Yes) {
            // Saved after the work: its results are in the file.
            const char *result = work == "erase" ? "<ImageArea" : "<Translation";
            QVERIFY2(after.contains(result), after.left(2000).constData());
        } else {
            QCOMPARE(after, savedBefore);
        }
        if (answer == QMessageBox::No) {
            // With the window gone, the work lets go within the engine's own closing waits.
            QVERIFY2(qGlyphEngine::WaitForJobs(2 * qGlyphEngine::ClosingLockWaitMs),
                     "the work outlived the engine's closing waits");
        }
        const bool windowClosed = answer != QMessageBox::Cancel && work != "closeProject";
        QCOMPARE(window->isVisible(), !windowClosed);
        QCOMPARE(code, 0);
    }

    // Every close request is answered, on the roads where a request was seen dropped: on a
    // project with an unsaved erase, requests answered in turn with Escape and Cancel, with a
    // click on the page now and then; and a request soon after Recognize on a whole page,
    // with a click on the page soon after the request. QUILLORA_CLOSE_REQUESTS sets how many
    // requests each road sends (a few hundred, or many short runs, to hunt a rare drop).
    void everyCloseRequestIsAnswered_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("requests");
        const bool asked = qEnvironmentVariableIsSet("QUILLORA_CLOSE_REQUESTS");
        const int many = qEnvironmentVariableIntValue("QUILLORA_CLOSE_REQUESTS");
        QTest::newRow("Escape and Cancel in turn") << "answers" << (asked ? many : 24);
        QTest::newRow("recognition, then a click") << "recognition" << (asked ? many : 2);
    }
    void everyCloseRequestIsAnswered()
    {
        QFETCH(QString, road);
        QFETCH(int, requests);
        QString path;
        const bool recognition = road == "recognition";
        GImageViewer *page = ProjectWithPage(TextPage(recognition ? 26 : 3), false, &path);
        QVERIFY(page);
        GLanguageDialog *panel = RecognitionPanel();
        if (!recognition) {
            auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
            QVERIFY(DrawArea(window.get(), page, QRect(200, 230, 2100, 420)));
            panel->Widgets()->btnErase->click();
            QTRY_VERIFY_WITH_TIMEOUT(!doc->ImageAreas().isEmpty(), 60000);
        }
        const WId id = window->winId();
        int questions = 0, escapesMissed = 0;
        QStringList dropped;
        LogKeeper &log = *this->log;

        const int code = Run([&](XPerson &at) {
            const QPoint onPage
                = at.Ask<QPoint>([page] { return Centre(page->GetGraphicsView()->viewport()); });
            for (int i = 0; i < requests; ++i) {
                if (recognition) {
                    // A person's timing: Recognize, the close 0.15 s later, a click 0.4 s after.
                    at.Do([&] {
                        findings.Check(DrawArea(window.get(), page, QRect(2, 2, 2475, 3503)),
                                       "no area drawn");
                    });
                    at.WaitFor([panel] { return panel->Widgets()->btnRecognize->isEnabled(); });
                    const QPoint recognize = at.Ask<QPoint>([panel] {
                        QPushButton *button = panel->Widgets()->btnRecognize;
                        return SideBarDriver::OnScreen(button, button->rect().center());
                    });
                    at.Click(recognize);
                    at.WaitFor([] { return qGlyphEngine::HasRunningJobs() || ShownBox(); });
                    findings.Check(at.Ask<bool>([] { return qGlyphEngine::HasRunningJobs(); }),
                                   QStringLiteral("the recognition did not start; clicked at "
                                                  "%1,%2; box: %3")
                                       .arg(recognize.x())
                                       .arg(recognize.y())
                                       .arg(BoxText(at)));
                    XPerson::Pause(150);
                }
                const int before = log.Count(Closing, QStringLiteral("close request received"));
                at.CloseRequest(id);
                if (recognition) {
                    XPerson::Pause(400);
                    at.Click(onPage);
                    // A person's reaction: the answer comes a moment after the click.
                    XPerson::Pause(200);
                }
                if (!at.WaitFor([] { return ShownBox() != nullptr; }, HangGuardMs)) {
                    const QStringList lines = log.Lines().filter(QLatin1String(Closing));
                    dropped << QStringLiteral("request %1 (seen: %2): %3")
                                   .arg(i + 1)
                                   .arg(log.Count(Closing, QStringLiteral("close request received"))
                                        > before)
                                   .arg(lines.mid(qMax(0, lines.size() - 4))
                                            .join(QLatin1String(" | ")));
                    // Each drop waits out the whole bound: the first one is reported before
                    // ctest's timeout could swallow it.
                    break;
                }
                ++questions;
                if (i % 2 == 0) {
                    // The box holds the keyboard: Escape goes to it through the display.
                    at.WaitFor([] { return QApplication::activeWindow() == ShownBox(); });
                    at.Key(XK_Escape);
                    if (!at.WaitFor([] { return !ShownBox(); })) {
                        ++escapesMissed;
                        // Where the key went: the display's focus against the box's window.
                        const unsigned long box = at.Ask<unsigned long>(
                            [] { return ShownBox() ? ShownBox()->winId() : 0; });
                        const QStringList lines = log.Lines().filter(QLatin1String(Closing));
                        qInfo("Escape missed at request %d; keys go to %lx, the box is %lx; "
                              "closing log: %s",
                              i + 1, at.KeyboardWindow(), box,
                              qPrintable(
                                  lines.mid(qMax(0, lines.size() - 5)).join(QLatin1String(" | "))));
                        Answer(at, QMessageBox::Cancel);
                    }
                } else {
                    Answer(at, QMessageBox::Cancel);
                }
                if (recognition)
                    at.WaitFor([] { return !qGlyphEngine::HasRunningJobs(); }, 120000);
                else if (i % 3 == 2)
                    at.Click(onPage);
            }
        });
        qInfo("%s: %d close requests, %d questions, %d dropped, %d escapes missed",
              qPrintable(road), requests, questions, int(dropped.size()), escapesMissed);
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped.join(QLatin1Char('\n'))));
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        QCOMPARE(questions, requests);
        QCOMPARE(escapesMissed, 0);
        QCOMPARE(code, 0);
        QVERIFY(window->isVisible());
        QVERIFY(Project::Current() && Project::Current()->IsModified());
    }

    // A form open on the page when the window closes: what was typed into it is committed
    // first and counts as unsaved, so the question comes; Yes saves it, No leaves the file as
    // it was. With nothing typed, the window closes without a question. The program ends
    // cleanly either way (a form never writes into what went before it).
    void formIsCommittedAtClose_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        for (const char *form : {"glyph", "word", "translation"}) {
            QTest::addRow("%s, typed, Yes", form) << form << true << int(QMessageBox::Yes);
            QTest::addRow("%s, typed, No", form) << form << true << int(QMessageBox::No);
            QTest::addRow("%s, nothing typed", form) << form << false << 0;
        }
    }
    void formIsCommittedAtClose()
    {
        QFETCH(QString, form);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        CloseWithFormOpen(form, typed, QStringLiteral("window"), answer);
    }

    // The same with the roads that keep the program: Cancel at the window's close, and the
    // project commands, which go on after Yes, or without a question when nothing was typed.
    void formIsCommittedFirst_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        for (const char *form : {"glyph", "word", "translation"}) {
            QTest::addRow("%s, typed, window close, Cancel", form)
                << form << true << "window" << int(QMessageBox::Cancel);
            for (const char *command : {"close", "new", "open"}) {
                QTest::addRow("%s, typed, %s, Yes", form, command)
                    << form << true << command << int(QMessageBox::Yes);
                QTest::addRow("%s, nothing typed, %s", form, command)
                    << form << false << command << 0;
            }
        }
    }
    void formIsCommittedFirst()
    {
        QFETCH(QString, form);
        QFETCH(bool, typed);
        QFETCH(QString, command);
        QFETCH(int, answer);
        CloseWithFormOpen(form, typed, command, answer);
    }

    // Save Project takes what the person typed into a form still open: the file holds it, and
    // the project then closes without a question.
    void saveTakesTheOpenForm_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form : {"glyph", "word", "translation"})
            QTest::newRow(form) << form;
    }
    void saveTakesTheOpenForm()
    {
        QFETCH(QString, form);
        const Items items = ProjectWithItems();
        QVERIFY(items.page);
        Project *project = Project::Current();
        const QString file = QString::fromUtf8(project->Value("FILE_PATH"));
        const QByteArray expected = Typed(form);
        QVERIFY(!Bytes(file).contains(expected));
        const WId id = window->winId();
        LogKeeper &log = *this->log;
        const int askedBefore = log.Count(Closing, QStringLiteral("asking to save"));
        const int code = Run([&](XPerson &at) {
            if (!findings.Check(OpenForm(at, items, form), "the form did not open"))
                return;
            const QString shown = TypeIntoForm(at, form);
            if (!findings.Check(shown.toUtf8() == expected, "typed: " + shown)
                || !findings.Check(Command(at, window->Form()->actionSave_Project, {}),
                                   "Save Project did not start"))
                return;
            findings.Check(at.WaitFor([&] { return Bytes(file).contains(expected); }, HangGuardMs),
                           "the file did not get the typed text");
            if (EndProject(at, QStringLiteral("close"), id, QString(), 0))
                WaitEnded(at, QStringLiteral("close"), project);
        });
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        QCOMPARE(code, 0);
        QCOMPARE(log.Count(Closing, QStringLiteral("asking to save")), askedBefore);
    }

    // A glyph or a word dragged to another place on the page is work like typed text: every
    // road that ends the project asks about it, Yes writes the new place, No leaves the file
    // as it was. A page only scrolled, and clicked beside the items and on them (which selects
    // and opens their forms), asks nothing.
    void pageEditIsAsked_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        QTest::newRow("glyph dragged, window close, Yes") << "glyph" << "window" << yes;
        QTest::newRow("glyph dragged, window close, No") << "glyph" << "window" << no;
        QTest::newRow("word dragged, window close, Yes") << "word" << "window" << yes;
        QTest::newRow("scrolled and clicked, window close") << "none" << "window" << 0;
        QTest::newRow("glyph dragged, Close Project, Yes") << "glyph" << "close" << yes;
        QTest::newRow("word dragged, Close Project, No") << "word" << "close" << no;
        QTest::newRow("word dragged, New Project, Yes") << "word" << "new" << yes;
        QTest::newRow("glyph dragged, New Project, No") << "glyph" << "new" << no;
        QTest::newRow("glyph dragged, Open Project, Yes") << "glyph" << "open" << yes;
        QTest::newRow("word dragged, Open Project, No") << "word" << "open" << no;
        for (const char *command : {"Close Project", "New Project", "Open Project"}) {
            const QString road = QString::fromLatin1(command).section(QLatin1Char(' '), 0, 0);
            QTest::addRow("scrolled and clicked, %s", command) << "none" << road.toLower() << 0;
        }
    }
    void pageEditIsAsked()
    {
        QFETCH(QString, edit);
        QFETCH(QString, command);
        QFETCH(int, answer);
        const Items items = ProjectWithItems();
        QVERIFY(items.page);
        Project *project = Project::Current();
        const QString file = QString::fromUtf8(project->Value("FILE_PATH"));
        const QByteArray savedBefore = Bytes(file);
        QVERIFY(!savedBefore.isEmpty());
        const QString stored = command == "open" ? StoredProject() : QString();
        const WId id = window->winId();
        LogKeeper &log = *this->log;
        const int askedBefore = log.Count(Closing, QStringLiteral("asking to save"));
        GQuillora *page = items.page;
        // The attribute the new place is written as, learnt once the drag is over.
        QByteArray moved;

        const int code = Run([&](XPerson &at) {
            if (edit == "none") {
                // The keys go to the page once it has been clicked beside the items.
                at.Click(at.Ask<QPoint>([page] { return OnScreen(page, QPointF(40, 360)); }));
                if (!findings.Check(KeysGoTo(at, [this] { return window.get(); }),
                                    "the page did not take the keys"))
                    return;
                at.Key(XK_Next);
                at.Key(XK_Prior);
                XPerson::Pause(at.Ask<int>([] { return QApplication::doubleClickInterval(); })
                               + 100);
                at.Click(at.Ask<QPoint>([&items, page] {
                    return OnScreen(page, page->GlyphItems().value(items.glyph)->GetItem());
                }));
                findings.Check(at.WaitFor([] { return ShownWindow("GForm") != nullptr; }),
                               "a click on the glyph opened no form");
            } else {
                const QGraphicsItem *item = at.Ask<const QGraphicsItem *>([&items, page, edit] {
                    return edit == "glyph"
                               ? page->GlyphItems().value(items.glyph)->GetItem()
                               : page->WordItems().value(items.word)->GetItem();
                });
                const QPoint from = at.Ask<QPoint>([page, item] { return OnScreen(page, item); });
                const QByteArray before = at.Ask<QByteArray>([&items, edit] {
                    return PlaceText(items, edit);
                });
                at.Drag(from, from + QPoint(40, 30));
                if (!findings.Check(at.WaitFor([&items, edit, before] {
                        return PlaceText(items, edit) != before;
                    }),
                                    "the drag moved nothing"))
                    return;
                moved = at.Ask<QByteArray>([&items, edit] { return PlaceText(items, edit); });
            }
            if (!EndProject(at, command, id, stored, answer))
                return;
            WaitEnded(at, command, project);
        });
        QVERIFY2(findings.Text().isEmpty(), qPrintable(Closed()));
        QCOMPARE(code, 0);
        QCOMPARE(log.Count(Closing, QStringLiteral("asking to save")),
                 askedBefore + (answer != 0));
        const QByteArray after = Bytes(file);
        if (answer == QMessageBox::Yes) {
            QVERIFY2(after.contains(moved), moved.constData());
            QVERIFY(!savedBefore.contains(moved));
        } else {
            QCOMPARE(after, savedBefore);
        }
        QCOMPARE(window->isVisible(), command != "window");
    }
};

QTEST_MAIN(tst_ClosingRun)
#include "tst_closingrun.moc"
