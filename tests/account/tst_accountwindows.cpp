// The settings dialog, the about box and the welcome page with its wizard as a person first
// sees them, on a real (virtual) screen; the pictures are kept under build/artifacts/.

#include "fakemainwindow.h"
#include "gaboutdialog.h"
#include "gaccountsettings.h"
#include "gwelcome.h"
#include "gwizarddialog.h"
#include "qglyphmanager.h"
#include "settings.h"
#include "wizardstate.h"

#include "norvane/records.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class tst_AccountWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstLook_data();
    void firstLook();

private:
    QTemporaryDir dir;
};

void tst_AccountWindows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(dir.filePath("settings.xml"));
    for (const char *name : {"Ancient Greek", "Arabic", "Chinese", "English", "French", "German",
                             "HieroGlyph", "Japanese", "Swahili", "Tongan", "Zulu", "Hebrew"})
        qGlyphManager::Instance()->GetLanguage(name);
    qGlyphManager::Finalize();
    static const PluginInfo infos[]
        = {{"Tesseract OCR", "5.3.0", "maker", "Recognises text in 50 languages."},
           {"Hieroglyph pack", "2.0.0", "maker", "Gardiner signs."}};
    for (const PluginInfo &info : infos)
        qGlyphManager::Instance()->RegisterPluginInfo(&info);
    StringProperty project;
    project.Set("NAME", "Papyrus");
    project.Set("FILE_PATH", "/home/user/Papyrus.qxp");
    Settings::Instance()->AddRecent(ActionProjectOpened, &project);
}

void tst_AccountWindows::firstLook_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("settings") << "gaccountsettings";
    QTest::newRow("about") << "gaboutdialog";
    QTest::newRow("welcome") << "gwelcome";
}

void tst_AccountWindows::firstLook()
{
    QFETCH(QString, window);
    FakeMainWindow main;
    QWidget *shown = nullptr;
    if (window == "gaccountsettings") {
        shown = new GAccountSettings(nullptr, 3);
    } else if (window == "gaboutdialog") {
        auto *about = new GAboutDialog(nullptr);
        shown = about;
    } else {
        auto *page = new GWelcome;
        page->resize(1100, 800);
        shown = page;
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    if (auto *page = qobject_cast<GWelcome *>(shown)) // the greeting slides in
        QTRY_VERIFY(page->Wizard()->State(0)->IsOpen());
    QTest::qWait(800);
    const QPixmap shot = shown->screen()->grabWindow(shown->winId());
    QVERIFY(!shot.isNull());
    QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
    QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + window + ".png"));
    delete shown;
}

QTEST_MAIN(tst_AccountWindows)
#include "tst_accountwindows.moc"
