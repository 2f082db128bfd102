#pragma once

#include <QString>

class QObject;
class QWidget;

// Result codes: 0 is success. Bits 0-27 name the condition, bits 28-31 choose how
// ShowResult presents it (0 counts as 1, a plain warning). Steps that fail in several
// ways OR their conditions together.
enum ResultCode : unsigned {
    ResultOk = 0,
    ResultFileMissing = 0x100,
    ResultFileExists = 0x200,
    ResultFileNotOpened = 0x300,
    ResultPictureNotLoaded = 0x400,
    ResultFileInvalid = 0x500,
    ResultSameFile = 0x600,
    ResultNoImage = 0x1000,
    ResultNoProject = 0x2000,
    ResultProjectChanged = 0x3000,
    ResultSelectionHoldsItems = 0x4000,
    // The user cancelled the question: the operation asked about is left undone. Never
    // shown: the one who asked says nothing more.
    ResultCancelled = 0x5000,
    ResultUnsafeLink = 0x6000,
    ResultMissingArgument = 0x10000,
    ResultAlreadyPresent = 0x20000,
    ResultNotFound = 0x30000,
    ResultNotAvailable = 0x50000,
    ResultNoLanguage = 0x3000000,
    ResultNoOcr = 0x4000000,
    ResultOcrRegistered = 0x7000000,
    ResultNoTranslator = 0x9000000,
    ResultTranslatorFailed = 0xA000000,
    ResultNoGlyphSelected = 0xB000000,
    ResultLoginRefused = 0xC000000,
    ResultTranslatorCredentialsRefused = 0xE000000,

    ResultConditionMask = 0x0FFFFFFF,
    ResultKindMask = 0xF0000000,
    // Presentation kinds, already shifted into the top four bits.
    ResultWarning = 0x10000000,
    ResultAskOverwrite = 0x20000000,
    ResultAskSave = 0x30000000,
    ResultThenTranslatorSettings = 0x50000000,
    ResultThenLanguageSettings = 0x60000000,
    ResultAskDeleteSelection = 0x70000000,
    ResultAskCreateProject = 0x80000000
};

// The error text number of a condition, or of a presentation kind given as its
// top-nibble value; 0 ("Generic Error") for anything without a text of its own.
int ResultMessageIndex(unsigned value);

// Whether the code's presentation kind is a yes/no question (kinds 2, 3, 7 and 8).
bool ResultIsQuestion(int code);

// Tells the user about a code: a warning, a yes/no question, or a message followed by the
// account settings dialog. Returns 0 when the code is 0 or the user confirmed, else the
// condition. The question whose No discards work (kind 3, save the changed project) also
// offers Cancel: Cancel, Escape or closing the box returns ResultCancelled. A null parent
// means the main window; the settings dialog opened for the kinds 5 and 6 sends its actions
// to sender.
int ShowResult(int code, QWidget *parent = nullptr, QObject *sender = nullptr);

// ShowResult for a warning whose text names something (a file, an address) where it says
// "%1". later shows the box without waiting for it, for a message raised while an action is
// being handled or a form is closing. Returns the condition.
int ShowResultNaming(int code, const QString &name, QWidget *parent = nullptr, bool later = false);

// A warning box with one OK button on top of other windows; returns 0.
int ShowWarning(const QString &text, const QString &informativeText, QWidget *parent = nullptr);
int ShowWarning(const char *text, const char *informativeText, QWidget *parent = nullptr);
