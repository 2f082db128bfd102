/*
 * One process-wide presenter shows every message and standard Qt dialog for the framework, so one
 * installed object can replace them all. Instance returns the installed presenter, or a built-in
 * one when none is installed. Install swaps in a presenter and hands back the previous one. The
 * account settings dialog comes only from a registered factory. PdfPassword builds a one-row
 * password dialog from registry texts and reports whether a value was given.
 */
#include "gpresenter.h"

#include "ginputdialog.h"
#include "gmainwindow.h"
#include "gtextinput.h"
#include "styleregistry.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include <atomic>

namespace {
// Atomic, so threads can read and swap these pointers without a lock.
std::atomic<GPresenter *> installed{nullptr};
std::atomic<GPresenter::AccountSettingsFactory> accountSettingsFactory{nullptr};
} // namespace

GPresenter::~GPresenter()
{
    GPresenter *self = this;
    // Clears the slot only while this presenter is still the installed one; a presenter that was
    // already replaced leaves its successor in place.
    installed.compare_exchange_strong(self, nullptr);
}

GPresenter *GPresenter::Instance()
{
    if (GPresenter *p = installed.load())
        return p;
    // Made on first use and never put in the slot, so Instance still prefers any presenter
    // installed later.
    static GPresenter builtIn;
    return &builtIn;
}

GPresenter *GPresenter::Install(GPresenter *presenter)
{
    GPresenter *previous = installed.exchange(presenter);
    // With nothing installed before, this returns Instance(), which is now the new presenter
    // itself, or the built-in one when presenter is null.
    return previous ? previous : Instance();
}

QWidget *GPresenter::MainWindow()
{
    // Without a QApplication there are no widgets to search, so the result is null.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The first top-level GMainWindow is taken; null when there is none.
    for (QWidget *w : windows) {
        if (qobject_cast<GMainWindow *>(w))
            return w;
    }
    return nullptr;
}

void GPresenter::SetAccountSettingsFactory(AccountSettingsFactory factory)
{
    accountSettingsFactory = factory;
}

QMessageBox::StandardButton GPresenter::ShowMessage(const Message &message)
{
    QMessageBox box(message.icon, QString(), message.text, message.buttons, message.parent);
    box.setInformativeText(message.informativeText);
    box.setDefaultButton(message.defaultButton);
    // Kept above other windows. exec blocks until a button is pressed, and its result is cast back
    // to that standard button.
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void GPresenter::ShowMessageLater(const Message &message)
{
    auto *box = new QMessageBox(message.icon, QString(), message.text, message.buttons,
                                message.parent);
    box->setInformativeText(message.informativeText);
    box->setDefaultButton(message.defaultButton);
    box->setWindowFlags(box->windowFlags() | Qt::WindowStaysOnTopHint);
    // Shown without waiting and not modal; Qt deletes the box when it closes, so no pointer to it
    // is kept.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

GDialog *GPresenter::CreateAccountSettings(QWidget *parent, int page)
{
    AccountSettingsFactory factory = accountSettingsFactory.load();
    // Null when no factory has been registered.
    return factory ? factory(parent, page) : nullptr;
}

QString GPresenter::OpenFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString GPresenter::SaveFileName(QWidget *parent, const QString &title, const QString &dir,
                                 const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

QString GPresenter::ExistingDirectory(QWidget *parent, const QString &title, const QString &dir)
{
    // Lists only directories and returns symlinks as chosen, without resolving them.
    return QFileDialog::getExistingDirectory(
        parent, title, dir, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

QColor GPresenter::Color(const QColor &initial, QWidget *parent, const QString &title)
{
    return QColorDialog::getColor(initial, parent, title);
}

QFont GPresenter::Font(bool *ok, const QFont &initial, QWidget *parent, const QString &title)
{
    return QFontDialog::getFont(ok, initial, parent, title);
}

bool GPresenter::PdfPassword(QWidget *parent, QString *password)
{
    // A null out-parameter returns false without showing the dialog.
    if (!password)
        return false;
    gInputDialog dialog(parent, StyleRegistry::Text(76));
    GtextInput *field
        = dialog.AddField(StyleRegistry::Text(77), QString(), StyleRegistry::ResourcePath(10));
    // Shown as dots; the prompt is only a hint, so it can never be taken for the password.
    field->setPassword(QString());
    field->SetPlaceholder(StyleRegistry::Text(78));
    // The row's button clears what was typed.
    QObject::connect(field, &GtextInput::buttonPressed, &dialog,
                     &gInputDialog::ClearInputField);
    bool given = false;
    // The handler writes through captured references, which stay valid because exec runs the
    // dialog to its end inside this function.
    QObject::connect(&dialog, &gInputDialog::UserAccepted, &dialog,
                     [&](const QStringList &values) {
                         // Exactly one value is a password; anything else is none.
                         if (values.size() == 1 && !values.first().isNull()) {
                             *password = values.first();
                             given = true;
                         }
                     });
    // Cancel or close leaves given false and the password untouched.
    dialog.exec();
    return given;
}
