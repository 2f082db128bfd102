#pragma once

#include "gwidget.h"

class GlyphUser;
class GtextInput;

namespace Ui {
class GLoginDialog;
}

// The account panel of the side bar: a login form or, once logged in, the user's picture,
// greeting and logout button; under either a quick-translate box for the whole current page.
// It only posts login and logout requests and follows the account state the bus brings.
class GLoginDialog : public GWidget
{
    Q_OBJECT

public:
    explicit GLoginDialog(QWidget *parent = nullptr);
    ~GLoginDialog() override;

    void HandleAction(const Action &action) override;
    void ShowAccount(GlyphUser *user, const QString &userText, const QString &passwordText);

    Ui::GLoginDialog *Widgets() const { return ui; }
    bool LoggedOut() const { return loggedOut; }

public Q_SLOTS:
    void on_btnLogin_clicked();
    void on_lbRecoverPass_linkActivated(const QString &link);
    void clearTxtField(GtextInput *field, const QString &text);
    void startLogin(GtextInput *field, const QString &text);
    void on_btNewAccount_linkActivated(const QString &link);
    void on_btnLogout_clicked();
    void on_btnTranslate_clicked();
    void on_cbLanguage_currentIndexChanged(const QString &text);
    void on_cbLangType_currentIndexChanged(const QString &text);

private:
    void OpenPage(int resource);
    // The quick-translate box works only while a page is in view.
    void SetTranslateEnabled(bool enabled);

    bool loggedOut = true;
    Ui::GLoginDialog *ui;
};
