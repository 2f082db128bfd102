#pragma once

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>

class GDialog;
class QWidget;

// The one road by which the program shows modal boxes and choosers. Tests install a
// presenter of their own that answers at once, so no test ever blocks on a modal
// window. New modal choosers belong here as further virtual operations.
class GPresenter
{
public:
    struct Message
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
        QWidget *parent = nullptr;
    };

    // Makes the account settings dialog opened on one of its pages.
    typedef GDialog *(*AccountSettingsFactory)(QWidget *parent, int page);

    GPresenter() = default;
    virtual ~GPresenter();
    GPresenter(const GPresenter &) = delete;
    GPresenter &operator=(const GPresenter &) = delete;

    // The presenter in use: the installed one, else the built-in one.
    static GPresenter *Instance();
    // Puts presenter in use (the caller keeps it); null restores the built-in one.
    // Returns the one in use before.
    static GPresenter *Install(GPresenter *presenter);
    // The parent of boxes shown without one: the program's main window, or null.
    static QWidget *MainWindow();
    // The account module registers how its settings dialog is made.
    static void SetAccountSettingsFactory(AccountSettingsFactory factory);

    // A modal message box on top of other windows, without a title; returns the
    // button that closed it.
    virtual QMessageBox::StandardButton ShowMessage(const Message &message);
    // The same box shown without waiting for it (no nested event loop): for messages
    // raised while an action is being handled. It deletes itself when closed.
    virtual void ShowMessageLater(const Message &message);
    // The account settings dialog on the given page, not yet shown; null when no
    // account module is present.
    virtual GDialog *CreateAccountSettings(QWidget *parent, int page);

    // Choosers; each returns an empty string (or an invalid colour) when cancelled.
    virtual QString OpenFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter);
    virtual QString SaveFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter);
    virtual QString ExistingDirectory(QWidget *parent, const QString &title, const QString &dir);
    virtual QColor Color(const QColor &initial, QWidget *parent, const QString &title);
    // ok tells whether the user chose a font.
    virtual QFont Font(bool *ok, const QFont &initial, QWidget *parent, const QString &title);
    // Asks for the password of a PDF file; false when the user gave none. The answer
    // stays in memory only: callers wipe it when they are done.
    virtual bool PdfPassword(QWidget *parent, QString *password);
};
