/*
 * Runs the side bar's account panel, which shows either the login form or the logged-in greeting,
 * with a translate box for the page in view beneath it. Login, logout, language choices and
 * translate requests leave as actions posted to the event manager. The panel changes only when the
 * subscribed actions come back through HandleAction, which calls ShowAccount or
 * SetTranslateEnabled. ShowAccount alone sets loggedOut, and that flag decides whether the login
 * and logout buttons act.
 */
#include "glogindialog.h"
#include "ui_glogindialog.h"

#include "geventmanager.h"
#include "gimageviewer.h"
#include "glanguagelists.h"
#include "glyphdocument.h"
#include "glyphtranslatearea.h"
#include "glyphuser.h"
#include "gmainwindowaccess.h"
#include "gselectitem.h"
#include "gtab.h"
#include "logininfo.h"
#include "norvane/language.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "results.h"
#include "styleregistry.h"
#include "webpage.h"

namespace {

// The constructor subscribes to these kinds and the destructor unsubscribes from the same list, so
// the two stay paired.
const int panelKinds[]
    = {ActionLoginState, ActionAccountChanged, ActionTabChanged, ActionLanguageChosen};

// Result codes that on_btnTranslate_clicked hands to ShowResult when a page or a language is
// missing.
enum : int { NoImage = 0x1000, NoLanguage = 0x3000000 };

const char newAccountLink[] = "<a href=\"#\">Create a new Norvane Account...</a>";

// The link is not opened by Qt, so a click reaches the label's linkActivated slot, which opens the
// page itself.
void MouseLinks(QLabel *label)
{
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace

GLoginDialog::GLoginDialog(QWidget *parent)
    : GWidget(parent)
    , ui(new Ui::GLoginDialog)
{
    ui->setupUi(this);
    GLanguageLists::Align(ui->cbLangType, ui->cbLanguage, ui->cbTargetLanguage);
    SetTranslateEnabled(false);
    GLanguageLists::Fill(ui->cbLangType, ui->cbLanguage, ui->cbTargetLanguage);
    connect(ui->txtUser, &GtextInput::buttonPressed, this, &GLoginDialog::clearTxtField);
    // Return in the user name must not empty it; in the password it logs in.
    ui->txtUser->SetReturnPressesButton(false);
    connect(ui->txtPass, &GtextInput::buttonPressed, this, &GLoginDialog::startLogin);
    MouseLinks(ui->lbRecoverPass);
    MouseLinks(ui->btNewAccount);
    // The greeting carries a name the server chose: never markup.
    ui->lbNorvane->setTextFormat(Qt::PlainText);
    // The panel starts as the empty login form, with loggedOut true, until the bus reports an
    // account.
    ShowAccount(nullptr, QString(), QString());
    for (int kind : panelKinds)
        GEventManager::Instance()->Subscribe(kind, this);
}

GLoginDialog::~GLoginDialog()
{
    for (int kind : panelKinds)
        GEventManager::Instance()->Unsubscribe(kind, this);
    delete ui;
}

void GLoginDialog::ShowAccount(GlyphUser *user, const QString &userText,
                               const QString &passwordText)
{
    // A user whose Status is not 0 counts as logged out. Only Status 0 shows the greeting and
    // thumbnail.
    if (!user || user->Status() != 0) {
        ui->frUser->show();
        ui->frLogin->show();
        ui->btNewAccount->show();
        ui->frNorvane->hide();
        // The link text and its mouse handling are set again each time the form comes back.
        ui->btNewAccount->setText(QString::fromUtf8(newAccountLink));
        MouseLinks(ui->btNewAccount);
        ui->txtUser->setText(userText);
        ui->txtPass->setPassword(passwordText);
        loggedOut = true;
        return;
    }
    ui->frUser->hide();
    ui->frLogin->hide();
    ui->btNewAccount->hide();
    ui->frNorvane->show();
    ui->lbNorvane->setText(QStringLiteral("Welcome\n") + user->User());
    ui->lbNorvaneImage->setPixmap(user->Thumbnail());
    loggedOut = false;
}

void GLoginDialog::SetTranslateEnabled(bool enabled)
{
    ui->cbLangType->setEnabled(enabled);
    ui->cbLanguage->setEnabled(enabled);
    ui->cbTargetLanguage->setEnabled(enabled);
    ui->btnTranslate->setEnabled(enabled);
}

void GLoginDialog::HandleAction(const Action &action)
{
    switch (action.kind) {
    case ActionAccountChanged:
        if (auto *user = qvariant_cast<GlyphUser *>(action.data))
            ShowAccount(user, user->User(), QString());
        break;
    // Unlike ActionAccountChanged, which ignores null data, a null user here resets the panel to
    // the empty login form.
    case ActionLoginState:
        if (auto *user = qvariant_cast<GlyphUser *>(action.data))
            ShowAccount(user, user->User(), QString());
        else
            ShowAccount(nullptr, QString(), QString());
        break;
    case ActionTabChanged: {
        auto *tab = qvariant_cast<GTab *>(action.data);
        // A null tab, or any tab that is not an image or PDF document, leaves the translate box
        // disabled.
        SetTranslateEnabled(tab && (tab->kind == TabImageDocument || tab->kind == TabPdfDocument));
        break;
    }
    case ActionLanguageChosen:
        GLanguageLists::Follow(ui->cbLangType, ui->cbLanguage,
                               qvariant_cast<Norvane::Language *>(action.data));
        break;
    default:
        break;
    }
}

void GLoginDialog::on_btnLogin_clicked()
{
    // The button does nothing while logged in.
    if (!loggedOut)
        return;
    // The caller owns the strings text() returns, hence the deletes below.
    QString *user = ui->txtUser->text();
    QString *password = ui->txtPass->text();
    // Only the hash goes into LoginInfo. DeleteLoginInfo, passed to Post with it, is the deleter
    // it travels with.
    auto *info = new LoginInfo{*user, HashPassword(*password)};
    delete user;
    delete password;
    GEventManager::Instance()->Post(Action(ActionLogin, this, QVariant::fromValue(info)),
                                    &DeleteLoginInfo);
    // Only the digest travels; the typed password is not kept in the form.
    ui->txtPass->setPassword(QString());
}

// Return in the password field logs in and then empties that field.
void GLoginDialog::startLogin(GtextInput *field, const QString &)
{
    on_btnLogin_clicked();
    if (field)
        field->setText(QString());
}

void GLoginDialog::clearTxtField(GtextInput *field, const QString &)
{
    if (field)
        field->setText(QString());
}

void GLoginDialog::on_btnLogout_clicked()
{
    if (loggedOut)
        return;
    // A logout carries a null LoginInfo and is posted only while logged in.
    GEventManager::Instance()->Post(
        Action(ActionLogout, this, QVariant::fromValue<LoginInfo *>(nullptr)));
}

void GLoginDialog::OpenPage(int resource)
{
    OpenWebPage(this, StyleRegistry::ResourcePath(resource));
}

void GLoginDialog::on_btNewAccount_linkActivated(const QString &)
{
    OpenPage(4);
}

void GLoginDialog::on_lbRecoverPass_linkActivated(const QString &)
{
    OpenPage(5);
}

void GLoginDialog::on_btnTranslate_clicked()
{
    qGlyphManager *manager = qGlyphManager::Instance();
    // Both languages are found by the combo boxes' shown names. If either name is unknown, nothing
    // is queued.
    Norvane::Language *source = manager->GetLanguageByName(ui->cbLanguage->currentText());
    Norvane::Language *target = manager->GetLanguageByName(ui->cbTargetLanguage->currentText());
    if (!source || !target) {
        ShowResult(NoLanguage, GMainWindowAccess::Window());
        return;
    }
    GImageViewer *view = GMainWindowAccess::CurrentImageViewer();
    Document *document = view ? view->GetDocument() : nullptr;
    QRectF page;
    // GetPixmap fills page with the page's rectangle. An empty pixmap or a zero-sized page counts
    // as no image.
    if (!document || document->GetPixmap(&page).isNull() || page.width() <= 0
        || page.height() <= 0) {
        ShowResult(NoImage, GMainWindowAccess::Window());
        return;
    }
    // The selection covers the whole page. When AddSelectArea returns null, the request is still
    // posted with a null area.
    GSelectItem *area = view->AddSelectArea(page.topLeft(), page.size());
    auto *request = new GlyphTranslateArea(source, document, QPolygonF(page), area);
    if (area)
        area->SetSelectionState(SelectionQueued);
    // Bit 0 of the source language's flags decides eraseToo.
    request->eraseToo = (source->GetFlags() & 1) != 0;
    auto *glyphs = dynamic_cast<GlyphDocument *>(document);
    // Recognition is skipped only for a GlyphDocument that already holds the source language in
    // this area. A plain Document always gets recognizeFirst and locateFirst set.
    request->recognizeFirst = !(glyphs && glyphs->HasLanguageInArea(page, source));
    request->locateFirst = request->recognizeFirst;
    request->targets.push_back(target);
    GEventManager::Instance()->Post(Action(ActionTranslateArea, this, QVariant::fromValue(request)),
                                    &DeleteGlyphTranslateArea);
}

// Refilling the language list changes its current text, which in turn reaches
// on_cbLanguage_currentIndexChanged.
void GLoginDialog::on_cbLangType_currentIndexChanged(const QString &text)
{
    GLanguageLists::FillGroup(ui->cbLanguage, text);
}

void GLoginDialog::on_cbLanguage_currentIndexChanged(const QString &text)
{
    // A name unknown to the glyph manager posts nothing.
    if (Norvane::Language *language = qGlyphManager::Instance()->GetLanguageByName(text))
        GEventManager::Instance()->Post(
            Action(ActionLanguageChosen, this, QVariant::fromValue(language)));
}
