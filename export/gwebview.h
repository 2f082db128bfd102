#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class GWebViewPrivate;

// The widget that shows a web page: a facade over a browser back-end, which reports load
// progress through the two signals and fills in the forms of the page it shows.
class GWebView : public QWidget
{
    Q_OBJECT

public:
    explicit GWebView(QWidget *parent = nullptr);
    ~GWebView() override;

    // Navigates unless the text equals the url remembered from the last accepted load.
    virtual void Load(const QString &url);
    virtual void SetInputValue(const QString &elementId, const QString &text);
    virtual void UploadFile(const QString &elementId, const QString &filePath);
    virtual void PasteText(const QString &elementId, const QString &text);
    virtual bool ClickElement(const QString &elementId);
    // Ends the browser; only the destructor follows.
    virtual void Close();

    // The page shown now, as the back-end reports it.
    QUrl CurrentUrl() const;
    GWebViewPrivate *Backend() const { return backend; }

Q_SIGNALS:
    // True once the page has loaded completely, false when a new load started.
    void loadFinished(bool loaded);
    void loadProgress(int percent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GWebViewPrivate *backend;
    QString rememberedUrl;
};
