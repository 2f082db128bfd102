#pragma once

#include "gdialog.h"

class GtextInput;

namespace Ui {
class GAccountSettings;
}

// The settings dialog: export metadata, online translators and their keys, the languages
// translated into automatically, the login and the default languages. It reads the
// settings when built and writes them back on "Save Settings"; closed in any way it
// deletes itself.
class GAccountSettings : public GDialog
{
    Q_OBJECT

public:
    // page: 0 account, 1 export settings, 2 translate languages, 3 online translators.
    GAccountSettings(QWidget *parent, int page);
    ~GAccountSettings() override;

    // Makes the dialog for the result messages that send the user to the settings.
    static void Register();

    Ui::GAccountSettings *Form() const { return ui; }

public Q_SLOTS:
    void SettingsChanged();
    void UpdateGui();
    void DialogClose();
    void on_lbDublinCoreDescr_linkActivated(const QString &link);
    void on_rbBingPrimary_toggled(bool checked);
    void on_rbGooglePrimary_toggled(bool checked);
    void on_chkBing_toggled(bool checked);
    void on_chkGoogle_toggled(bool checked);
    void on_lbBingDesc_linkActivated(const QString &link);
    void on_btnSave_clicked();
    void on_lbGoogleDescr_linkActivated(const QString &link);
    void on_lbQuilloraDescr_linkActivated(const QString &link);
    void on_btNewAccount_linkActivated(const QString &link);
    void on_lbRecoverPass_linkActivated(const QString &link);

private:
    void OpenPage(const QString &url);

    Ui::GAccountSettings *ui;
    GtextInput *passwordRow = nullptr;
    // Set when the user typed into the password row: only then is it a new password.
    bool passwordEdited = false;
};
