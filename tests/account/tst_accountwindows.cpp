// The settings dialog, the about box, the welcome page with its wizard and the account panel
// as a person first sees them, on a real (virtual) screen; the pictures are kept under
// build/artifacts/. The welcome page and the account panel must show every text whole.

#include "fakemainwindow.h"
#include "gaboutdialog.h"
#include "gaccountsettings.h"
#include "glogindialog.h"
#include "gwelcome.h"
#include "gwizarddialog.h"
#include "qglyphmanager.h"
#include "settings.h"
#include "styleregistry.h"
#include "textfit.h"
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
    QVERIFY(StyleRegistry::Instance()); // the font stand-ins
    const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
    QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
    // The real groups, and the longest language names the packs and translators bring.
    static const char *const languages[][2]
        = {{"Ancient Greek", "Ancient Languages"},  {"Arabic", "African Languages"},
           {"Chinese", "Asian Languages"},          {"English", "European Languages"},
           {"French", "European Languages"},        {"German", "European Languages"},
           {"HieroGlyph", "Ancient Languages"},     {"Japanese", "Asian Languages"},
           {"Swahili", "African Languages"},        {"Tongan", "Pacific Languages"},
           {"Zulu", "African Languages"},           {"Hebrew", "African Languages"},
           {"Haitian Creole", "Pacific Languages"}, {"Azerbaijani", "Asian Languages"}};
    for (const auto &language : languages)
        qGlyphManager::Instance()->GetLanguageInGroup(language[0], language[1]);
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
    QTest::addColumn<bool>("whole"); // every text checked against its room
    QTest::newRow("settings") << "gaccountsettings" << false;
    QTest::newRow("about") << "gaboutdialog" << false;
    QTest::newRow("welcome") << "gwelcome" << true;
    QTest::newRow("account panel") << "glogindialog" << true;
}

void tst_AccountWindows::firstLook()
{
    QFETCH(QString, window);
    QFETCH(bool, whole);
    FakeMainWindow main;
    QWidget *shown = nullptr;
    if (window == "gaccountsettings") {
        shown = new GAccountSettings(nullptr, 3);
    } else if (window == "gaboutdialog") {
        auto *about = new GAboutDialog(nullptr);
        shown = about;
    } else if (window == "glogindialog") {
        shown = new GLoginDialog(nullptr);
    } else {
        auto *page = new GWelcome;
        // Its room in the main window at the window's first size, under the tab row.
        page->resize(800, 650);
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
    const QStringList cut = whole ? TextFit::Problems(shown) : QStringList();
    delete shown;
    QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
}

QTEST_MAIN(tst_AccountWindows)
#include "tst_accountwindows.moc"
