#include "startup.h"

#include "dbprovider.h"
#include "geditorforms.h"
#include "geventmanager.h"
#include "gaccountsettings.h"
#include "gexporthtml.h"
#include "gmainwindowaccess.h"
#include "gsplashscreen.h"
#include "gtranslationselection.h"
#include "gtranslationview.h"
#include "image.h"
#include "maker.h"
#include "norvane/pluginentry.h"
#include "pdf.h"
#include "projectelements.h"
#include "qglyphengine.h"
#include "qglyphmanager.h"
#include "qnorvaneaccount.h"
#include "quillora.h"
#include "reststream.h"
#include "settings.h"
#include "styleregistry.h"
#include "tesseractocr.h"
#include "xmlprovider.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>

#include <memory>

namespace {

struct BuiltinPlugin
{
    const char *splashName;
    Norvane::GlyphPluginFunction entry;
    Norvane::GlyphPluginFunction init;
    Norvane::GlyphPluginFunction destroy;
};

#define QUILLORA_BUILTIN(name, prefix)                                                             \
    {                                                                                              \
        name, prefix##_GlyphPluginEntry, prefix##_GlyphPluginInit, prefix##_GlyphPluginDestroy     \
    }

// Entered in this order; destroyed in the same order at shutdown.
const BuiltinPlugin builtinPlugins[] = {
    QUILLORA_BUILTIN("Tesseract", Tesseract),
    QUILLORA_BUILTIN("Ancient Languages", Hieroglyph),
    QUILLORA_BUILTIN("African Languages", African),
    QUILLORA_BUILTIN("Pacific Languages", Pacific),
    QUILLORA_BUILTIN("Asian Languages", Asian),
    QUILLORA_BUILTIN("European Languages", European),
    QUILLORA_BUILTIN("Remote Services", Remote),
};

#undef QUILLORA_BUILTIN

std::unique_ptr<GSplashScreen> splash;

// Whether the engine's jobs ended before shutdown: plug-ins they use must outlive them.
bool jobsEnded = true;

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

void ShowSplash()
{
    // The first use of the registry creates it with its default styles.
    splash = std::make_unique<GSplashScreen>(QPixmap(StyleRegistry::ResourcePath(11)));
    SplashMessage(SplashLoadingSettings, QString());
    qGlyphManager::SetSplashSink([](int kind, const QString &name) { SplashMessage(kind, name); });
}

void RegisterDocumentTypes()
{
    RegisterDocumentType(Image::TypeName,
                         [](Project *owner) -> Document * { return Image::Create(owner); });
    RegisterDocumentType(Pdf::TypeName,
                         [](Project *owner) -> Document * { return Pdf::Create(owner); });
}

void RegisterProjectElements()
{
    // The provider registers itself in the provider list, which owns it from now on.
    ::RegisterProjectElements(new XMLProvider);
}

void LoadSettings()
{
    Settings::Instance();
}

void EnterBuiltinPlugins()
{
    // The manager makes the engine when it is created, and deletes it with itself.
    qGlyphEngine::Register();
    // A translation a form asks for without naming a page goes to the page in view.
    qGlyphEngine::SetCurrentDocumentSource(&GMainWindowAccess::CurrentDocument);
    // Every account service a plug-in registers gets the application's account object.
    qNorvaneAccount::Install();
    qGlyphManager *manager = qGlyphManager::Instance();
    // A recognition running when the program closes is cancelled rather than awaited.
    TesseractOcr::SetCancelCheck(&qGlyphEngine::ClosingRequested);
    // So is a request waiting for an online service (a login, a translation): the close
    // never waits for a peer that does not answer.
    RestStream::SetCancelCheck(&qGlyphEngine::ClosingRequested);
    // A plug-in that fails to enter or initialise leaves start-up running.
    for (const BuiltinPlugin &plugin : builtinPlugins) {
        SplashMessage(SplashLoadingModule, QString::fromUtf8(plugin.splashName));
        plugin.entry(manager);
        plugin.init(manager);
    }
}

void LoadPluginLibraries()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/");
    qGlyphManager::LoadPlugins(folder.toUtf8().constData());
}

void FinalizeGlyphManager()
{
    qGlyphManager::Finalize();
}

void RegisterHtmlTemplates()
{
    SplashMessage(SplashLoadingTemplates, QString());
    ::RegisterHtmlTemplates();
}

Quillora *CreateMainWindow()
{
    // The page views open the editors' forms from now on.
    GEditorForms::Register();
    // The pages make the editors' translation builder and viewer from now on.
    GTranslationSelection::Register();
    GTranslationView::Register();
    GAccountSettings::Register();
    auto *window = new Quillora;
    window->showMaximized();
    if (splash)
        splash->finish(window);
    return window;
}

void StopWork(Quillora *window, int waitMs)
{
    // What the last events of the loop posted (closing, removed documents, deletions).
    QCoreApplication::sendPostedEvents();
    if (window)
        window->RunGC();
    if (qGlyphManager::Instance()->Engine())
        qGlyphEngine::Instance()->Stop();
    jobsEnded = qGlyphEngine::WaitForJobs(waitMs);
    // Objects kept back for the jobs can go now.
    QCoreApplication::sendPostedEvents();
    if (window)
        window->RunGC();
    // The accounts log out while the window that shows them and the services they wrap
    // still exist.
    if (jobsEnded)
        qGlyphManager::Instance()->CloseAccounts();
}

void Shutdown()
{
    // Jobs that were running when the window closed end before their plug-ins go; a job
    // that never ends keeps them (and the manager) for the rest of the process.
    jobsEnded = jobsEnded && qGlyphEngine::WaitForJobs(qGlyphEngine::ClosingLockWaitMs);
    if (jobsEnded) {
        // Those not closed yet log out while the services they wrap still exist.
        qGlyphManager::Instance()->CloseAccounts();
        for (const BuiltinPlugin &plugin : builtinPlugins)
            plugin.destroy(qGlyphManager::Instance());
        // Unloads the plug-in libraries and deletes the engine with the manager.
        qGlyphManager::Release();
    }
    TesseractOcr::SetCancelCheck(nullptr);
    RestStream::SetCancelCheck(nullptr);
    qGlyphManager::SetSplashSink(nullptr);
    // The settings were written while the loop still ran, on the closing action.
    Settings::Destroy();
    DBProvider::ReleaseAll();
    GEventManager::Destroy();
    // Hand what the window system still holds to it before the windows go.
    if (QAbstractEventDispatcher *dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->flush();
    splash.reset();
}

int Run()
{
    SetIdentity();
    AddApplicationFonts();
    ShowSplash();
    RegisterDocumentTypes();
    RegisterProjectElements();
    LoadSettings();
    EnterBuiltinPlugins();
    LoadPluginLibraries();
    FinalizeGlyphManager();
    RegisterHtmlTemplates();

    std::unique_ptr<Quillora> window(CreateMainWindow());
    const int exitCode = QApplication::exec();
    StopWork(window.get());
    // The window, its pages and panels go while the plug-ins and the bus still exist.
    window.reset();
    Shutdown();
    return exitCode;
}

} // namespace Startup
