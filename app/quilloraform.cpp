/*
 * Builds the main window the way a generated designer form does. Every action is made and named
 * first. Next comes the central widget, with the image tabs on the left and a fixed 200-pixel
 * column on the right holding the search field and the button view. Last comes the menu bar, whose
 * menus list the actions already made. retranslateUi then sets all visible texts, and
 * connectSlotsByName links each action's triggered signal to the window's
 * on_<objectName>_triggered slot, so the object names set here are what tie the menus to the
 * command slots.
 */
#include "quilloraform.h"

#include "gbuttonview.h"
#include "gtabbar.h"
#include "gtextinput.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Makes an action owned by the window, with the given object name and an optional resource icon. A
// checkable action always starts checked, enabled sets its starting state, and the text is left to
// retranslateUi.
QAction *MakeAction(QMainWindow *window, const char *name, const char *icon, bool enabled,
                    bool checkable = false)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(name));
    if (icon)
        action->setIcon(QIcon(QString::fromLatin1(icon)));
    if (checkable) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setEnabled(enabled);
    return action;
}

// Makes a menu on the bar from the entries in order, where a null entry stands for a separator.
// The menu is added to the bar at once, so menus appear in the order they are made.
QMenu *MakeMenu(QMenuBar *bar, const char *name, std::initializer_list<QAction *> entries)
{
    auto *menu = new QMenu(bar);
    menu->setObjectName(QString::fromLatin1(name));
    for (QAction *entry : entries) {
        if (entry)
            menu->addAction(entry);
        else
            menu->addSeparator();
    }
    bar->addAction(menu->menuAction());
    return menu;
}

} // namespace

// Must run once, before retranslateUi and before any use of the form's pointers, which hold
// nothing until then.
void QuilloraForm::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("Quillora"));
    window->resize(1005, 705);
    window->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    window->setWindowIcon(QIcon(QStringLiteral(":/images/app_icon/Lower/256x256_1.ico")));
    window->setStyleSheet(QString());

    // New and Open start enabled. Save, Close, Add Image, Add PDF and Remove start disabled until
    // a project is made or opened and EnableProjectActions turns them on.
    actionNew_Project = MakeAction(window, "actionNew_Project", ":/images/menu/filenew.png", true);
    actionOpen_Project
        = MakeAction(window, "actionOpen_Project", ":/images/menu/fileopen.png", true);
    actionSave_Project
        = MakeAction(window, "actionSave_Project", ":/images/menu/filesave.png", false);
    actionClose_Project
        = MakeAction(window, "actionClose_Project", ":/images/menu/fileclose.png", false);
    actionAddImage
        = MakeAction(window, "actionAddImage", ":/images/menu/archive_insert.png", false);
    actionOpenPdf = MakeAction(window, "actionOpenPdf", ":/images/menu/pdfmenu.png", false);
    actionRemoveImage
        = MakeAction(window, "actionRemoveImage", ":/images/menu/archive_remove.png", false);
    // The four layer toggles have no icon, start checked and start disabled.
    actionViewGlyphs = MakeAction(window, "actionViewGlyphs", nullptr, false, true);
    actionViewWords = MakeAction(window, "actionViewWords", nullptr, false, true);
    actionViewTranslations = MakeAction(window, "actionViewTranslations", nullptr, false, true);
    actionViewErase = MakeAction(window, "actionViewErase", nullptr, false, true);
    actionTranslateDocument
        = MakeAction(window, "actionTranslateDocument", ":/images/menu/translatemenu.png", true);
    actionTranslateMultipleLanguages = MakeAction(window, "actionTranslateMultipleLanguages",
                                                  ":/images/menu/autotranslatemenu.png", true);
    actionRecognizeWords
        = MakeAction(window, "actionRecognizeWords", ":/images/menu/recognizemenu.png", true);
    actionEraseText = MakeAction(window, "actionEraseText", ":/images/menu/erasemenu.png", true);
    actionCreateTranslations
        = MakeAction(window, "actionCreateTranslations", ":/images/menu/draw_text.png", true);
    actionIdentifyGlyph
        = MakeAction(window, "actionIdentifyGlyph", ":/images/menu/hieromenu.png", true);
    actionSearchHieroglyphs
        = MakeAction(window, "actionSearchHieroglyphs", ":/images/menu/locatemenu.png", true);
    // The export and publish actions also start disabled, while the processing, translator and
    // help actions start enabled.
    actionExportAsImage
        = MakeAction(window, "actionExportAsImage", ":/images/menu/image.png", false);
    actionExportAsHTML = MakeAction(window, "actionExportAsHTML", ":/images/menu/html.png", false);
    actionExportAsPDF = MakeAction(window, "actionExportAsPDF", ":/images/menu/pdfmenu.png", false);
    actionPublish_HTML
        = MakeAction(window, "actionPublish_HTML", ":/images/menu/publishmenu.png", false);
    actionGoogle_Translate
        = MakeAction(window, "actionGoogle_Translate", ":/images/menu/googlemenu.png", true);
    actionMicrosoft_Bing
        = MakeAction(window, "actionMicrosoft_Bing", ":/images/menu/bingmenu.png", true);
    actionAbout_Quillora
        = MakeAction(window, "actionAbout_Quillora", ":/images/menu/glyphmenu.png", true);
    actionNorvaneAccount
        = MakeAction(window, "actionNorvaneAccount", ":/images/menu/account_settings.png", true);
    actionSoftware_Update = MakeAction(window, "actionSoftware_Update",
                                       ":/images/menu/system_software_update.png", true);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // This style sheet takes the focus border and outline off every push button under the central
    // widget.
    centralWidget->setStyleSheet(
        QStringLiteral("QPushButton:focus {\nborder: none;\noutline: none;\n}"));
    verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Zero spacing and margins at every level let the tabs and the right column reach the window's
    // edges.
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    frCentral = new QFrame(centralWidget);
    frCentral->setObjectName(QStringLiteral("frCentral"));
    frCentral->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    frCentral->setFrameShape(QFrame::NoFrame);
    frCentral->setFrameShadow(QFrame::Plain);
    horizontalLayout = new QHBoxLayout(frCentral);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    gTabImage = new GTabBar(frCentral);
    gTabImage->setObjectName(QStringLiteral("gTabImage"));
    gTabImage->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    // The 800 by 680 minimum and the expanding horizontal policy make the tabs take all the width
    // the right column leaves.
    gTabImage->setMinimumSize(800, 680);
    gTabImage->setStyleSheet(QStringLiteral("margin:0px;\npadding:0px;\nborder:0px;"));
    horizontalLayout->addWidget(gTabImage);

    frRight = new QFrame(frCentral);
    frRight->setObjectName(QStringLiteral("frRight"));
    // Equal minimum and maximum widths of 200 fix the column's width; 16777215 is Qt's largest
    // widget size, so the height is unbounded.
    frRight->setMinimumSize(200, 0);
    frRight->setMaximumSize(200, 16777215);
    frRight->setStyleSheet(QStringLiteral("#frRight {\nbackground-color: rgb(255, 255, "
                                          "255);\nmargin:0px;\npadding:0px;\nborder:0px;\n}"));
    frRight->setFrameShape(QFrame::NoFrame);
    frRight->setLineWidth(0);
    verticalLayout = new QVBoxLayout(frRight);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout->addItem(verticalSpacer);
    gtxtSearch = new GtextInput(frRight);
    gtxtSearch->setObjectName(QStringLiteral("gtxtSearch"));
    gtxtSearch->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    gtxtSearch->setMinimumWidth(200);
    // Capped at 200 by 28 with a fixed vertical policy, so the search field never grows taller.
    gtxtSearch->setMaximumSize(200, 28);
    gtxtSearch->setStyleSheet(QStringLiteral("padding:0px;\nmargin:0px;"));
    verticalLayout->addWidget(gtxtSearch);
    gButtonView = new GButtonView(frRight);
    gButtonView->setObjectName(QStringLiteral("gButtonView"));
    // The button view takes the rest of the column's height, up to 2048 pixels.
    gButtonView->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
    gButtonView->setMinimumWidth(200);
    gButtonView->setMaximumSize(200, 2048);
    gButtonView->setStyleSheet(QStringLiteral("border:0px;\npadding:0px;\nmargin:0px;\ncolor: "
                                              "rgb(255, 255, 255);\nbackground-color: rgb(255, "
                                              "255, 255);\n"));
    verticalLayout->addWidget(gButtonView);
    horizontalLayout->addWidget(frRight);
    verticalLayout_2->addWidget(frCentral);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // The starting geometry matches the 1005-pixel window width; setMenuBar below places the bar
    // in the window.
    menuBar->setGeometry(QRect(0, 0, 1005, 25));
    menuBar->setStyleSheet(QString());
    menuProject = MakeMenu(
        menuBar, "menuProject",
        {actionNew_Project, actionOpen_Project, nullptr, actionSave_Project, actionClose_Project});
    menuImage
        = MakeMenu(menuBar, "menuImage",
                   {actionAddImage, actionOpenPdf, actionRemoveImage, nullptr, actionViewGlyphs,
                    actionViewWords, actionViewTranslations, actionViewErase});
    // Every processing action stands in its own group, with a separator between each pair.
    menuTarvello = MakeMenu(menuBar, "menuTarvello",
                            {actionTranslateDocument, nullptr, actionTranslateMultipleLanguages,
                             nullptr, actionRecognizeWords, nullptr, actionEraseText, nullptr,
                             actionCreateTranslations, nullptr, actionIdentifyGlyph, nullptr,
                             actionSearchHieroglyphs});
    menuPublish = MakeMenu(
        menuBar, "menuPublish",
        {actionExportAsImage, actionExportAsHTML, actionExportAsPDF, nullptr, actionPublish_HTML});
    menuOnline_Translators = MakeMenu(menuBar, "menuOnline_Translators",
                                      {actionGoogle_Translate, nullptr, actionMicrosoft_Bing});
    menuAbout = MakeMenu(
        menuBar, "menuAbout",
        {actionAbout_Quillora, nullptr, actionNorvaneAccount, nullptr, actionSoftware_Update});
    window->setMenuBar(menuBar);

    // retranslateUi comes after all objects exist because it sets text on each of them.
    // connectSlotsByName comes last so it finds every named action among the window's children.
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

// Sets every text through QCoreApplication::translate in the context "Quillora", so translation
// files must use that context. It only calls setters, so running it again swaps the texts without
// touching state.
void QuilloraForm::retranslateUi(QMainWindow *window)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Quillora", text); };
    window->setWindowTitle(tr("Quillora"));
    actionNew_Project->setText(tr("New Project"));
    actionOpen_Project->setText(tr("Open Project"));
    actionSave_Project->setText(tr("Save Project"));
    actionClose_Project->setText(tr("Close Project"));
    actionAddImage->setText(tr("Add Image"));
    actionOpenPdf->setText(tr("Add PDF"));
    actionRemoveImage->setText(tr("Remove Document"));
    actionViewGlyphs->setText(tr("Glyphs display"));
    actionViewWords->setText(tr("Words display"));
    actionViewTranslations->setText(tr("Translations display"));
    actionViewErase->setText(tr("Original text display"));
    actionTranslateDocument->setText(tr("Translate document in your language"));
    actionTranslateMultipleLanguages->setText(tr("Translate in multiple languages"));
    actionRecognizeWords->setText(tr("Select area and recognize text"));
    actionEraseText->setText(tr("Erase original text in your document"));
    actionCreateTranslations->setText(tr("Create glyphs, words or translation"));
    actionIdentifyGlyph->setText(tr("Identify Ancient Egyptian Hieroglyphs"));
    actionSearchHieroglyphs->setText(tr("Search and Drop Hieroglyph words"));
    actionExportAsImage->setText(tr("Export as Image"));
    actionExportAsHTML->setText(tr("Export as HTML"));
    actionExportAsPDF->setText(tr("Export as PDF"));
    actionPublish_HTML->setText(tr("Publish Online..."));
    actionGoogle_Translate->setText(tr("Google Translate"));
    actionMicrosoft_Bing->setText(tr("Microsoft Bing"));
    actionAbout_Quillora->setText(tr("About Quillora"));
    actionNorvaneAccount->setText(tr("Account Settings"));
    actionSoftware_Update->setText(tr("Software Update"));
    menuProject->setTitle(tr("Project"));
    menuImage->setTitle(tr("Documents"));
    menuTarvello->setTitle(tr("Document Processing"));
    menuPublish->setTitle(tr("Export Document"));
    menuOnline_Translators->setTitle(tr("Online Translators"));
    menuAbout->setTitle(tr("Help"));
}
