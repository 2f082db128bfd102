#include "startup.h"

#include "geventmanager.h"
#include "gmainwindow.h"
#include "maker.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>

namespace {

// Stands in for the main window until the real one exists: it has its title and
// tells the program that it is closing, so the settings are saved while the loop runs.
class StartupWindow : public GMainWindow
{
    Q_OBJECT

public:
    StartupWindow()
    {
        setWindowTitle(QCoreApplication::applicationName());
        setCentralWidget(new QLabel(QCoreApplication::applicationName(), this));
    }

    void HandleAction(const Action &) override {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        GEventManager::Instance()->Post(Action(ActionAppClosing, this));
        GMainWindow::closeEvent(event);
    }
};

} // namespace

namespace Startup {

void SetIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillora"));
    QCoreApplication::setOrganizationName(QStringLiteral(QUILLORA_MAKER_NAME));
    QCoreApplication::setOrganizationDomain(QStringLiteral(QUILLORA_MAKER_DOMAIN));
}

void AddApplicationFonts()
{
    // A font that cannot be added is simply not available.
    QFontDatabase::addApplicationFont(QStringLiteral(":/scripts/ShadowsIntoLight.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/scripts/OpenSans-Regular.ttf"));
}

void ShowSplash() {}

void RegisterDocumentTypes() {}

void RegisterProjectElements() {}

void LoadSettings()
{
    GEventManager::Instance();
}

void EnterBuiltinPlugins() {}

void LoadPluginLibraries() {}

void FinalizeGlyphManager() {}

void RegisterHtmlTemplates() {}

GMainWindow *CreateMainWindow()
{
    auto *window = new StartupWindow;
    window->showMaximized();
    return window;
}

void Shutdown()
{
    // Deferred deletions, plug-in destruction, the glyph manager, the settings and the
    // data providers go first, as their subsystems arrive; the bus is last.
    GEventManager::Destroy();
    // Hand what the window system still holds to it before the windows go.
    if (QAbstractEventDispatcher *dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->flush();
}

} // namespace Startup

#include "startup.moc"
