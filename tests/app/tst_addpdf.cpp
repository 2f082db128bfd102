// Add PDF in the real main window on a real display: files that cannot be read as a PDF are
// refused and leave the project as it was; a locked PDF opens with its password typed into the
// real prompt and Return pressed.

#include "apptestsupport.h"
#include "dbprovider.h"
#include "documentfield.h"
#include "ginputdialog.h"
#include "gpdfiumviewer.h"
#include "gpresenter.h"
#include "menudriver.h"
#include "pdf.h"
#include "pdffixtures.h"
#include "project.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"
#include "styleregistry.h"
#include "ui_quillora.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
};

QTEST_MAIN(tst_AddPdf)
#include "tst_addpdf.moc"
