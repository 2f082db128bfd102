/*
 * Drives the account settings dialog through its widgets and checks what it writes to Settings and
 * which actions it raises. init points Settings at a fresh file in a temporary directory and drops
 * the Settings instance and the glyph manager. Each test therefore builds its own languages with
 * MakeLanguages before Open creates the dialog, and cleanup deletes the dialog if it still exists.
 * ActionRecorder captures the raised actions, and copiers turn their data into maps that can be
 * compared.
 */
#include "actionrecorder.h"
#include "dbprovider.h"
#include "gaccountsettings.h"
#include "ginputwidget.h"
#include "gpresenter.h"
#include "gtextinput.h"
#include "logincredentials.h"
#include "logininfo.h"
#include "qglyphmanager.h"
#include "settings.h"
#include "styleregistry.h"
#include "ui_gaccountsettings.h"
#include "webdocument.h"
#include "xmlprovider.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

QString Md5(const QString &text)
{
    // A lower-case hex digest of the UTF-8 bytes, the form the password tests expect.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QLineEdit *RowEdit(gInputWidget *rows, int row)
{
    // Takes the row-th GtextInput in findChildren order; returns null when there are fewer rows.
    const QList<GtextInput *> inputs = rows->findChildren<GtextInput *>();
    return row < inputs.size() ? inputs[row]->findChild<QLineEdit *>() : nullptr;
}

void Type(QLineEdit *edit, const QString &text)
{
    // Selecting everything first makes typed text replace the old value; for empty text, one
    // backspace deletes the selection.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

class tst_GAccountSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { new XMLProvider; }
    void cleanupTestCase() { DBProvider::ReleaseAll(); }
    void init();
    void cleanup();

    void languageGrid_data();
    void languageGrid();
    void password_data();
    void password();
    void primaryTranslator_data();
    void primaryTranslator();
    void defaultLanguages_data();
    void defaultLanguages();
    void openingPage_data();
    void openingPage();
    void settingsFileRoundTrip();
    void linkOpensPageAndStoresNothing();
    void windowButtonDeletesDialog();
    void saveRacingPoolReader();

private:
    void MakeLanguages(const QStringList &names);
    GAccountSettings *Open(int page = 0);

    QTemporaryDir dir;
    QPointer<GAccountSettings> dialog;
};

void tst_GAccountSettings::init()
{
    QVERIFY(dir.isValid());
    // Removing the old file and destroying the instance makes the next Settings::Instance start
    // empty.
    QFile::remove(dir.filePath("settings.xml"));
    Settings::SetFilePath(dir.filePath("settings.xml"));
    Settings::Destroy();
    qGlyphManager::Release();
}

void tst_GAccountSettings::cleanup()
{
    // The QPointer is null if the dialog has already deleted itself, and deleting null does
    // nothing.
    delete dialog;
    Settings::Destroy();
    qGlyphManager::Release();
}

void tst_GAccountSettings::MakeLanguages(const QStringList &names)
{
    for (const QString &name : names)
        qGlyphManager::Instance()->GetLanguage(name.toUtf8().constData());
    // Finalize runs after all names are created, so the dialog sees the complete set.
    qGlyphManager::Finalize();
}

GAccountSettings *tst_GAccountSettings::Open(int page)
{
    dialog = new GAccountSettings(nullptr, page);
    return dialog;
}

void tst_GAccountSettings::languageGrid_data()
{
    QTest::addColumn<int>("languages");
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one row exactly") << 5 << 1;
    // Five columns per row, so 12 languages need 3 rows.
    QTest::newRow("twelve") << 12 << 3;
}

// Every language gets a cell, row by row; checked boxes are stored as "Y", unchecked ones
// removed, whatever value the key had.
void tst_GAccountSettings::languageGrid()
{
    QFETCH(int, languages);
    QFETCH(int, rows);
    QStringList names;
    for (int i = 0; i < languages; ++i)
        names << QStringLiteral("Lang%1").arg(i, 2, 10, QLatin1Char('0'));
    MakeLanguages(names);
    Settings *settings = Settings::Instance();
    if (languages > 1) {
        // Any stored value counts as checked, so "N" on Lang00 still checks its box.
        settings->SetTranslateOption("Lang00", "N"); // only the key's presence counts
        settings->SetTranslateOption("Lang01", "Y");
    }

    QTableWidget *table = Open()->Form()->tbLanguages;
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->columnCount(), 5);
    QList<QCheckBox *> boxes;
    for (int i = 0; i < languages; ++i) {
        // Language i sits at row i / 5, column i % 5: i = 7 is row 1, column 2.
        auto *box = qobject_cast<QCheckBox *>(table->cellWidget(i / 5, i % 5));
        QVERIFY2(box, qPrintable(names[i]));
        QCOMPARE(box->text(), names[i]);
        QCOMPARE(box->isChecked(), i < 2);
        boxes << box;
    }
    if (languages % 5)
        QVERIFY(!table->cellWidget(rows - 1, languages % 5));

    // Unchecks only Lang01; its key must then be removed, while every other key becomes "Y".
    for (int i = 0; i < languages; ++i)
        boxes[i]->setChecked(i != 1);
    dialog->SettingsChanged();
    for (int i = 0; i < languages; ++i)
        QCOMPARE(settings->TranslateOption(names[i].toUtf8().constData()),
                 i != 1 ? QByteArray("Y") : QByteArray());
}

void tst_GAccountSettings::password_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    const QString digest = Md5("secret");
    // An untouched field sends the stored digest as it is.
    QTest::newRow("untouched digest") << digest << false << QString() << digest;
    QTest::newRow("two characters") << digest << true << "ab" << Md5("ab");
    QTest::newRow("one character") << QString() << true << "x" << Md5("x");
    QTest::newRow("emptied") << digest << true << QString() << QString();
    QTest::newRow("nothing stored, untouched") << QString() << false << QString() << QString();
    QTest::newRow("new password") << digest << true << "n3w-pass" << Md5("n3w-pass");
    // Typing the stored digest itself is a new password all the same.
    QTest::newRow("typed the digest") << digest << true << digest << Md5(digest);
}

// Only a typed password is hashed, whatever its length; the stored digest goes on unchanged.
void tst_GAccountSettings::password()
{
    QFETCH(QString, stored);
    QFETCH(bool, typed);
    QFETCH(QString, text);
    QFETCH(QString, sent);
    MakeLanguages({"English"});
    Settings *settings = Settings::Instance();
    settings->loginCredential = new StringProperty;
    settings->loginCredential->Set("USER", "alice");
    if (!stored.isEmpty())
        settings->loginCredential->Set("PASS", stored.toUtf8().constData());
    settings->loginCredential->Set("AUTO", "Y");

    ActionRecorder recorder({ActionLoginCredentialsChanged});
    recorder.SetCopier(ActionLoginCredentialsChanged, [](const Action &a) {
        const auto login = a.data.value<LoginCredentials>();
        return QVariantMap{
            {"user", login.user}, {"password", login.password}, {"auto", login.autoLogin}};
    });
    Open();
    // Row 1 of the account inputs is the password field.
    QLineEdit *edit = RowEdit(dialog->Form()->wInputNorvane, 1);
    QVERIFY(edit);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // The field shows the stored digest, or nothing when none is stored.
    QCOMPARE(edit->text(), stored);
    if (typed)
        Type(edit, text);
    dialog->Form()->btnSave->click();
    QVERIFY(recorder.WaitFor(ActionLoginCredentialsChanged));
    const QVariantMap fields = recorder.At(0).fields;
    QCOMPARE(fields.value("password").toString(), sent);
    QCOMPARE(fields.value("user").toString(), QStringLiteral("alice"));
    QCOMPARE(fields.value("auto").toBool(), true);
    // The settings keep what was sent.
    QTRY_COMPARE(QString::fromUtf8(settings->loginCredential
                                       ? settings->loginCredential->Value("PASS")
                                       : nullptr),
                 sent);
}

void tst_GAccountSettings::primaryTranslator_data()
{
    QTest::addColumn<QString>("primary"); // stored "PrimaryTrans", null for none
    QTest::addColumn<bool>("google");
    QTest::addColumn<bool>("bing");
    QTest::addColumn<QString>("clicks"); // check boxes clicked in order: g, b
    QTest::addColumn<bool>("googleChecked");
    QTest::addColumn<bool>("bingChecked");
    QTest::addColumn<int>("description");
    QTest::addColumn<QString>("savedPrimary");
    // The integer is the StyleRegistry text index expected in the description label.
    QTest::newRow("nothing") << QString() << false << false << "" << false << false << 73
                             << QString();
    // A stored "Google" selects the Google radio and is saved back as "G".
    QTest::newRow("any G text") << "Google" << true << true << "" << true << false << 70 << "G";
    QTest::newRow("bing primary, both") << "B" << true << true << "" << false << true << 72 << "B";
    QTest::newRow("only google on") << "B" << true << false << "" << true << false << 69 << "G";
    QTest::newRow("only bing on") << QString() << false << true << "" << false << true << 71 << "B";
    QTest::newRow("bing unchecked, google takes over")
        << "B" << true << true << "b" << true << false << 69 << "G";
    QTest::newRow("both unchecked keep stored")
        << "B" << true << true << "gb" << false << false << 73 << "B";
    QTest::newRow("google first, then bing")
        << QString() << false << false << "gb" << true << false << 70 << "G";
    QTest::newRow("both on, none chosen")
        << QString() << true << true << "" << false << false << 73 << QString();
}

// The radio buttons follow the two translator boxes; saving writes the choice, or keeps the
// stored one when none is made.
void tst_GAccountSettings::primaryTranslator()
{
    QFETCH(QString, primary);
    QFETCH(bool, google);
    QFETCH(bool, bing);
    QFETCH(QString, clicks);
    QFETCH(bool, googleChecked);
    QFETCH(bool, bingChecked);
    QFETCH(int, description);
    QFETCH(QString, savedPrimary);
    MakeLanguages({"English"});
    Settings *settings = Settings::Instance();
    if (!primary.isNull())
        settings->SetTranslateOption("PrimaryTrans", primary.toUtf8().constData());
    // Mixed spellings: the rows expect "Yes" to count as on and "N" or "No" as off, and saving
    // writes "Y" or "N".
    settings->SetTranslateOption("UseGoogle", google ? "Yes" : "N");
    settings->SetTranslateOption("UseBing", bing ? "Y" : "No");

    Ui::GAccountSettings *form = Open(3)->Form();
    // Each character clicks one box in order, so "gb" clicks Google, then Bing.
    for (QChar c : clicks)
        (c == 'g' ? form->chkGoogle : form->chkBing)->click();
    QCOMPARE(form->rbGooglePrimary->isChecked(), googleChecked);
    QCOMPARE(form->rbBingPrimary->isChecked(), bingChecked);
    // A radio and its key inputs are enabled only while their translator's box is checked.
    QCOMPARE(form->rbGooglePrimary->isEnabled(), form->chkGoogle->isChecked());
    QCOMPARE(form->rbBingPrimary->isEnabled(), form->chkBing->isChecked());
    QCOMPARE(form->wInputGoogleTr->isEnabled(), form->chkGoogle->isChecked());
    QCOMPARE(form->wInputBingTr->isEnabled(), form->chkBing->isChecked());
    QCOMPARE(form->lbPrimaryDescr->text(), StyleRegistry::Text(description));

    dialog->SettingsChanged();
    QCOMPARE(QString::fromUtf8(settings->TranslateOption("PrimaryTrans")), savedPrimary);
    QCOMPARE(settings->TranslateOption("UseGoogle"),
             QByteArray(form->chkGoogle->isChecked() ? "Y" : "N"));
    QCOMPARE(settings->TranslateOption("UseBing"),
             QByteArray(form->chkBing->isChecked() ? "Y" : "N"));
}

void tst_GAccountSettings::defaultLanguages_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QStringList withEnglish{"Arabic", "English", "French"};
    QTest::newRow("stored") << withEnglish << "French"
                            << "French";
    // The name match is case-sensitive, so "french" falls back to English.
    QTest::newRow("case counts") << withEnglish << "french"
                                 << "English";
    QTest::newRow("gone: English") << withEnglish << "Klingon"
                                   << "English";
    QTest::newRow("absent: English") << withEnglish << QString() << "English";
    // Without English, the first language is shown.
    QTest::newRow("no English: first") << QStringList{"Arabic", "French"} << "Klingon"
                                       << "Arabic";
}

void tst_GAccountSettings::defaultLanguages()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    MakeLanguages(languages);
    Settings *settings = Settings::Instance();
    if (!stored.isNull()) {
        settings->Set("source", stored.toUtf8().constData());
        settings->Set("target", stored.toUtf8().constData());
    }
    Ui::GAccountSettings *form = Open()->Form();
    QCOMPARE(form->cbLanguage->currentText(), shown);
    QCOMPARE(form->cbTargetLanguage->currentText(), shown);
    QCOMPARE(form->cbLanguage->count(), languages.size());

    // A typed name that names no language is kept as typed.
    form->cbTargetLanguage->setEditText(QStringLiteral("Elvish"));
    dialog->SettingsChanged();
    // The source is saved as shown, so a stored "Klingon" is written back as "English".
    QCOMPARE(QString::fromUtf8(settings->Value("source")), shown);
    QCOMPARE(QString::fromUtf8(settings->Value("target")), QStringLiteral("Elvish"));
}

void tst_GAccountSettings::openingPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("tab");
    QTest::newRow("account") << 0 << "tabAccountSettings";
    QTest::newRow("export") << 1 << "tabExport";
    QTest::newRow("languages") << 2 << "tabTranslateLanguages";
    QTest::newRow("translators") << 3 << "tabOnlineTranslators";
    // Pages outside 0-3, including negative ones, open on the account tab.
    QTest::newRow("other") << 7 << "tabAccountSettings";
    QTest::newRow("negative") << -1 << "tabAccountSettings";
}

void tst_GAccountSettings::openingPage()
{
    QFETCH(int, page);
    QFETCH(QString, tab);
    MakeLanguages({"English"});
    QCOMPARE(Open(page)->Form()->tbExportSettings->currentWidget()->objectName(), tab);
}

// Everything the dialog edits survives a save to the file and a fresh start; the dialog
// says where that file is.
void tst_GAccountSettings::settingsFileRoundTrip()
{
    MakeLanguages({"English", "French", "German"});
    Ui::GAccountSettings *form = Open()->Form();
    QVERIFY(
        form->lbSaveDescr->text().contains(QDir::toNativeSeparators(dir.filePath("settings.xml"))));
    // The dialog's defaults before anything is typed.
    QCOMPARE(form->wInput->Values(),
             (QStringList{"", "http://", "http://", "@YourCompany", "00000"}));
    // "&" and "<" check that such characters survive the file round trip.
    const QStringList metadata{"Ann Author", "https://a.example/", "https://p.example/",
                               "(c) Ann & <Co>", "123"};
    for (int i = 0; i < metadata.size(); ++i)
        Type(RowEdit(form->wInput, i), metadata[i]);
    form->chkGoogle->click();
    form->chkBing->click();
    form->rbBingPrimary->click();
    Type(RowEdit(form->wInputGoogleTr, 0), "gkey");
    Type(RowEdit(form->wInputBingTr, 0), "bid");
    Type(RowEdit(form->wInputBingTr, 1), "bsecret");
    qobject_cast<QCheckBox *>(form->tbLanguages->cellWidget(0, 2))->setChecked(true);
    form->cbLanguage->setCurrentText("French");
    form->cbTargetLanguage->setCurrentText("German");
    Type(RowEdit(form->wInputNorvane, 0), "bob");
    Type(RowEdit(form->wInputNorvane, 1), "pw");
    form->chkAutoLogin->setChecked(true);
    ActionRecorder recorder({ActionLoginCredentialsChanged, ActionTranslatorSettingsChanged});
    form->btnSave->click();
    QVERIFY(recorder.WaitFor(ActionLoginCredentialsChanged));
    // The translator settings action must come before the login one.
    QVERIFY(recorder.InOrder({ActionTranslatorSettingsChanged, ActionLoginCredentialsChanged}));
    QTRY_VERIFY(!dialog); // saved dialogs go
    // Save writes the file, so the reopened dialog below reads only what was stored.
    QCOMPARE(Settings::Instance()->Save(), 0);

    // Destroying the instance makes the next one load from the file.
    Settings::Destroy();
    form = Open()->Form();
    QCOMPARE(form->wInput->Values(), metadata);
    QVERIFY(form->chkGoogle->isChecked());
    QVERIFY(form->chkBing->isChecked());
    QVERIFY(form->rbBingPrimary->isChecked());
    QCOMPARE(form->wInputGoogleTr->Values(), QStringList{"gkey"});
    QCOMPARE(form->wInputBingTr->Values(), (QStringList{"bid", "bsecret"}));
    QVERIFY(qobject_cast<QCheckBox *>(form->tbLanguages->cellWidget(0, 2))->isChecked());
    QVERIFY(!qobject_cast<QCheckBox *>(form->tbLanguages->cellWidget(0, 0))->isChecked());
    QCOMPARE(form->cbLanguage->currentText(), QStringLiteral("French"));
    QCOMPARE(form->cbTargetLanguage->currentText(), QStringLiteral("German"));
    // The password comes back as the digest of what was typed.
    QCOMPARE(form->wInputNorvane->Values(), (QStringList{"bob", Md5("pw")}));
    QVERIFY(form->chkAutoLogin->isChecked());
}

void tst_GAccountSettings::linkOpensPageAndStoresNothing()
{
    MakeLanguages({"English"});
    ActionRecorder recorder(
        {ActionOpenWebDocument, ActionFormClosed, ActionLoginCredentialsChanged});
    recorder.SetCopier(ActionOpenWebDocument, [](const Action &a) {
        Document *page = a.data.value<Document *>();
        const char *url = page ? page->Value("url") : nullptr;
        QVariantMap fields{{"url", QString::fromUtf8(url)}};
        // The copier deletes the document after reading its url.
        delete page;
        return fields;
    });
    Ui::GAccountSettings *form = Open()->Form();
    QSignalSpy closed(dialog.data(), &GDialog::RaiseAction);
    Type(RowEdit(form->wInput, 0), "typed");
    // The link's own text is ignored: the page opened is always StyleRegistry::ResourcePath(4).
    form->btNewAccount->linkActivated(QStringLiteral("https://elsewhere.example/"));
    QVERIFY(recorder.WaitFor(ActionOpenWebDocument));
    QCOMPARE(recorder.At(0).fields.value("url").toString(), StyleRegistry::ResourcePath(4));
    // Exactly one action is raised on the dialog as it closes.
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(!dialog);
    QCOMPARE(recorder.Count(ActionLoginCredentialsChanged), 0);
    // The author typed before the link was followed is not stored.
    QVERIFY(!Settings::Instance()->Value("author"));
}

// Closed by the window button the dialog stores nothing and is deleted, not kept hidden.
void tst_GAccountSettings::windowButtonDeletesDialog()
{
    MakeLanguages({"English"});
    Open();
    QSignalSpy raised(dialog.data(), &GDialog::RaiseAction);
    dialog->show();
    dialog->close();
    QCOMPARE(raised.count(), 1);
    // Closing raises ActionFormClosed and nothing else.
    QCOMPARE(raised.at(0).at(0).value<Action>().kind, int(ActionFormClosed));
    QTRY_VERIFY(!dialog);
    QVERIFY(!Settings::Instance()->Value("author"));
}

// A pool thread reads the translator options (as a translation does) while the dialog saves.
void tst_GAccountSettings::saveRacingPoolReader()
{
    MakeLanguages({"English", "French", "German", "Greek", "Latin", "Hieroglyph"});
    Settings *settings = Settings::Instance();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            for (const char *key : {"PrimaryTrans", "UseGoogle", "UseBing", "French", "GoogleKey"})
                reads += settings->TranslateOption(key).size() >= 0 ? 1 : 0;
        }
    });
    // 40 rounds alternate the Google box and check the first column of languages every third
    // round, so each save changes stored options while the reader runs.
    for (int i = 0; i < 40; ++i) {
        Ui::GAccountSettings *form = Open(3)->Form();
        form->chkGoogle->setChecked(i % 2 == 0);
        form->chkBing->setChecked(true);
        for (int row = 0; row < form->tbLanguages->rowCount(); ++row)
            if (auto *box = qobject_cast<QCheckBox *>(form->tbLanguages->cellWidget(row, 0)))
                box->setChecked(i % 3 == 0);
        dialog->SettingsChanged();
        delete dialog;
    }
    stop = true;
    reader.join();
    QVERIFY(reads.load() > 0);
    // Bing was checked in every round, so the last save leaves "Y".
    QCOMPARE(settings->TranslateOption("UseBing"), QByteArray("Y"));
}

QTEST_MAIN(tst_GAccountSettings)
#include "tst_gaccountsettings.moc"
