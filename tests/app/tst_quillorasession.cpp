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
#include "image.h"
#include "menudriver.h"
#include "project.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"
#include "ui_quillora.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class AnsweringPresenter : public GPresenter
{
public:
    QMessageBox::StandardButton ShowMessage(const Message &message) override
    {
        texts << message.text;
        return message.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    }
    QStringList texts;
};

} // namespace

class tst_QuilloraSession : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;

    bool Choose(QMenu *menu, QAction *entry)
    {
        return MenuDriver::Choose(window.get(), menu, entry);
    }
    bool Fill(const QStringList &rows) { return MenuDriver::Fill(rows); }

private Q_SLOTS:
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

    void cleanupTestCase()
    {
        if (Project::Current())
            Project::Close(false);
        QCoreApplication::sendPostedEvents();
        window.reset();
        GPresenter::Install(nullptr);
        DBProvider::ReleaseAll();
    }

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
        QVERIFY(Fill({dir.path(), QStringLiteral("Stones")}));
        QTRY_VERIFY(Project::Current());
        QVERIFY(f->actionAddImage->isEnabled());

        QVERIFY(Choose(f->menuImage, f->actionAddImage));
        QVERIFY(Fill({page}));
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
        QCOMPARE(Project::Current()->Documents().size(), size_t(1));
        auto *image = dynamic_cast<Image *>(PageOf(page)->GetDocument());
        QVERIFY(image);
        QCOMPARE(image->GetSize(0), picture.size()); // a TIFF page is read
        QVERIFY2(presenter.texts.isEmpty(), qPrintable(presenter.texts.join('\n')));

        QTest::qWait(300); // let the page paint
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(window->grab().save(
            QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/quillora_session.png")));
    }
};

QTEST_MAIN(tst_QuilloraSession)
#include "tst_quillorasession.moc"
