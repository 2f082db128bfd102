#include "gwebenginebrowser.h"

#include "gwebenginepage.h"
#include "gwebview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace {

// A JavaScript string literal holding the text exactly. Everything outside printable ASCII,
// and the characters that end a string or a script block, are written as \u escapes, so no
// text (an element id, an OCR result, a translation) can end the literal or run as code.
QString JsString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\' && u != '<' && u != '>' && u != '&'
            && u != '\'') {
            out += c;
        } else {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        }
    }
    out += QLatin1Char('"');
    return out;
}

// A call of the function with the texts as one array argument.
QString Call(const char *function, const QStringList &args)
{
    QStringList literals;
    for (const QString &arg : args)
        literals << JsString(arg);
    return QStringLiteral("(%1)([%2]);")
        .arg(QLatin1String(function), literals.join(QLatin1Char(',')));
}

// Finds the element by id, else the first one by name.
#define QUILLORA_FIND_ELEMENT                                                                      \
    "var e=document.getElementById(a[0])||document.getElementsByName(a[0])[0];"                    \
    "if(!e)return false;"
#define QUILLORA_NOTIFY                                                                            \
    "e.dispatchEvent(new Event('input',{bubbles:true}));"                                          \
    "e.dispatchEvent(new Event('change',{bubbles:true}));"

const char SetValueScript[]
    = "function(a){" QUILLORA_FIND_ELEMENT "try{var t=e.tagName;"
      "if(t==='INPUT'||t==='TEXTAREA'||t==='SELECT')e.value=a[1];"
      "else e.textContent=a[1];}catch(x){return false;}" QUILLORA_NOTIFY "return true;}";

// Inserts at the caret (replacing a selection) as a typed text would; the clipboard is never
// used, so what the user copied stays there.
const char PasteScript[]
    = "function(a){" QUILLORA_FIND_ELEMENT "e.focus();var t=e.tagName;"
      "if(t==='INPUT'||t==='TEXTAREA'){var s=null,n=null;"
      "try{s=e.selectionStart;n=e.selectionEnd;}catch(x){}"
      "if(typeof "
      "s==='number'){e.setRangeText(a[1],s,n,'end');}else{e.value=e.value+a[1];}" QUILLORA_NOTIFY
      "return true;}"
      "if(e.isContentEditable){document.execCommand('insertText',false,a[1]);return true;}"
      "return false;}";

const char ClickScript[] = "function(a){" QUILLORA_FIND_ELEMENT "e.click();return true;}";

// Gives a file input the file (its bytes in base64) as if the user had chosen it. "fallback"
// when the element is a file input that would not take it.
const char UploadScript[]
    = "function(a){" QUILLORA_FIND_ELEMENT
      "if(e.tagName!=='INPUT'||String(e.type).toLowerCase()!=='file')return false;"
      "try{var s=atob(a[2]),b=new Uint8Array(s.length);"
      "for(var i=0;i<s.length;++i)b[i]=s.charCodeAt(i);"
      "var d=new DataTransfer();d.items.add(new File([b],a[1],{type:a[3]}));e.files=d.files;"
      "}catch(x){return 'fallback';}" QUILLORA_NOTIFY "return true;}";

const char FocusClickScript[]
    = "function(a){" QUILLORA_FIND_ELEMENT "e.focus();e.click();return true;}";

GWebViewPrivate *MakeWebEngineBrowser(GWebView *view)
{
    return new GWebEngineBrowser(view);
}

} // namespace

GWebEngineBrowser::GWebEngineBrowser(GWebView *view)
    : GWebViewPrivate(view)
{
}

GWebEngineBrowser::~GWebEngineBrowser()
{
    delete browser.data();
}

bool GWebEngineBrowser::EnsureBrowser()
{
    if (browser)
        return true;
    if (closed || !view)
        return false;
    browser = new QWebEngineView(view);
    page = new GWebEnginePage(browser);
    browser->setPage(page);
    browser->setGeometry(0, 0, view->width(), view->height());
    QObject::connect(page, &QWebEnginePage::loadStarted, page, [this]() { OnLoadStarted(); });
    QObject::connect(page, &QWebEnginePage::loadProgress, page,
                     [this](int progress) { OnLoadProgress(progress); });
    QObject::connect(page, &QWebEnginePage::loadFinished, page,
                     [this](bool ok) { OnLoadFinished(ok); });
    browser->show();
    return true;
}

bool GWebEngineBrowser::Navigate(const QUrl &url)
{
    if (!EnsureBrowser())
        return false;
    // The next start is reported as the start of this load.
    armed = true;
    finished = true;
    browser->setGeometry(0, 0, view->width(), view->height());
    page->ClearFileAnswer();
    page->load(url);
    // Loading the same address again reloads it: the view remembers nothing.
    return false;
}

void GWebEngineBrowser::OnLoadStarted()
{
    if (!armed || !finished)
        return;
    finished = false;
    OnProgress(0, false);
}

void GWebEngineBrowser::OnLoadProgress(int progress)
{
    if (!armed || finished)
        return;
    OnProgress(progress, false);
}

void GWebEngineBrowser::OnLoadFinished(bool ok)
{
    if (!armed || finished)
        return;
    finished = true;
    // A failed load (refused certificate, no server) shows the engine's error page, which no
    // tab may fill: it never counts as loaded.
    OnProgress(100, ok);
}

void GWebEngineBrowser::Resize(int width, int height)
{
    if (EnsureBrowser())
        browser->setGeometry(0, 0, width, height);
}

void GWebEngineBrowser::SetInputValue(const QString &elementId, const QString &text)
{
    if (EnsureBrowser())
        page->runJavaScript(Call(SetValueScript, {elementId, text}),
                            QWebEngineScript::ApplicationWorld);
}

void GWebEngineBrowser::PasteText(const QString &elementId, const QString &text)
{
    if (EnsureBrowser())
        page->runJavaScript(Call(PasteScript, {elementId, text}),
                            QWebEngineScript::ApplicationWorld);
}

bool GWebEngineBrowser::ClickElement(const QString &elementId)
{
    if (!EnsureBrowser())
        return false;
    return RunScript(Call(ClickScript, {elementId})).toBool();
}

void GWebEngineBrowser::UploadFile(const QString &elementId, const QString &filePath)
{
    if (filePath.isEmpty() || !EnsureBrowser())
        return;
    QFile file(filePath);
    if (file.size() > MaxUploadBytes || !file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot hand %s to the page", qPrintable(filePath));
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString name = QFileInfo(filePath).fileName();
    const QString type = QMimeDatabase().mimeTypeForFile(filePath).name();
    QPointer<GWebEnginePage> target = page;
    const QString id = elementId;
    const QString path = filePath;
    page->runJavaScript(
        Call(UploadScript, {elementId, name, QString::fromLatin1(bytes.toBase64()), type}),
        QWebEngineScript::ApplicationWorld, [target, id, path](const QVariant &result) {
            if (!target || result.toString() != QLatin1String("fallback"))
                return;
            // The page's own chooser opens on the click and gets the file without a dialog.
            target->ArmFileAnswer(path);
            target->runJavaScript(Call(FocusClickScript, {id}), QWebEngineScript::ApplicationWorld);
        });
}

void GWebEngineBrowser::Close()
{
    closed = true;
    delete browser.data();
}

QUrl GWebEngineBrowser::CurrentUrl() const
{
    return page ? page->url() : QUrl();
}

QVariant GWebEngineBrowser::RunScript(const QString &script, int timeoutMs)
{
    if (!page)
        return QVariant();
    struct Wait
    {
        QEventLoop *loop = nullptr;
        bool done = false;
        QVariant result;
    };
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [wait](const QVariant &result) {
        wait->result = result;
        wait->done = true;
        if (wait->loop)
            wait->loop->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!wait->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A late answer finds no loop to stop.
    wait->loop = nullptr;
    return wait->done ? wait->result : QVariant();
}

void InstallWebEngineBackend()
{
    SetBrowserBackendFactory(MakeWebEngineBrowser);
}

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PrepareBrowserEnvironment();
}
