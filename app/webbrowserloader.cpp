#include "webbrowserloader.h"

#include "gwebviewprivate.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QUrl>

#include <memory>

// Exported by Qt GUI and set by QtWebEngine itself when it is linked into the program: the
// context every OpenGL context of the engine shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

enum class Load { NotTried, Loaded, Failed };
Load moduleState = Load::NotTried;
QString modulePath;

// What QtWebEngine does when the QApplication is made, done before its first view instead.
void ShareOpenGLContexts()
{
    if (!QOpenGLContext::globalShareContext()) {
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    // Set now rather than before the QApplication, which would make the share context at
    // start-up; Qt only warns that it comes late. That one warning is kept off the terminal.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts")))
                return;
            if (previous)
                previous(type, context, message);
        });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}

bool LoadModule()
{
    if (moduleState == Load::NotTried) {
        moduleState = Load::Failed;
        ShareOpenGLContexts();
        QLibrary module(modulePath);
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        // Stays loaded for the rest of the process: the views it makes live on.
        const auto install
            = reinterpret_cast<void (*)()>(module.resolve("QuilloraInstallWebBrowser"));
        if (install) {
            install();
            moduleState = Load::Loaded;
        } else {
            qWarning("No web browser: %s", qPrintable(module.errorString()));
            SetBrowserBackendFactory(nullptr);
        }
    }
    return moduleState == Load::Loaded;
}

// Stands for the browser of one view until the view first needs it, then passes everything on
// to the module's browser. A view closed before that never loads the module.
class GLazyBrowser : public GWebViewPrivate
{
public:
    using GWebViewPrivate::GWebViewPrivate;

    bool Navigate(const QUrl &url) override { return Browser() && real->Navigate(url); }
    void Resize(int width, int height) override
    {
        if (Browser())
            real->Resize(width, height);
    }
    void SetInputValue(const QString &elementId, const QString &text) override
    {
        if (Browser())
            real->SetInputValue(elementId, text);
    }
    void UploadFile(const QString &elementId, const QString &filePath) override
    {
        if (Browser())
            real->UploadFile(elementId, filePath);
    }
    void PasteText(const QString &elementId, const QString &text) override
    {
        if (Browser())
            real->PasteText(elementId, text);
    }
    bool ClickElement(const QString &elementId) override
    {
        return Browser() && real->ClickElement(elementId);
    }
    void Close() override
    {
        if (real)
            real->Close();
        closed = true;
    }
    QUrl CurrentUrl() const override { return real ? real->CurrentUrl() : QUrl(); }

private:
    bool Browser()
    {
        if (!real && !closed) {
            LoadModule();
            // The module's back-end, or the inert one when the module could not be loaded.
            real.reset(CreateBrowserBackend(view));
        }
        return real != nullptr;
    }

    std::unique_ptr<GWebViewPrivate> real;
    bool closed = false;
};

GWebViewPrivate *MakeLazyBrowser(GWebView *view)
{
    if (moduleState != Load::NotTried)
        return nullptr; // the module's factory (or the inert back-end) from now on
    return new GLazyBrowser(view);
}

} // namespace

void InstallLazyWebBrowser(const QString &path)
{
    modulePath = path;
    SetBrowserBackendFactory(MakeLazyBrowser);
}

QString WebBrowserModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillora_webbrowser.so");
}
