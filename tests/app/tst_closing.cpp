// The real main window on a real display asked to close, as a window manager asks (the
// WM_DELETE_WINDOW request of its close button), or to drop its changed project through the
// Project menu. The question about the changed project is the real box, answered with
// Escape, its buttons or a close request of its own. The program is started as main starts
// it, with the shipped OCR data.

#include "a4page.h"
#include "apptestsupport.h"
#include "ggraphicsview.h"
#include "gimageviewer.h"
#include "glanguagedialog.h"
#include "gselectitem.h"
#include "menudriver.h"
#include "pagedriver.h"
#include "programrun.h"
#include "project.h"
#include "qglyphengine.h"
#include "quillora.h"
#include "sidebardriver.h"
#include "startup.h"
#include "ui_glanguagedialog.h"
#include "ui_quillora.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

#include "closerequest.h"

namespace {

// Answers each real message box once it shows, the way it was told.
class Answerer : public QObject
{
public:
    enum Way { Escape, CloseBox, Yes, No };

    explicit Answerer(Way way)
        : way(way)
    {
        connect(&timer, &QTimer::timeout, this, &Answerer::Look);
        timer.start(20);
    }

    int asked = 0;
    QString texts;

private:
    void Look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered)
            return;
        answered = box;
        ++asked;
        texts += box->text() + QLatin1Char('\n');
        switch (way) {
        case Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case CloseBox:
            SendCloseRequest(box->winId());
            break;
        case Yes:
            box->button(QMessageBox::Yes)->click();
            break;
        case No:
            box->button(QMessageBox::No)->click();
            break;
        }
    }

    Way way;
    QTimer timer;
    QPointer<QMessageBox> answered;
};

} // namespace

class tst_Closing : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<Quillora> window;
    QString storedProject; // a saved project to open
    int made = 0;

    bool Choose(QMenu *menu, QAction *entry)
    {
        return MenuDriver::Choose(window.get(), menu, entry);
    }

    // A new project with one page added through the menus: a changed project.
    bool ChangedProject(const QString &name, const QImage &picture, QString *page = nullptr)
    {
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        if (!picture.save(path))
            return false;
        if (!NewProjectWithPage(window.get(), dir.path(), name, path) || Name() != name)
            return false;
        if (page)
            *page = path;
        return Project::Current()->IsModified();
    }

    // Once the question has been answered and its box has gone.
    static bool QuestionGone()
    {
        return QTest::qWaitFor(
            [] { return !qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }, 10000);
    }

    static QString Name()
    {
        const char *name = Project::Current() ? Project::Current()->Value("NAME") : nullptr;
        return name ? QString::fromUtf8(name) : QString();
    }

    // The road: open the source-language list of the recognition panel, turn the wheel over
    // the open list, close it with Escape.
    bool ListWheelEscape()
    {
        QComboBox *box = RecognitionPanel()->Widgets()->cbLanguage;
        if (!box->isEnabled())
            return false;
        QGraphicsView *bar = nullptr;
        const QPoint arrow
            = SideBarDriver::InSideBar(box, QPoint(box->width() - 6, box->height() / 2), &bar);
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, Qt::NoModifier, arrow);
        QWidget *list = box->view()->window();
        if (!QTest::qWaitFor([list] { return list->isVisible(); }, 5000))
            return false;
        const QPoint over = SideBarDriver::InSideBar(list, list->rect().center(), &bar);
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent wheel(over, bar->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar->viewport(), &wheel);
            QTest::qWait(50);
        }
        // The side bar holds the keyboard focus; its scene hands the key to the open list.
        QTest::keyClick(bar, Qt::Key_Escape);
        return QTest::qWaitFor([list] { return !list->isVisible(); }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // A window closed by a row must not end the event loops of the rows after it.
        QApplication::setQuitOnLastWindowClosed(false);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        // Unchanged, so it closes without a question.
        storedProject = dir.filePath(QStringLiteral("Stored"));
        QCOMPARE(Project::New(storedProject.toUtf8().constData()), 0);
        QCOMPARE(Project::Current()->Save(), 0);
        QCOMPARE(Project::Close(false), 0);
        storedProject += QLatin1String(Project::FileSuffix);
    }

    void init()
    {
        if (!window || !window->isVisible()) {
            // The old window takes the style registry with it: it goes before the new one
            // takes a registry of its own.
            window.reset();
            window.reset(Startup::CreateMainWindow());
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
    }

    void cleanup()
    {
        if (gInputDialog *open = MenuDriver::OpenInputDialog())
            open->reject();
        // Dropped without a question.
        if (Project::Current()) {
            Project::Current()->SetModified(false);
            Project::Close(true);
        }
        QCoreApplication::sendPostedEvents();
    }

    void cleanupTestCase() { StopProgram(window); }

    // A close request is answered by the question about the changed project whatever the
    // window went through before; Cancel then keeps everything.
    void closeRequestIsAnswered_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("after a list's wheel and Escape") << "list";
        QTest::newRow("during a recognition") << "recognition";
    }
    void closeRequestIsAnswered()
    {
        QFETCH(QString, road);
        const QString name = QStringLiteral("Answered%1").arg(++made);
        QString path;
        QVERIFY(
            ChangedProject(name, road == "recognition" ? TextPage(26) : TextPage(2, 800), &path));
        QPointer<GImageViewer> page = PageOf(path);
        QVERIFY(page);
        if (road == "list") {
            QVERIFY(DrawArea(window.get(), page, QRect(100, 100, 1000, 400)));
            QVERIFY(ListWheelEscape());
        } else {
            QVERIFY(DrawArea(window.get(), page, QRect(2, 2, 2475, 3503)));
            RecognitionPanel()->Widgets()->btnRecognize->click();
        }

        Answerer answerer(Answerer::Escape);
        // The close request comes while the recognition runs.
        if (road == "recognition")
            QTRY_VERIFY_WITH_TIMEOUT(qGlyphEngine::HasRunningJobs(), 10000);
        SendCloseRequest(window->winId());
        if (road == "recognition") {
            // A click on the page soon after, as a person does while waiting; it goes through
            // the window system's road, where a modal window holds it back. The delay is the
            // person's, not a wait for anything: the question must come whenever it lands.
            QTest::qWait(400);
            QWidget *port = page->GetGraphicsView()->viewport();
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              port->mapTo(window.get(), port->rect().center()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(answerer.asked, 1, 10000);
        QVERIFY2(answerer.texts.startsWith(QLatin1String("Your project has changed")),
                 qPrintable(answerer.texts));
        QVERIFY(QuestionGone());
        QVERIFY(window->isVisible());
        QCOMPARE(Name(), name);
        QVERIFY(Project::Current()->IsModified());
        QVERIFY(PageOf(path) == page);
        if (road == "recognition") // the recognition was left to run to its end
            QTRY_VERIFY_WITH_TIMEOUT(page->Areas().empty(), 120000);
        QCOMPARE(answerer.asked, 1);
    }

    // Cancel, Escape or closing the box keeps the changed project open and the window too; Yes
    // saves before the operation goes on, No drops the changes. The window is closed last,
    // since its close stops the engine.
    void saveQuestion_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("kept");  // the project stays open, changed, unsaved
        QTest::addColumn<bool>("saved"); // else: it was saved (or not) and let go
        const int escape = Answerer::Escape, closeBox = Answerer::CloseBox, yes = Answerer::Yes,
                  no = Answerer::No;
        QTest::newRow("window close, Escape") << "window" << escape << true << false;
        QTest::newRow("window close, box closed") << "window" << closeBox << true << false;
        QTest::newRow("New Project, Escape") << "new" << escape << true << false;
        QTest::newRow("Open Project, Escape") << "open" << escape << true << false;
        QTest::newRow("Close Project, Escape") << "close" << escape << true << false;
        QTest::newRow("Close Project, box closed") << "close" << closeBox << true << false;
        QTest::newRow("Close Project, Yes") << "close" << yes << false << true;
        QTest::newRow("New Project, No") << "new" << no << false << false;
        QTest::newRow("Open Project, Yes") << "open" << yes << false << true;
        QTest::newRow("window close, Yes") << "window" << yes << false << true;
        QTest::newRow("window close, No") << "window" << no << false << false;
    }
    void saveQuestion()
    {
        QFETCH(QString, operation);
        QFETCH(int, way);
        QFETCH(bool, kept);
        QFETCH(bool, saved);
        const QString name = QStringLiteral("Changed%1").arg(++made);
        QString path;
        QVERIFY(ChangedProject(name, TextPage(2, 800), &path));
        const QString file = dir.filePath(name + QLatin1String(Project::FileSuffix));

        Answerer answerer{Answerer::Way(way)};
        Ui::Quillora *f = window->Form();
        if (operation == "window") {
            SendCloseRequest(window->winId());
            QTRY_COMPARE_WITH_TIMEOUT(answerer.asked, 1, 10000);
        } else if (operation == "new") {
            QVERIFY(Choose(f->menuProject, f->actionNew_Project));
            QVERIFY(MenuDriver::Fill({dir.path(), name + QStringLiteral("Next")}));
        } else if (operation == "open") {
            QVERIFY(Choose(f->menuProject, f->actionOpen_Project));
            QVERIFY(MenuDriver::Fill({storedProject}));
        } else {
            QVERIFY(Choose(f->menuProject, f->actionClose_Project));
        }
        QTRY_COMPARE_WITH_TIMEOUT(answerer.asked, 1, 10000);
        QVERIFY2(answerer.texts.startsWith(QLatin1String("Your project has changed")),
                 qPrintable(answerer.texts));
        // A box closed through the window system goes later than the answer was sent.
        QVERIFY(QuestionGone());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(answerer.asked, 1);
        QCOMPARE(QFileInfo(file).isFile(), saved);
        if (kept) {
            QVERIFY(window->isVisible());
            QCOMPARE(Name(), name);
            QVERIFY(Project::Current()->IsModified());
            QVERIFY(PageOf(path));
            return;
        }
        QTRY_VERIFY(!PageOf(path));
        if (operation == "window") {
            QTRY_VERIFY(!window->isVisible());
        } else {
            QVERIFY(window->isVisible());
            const QString next = operation == "new"    ? name + QStringLiteral("Next")
                                 : operation == "open" ? QStringLiteral("Stored")
                                                       : QString();
            QCOMPARE(Name(), next);
        }
    }
};

QTEST_MAIN(tst_Closing)
#include "tst_closing.moc"
