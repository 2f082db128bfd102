// The real main window driven through its menus on a real display: a project is made, a
// page added, the project saved, closed and opened again.

#include "apptestsupport.h"
#include "dbprovider.h"
#include "document.h"
#include "documentfield.h"
#include "gimageviewer.h"
#include "ginputdialog.h"
#include "gpresenter.h"
#include "gtabbar.h"
#include "gtabwidget.h"
#include "gtextinput.h"
#include "gwelcome.h"
#include "image.h"
#include "menudriver.h"
#include "project.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"
#include "styleregistry.h"
#include "ui_quillora.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>

namespace {

// Stands in for every message box: it keeps each message's text and informative text in order and
// answers at once, so the tests read afterwards what would have been shown. A message offering No
// gets No, any other gets Ok; a Yes|No|Cancel question about changes is thus declined, and a plain
// error box with only Ok gets Ok.
class AnsweringPresenter : public GPresenter
{
public:
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        texts << message.text;
        details << message.informativeText;
        return message.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
    QStringList texts;
    QStringList details;
};

} // namespace

class tst_QuilloraSession : public QObject
{
    Q_OBJECT

private:
    // Holds the settings file, the scanned page and every project the tests make; it is removed
    // with the test object.
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    // One main window serves both test functions: initTestCase builds it, the recent-project test
    // relies on what the round trip left in the list, and cleanupTestCase destroys it.
    std::unique_ptr<Quillora> window;

    bool Choose(QMenu *menu, QAction *entry)
    {
        return MenuDriver::Choose(window.get(), menu, entry);
    }
    bool Fill(const QStringList &rows) { return MenuDriver::Fill(rows); }

private Q_SLOTS:
    // Test mode moves the standard paths away from the user's own folders, and the settings file
    // goes into the temporary folder. The document types and project elements are registered and
    // the presenter installed before the window exists, so a project can be made or opened and no
    // real box ever appears.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
        Startup::RegisterDocumentTypes();
        Startup::RegisterProjectElements();
        GPresenter::Install(&presenter);
        window = std::make_unique<Quillora>();
        window->resize(1280, 1000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Any project left open is closed before the window goes. The presenter is uninstalled before
    // the test object, which owns it, is destroyed.
    void cleanupTestCase()
    {
        if (Project::Current())
            Project::Close(false);
        QCoreApplication::sendPostedEvents();
        window.reset();
        GPresenter::Install(nullptr);
        DBProvider::ReleaseAll();
    }

    // The scanned page is made first. The project is then taken through New, Add Image, Save,
    // Close and Open, each chosen through the real menus. After each step it waits for the project
    // and the page's tab.
    void projectRoundTripThroughTheMenus()
    {
        Ui::Quillora *f = window->Form();
        // A scanned page with something on it, kept as TIFF as scanners do.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("scans")));
        const QString page = dir.filePath(QStringLiteral("scans/stele.tif"));
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(QColor(238, 226, 200));
        {
            QPainter painter(&picture);
            painter.setPen(Qt::black);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
            painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("ΛΟΓΟΣ stele"));
        }
        QVERIFY(picture.save(page));

        QVERIFY(Choose(f->menuProject, f->actionNew_Project));
        // The input dialog's rows: the folder, then the project name; the file then lands as
        // Stones.qxp in that folder.
        QVERIFY(Fill({dir.path(), QStringLiteral("Stones")}));
        QTRY_VERIFY(Project::Current());
        QVERIFY(f->actionAddImage->isEnabled());

        QVERIFY(Choose(f->menuImage, f->actionAddImage));
        QVERIFY(Fill({page}));
        // Adding the page is not finished when the menu returns, so this waits until a page tab
        // for that file exists.
        QTRY_VERIFY(PageOf(page));
        QCOMPARE(Field(PageOf(page)->GetDocument(), "NAME"), QStringLiteral("stele.tif"));
        QTRY_COMPARE(Quillora::TabBar()->CurrentTab(), static_cast<GTab *>(PageOf(page)));

        QVERIFY(Choose(f->menuProject, f->actionSave_Project));
        const QString file = dir.filePath(QStringLiteral("Stones.qxp"));
        QTRY_VERIFY(QFile::exists(file));

        QVERIFY(Choose(f->menuProject, f->actionClose_Project));
        QTRY_VERIFY(!Project::Current());
        QTRY_VERIFY(!PageOf(page));

        QVERIFY(Choose(f->menuProject, f->actionOpen_Project));
        QVERIFY(Fill({file}));
        QTRY_VERIFY(Project::Current());
        QTRY_VERIFY(PageOf(page));
        QCOMPARE(Field(PageOf(page)->GetDocument(), "NAME"), QStringLiteral("stele.tif"));
        // Reopening must bring back the one page only, not a second copy.
        QCOMPARE(Project::Current()->Documents().size(), size_t(1));
        auto *image = dynamic_cast<Image *>(PageOf(page)->GetDocument());
        QVERIFY(image);
        // 600x400 back from the file shows that the TIFF's pixels were read, not only its name.
        QCOMPARE(image->GetSize(0), picture.size()); // a TIFF page is read
        // No message of any kind came during the whole round trip; on failure the texts are
        // printed.
        QVERIFY2(presenter.texts.isEmpty(), qPrintable(presenter.texts.join('\n')));

        QTest::qWait(300); // let the page paint
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(window->grab().save(
            QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/quillora_session.png")));
    }

    // A project made and never saved stays among the recent ones. A double click on its
    // entry, given through the window system as a person gives it, tells once which file is
    // gone; the entry stays, for the file may come back.
    void goneRecentProjectToldOnce_data()
    {
        QTest::addColumn<int>("row"); // of the entry: 0 its name, 1 its file
        QTest::newRow("name") << 0;
        QTest::newRow("file") << 1;
    }
    void goneRecentProjectToldOnce()
    {
        QFETCH(int, row);
        // A project still open from the round trip is marked unchanged, so closing it asks
        // nothing, and Close must return 0.
        if (Project *open = Project::Current()) {
            open->SetModified(false);
            QCOMPARE(Project::Close(true), 0);
        }
        const QString file = dir.filePath(QStringLiteral("Gone.qxp"));
        // Gone is made and closed without ever being saved, so Gone.qxp does not exist, yet it
        // enters the recent list.
        QCOMPARE(Project::New(dir.filePath(QStringLiteral("Gone")).toUtf8().constData()), 0);
        QCOMPARE(Project::Close(true), 0);
        int index = -1;
        auto *welcome
            = qobject_cast<GWelcome *>(Quillora::TabBar()->FindTabByKind(TabWelcome, &index));
        QVERIFY(welcome);
        // The welcome tab is brought to the front, for only a visible list can take the double
        // click.
        Quillora::TabBar()->TabWidget()->setCurrentIndex(index);
        auto *list = welcome->findChild<QListView *>(QStringLiteral("lstProject"));
        QVERIFY(list);
        // The newest entry comes first: its name, then its file.
        const auto entryFile = [list] {
            return list->model() ? list->model()->index(1, 0).data().toString() : QString();
        };
        QTRY_COMPARE(entryFile(), file);
        QTRY_VERIFY(list->isVisible() && list->height() > 0);
        presenter.texts.clear();
        presenter.details.clear();

        QWidget *port = list->viewport();
        // The centre of the chosen row is mapped from the list's viewport into window coordinates.
        // The double click then goes to the window handle and reaches the list the way a window
        // system delivers it.
        const QPoint at
            = port->mapTo(window.get(), list->visualRect(list->model()->index(row, 0)).center());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(!presenter.texts.isEmpty());
        // Events still queued get their turn, so a second message, if one came, shows up before
        // the count below is checked.
        QCoreApplication::processEvents();
        QCOMPARE(presenter.texts, QStringList{StyleRegistry::ErrorText(1)});
        // The detail is the file's path, a newline, then the system's text for a missing file
        // (ENOENT).
        QCOMPARE(presenter.details, QStringList{file + "\n" + qt_error_string(ENOENT)});
        QVERIFY(!Project::Current());
        // The failed open leaves no project and does not drop the entry.
        QTRY_COMPARE(entryFile(), file);
    }
};

QTEST_MAIN(tst_QuilloraSession)
#include "tst_quillorasession.moc"
