#include "webbrowserloader.h"

#include "gwebview.h"
#include "gwebviewprivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QUrl>

#include <memory>

#include <dlfcn.h>

// Exported by Qt GUI and set by QtWebEngine itself when it is linked into the program: the
// context every OpenGL context of the engine shares with.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

enum class Load { NotTried, Loaded, Failed };
Load moduleState = Load::NotTried;
QString modulePath;
// Why the module did not load, as the loader gave it.
QString failure;

// Keeps one kind of warning off the terminal for as long as it lives.
class WarningFilter
{
public:
    explicit WarningFilter(const char *marker)
    {
        filterMarker = marker;
        previous = qInstallMessageHandler(&Handle);
    }
    ~WarningFilter() { qInstallMessageHandler(previous); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && message.contains(QLatin1String(filterMarker)))
            return;
        if (previous)
            previous(type, context, message);
    }

    static inline QtMessageHandler previous = nullptr;
    static inline const char *filterMarker = nullptr;
};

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
    WarningFilter late("AA_ShareOpenGLContexts");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Shown where the page would be when there is no browser to show it: which file and why.
class GNoBrowser : public GWebViewPrivate
{
public:
    explicit GNoBrowser(GWebView *view)
        : GWebViewPrivate(view)
    {
        if (!view)
            return;
        notice = new QLabel(view);
        notice->setObjectName(QStringLiteral("lbNoBrowser"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setMargin(12);
        notice->setStyleSheet(QStringLiteral("background-color: white;")); // as a page would be
        notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        notice->setText(QCoreApplication::translate("GWebView",
                                                    "Web pages cannot be shown: the web browser "
                                                    "module %1 could not be loaded.\n%2")
                            .arg(QDir::toNativeSeparators(modulePath), failure));
        notice->setGeometry(view->rect());
        notice->show();
    }

    bool Navigate(const QUrl &) override { return false; }
    void Resize(int width, int height) override
    {
        if (notice)
            notice->setGeometry(0, 0, width, height);
    }
    void SetInputValue(const QString &, const QString &) override {}
    void UploadFile(const QString &, const QString &) override {}
    void PasteText(const QString &, const QString &) override {}
    bool ClickElement(const QString &) override { return false; }
    void Close() override {}

private:
    // A child of the view, which deletes it.
    QPointer<QLabel> notice;
};

GWebViewPrivate *MakeNoBrowser(GWebView *view)
{
    return new GNoBrowser(view);
}

// The dynamic loader's own words for the last failure.
QString LoaderError()
{
    const char *error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QString();
}

bool LoadModule()
{
    if (moduleState == Load::NotTried) {
        moduleState = Load::Failed;
        void *module;
        {
            // The engine looks for the share context as soon as it is in the process and warns
            // when there is none yet: it is made right after, and only for a module that loaded.
            // Every symbol is bound now, so a module that lacks one fails here, not in use.
            WarningFilter early("AA_ShareOpenGLContexts");
            module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
        }
        // Stays loaded for the rest of the process: the views it makes live on.
        const auto install
            = module ? reinterpret_cast<void (*)()>(dlsym(module, "QuilloraInstallWebBrowser"))
                     : nullptr;
        if (install) {
            ShareOpenGLContexts();
            install();
            moduleState = Load::Loaded;
        } else {
            failure = LoaderError();
            qWarning("No web browser: %s", qPrintable(failure));
            SetBrowserBackendFactory(MakeNoBrowser);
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
            // The module's back-end, or the notice when the module could not be loaded.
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
    // Once in, the module stays: its browser serves every view from then on.
    if (moduleState == Load::Loaded)
        return;
    modulePath = path;
    failure.clear();
    moduleState = Load::NotTried;
    SetBrowserBackendFactory(MakeLazyBrowser);
}

QString WebBrowserModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quillora_webbrowser.so");
}
