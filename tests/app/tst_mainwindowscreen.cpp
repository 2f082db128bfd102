// The program as main starts it, on a real display at the main window's own size, with the
// real plug-ins and their language lists: each side-bar panel is opened with the mouse, the
// welcome page steps through its wizard, the path boxes and the message boxes are opened, and
// every text each of them shows must be whole; then the window at the sizes it takes maximised
// on common screens, with each panel and any two stacked. The pictures are kept under
// build/artifacts/.

#include "apptestsupport.h"
#include "gbuttonitem.h"
#include "gbuttonview.h"
#include "gdialogitem.h"
#include "ginfoitem.h"
#include "ginputdialog.h"
#include "glogindialog.h"
#include "gpresenter.h"
#include "gtabbar.h"
#include "gtextinput.h"
#include "gwelcome.h"
#include "gwizarddialog.h"
#include "menudriver.h"
#include "pagedriver.h"
#include "programrun.h"
#include "project.h"
#include "quillora.h"
#include "results.h"
#include "sidebardriver.h"
#include "startup.h"
#include "textfit.h"
#include "ui_glogindialog.h"
#include "ui_quillora.h"
#include "wizardstate.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The side bar's buttons in the order the window adds them; the close-bar button takes the
// identifier between the account and the search button.
struct Panel
{
    const char *name;
    int identifier;
};

const Panel Panels[]
    = {{"recognition", 0}, {"export", 1}, {"translation", 2}, {"account", 3}, {"word search", 5}};

} // namespace

class tst_MainWindowScreen : public QObject
{
    Q_OBJECT

private:
    // A folder with a short name: the path rows show it whole, as they would a home folder.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/q-XXXXXX")};
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;

    GButtonView *Bar() const { return window->Form()->gButtonView; }

    ButtonDialog *Record(int identifier) const { return SideBarDriver::Record(Bar(), identifier); }

    // Clicks a side-bar button where it is drawn, as a person does.
    void ClickButton(int identifier)
    {
        ButtonDialog *bd = Record(identifier);
        QVERIFY(bd);
        QGraphicsItem *item = bd->button->GetItem();
        QWidget *port = Bar()->viewport();
        const QPoint at = Bar()->mapFromScene(item->sceneBoundingRect().center());
        QTest::mouseMove(port, at);
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Waits until the side bar's panels and balloons have come to rest.
    void Settle() { QTRY_VERIFY_WITH_TIMEOUT(SideBarDriver::AtRest(Bar()), 10000); }

    // A button's hint balloon slid into the bar.
    bool Hinted() const
    {
        for (QGraphicsItem *item : Bar()->scene()->items()) {
            auto *balloon = dynamic_cast<GInfoItem *>(item);
            if (balloon && balloon->text().startsWith(QLatin1String("Click"))
                && balloon->x() < Bar()->width())
                return true;
        }
        return false;
    }

    // The open step's page slid and faded in, the others out.
    static bool WizardAtRest(GWizardDialog *wizard)
    {
        for (int step = 0; step < GWizardDialog::StepCount; ++step) {
            WizardState *state = wizard->State(step);
            if (state && state->PageItem()
                && !SideBarDriver::PanelAtRest(state->PageItem(), state->IsOpen(), QPointF(0, 0)))
                return false;
        }
        return true;
    }

    QStringList Keep(QWidget *shown, const QString &name)
    {
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        shown->grab().save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + name + ".png");
        return TextFit::Problems(shown);
    }

    // A project with one page, shown in the current tab.
    void OpenPage()
    {
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(QColor(238, 226, 200));
        {
            QPainter painter(&picture);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
            painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("ΛΟΓΟΣ stele"));
        }
        const QString page = dir.filePath(QStringLiteral("stele.png"));
        QVERIFY(picture.save(page));
        QVERIFY(NewProjectWithPage(window.get(), dir.path(), QStringLiteral("Stones"), page));
    }

private Q_SLOTS:
    void initTestCase()
    {
        GPresenter::Install(&presenter);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        const QStringList fonts = TextFit::MissingFonts();
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
        // Shown maximized: without a window manager the window keeps its own size.
        window.reset(Startup::CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
    }

    // The welcome page with each step of its wizard shown, the side bar beside it.
    void welcomeAndWizard()
    {
        Quillora::CurrentFolder() = dir.path(); // the project page's location row
        auto *welcome = qobject_cast<GWelcome *>(Quillora::TabBar()->CurrentTab());
        QVERIFY(welcome);
        GWizardDialog *wizard = welcome->Wizard();
        QTRY_VERIFY(wizard->State(0) && wizard->State(0)->IsOpen());
        QTRY_VERIFY(WizardAtRest(wizard));
        Settle();
        QStringList cut = Keep(window.get(), QStringLiteral("main_welcome"));
        for (int step = 1; step < GWizardDialog::StepCount; ++step) {
            QWidget *label = wizard->Label(step);
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
            QTRY_VERIFY(wizard->State(step) && wizard->State(step)->IsOpen());
            QTRY_VERIFY(WizardAtRest(wizard));
            cut += Keep(window.get(), QStringLiteral("main_wizard_%1").arg(step));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // Each panel opened with its button over a page, the account panel with a typed
    // password; then the project closed, which names no project at the bar's foot.
    void sideBarPanels()
    {
        OpenPage();
        QStringList cut;
        auto *account = qobject_cast<GLoginDialog *>(Record(3)->dialogItem->Proxy()->widget());
        QVERIFY(account);
        GtextInput *password = account->Widgets()->txtPass;
        QTest::keyClicks(password->findChild<QLineEdit *>(), QStringLiteral("secret"));
        for (const Panel &panel : Panels) {
            ButtonDialog *bd = Record(panel.identifier);
            if (!bd->open)
                ClickButton(panel.identifier);
            QTRY_VERIFY(bd->open && bd->dialogItem->Shown());
            Settle();
            cut += Keep(window.get(),
                        QStringLiteral("main_panel_%1").arg(QLatin1String(panel.name)));
            if (bd->dialogItem->Proxy()->widget() == account) {
                // As the password is typed: the pointer over the field shows its button.
                const QPoint over = Bar()->mapFromScene(Record(3)->dialogItem->Proxy()->mapToScene(
                    Record(3)->dialogItem->Proxy()->subWidgetRect(password).center()));
                QTest::mouseMove(Bar()->viewport(), over);
                QTRY_VERIFY(password->findChild<QWidget *>(QStringLiteral("btnDone"))->isVisible());
                cut += Keep(window.get(), QStringLiteral("main_panel_password"));
                QTest::mouseMove(window->Form()->gTabImage);
            }
        }
        Ui::Quillora *f = window->Form();
        QVERIFY(MenuDriver::Choose(window.get(), f->menuProject, f->actionClose_Project));
        QTRY_VERIFY(!Project::Current());
        QTRY_VERIFY(Bar()->ProjectBalloon());
        Settle();
        cut += Keep(window.get(), QStringLiteral("main_no_project"));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // The pointer over each button of the side bar slides in the button's hint.
    void sideBarHints()
    {
        QList<QGraphicsItem *> buttons; // an open panel's button keeps showing its title
        for (ButtonDialog *bd : Bar()->Records()) {
            if (!bd->open)
                buttons << bd->button->GetItem();
        }
        buttons << Bar()->CloseButton()->GetItem();
        QStringList cut;
        for (QGraphicsItem *button : qAsConst(buttons)) {
            QTest::mouseMove(Bar()->viewport(),
                             Bar()->mapFromScene(button->sceneBoundingRect().center()));
            QTRY_VERIFY(Hinted());
            Settle();
            cut += TextFit::Problems(Bar());
            QTest::mouseMove(window->Form()->gTabImage);
            QTRY_VERIFY(!Hinted());
            Settle();
        }
        Keep(window.get(), QStringLiteral("main_hint"));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // The path boxes the Project and Document menus open.
    void pathBoxes_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("new project") << "actionNew_Project";
        QTest::newRow("open project") << "actionOpen_Project";
        QTest::newRow("add image") << "actionAddImage";
        QTest::newRow("add pdf") << "actionOpenPdf";
    }

    void pathBoxes()
    {
        QFETCH(QString, entry);
        Ui::Quillora *f = window->Form();
        if (!Project::Current()) { // Add Image and Add PDF need one
            QString location = dir.path(), name = QStringLiteral("Boxes");
            QString *const rows[] = {&location, &name};
            window->NewProject(rows, 2);
            QTRY_VERIFY(Project::Current());
        }
        QAction *action = window->findChild<QAction *>(entry);
        QVERIFY(action);
        QMenu *menu = action == f->actionNew_Project || action == f->actionOpen_Project
                          ? f->menuProject
                          : f->menuImage;
        QVERIFY(MenuDriver::Choose(window.get(), menu, action));
        QTRY_VERIFY(MenuDriver::OpenInputDialog());
        gInputDialog *box = MenuDriver::OpenInputDialog();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const QStringList cut = Keep(box, QStringLiteral("main_box_") + entry);
        box->reject();
        QTRY_VERIFY(!MenuDriver::OpenInputDialog());
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // The windows the Help menu opens over the main window: the settings dialog
    // on each of its tabs, with every language of the packs, and the about box listing them.
    void menuWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("settings") << "actionNorvaneAccount"
                                  << "GAccountSettings";
        QTest::newRow("about") << "actionAbout_Quillora"
                               << "GAboutDialog";
    }

    void menuWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        Ui::Quillora *f = this->window->Form();
        QAction *action = this->window->findChild<QAction *>(entry);
        QVERIFY(action);
        QVERIFY(MenuDriver::Choose(this->window.get(), f->menuAbout, action));
        QWidget *shown = nullptr;
        QTRY_VERIFY((shown = ShownWindow(qPrintable(window))));
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QStringList cut = Keep(shown, QStringLiteral("main_") + window);
        if (auto *tabs = shown->findChild<QTabWidget *>()) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QCoreApplication::sendPostedEvents(); // the opened page's layout
                cut += Keep(shown, QStringLiteral("main_%1-%2").arg(window).arg(tab));
            }
        }
        shown->close();
        QTRY_VERIFY(!ShownWindow(qPrintable(window)));
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // Every message the program builds for ShowResult, and a warning, in the real box.
    void messageBoxes_data()
    {
        QTest::addColumn<uint>("code");
        for (uint code :
             {0x100u, 0x1000u, 0x2000u, 0x3000000u, 0xC000000u, 0x20000200u, 0x30003000u,
              0x59000000u, 0x5E000000u, 0x63000000u, 0x70004000u, 0x80002000u, 0u})
            QTest::newRow(qPrintable(QString::number(code, 16))) << code;
    }

    void messageBoxes()
    {
        QFETCH(uint, code);
        GPresenter::Install(nullptr);
        QStringList cut;
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(QTest::qWaitForWindowExposed(box));
            cut = Keep(box, QStringLiteral("message_%1").arg(code, 0, 16));
            seen = true;
            // Not OK: a settings message would open the settings dialog next.
            box->done(QMessageBox::Cancel);
        });
        if (code)
            ShowResult(int(code), window.get());
        else
            ShowWarning(QStringLiteral("Updater Process encountered an error!"),
                        QStringLiteral("updates come from the system's package manager"),
                        window.get());
        GPresenter::Install(&presenter);
        QVERIFY(seen);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }

    // The window as a window manager shows it maximised on common screens (all of the screen
    // but a title bar): each panel alone, and the side bar with any two panels stacked.
    void maximised_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 738);
        QTest::newRow("1920x1080") << QSize(1920, 1050);
    }

    void maximised()
    {
        QFETCH(QSize, size);
        const QSize before = window->size();
        window->resize(size);
        QTRY_COMPARE(window->size(), size.expandedTo(window->minimumSize()));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const auto openOnly = [this](std::initializer_list<const Panel *> panels) {
            for (ButtonDialog *bd : Bar()->Records())
                QCOMPARE(Bar()->ToggleButton(bd->button->ButtonId(), false), 0);
            Settle();
            for (const Panel *panel : panels) {
                QCOMPARE(Bar()->ToggleButton(panel->identifier, true), 0);
                Settle();
            }
        };
        QStringList cut;
        for (const Panel &panel : Panels) {
            openOnly({&panel});
            if (QTest::currentTestFailed())
                return;
            cut += Keep(window.get(), QStringLiteral("main_%1_%2").arg(tag, panel.name));
        }
        for (const Panel &first : Panels) {
            for (const Panel &second : Panels) {
                if (&first == &second)
                    continue;
                openOnly({&first, &second});
                if (QTest::currentTestFailed())
                    return;
                cut += Keep(Bar(),
                            QStringLiteral("main_%1_bar_%2_%3").arg(tag, first.name, second.name));
            }
        }
        window->resize(before);
        QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
    }
};

QTEST_MAIN(tst_MainWindowScreen)
#include "tst_mainwindowscreen.moc"
