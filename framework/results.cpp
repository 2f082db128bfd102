/*
 * Turns result codes into message boxes on the GUI thread: the low bits pick the error text
 * through messageIndex and StyleRegistry, and the top four bits pick how the code is shown, as a
 * warning, a Yes/No question, or an information box that opens the account settings. The return
 * value tells the caller what happened: 0 for nothing to report or for Yes, the condition
 * otherwise, or ResultCancelled when a save question is dismissed.
 */
#include "results.h"

#include "action.h"
#include "commonhelpers.h"
#include "gdialog.h"
#include "gpresenter.h"
#include "styleregistry.h"

namespace {

struct TextEntry
{
    unsigned value;
    int text;
};

// Maps result values to error text numbers; ResultMessageIndex walks it in order and uses the
// first match.
constexpr TextEntry messageIndex[] = {
    {ResultFileMissing, 5},
    {ResultFileExists, 2},
    {ResultFileNotOpened, 1},
    {ResultPictureNotLoaded, 0},
    {ResultFileInvalid, 29},
    {ResultSameFile, 22},
    {ResultNoImage, 11},
    {ResultNoProject, 12},
    {ResultProjectChanged, 15},
    {ResultSelectionHoldsItems, 26},
    {ResultUnsafeLink, 21},
    {ResultNoLanguage, 6},
    {ResultNoOcr, 7},
    {ResultNoTranslator, 8},
    {ResultTranslatorFailed, 9},
    {ResultNoGlyphSelected, 10},
    {ResultLoginRefused, 13},
    {ResultTranslatorCredentialsRefused, 25},
    {ResultAskOverwrite, 4},
    {ResultAskSave, 14},
    {ResultAskDeleteSelection, 27},
    {ResultAskCreateProject, 28},
};

// Boxes belong to the GUI thread; a worker reports its code through an action instead.
bool onGuiThread()
{
    if (OnGuiThread())
        return true;
    qWarning("Result messages can only be shown on the GUI thread");
    return false;
}

QString errorText(unsigned value)
{
    return StyleRegistry::ErrorText(ResultMessageIndex(value));
}

} // namespace

int ResultMessageIndex(unsigned value)
{
    for (const TextEntry &e : messageIndex) {
        if (e.value == value)
            return e.text;
    }
    // An unlisted value gets text 0, the same as ResultPictureNotLoaded.
    return 0;
}

bool ResultIsQuestion(int code)
{
    // Only the bits under ResultKindMask are compared against the four ask codes.
    switch (static_cast<unsigned>(code) & ResultKindMask) {
    case ResultAskOverwrite:
    case ResultAskSave:
    case ResultAskDeleteSelection:
    case ResultAskCreateProject:
        return true;
    default:
        return false;
    }
}

int ShowResult(int code, QWidget *parent, QObject *sender)
{
    // Without an application object there is nobody to show anything to.
    if (!onGuiThread() || !StyleRegistry::Instance())
        return code;

    // The code splits into a condition under ResultConditionMask and a kind in its top four bits,
    // so 0x50000000 plus a condition gives kind 5; kind 0 counts as 1, a plain warning.
    const unsigned value = static_cast<unsigned>(code);
    const unsigned condition = value & ResultConditionMask;
    unsigned kind = value >> 28;
    if (kind == 0)
        kind = 1;
    if (!parent)
        parent = GPresenter::MainWindow();

    GPresenter *presenter = GPresenter::Instance();
    GPresenter::Message message;
    message.parent = parent;
    message.text = errorText(condition);

    if (ResultIsQuestion(code)) {
        message.icon = QMessageBox::Question;
        // The informative text is the error text of the kind bits alone.
        message.informativeText = errorText(kind << 28);
        message.buttons = QMessageBox::Yes | QMessageBox::No;
        message.defaultButton = QMessageBox::Yes;
        // No throws the changes away, so Escape or closing the box must not mean No: with
        // a Cancel button the box takes it for both.
        const bool cancellable = (value & ResultKindMask) == ResultAskSave;
        if (cancellable)
            message.buttons |= QMessageBox::Cancel;
        switch (presenter->ShowMessage(message)) {
        case QMessageBox::Yes:
            return 0;
        case QMessageBox::No:
            return static_cast<int>(condition);
        default:
            // Escape or closing the box gives Cancel for the save question, and otherwise counts
            // as No.
            return cancellable ? static_cast<int>(ResultCancelled) : static_cast<int>(condition);
        }
    }
    switch (kind) {
    case 1:
        // A plain kind with no condition is success and shows nothing.
        if (condition == 0)
            return 0;
        message.icon = QMessageBox::Warning;
        presenter->ShowMessage(message);
        return static_cast<int>(condition);
    case 5:
    case 6: {
        message.icon = QMessageBox::Information;
        if (presenter->ShowMessage(message) != QMessageBox::Ok)
            return static_cast<int>(condition);
        // Only an Ok press opens the settings, with 3 for kind 5 and 2 for kind 6; its actions are
        // then wired to the sender.
        GDialog *settings
            = presenter->CreateAccountSettings(GPresenter::MainWindow(), kind == 5 ? 3 : 2);
        if (settings) {
            settings->show();
            if (sender)
                ConnectActions(settings, sender);
        }
        return 0;
    }
    default:
        // Other kinds show no box and hand back the condition alone.
        return static_cast<int>(condition);
    }
}

int ShowResultNaming(int code, const QString &name, QWidget *parent, bool later)
{
    // Unlike ShowResult, every way out here returns the condition, not the whole code.
    const int condition = static_cast<int>(static_cast<unsigned>(code) & ResultConditionMask);
    if (!onGuiThread() || !StyleRegistry::Instance())
        return condition;
    GPresenter::Message message;
    message.icon = QMessageBox::Warning;
    // The error text takes the name in place of its lowest-numbered placeholder.
    message.text = errorText(static_cast<unsigned>(condition)).arg(name);
    message.parent = parent ? parent : GPresenter::MainWindow();
    if (later)
        GPresenter::Instance()->ShowMessageLater(message);
    else
        GPresenter::Instance()->ShowMessage(message);
    return condition;
}

int ShowWarning(const QString &text, const QString &informativeText, QWidget *parent)
{
    // Always returns 0; off the GUI thread nothing is shown.
    if (!onGuiThread())
        return 0;
    GPresenter::Message message;
    message.icon = QMessageBox::Warning;
    message.text = text;
    message.informativeText = informativeText;
    message.parent = parent ? parent : GPresenter::MainWindow();
    GPresenter::Instance()->ShowMessage(message);
    return 0;
}

int ShowWarning(const char *text, const char *informativeText, QWidget *parent)
{
    // Both texts are read as UTF-8.
    return ShowWarning(QString::fromUtf8(text), QString::fromUtf8(informativeText), parent);
}
