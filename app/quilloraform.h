/*
 * Declares the form that setupUi fills with pointers to the main window's actions, layouts,
 * widgets and menus. The members stay uninitialised until setupUi runs, and the objects belong to
 * the window's parent chain, not to the form.
 */
#pragma once

class GButtonView;
class GTabBar;
class GtextInput;
class QAction;
class QFrame;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The main window's widget tree, menus and actions, built the way a designer form would be:
// setupUi makes the widgets, retranslateUi sets their texts.
class QuilloraForm
{
public:
    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);

    // One action per menu entry. Each object name matches its member name, and connectSlotsByName
    // uses that name to find the window's slot.
    QAction *actionNew_Project;
    QAction *actionOpen_Project;
    QAction *actionSave_Project;
    QAction *actionClose_Project;
    QAction *actionAddImage;
    QAction *actionOpenPdf;
    QAction *actionRemoveImage;
    QAction *actionViewGlyphs;
    QAction *actionViewWords;
    QAction *actionViewTranslations;
    QAction *actionViewErase;
    QAction *actionTranslateDocument;
    QAction *actionTranslateMultipleLanguages;
    QAction *actionRecognizeWords;
    QAction *actionEraseText;
    QAction *actionCreateTranslations;
    QAction *actionIdentifyGlyph;
    QAction *actionSearchHieroglyphs;
    QAction *actionExportAsImage;
    QAction *actionExportAsHTML;
    QAction *actionExportAsPDF;
    QAction *actionPublish_HTML;
    QAction *actionGoogle_Translate;
    QAction *actionMicrosoft_Bing;
    QAction *actionAbout_Quillora;
    QAction *actionNorvaneAccount;
    QAction *actionSoftware_Update;

    // The widget tree from outer to inner: the central widget, its layout and frame, then the tab
    // bar and the right column with its search field and button view.
    QWidget *centralWidget;
    QVBoxLayout *verticalLayout_2;
    QFrame *frCentral;
    QHBoxLayout *horizontalLayout;
    GTabBar *gTabImage;
    QFrame *frRight;
    QVBoxLayout *verticalLayout;
    QSpacerItem *verticalSpacer;
    GtextInput *gtxtSearch;
    GButtonView *gButtonView;
    QMenuBar *menuBar;
    QMenu *menuProject;
    QMenu *menuImage;
    QMenu *menuTarvello;
    QMenu *menuPublish;
    QMenu *menuOnline_Translators;
    QMenu *menuAbout;
};
