/*
 * Fills the settings dialog from the Settings singleton and writes it back on save. The
 * constructor loads the form with every signal it touches blocked, then calls UpdateGui once. From
 * then on, each translator checkbox or primary radio toggle runs UpdateGui, which keeps the key
 * rows, the primary choice and its description in step. Saving closes the dialog, stores the
 * metadata, translator options and languages, and posts two events: one to say the translator
 * options changed, one carrying the login. Register hands GPresenter a factory that builds the
 * dialog on a chosen page.
 */
#include "gaccountsettings.h"
#include "ui_gaccountsettings.h"

#include "geventmanager.h"
#include "ginputwidget.h"
#include "gpresenter.h"
#include "gtextinput.h"
#include "logincredentials.h"
#include "logininfo.h"
#include "qglyphmanager.h"
#include "settings.h"
#include "styleregistry.h"
#include "webpage.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>

#include <memory>

namespace {

// Tab of each page argument; anything else keeps the account tab.
int TabOfPage(int page)
{
    // Page 1 gives tab 0 and page 3 gives tab 1; page 9 or -1 falls through to tab 3, the same tab
    // as page 0.
    static const int tabs[] = {3, 0, 2, 1};
    return page >= 0 && page < 4 ? tabs[page] : 3;
}

QString Stored(const StringProperty *bag, const char *key, const QString &absent = QString())
{
    // A missing bag or key yields the default, but a stored empty value yields "": the defaults
    // below show only for keys never stored.
    const char *value = bag ? bag->Value(key) : nullptr;
    return value ? QString::fromUtf8(value) : absent;
}

bool StartsWith(const StringProperty *bag, const char *key, char c)
{
    // Only the first character counts, so "Y" and "Yes" both match 'Y'; a missing or empty value
    // never matches, because its first byte is the terminator.
    const char *value = bag ? bag->Value(key) : nullptr;
    return value && value[0] == c;
}

void SetRoot(Settings *settings, const char *key, const QString &value)
{
    // The UTF-8 buffer is a temporary that lives until the end of this statement, so its pointer
    // is valid for the whole Set call.
    settings->Set(key, value.toUtf8().constData());
}

// A row whose button empties it.
GtextInput *AddClearedRow(gInputWidget *rows, const QString &label, const QString &text,
                          bool password = false)
{
    GtextInput *row = rows->AddField(label, text, QString(), false, password);
    // The connection is bound to the row container, so it ends when that container is destroyed.
    QObject::connect(row, &GtextInput::buttonPressed, rows, &gInputWidget::ClearInputField);
    return row;
}

void SelectStored(QComboBox *box, const QString &stored)
{
    // Matching is exact and case-sensitive: "english" does not find "English". A never-stored key
    // gives a null string and goes straight to the fallback.
    int index
        = stored.isNull() ? -1 : box->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = box->findText(QStringLiteral("English"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If neither the stored name nor "English" is in the box, the box keeps the index it had after
    // being filled.
    if (index >= 0)
        box->setCurrentIndex(index);
}

void CentreEdit(QComboBox *box)
{
    // Only an editable combo box has a line edit, so a non-editable box is left unchanged.
    if (QLineEdit *edit = box->lineEdit())
        edit->setAlignment(Qt::AlignCenter);
}

GDialog *MakeSettings(QWidget *parent, int page)
{
    // The dialog is returned unshown; because of the attribute set in the constructor, it deletes
    // itself once closed.
    return new GAccountSettings(parent, page);
}

// The order is shared by the defaults array, the labels StyleRegistry::Text(36 + i), the rows of
// wInput and the Values() read in SettingsChanged: reordering one alone pairs the wrong key with
// the wrong row.
const char *const MetadataKeys[]
    = {"author", "author_url", "publisher_url", "copyright", "fb_userid"};

} // namespace

GAccountSettings::GAccountSettings(QWidget *parent, int page)
    : GDialog(parent)
    , ui(new Ui::GAccountSettings)
{
    ui->setupUi(this);
    // Closed by the window button too, the dialog goes: nothing keeps it.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->tbExportSettings->tabBar()->setCursor(Qt::PointingHandCursor);
    ui->tbExportSettings->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The four titles show side by side, none behind scroll buttons: the dialog is as wide
    // as they need.
    ui->tbExportSettings->setUsesScrollButtons(false);
    ui->lbSaveDescr->setText(tr("Your settings will be saved locally in %1")
                                 .arg(QDir::toNativeSeparators(Settings::FilePath())));

    Settings *settings = Settings::Instance();
    // Each entry pairs with the MetadataKeys entry at the same index.
    const QString defaults[] = {QString(), QStringLiteral("http://"), QStringLiteral("http://"),
                                QStringLiteral("@YourCompany"), QStringLiteral("00000")};
    for (int i = 0; i < 5; ++i)
        AddClearedRow(ui->wInput, StyleRegistry::Text(36 + i),
                      Stored(settings, MetadataKeys[i], defaults[i]));
    ui->wInput->HideButtons(true, true);

    // The translator options bag may be null; Stored and StartsWith then fall back to their
    // defaults.
    const StringProperty *options = settings->translateOptions;
    // All four are set before the choice is brought in line (below): set one by one, the
    // first would move or drop the stored choice while the other boxes are still unchecked.
    const QSignalBlocker blockGoogle(ui->chkGoogle);
    const QSignalBlocker blockBing(ui->chkBing);
    const QSignalBlocker blockGooglePrimary(ui->rbGooglePrimary);
    const QSignalBlocker blockBingPrimary(ui->rbBingPrimary);
    // When the stored choice starts with neither letter, both radios stay unchecked until
    // UpdateGui, at the end, picks one if only one translator is enabled.
    if (StartsWith(options, "PrimaryTrans", 'G'))
        ui->rbGooglePrimary->setChecked(true);
    else if (StartsWith(options, "PrimaryTrans", 'B'))
        ui->rbBingPrimary->setChecked(true);
    ui->chkGoogle->setChecked(StartsWith(options, "UseGoogle", 'Y'));
    AddClearedRow(ui->wInputGoogleTr, StyleRegistry::Text(66), Stored(options, "GoogleKey"));
    ui->wInputGoogleTr->HideButtons(true, true);
    ui->chkBing->setChecked(StartsWith(options, "UseBing", 'Y'));
    AddClearedRow(ui->wInputBingTr, StyleRegistry::Text(67), Stored(options, "BingClientID"));
    AddClearedRow(ui->wInputBingTr, StyleRegistry::Text(68), Stored(options, "BingClientSecret"));
    ui->wInputBingTr->HideButtons(true, true);

    // These blockers, like the four above, last to the end of the constructor, so no toggle slot
    // runs while loading; that is why UpdateGui is called by hand below.
    const QSignalBlocker blockTable(ui->tbLanguages);
    const QSignalBlocker blockSource(ui->cbLanguage);
    const QSignalBlocker blockTarget(ui->cbTargetLanguage);
    CentreEdit(ui->cbLanguage);
    CentreEdit(ui->cbTargetLanguage);
    // The list is owned here and freed on return; a null list gives an empty table and empty combo
    // boxes.
    std::unique_ptr<QStringList> names(qGlyphManager::Instance()->GetLanguageNames(nullptr));
    const QStringList languages = names ? *names : QStringList();
    ui->tbLanguages->setColumnCount(5);
    // Rows round up: 12 languages give 3 rows, the last holding 2 boxes; no languages give 0 rows.
    ui->tbLanguages->setRowCount((languages.size() + 4) / 5);
    for (int i = 0; i < languages.size(); ++i) {
        auto *box = new QCheckBox(languages[i]);
        box->setCursor(Qt::PointingHandCursor);
        box->setFocusPolicy(Qt::NoFocus);
        // A box is checked whenever the bag holds any value under the language name;
        // SettingsChanged stores "Y" or removes the key, so presence is what counts.
        box->setChecked(options && options->Value(languages[i].toUtf8().constData()));
        // Language 7 lands in row 1, column 2.
        ui->tbLanguages->setCellWidget(i / 5, i % 5, box);
        ui->cbLanguage->addItem(languages[i]);
        ui->cbTargetLanguage->addItem(languages[i]);
    }
    ui->tbLanguages->resizeColumnsToContents();
    // Every column shows without a sideways scroll: the table is at least as wide as its
    // columns and the scroll bar beside them. Every row shows too: the table is at least as
    // high as its rows, whatever room the other tabs happen to leave its page.
    ensurePolished();
    const int columns = ui->tbLanguages->horizontalHeader()->length()
                        + ui->tbLanguages->verticalScrollBar()->sizeHint().width()
                        + 2 * ui->tbLanguages->frameWidth();
    ui->tbLanguages->setMinimumWidth(qMax(ui->tbLanguages->minimumWidth(), columns));
    const int rows
        = ui->tbLanguages->verticalHeader()->length() + 2 * ui->tbLanguages->frameWidth();
    ui->tbLanguages->setMinimumHeight(qMax(ui->tbLanguages->minimumHeight(), rows));
    // These run after the loop above, since a box can select a language only once it has been
    // added.
    SelectStored(ui->cbLanguage, Stored(settings, "source"));
    SelectStored(ui->cbTargetLanguage, Stored(settings, "target"));

    // The login bag may be null; every field then reads empty and auto-login stays unchecked.
    const StringProperty *login = settings->loginCredential;
    {
        const QSignalBlocker blockAuto(ui->chkAutoLogin);
        // Only the exact value "Y" checks the box; unlike StartsWith, "Yes" would not.
        ui->chkAutoLogin->setChecked(Stored(login, "AUTO") == QLatin1String("Y"));
    }
    AddClearedRow(ui->wInputNorvane, StyleRegistry::Text(93), Stored(login, "USER"));
    passwordRow
        = AddClearedRow(ui->wInputNorvane, StyleRegistry::Text(94), Stored(login, "PASS"), true);
    // Only what the user types is a new password; the stored digest shown masked is not.
    if (auto *edit = passwordRow->findChild<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, [this] { passwordEdited = true; });
    ui->wInputNorvane->HideButtons(true, true);

    // Brings the key rows, radios and description in line with the loaded checkboxes, since their
    // toggle signals were blocked.
    UpdateGui();
    ui->tbExportSettings->setCurrentIndex(TabOfPage(page));
}

GAccountSettings::~GAccountSettings()
{
    delete ui;
}

void GAccountSettings::Register()
{
    GPresenter::SetAccountSettingsFactory(MakeSettings);
}

// Enables each translator's key rows and primary radio from its checkbox and, with the radios'
// signals blocked, forces the primary choice. If only one translator is on, its radio is checked;
// if one is off, its radio is unchecked; with both on, the current choice stays.
void GAccountSettings::UpdateGui()
{
    const bool google = ui->chkGoogle->isChecked();
    const bool bing = ui->chkBing->isChecked();
    ui->wInputGoogleTr->setEnabled(google);
    ui->wInputBingTr->setEnabled(bing);
    {
        const QSignalBlocker blockGoogle(ui->rbGooglePrimary);
        const QSignalBlocker blockBing(ui->rbBingPrimary);
        // An auto-exclusive radio ignores setChecked(false) while it is the checked one, so
        // exclusivity is off until both states are set.
        ui->rbGooglePrimary->setAutoExclusive(false);
        ui->rbBingPrimary->setAutoExclusive(false);
        ui->rbGooglePrimary->setEnabled(google);
        ui->rbBingPrimary->setEnabled(bing);
        if (google && !bing)
            ui->rbGooglePrimary->setChecked(true);
        if (bing && !google)
            ui->rbBingPrimary->setChecked(true);
        if (!google)
            ui->rbGooglePrimary->setChecked(false);
        if (!bing)
            ui->rbBingPrimary->setChecked(false);
        ui->rbGooglePrimary->setAutoExclusive(true);
        ui->rbBingPrimary->setAutoExclusive(true);
    }
    // Google primary with Bing on gives 70, without Bing 69; Bing primary with Google on gives 72,
    // without 71; neither primary gives 73.
    int text = 73;
    if (ui->rbGooglePrimary->isChecked())
        text = bing ? 70 : 69;
    else if (ui->rbBingPrimary->isChecked())
        text = google ? 72 : 71;
    ui->lbPrimaryDescr->setText(StyleRegistry::Text(text));
}

void GAccountSettings::SettingsChanged()
{
    Settings *settings = Settings::Instance();
    const QStringList metadata = ui->wInput->Values();
    // If the container returns fewer than five values, only those keys are written.
    for (int i = 0; i < 5 && i < metadata.size(); ++i)
        SetRoot(settings, MetadataKeys[i], metadata[i]);

    // With neither radio checked, the stored PrimaryTrans stays as it was.
    if (ui->rbGooglePrimary->isChecked())
        settings->SetTranslateOption("PrimaryTrans", "G");
    else if (ui->rbBingPrimary->isChecked())
        settings->SetTranslateOption("PrimaryTrans", "B");
    settings->SetTranslateOption("UseGoogle", ui->chkGoogle->isChecked() ? "Y" : "N");
    settings->SetTranslateOption("UseBing", ui->chkBing->isChecked() ? "Y" : "N");

    const QStringList google = ui->wInputGoogleTr->Values();
    // An empty list leaves the stored key alone, while a row cleared to "" stores "".
    if (!google.isEmpty())
        settings->SetTranslateOption("GoogleKey", google[0].toUtf8().constData());
    const QStringList bing = ui->wInputBingTr->Values();
    if (bing.size() > 0)
        settings->SetTranslateOption("BingClientID", bing[0].toUtf8().constData());
    if (bing.size() > 1)
        settings->SetTranslateOption("BingClientSecret", bing[1].toUtf8().constData());

    for (int row = 0; row < ui->tbLanguages->rowCount(); ++row) {
        for (int column = 0; column < ui->tbLanguages->columnCount(); ++column) {
            auto *box = qobject_cast<QCheckBox *>(ui->tbLanguages->cellWidget(row, column));
            // With 12 languages, row 2 has widgets only in columns 0 and 1; the empty cells are
            // skipped.
            if (!box)
                continue;
            // Encoded as UTF-8, which matches the key the constructor looked up with toUtf8.
            const std::string name = box->text().toStdString();
            if (box->isChecked())
                settings->SetTranslateOption(name, "Y");
            else
                settings->RemoveTranslateOption(name);
        }
    }
    // Told after every key is stored, so the engine never rebuilds from half-saved options.
    GEventManager::Instance()->Post(
        Action(ActionTranslatorSettingsChanged, static_cast<GDialog *>(this), QVariant()));

    SetRoot(settings, "source", ui->cbLanguage->currentText());
    SetRoot(settings, "target", ui->cbTargetLanguage->currentText());

    const QStringList account = ui->wInputNorvane->Values();
    LoginCredentials login;
    // Missing rows give empty fields.
    login.user = account.size() > 0 ? account[0] : QString();
    login.password = account.size() > 1 ? account[1] : QString();
    // A typed password is stored and sent only as its digest, whatever its length.
    if (passwordEdited && !login.password.isEmpty())
        login.password = HashPassword(login.password);
    login.autoLogin = ui->chkAutoLogin->isChecked();
    // The credentials travel in the event; this method does not write them to Settings.
    GEventManager::Instance()->Post(Action(
        ActionLoginCredentialsChanged, static_cast<GDialog *>(this), QVariant::fromValue(login)));
}

void GAccountSettings::DialogClose()
{
    // With delete-on-close set, close() already schedules deletion; either way deletion waits for
    // the event loop, so the caller can still use the dialog's members after this returns.
    close();
    deleteLater();
}

void GAccountSettings::OpenPage(const QString &url)
{
    // The dialog is closed but not yet deleted, so this is still a live object for the call below.
    DialogClose();
    OpenWebPage(this, url);
}

void GAccountSettings::on_rbBingPrimary_toggled(bool checked)
{
    // Only the radio being checked reacts; the partner's unchecking signal is ignored, so one
    // switch gives one UpdateGui.
    if (checked)
        UpdateGui();
}

void GAccountSettings::on_rbGooglePrimary_toggled(bool checked)
{
    if (checked)
        UpdateGui();
}

void GAccountSettings::on_chkBing_toggled(bool)
{
    // Unlike the radios, both directions matter: unchecking a translator has to disable its rows
    // and its radio.
    UpdateGui();
}

void GAccountSettings::on_chkGoogle_toggled(bool)
{
    UpdateGui();
}

void GAccountSettings::on_btnSave_clicked()
{
    // Closing comes first, but deletion waits for the event loop, so SettingsChanged still reads
    // live widgets.
    DialogClose();
    SettingsChanged();
}

void GAccountSettings::on_lbDublinCoreDescr_linkActivated(const QString &link)
{
    OpenPage(link);
}

void GAccountSettings::on_lbBingDesc_linkActivated(const QString &link)
{
    OpenPage(link);
}

void GAccountSettings::on_lbGoogleDescr_linkActivated(const QString &link)
{
    OpenPage(link);
}

void GAccountSettings::on_lbQuilloraDescr_linkActivated(const QString &link)
{
    OpenPage(link);
}

void GAccountSettings::on_btNewAccount_linkActivated(const QString &)
{
    OpenPage(StyleRegistry::ResourcePath(4));
}

void GAccountSettings::on_lbRecoverPass_linkActivated(const QString &)
{
    OpenPage(StyleRegistry::ResourcePath(5));
}
