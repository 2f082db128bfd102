#pragma once

#include <QMetaType>
#include <QVariant>

class QObject;
class GObject;
class GWidget;
class GDialog;
class GMainWindow;

// Which actor base raised an action.
enum ActionSenderClass {
    SenderNotSet = 0,
    SenderObject = 1,
    SenderWidget = 2,
    SenderDialog = 4,
    SenderMainWindow = 8
};

// The program-wide numbering of action kinds. Numbers not listed are unassigned.
enum ActionKind {
    ActionDocumentAdded = 0,
    ActionDocumentRemoved = 1,
    ActionProjectOpened = 2,
    ActionProjectClosed = 3,
    ActionLoginCredentialsChanged = 4,
    ActionProjectBusy = 5,
    ActionButtonToggled = 6,
    ActionPointerMoved = 8,
    ActionItemPressed = 9,
    ActionPointClicked = 10,
    ActionPointDoubleClicked = 11,
    ActionStartAreaSelection = 12,
    ActionAreaSelected = 13,
    ActionAreaDrawn = 14,
    ActionRemoveArea = 15,
    ActionClearAreas = 16,
    ActionGlyphSelected = 17,
    ActionSymbolHovered = 18,
    ActionGlyphMoved = 19,
    ActionGlyphCommitted = 20,
    ActionItemHover = 21,
    ActionWordMoved = 22,
    ActionWordSelected = 23,
    ActionWordSaved = 24,
    ActionWordDeleted = 25,
    ActionNewWord = 26,
    ActionPasteWord = 27,
    ActionLinkWord = 28,
    ActionRemoveGlyphFromWord = 29,
    ActionFormClosed = 30,
    ActionAttachForm = 31,
    ActionTabChanged = 32,
    ActionTabClosing = 33,
    ActionAreaImageClicked = 34,
    ActionRemoveAreaImage = 35,
    ActionRefreshItem = 36,
    ActionRecognize = 37,
    ActionRecognizeStatus = 38,
    ActionAddGlyphs = 39,
    ActionGlyphDeleted = 40,
    ActionLanguageChosen = 41,
    ActionLocateText = 42,
    ActionTextLocated = 43,
    ActionTranslateGlyphs = 44,
    ActionTranslate = 45,
    ActionTranslationDone = 46,
    ActionWordLookup = 47,
    ActionWordLookupResult = 48,
    ActionAddWords = 49,
    ActionWordDropped = 50,
    ActionAddTranslation = 51,
    ActionOpenTranslation = 52,
    ActionRemoveTranslation = 53,
    ActionTranslationHover = 54,
    ActionTranslationResized = 55,
    ActionTranslationSelected = 56,
    ActionTranslationEdited = 57,
    ActionEditTranslation = 58,
    ActionAccountChanged = 59,
    ActionLoginState = 60,
    ActionLogin = 62,
    ActionLogout = 64,
    ActionShowAccount = 67,
    ActionAppClosing = 68,
    ActionOpenWebDocument = 69,
    ActionDeleteLater = 70,
    ActionImagePreview = 71,
    ActionImagePreviewResult = 72,
    ActionDeleteSelected = 73,
    ActionEraseText = 74,
    ActionTextErased = 75,
    ActionTranslateArea = 76,
    ActionAreaTranslated = 77,
    ActionTranslatorSettingsChanged = 78,
    ActionLanguageDataMissing = 79,
    ActionGuiBarrier = 80,
    ActionEngineError = 81,
    ActionItemsInArea = 82,
    ActionSaveSettings = 83
};

// A request or notification between components: what happened (kind), who raised it,
// optionally which object must handle it, and a payload. Model objects travel as
// pointers the action does not own; request records are freed by the poster's
// completion callback once the bus has delivered the last copy.
class Action
{
public:
    Action() = default;
    Action(int kind, GObject *sender, const QVariant &data = QVariant(), QObject *target = nullptr);
    Action(int kind, GWidget *sender, const QVariant &data = QVariant(), QObject *target = nullptr);
    Action(int kind, GDialog *sender, const QVariant &data = QVariant(), QObject *target = nullptr);
    Action(int kind, GMainWindow *sender, const QVariant &data = QVariant(),
           QObject *target = nullptr);

    int kind = 0;
    QObject *sender = nullptr;
    int senderClass = SenderNotSet;
    QObject *target = nullptr;
    QVariant data;
};

Q_DECLARE_METATYPE(Action)

// Connects the sender's RaiseAction signal to the receiver's HandleAction slot. Both live
// on the GUI thread, so delivery is a direct call. Returns false when either object
// lacks the signal or slot.
bool ConnectActions(QObject *sender, QObject *receiver);
bool DisconnectActions(QObject *sender, QObject *receiver);
