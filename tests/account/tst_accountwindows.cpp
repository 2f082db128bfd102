// The settings dialog (each of its tabs), the about box, the welcome page with its wizard and
// the account panel as a person first sees them, on a real (virtual) screen; the pictures are
// kept under build/artifacts/. Each must show every text whole.

#include "fakemainwindow.h"
#include "gaboutdialog.h"
#include "gaccountsettings.h"
#include "glogindialog.h"
#include "glyphuser.h"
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
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

// Shows each window, saves a screenshot of it under the artifacts folder, and fails when TextFit
// reports text that does not fit.
class tst_AccountWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstLook_data();
    void firstLook();

private:
    QTemporaryDir dir;
    GlyphUser user;
};

void tst_AccountWindows::initTestCase()
{
    // Test mode moves standard locations away from the user's own, and the settings file lives in
    // the temporary directory.
    QStandardPaths::setTestModeEnabled(true);
    Settings::SetFilePath(dir.filePath("settings.xml"));
    QVERIFY(StyleRegistry::Instance()); // the font stand-ins
    const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
    // The fonts that failed to embed and the missing ones must both be none; the failure message
    // lists them.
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
    // Registered before Finalize so the windows show these names in their groups.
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
    // One recent project, so pages that list recent files have a row to show.
    Settings::Instance()->AddRecent(ActionProjectOpened, &project);
}

void tst_AccountWindows::firstLook_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("settings") << "gaccountsettings";
    QTest::newRow("about") << "gaboutdialog";
    QTest::newRow("welcome") << "gwelcome";
    QTest::newRow("account panel") << "glogindialog";
    QTest::newRow("account panel, logged in") << "glogindialog-user";
}

void tst_AccountWindows::firstLook()
{
    QFETCH(QString, window);
    FakeMainWindow main;
    QWidget *shown = nullptr;
    // Rows whose name starts with "glogindialog" all reach the login branch; the "-user" suffix
    // also logs a user in.
    if (window == "gaccountsettings") {
        shown = new GAccountSettings(nullptr, 3);
    } else if (window == "gaboutdialog") {
        auto *about = new GAboutDialog(nullptr);
        shown = about;
    } else if (window.startsWith("glogindialog")) {
        auto *panel = new GLoginDialog(nullptr);
        if (window.endsWith("user")) {
            // user is a member, so it outlives the panel that receives a pointer to it.
            user.SetLogin(QStringLiteral("Bartholomew"), QString());
            user.SetStatus(0);
            panel->HandleAction(Action(ActionAccountChanged, static_cast<GObject *>(nullptr),
                                       QVariant::fromValue(&user)));
        }
        shown = panel;
    } else {
        // Any name not matched above ends up here, not only "gwelcome".
        auto *page = new GWelcome;
        // Its room in the main window at the window's first size, under the tab row.
        page->resize(800, 650);
        shown = page;
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // The page is grabbed only after the wizard's first state opens.
    if (auto *page = qobject_cast<GWelcome *>(shown)) // the greeting slides in
        QTRY_VERIFY(page->Wizard()->State(0)->IsOpen());
    // A fixed pause for the remaining animation and painting.
    QTest::qWait(800);
    // Grabbing from the screen captures what was actually drawn.
    const QPixmap shot = shown->screen()->grabWindow(shown->winId());
    QVERIFY(!shot.isNull());
    QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
    QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + window + ".png"));
    QStringList cut = TextFit::Problems(shown);
    // Only the settings dialog has this tab widget. Each other tab gets its own picture named with
    // its index, such as gaccountsettings-1.png.
    if (auto *tabs = shown->findChild<QTabWidget *>(QStringLiteral("tbExportSettings"))) {
        // The tab it opens on is checked above.
        const int first = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tab == first)
                continue;
            tabs->setCurrentIndex(tab);
            // Runs the posted layout events before the grab and the text check.
            QCoreApplication::sendPostedEvents(); // the opened page's layout
            QVERIFY(shown->grab().save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + window
                                       + QStringLiteral("-%1.png").arg(tab)));
            cut += TextFit::Problems(shown);
        }
    }
    // Deleted before the final verdict, so a failed check does not leave the window open.
    delete shown;
    QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
}

QTEST_MAIN(tst_AccountWindows)
#include "tst_accountwindows.moc"
