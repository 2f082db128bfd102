/*
 * Drives the start-up steps one at a time in the test's own process. It sets the application
 * identity and registers the document types. It enters the built-in modules, with their splash
 * lines checked in order, and it closes a real main window. The closing test follows the order a
 * run uses: the window's close first announces ActionAppClosing on the event bus and writes the
 * settings. StopWork, destroying the window and Shutdown follow, after which the bus is already
 * gone.
 */
#include "document.h"
#include "geventmanager.h"
#include "gsplashscreen.h"
#include "norvane/glyphmanager.h"
#include "qglyphmanager.h"
#include "quillora.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Records the kind of every action the bus hands it, in arrival order, so a test can show exactly
// one ActionAppClosing came.
class ClosingListener : public GObject
{
    Q_OBJECT

public:
    void HandleAction(const Action &action) override { kinds.append(action.kind); }
    QList<int> kinds;
};

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void identity()
    {
        Startup::SetIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quillora"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Vostrand LLC"));
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    }

    void documentTypesRegistered_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("image") << QByteArray("image");
        QTest::newRow("pdf") << QByteArray("pdf");
    }
    void documentTypesRegistered()
    {
        QFETCH(QByteArray, type);
        Startup::RegisterDocumentTypes();
        // The name comes from the path's last part: "a/b.x" gives NAME "b.x", whichever type is
        // asked for.
        std::unique_ptr<Document> document(CreateDocument("a/b.x", type.constData(), nullptr));
        QVERIFY(document);
        QVERIFY(document->IsA(type.constData()));
        QCOMPARE(QByteArray(document->Value("NAME")), QByteArray("b.x"));
    }

    void builtinPluginsEnterInOrder()
    {
        // The splash must exist before the connection. Every line EnterBuiltinPlugins shows is
        // then caught, in order.
        Startup::ShowSplash();
        GSplashScreen *splash = GSplashScreen::Current();
        QVERIFY(splash);
        QStringList lines;
        connect(splash, &QSplashScreen::messageChanged, this,
                [&lines](const QString &m) { lines << m; });
        Startup::EnterBuiltinPlugins();
        Startup::LoadPluginLibraries(); // no plugins folder beside the test: nothing more
        Startup::FinalizeGlyphManager();
        QCOMPARE(lines, (QStringList{QStringLiteral("Loading Module: Tesseract"),
                                     QStringLiteral("Loading Module: Ancient Languages"),
                                     QStringLiteral("Loading Module: African Languages"),
                                     QStringLiteral("Loading Module: Pacific Languages"),
                                     QStringLiteral("Loading Module: Asian Languages"),
                                     QStringLiteral("Loading Module: European Languages"),
                                     QStringLiteral("Loading Module: Remote Services")}));
        Norvane::GlyphManager *manager = qGlyphManager::Instance();
        // Once finalised, the manager knows HieroGlyph and finds an OCR for both English and
        // HieroGlyph.
        QVERIFY(manager->GetLanguage("HieroGlyph"));
        QVERIFY(manager->FindOcr(nullptr, "English"));
        QVERIFY(manager->FindOcr(nullptr, "HieroGlyph"));
        QVERIFY(qGlyphManager::Instance()->Engine());
    }

    void closingWindowAnnouncesItThenShutdownEndsTheBus()
    {
        QTemporaryDir dir;
        // The settings go to a temporary file, so the write at close can be checked without
        // touching a real one.
        Settings::SetFilePath(dir.filePath(QStringLiteral(".mysettings")));
        Startup::RegisterProjectElements();
        Startup::LoadSettings();
        ClosingListener settings;
        GEventManager::Instance()->Subscribe(ActionAppClosing, &settings);
        std::unique_ptr<Quillora> window(Startup::CreateMainWindow());
        QVERIFY(window->isVisible());

        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents();
        // Delivering the posted events lets the close finish, and the listener must have received
        // exactly one closing announcement.
        QCOMPARE(settings.kinds, QList<int>{ActionAppClosing});
        // Written while the loop runs, before any plug-in or the manager goes.
        QVERIFY(QFile::exists(Settings::FilePath()));

        // The stack-held listener leaves the bus before StopWork and Shutdown run.
        GEventManager::Instance()->Unsubscribe(ActionAppClosing, &settings);
        Startup::StopWork(window.get(), 1000);
        window.reset();
        Startup::Shutdown();
        QCOMPARE(GEventManager::Destroy(), 0x50000); // already gone
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
