// Add PDF in the real main window on a real display: files that cannot be read as a PDF are
// refused and leave the project as it was; a locked PDF opens with its password typed into the
// real prompt and Return pressed; a long PDF scrolls down to the bottom of its last page.

#include "action.h"
#include "apptestsupport.h"
#include "dbprovider.h"
#include "documentfield.h"
#include "gevent.h"
#include "ggraphicsview.h"
#include "ginputdialog.h"
#include "gmainwindowaccess.h"
#include "gpdfiumviewer.h"
#include "gpdfpageitem.h"
#include "gpresenter.h"
#include "gtabbar.h"
#include "menudriver.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "project.h"
#include "projectdocument.h"
#include "qglyph.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"
#include "styleregistry.h"
#include "ui_quillora.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Records the boxes; the password prompt is the real one, answered by typing into it.
class Presenter : public GPresenter
{
public:
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        shown << message.text + QLatin1Char('|') + message.informativeText;
        return message.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
    bool PdfPassword(QWidget *parent, QString *password) override
    {
        ++prompts;
        QTimer::singleShot(0, [this]() { Answer(); });
        return GPresenter::PdfPassword(parent, password);
    }

    QStringList shown;
    QString typed;
    int prompts = 0;
    bool leftOpen = false; // the prompt was still open after Return

private:
    void Answer()
    {
        auto *prompt = qobject_cast<gInputDialog *>(QApplication::activeModalWidget());
        if (!prompt || !prompt->isVisible()) {
            QTimer::singleShot(20, [this]() { Answer(); });
            return;
        }
        auto *edit = prompt->findChild<QLineEdit *>();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Never leave the test waiting on the prompt.
        leftOpen = prompt->isVisible();
        if (leftOpen)
            prompt->reject();
    }
};

int PdfPages()
{
    int pages = 0;
    GTabBar *tabs = Quillora::TabBar();
    for (int i = 0; tabs && i < tabs->TabWidget()->count(); ++i)
        pages += qobject_cast<GPdfiumViewer *>(tabs->TabWidget()->widget(i)) != nullptr;
    return pages;
}

// Moves the first glyph of a PDF the tab bar is told of as it arrives, before the tab bar
// makes its page, which fits the pages to the page view: a change made before the fit.
class MoveBeforeTheFit : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const Action *action
            = event->type() == GEvent::EventType ? static_cast<GEvent *>(event)->action() : nullptr;
        auto *pdf = action && action->kind == ActionDocumentAdded
                        ? dynamic_cast<Pdf *>(action->data.value<ProjectDocument *>())
                        : nullptr;
        if (pdf && !pdf->Glyphs().isEmpty()) {
            widthWhenMoved = pdf->GetSize(-1).width();
            pdf->Glyphs().first()->MovePoints(5, 5);
        }
        return false;
    }
    int widthWhenMoved = 0;
};
} // namespace

class tst_AddPdf : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    Presenter presenter;
    std::unique_ptr<Quillora> window;
    int projects = 0;

    bool Choose(QMenu *menu, QAction *entry)
    {
        return MenuDriver::Choose(window.get(), menu, entry);
    }
    bool Fill(const QStringList &rows) { return MenuDriver::Fill(rows); }

    QString ThreePages()
    {
        const QString path = dir.filePath(QStringLiteral("three.pdf"));
        if (!QFile::exists(path))
            PdfFixtures::WritePdf(path, {QSizeF(612, 792), QSizeF(612, 792), QSizeF(612, 792)});
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
        Startup::RegisterDocumentTypes();
        Startup::RegisterProjectElements();
        GPresenter::Install(&presenter);
        window = std::make_unique<Quillora>();
        window->resize(1280, 1000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void init()
    {
        presenter.shown.clear();
        presenter.prompts = 0;
        presenter.leftOpen = false;
        Ui::Quillora *f = window->Form();
        QVERIFY(Choose(f->menuProject, f->actionNew_Project));
        QVERIFY(Fill({dir.path(), QStringLiteral("Road%1").arg(++projects)}));
        QTRY_VERIFY(Project::Current());
        QVERIFY(!Project::Current()->IsModified());
    }

    void cleanupTestCase()
    {
        if (Project::Current())
            Project::Close(false);
        QCoreApplication::sendPostedEvents();
        window.reset();
        GPresenter::Install(nullptr);
        DBProvider::ReleaseAll();
    }

    // Nothing is added, nothing to save, no empty tab: only the PDF error naming the file.
    void unreadableFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: the head of a real PDF
        QTest::newRow("cut to its header") << QByteArray();
        QTest::newRow("not a pdf") << QByteArray("Minutes of the meeting, plain text.\n");
        QTest::newRow("empty file") << QByteArray("");
    }
    void unreadableFileIsRefused()
    {
        QFETCH(QByteArray, bytes);
        if (bytes.isNull()) {
            QFile whole(ThreePages());
            QVERIFY(whole.open(QIODevice::ReadOnly));
            bytes = whole.read(64);
        }
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
        QVERIFY(PdfFixtures::WriteBytes(path, bytes));

        Ui::Quillora *f = window->Form();
        QVERIFY(Choose(f->menuImage, f->actionOpenPdf));
        QVERIFY(Fill({path}));
        QTest::qWait(200);
        QCoreApplication::sendPostedEvents();

        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY2(presenter.shown.first().startsWith(StyleRegistry::Text(80) + QLatin1Char('|')),
                 qPrintable(presenter.shown.first()));
        QVERIFY2(presenter.shown.first().contains(path), qPrintable(presenter.shown.first()));
        Project *project = Project::Current();
        QVERIFY(project->Documents().empty());
        QVERIFY(!project->IsModified());
        QCOMPARE(PdfPages(), 0);
        QVERIFY(!PageOf(path));
    }

    // The password typed into the real prompt and Return opens the PDF at the first try.
    void lockedFileOpensWithReturn()
    {
        const QString path = dir.filePath(QStringLiteral("locked.pdf"));
        QVERIFY(PdfFixtures::Encrypt(ThreePages(), path, "open sesame"));
        presenter.typed = QStringLiteral("open sesame");

        Ui::Quillora *f = window->Form();
        QVERIFY(Choose(f->menuImage, f->actionOpenPdf));
        QVERIFY(Fill({path}));
        QCOMPARE(presenter.prompts, 1);
        QVERIFY(!presenter.leftOpen);
        QTRY_VERIFY(PageOf(path));
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QCOMPARE(Project::Current()->Documents().size(), size_t(1));
        auto *pdf = dynamic_cast<Pdf *>(PageOf(path)->GetDocument());
        QVERIFY(pdf);
        QCOMPARE(pdf->PageCount(), 3);
        QCOMPARE(presenter.prompts, 1); // the view used the file opened on adding
    }

    // A saved project's PDF laid out again for a window of another width has every position
    // Save writes scaled, but the person changed nothing: closing asks nothing and leaves the
    // file as it was. A change made before still counts.
    void fittedToAnotherWindowIsNoChange_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("moved");
        QTest::newRow("same window") << 1280 << false;
        QTest::newRow("narrower window") << 900 << false;
        QTest::newRow("narrower window, a glyph moved") << 900 << true;
    }
    void fittedToAnotherWindowIsNoChange()
    {
        QFETCH(int, width);
        QFETCH(bool, moved);
        struct Size
        {
            Quillora *window;
            ~Size() { window->resize(1280, 1000); }
        } restore{window.get()};
        presenter.shown.clear(); // the question about the project before
        Ui::Quillora *f = window->Form();
        const QString path = ThreePages();
        QTRY_VERIFY(!PageOf(path));
        QVERIFY(Choose(f->menuImage, f->actionOpenPdf));
        QVERIFY(Fill({path}));
        QTRY_VERIFY(PageOf(path));
        auto *pdf = dynamic_cast<Pdf *>(PageOf(path)->GetDocument());
        QVERIFY(pdf);
        pdf->AddGlyphs(new qGlyph(QStringLiteral(" 100 100 160 100 160 180 100 180")));
        const int laidOut = pdf->GetSize(-1).width();
        QVERIFY(Choose(f->menuProject, f->actionSave_Project));
        const QString file = dir.filePath(QStringLiteral("Road%1.qxp").arg(projects));
        QTRY_VERIFY(QFile::exists(file));
        QVERIFY(Choose(f->menuProject, f->actionClose_Project));
        QTRY_VERIFY(!PageOf(path));
        QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.shown.join('\n')));
        QFile qxp(file);
        QVERIFY(qxp.open(QIODevice::ReadOnly));
        const QByteArray saved = qxp.readAll();
        qxp.close();

        const int viewWidth = GMainWindowAccess::ViewSize().width();
        window->resize(width, 1000);
        if (width != 1280)
            QTRY_VERIFY(GMainWindowAccess::ViewSize().width() != viewWidth);
        MoveBeforeTheFit mover;
        struct Filter
        {
            QObject *filter;
            ~Filter() { Quillora::TabBar()->removeEventFilter(filter); }
        } filter{&mover};
        if (moved)
            Quillora::TabBar()->installEventFilter(&mover);
        QVERIFY(Choose(f->menuProject, f->actionOpen_Project));
        QVERIFY(Fill({file}));
        QTRY_VERIFY(PageOf(path));
        pdf = dynamic_cast<Pdf *>(PageOf(path)->GetDocument());
        QVERIFY(pdf);
        QCOMPARE(pdf->GetSize(-1).width() != laidOut, width != 1280);
        if (moved)
            QCOMPARE(mover.widthWhenMoved, laidOut);
        QCOMPARE(Project::Current()->IsModified(), moved);
        QVERIFY(Choose(f->menuProject, f->actionClose_Project));
        QTRY_VERIFY(!Project::Current());
        QCOMPARE(presenter.shown.size(), moved ? 1 : 0);
        QVERIFY(qxp.open(QIODevice::ReadOnly));
        QCOMPARE(qxp.readAll(), saved);
    }

    // The pages of a long PDF shrink to the page view's width while the gaps between them
    // stay 10 pixels: scrolled to the end, the view shows the bottom of the last page, also
    // for a project saved with the shorter view size it used to store.
    void longFileScrollsToItsLastPage_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("added") << false;
        QTest::newRow("saved with a short view") << true;
    }
    void longFileScrollsToItsLastPage()
    {
        QFETCH(bool, reopened);
        int shortHeight = 0;
        // Pages of 1632 x 2112 pixels, wider than the page view.
        const int pages = 36;
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        if (!QFile::exists(path))
            QVERIFY(
                PdfFixtures::WritePdf(path, QVector<QSizeF>(pages, QSizeF(1224, 1584)).toList()));

        Ui::Quillora *f = window->Form();
        QTRY_VERIFY(!PageOf(path)); // the page of the project before goes
        QVERIFY(Choose(f->menuImage, f->actionOpenPdf));
        QVERIFY(Fill({path}));
        QTRY_VERIFY(PageOf(path));
        if (reopened) {
            QVERIFY(Choose(f->menuProject, f->actionSave_Project));
            const QString file = dir.filePath(QStringLiteral("Road%1.qxp").arg(projects));
            QTRY_VERIFY(QFile::exists(file));
            QVERIFY(Choose(f->menuProject, f->actionClose_Project));
            QTRY_VERIFY(!Project::Current());
            QTRY_VERIFY(!PageOf(path));
            // The size stored before: the unscaled layout times the zoom, gaps included.
            QFile qxp(file);
            QVERIFY(qxp.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(qxp.readAll());
            qxp.close();
            const QRegularExpression view(QStringLiteral("VIEW=\"(\\d+) (\\d+)\""));
            const QRegularExpressionMatch stored = view.match(text);
            QVERIFY2(stored.hasMatch(), qPrintable(text));
            const int width = stored.captured(1).toInt();
            shortHeight = int(std::lround((pages * 2112 + (pages - 1) * 10) * width / 1632.0));
            text.replace(stored.capturedStart(), stored.capturedLength(),
                         QStringLiteral("VIEW=\"%1 %2\"").arg(width).arg(shortHeight));
            QVERIFY(qxp.open(QIODevice::WriteOnly | QIODevice::Truncate));
            qxp.write(text.toUtf8());
            qxp.close();

            QVERIFY(Choose(f->menuProject, f->actionOpen_Project));
            QVERIFY(Fill({file}));
            QTRY_VERIFY(Project::Current());
            QTRY_VERIFY(PageOf(path));
        }
        GImageViewer *page = PageOf(path);
        QTRY_COMPARE(Quillora::TabBar()->CurrentTab(), static_cast<GTab *>(page));
        auto *last = qobject_cast<GPdfPageItem *>(page->GetItem(pages - 1));
        QVERIFY(last);
        QCOMPARE(last->Page(), pages - 1);
        const QRectF lastRect = last->GetItem()->sceneBoundingRect();
        QVERIFY2(lastRect.width() < 1632, "the pages were not shrunk to the view");
        if (reopened)
            QVERIFY(lastRect.bottom() > shortHeight);

        GGraphicsView *view = page->GetGraphicsView();
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->maximum());
        const QPoint bottom = view->mapFromScene(lastRect.center().x(), lastRect.bottom() - 3);
        QVERIFY2(view->viewport()->rect().contains(bottom),
                 qPrintable(QStringLiteral("the last page ends at %1, the view shows up to %2")
                                .arg(lastRect.bottom())
                                .arg(view->mapToScene(view->viewport()->rect().bottomLeft()).y())));
        // The paper of the last page's bottom is on the screen.
        const QPoint onWindow = view->viewport()->mapTo(window.get(), bottom);
        QImage shot;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shot = window->screen()->grabWindow(window->winId()).toImage();
                return shot.pixelColor(onWindow) == QColor(Qt::white);
            },
            5000));
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/longpdf_end_%1.png")
                              .arg(reopened ? "reopened" : "added")));
    }
};

QTEST_MAIN(tst_AddPdf)
#include "tst_addpdf.moc"
