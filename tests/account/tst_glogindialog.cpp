// The account panel: its faces over the account states, the login and logout requests it
// posts, and the quick translation of the page in view.

#include "actionrecorder.h"
#include "geventmanager.h"
#include "gglyphimageviewer.h"
#include "glogindialog.h"
#include "glyphtranslatearea.h"
#include "glyphuser.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "gselectitem.h"
#include "gtextinput.h"
#include "image.h"
#include "logininfo.h"
#include "pageaccess.h"
#include "qglyphmanager.h"
#include "qlanguage.h"
#include "recordingpresenter.h"
#include "settings.h"
#include "ui_glogindialog.h"
#include "webdocument.h"

#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Flushes the posted-event queue three times. Handlers that post further events during one pass
// get more passes, so replies are delivered before the test checks anything.
void Deliver()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// Wraps the kind and data in an Action with no sender and posts it through the event manager
// singleton. It then flushes at once, so the panel has handled the action when the caller goes on
// to compare.
void Post(int kind, const QVariant &data = QVariant())
{
    GEventManager::Instance()->Post(Action(kind, static_cast<GObject *>(nullptr), data));
    Deliver();
}

// The test takes ownership of the QString that text() returns and frees it once the value is
// copied out. An empty field therefore comes back as an empty QString.
QString Text(GtextInput *input)
{
    std::unique_ptr<QString> text(input->text());
    return *text;
}

// "login" or "account": which face shows.
QString Face(Ui::GLoginDialog *ui)
{
    // The account face is the greeting frame alone, with the user frame, login frame and
    // new-account button all hidden; the login face is the exact reverse. Any other mix, such as
    // the greeting frame beside the login fields, gives "mixed". No row expects "mixed", so a
    // half-switched panel fails the comparison.
    if (!ui->frNorvane->isHidden() && ui->frUser->isHidden() && ui->frLogin->isHidden()
        && ui->btNewAccount->isHidden())
        return QStringLiteral("account");
    if (ui->frNorvane->isHidden() && !ui->frUser->isHidden() && !ui->frLogin->isHidden()
        && !ui->btNewAccount->isHidden())
        return QStringLiteral("login");
    return QStringLiteral("mixed");
}

} // namespace

class tst_GLoginDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths off the user's real folders, and the settings file goes
        // inside the temporary directory.
        QStandardPaths::setTestModeEnabled(true);
        Settings::SetFilePath(dir.filePath(QStringLiteral("settings.xml")));
        qGlyphManager *manager = qGlyphManager::Instance();
        // Only these three names are fetched before Finalize. The quickTranslate rows ask for
        // English and French, and their "Klingon" target is none of them.
        for (const char *name : {"English", "French", "HieroGlyph"})
            manager->GetLanguage(name);
        qGlyphManager::Finalize();
    }

    void faces_data();
    void faces();
    void loginRequests();
    void quickTranslate_data();
    void quickTranslate();
    void accountPages();

private:
    // Lives as long as the test object, so the settings path set in initTestCase stays valid for
    // every test function.
    QTemporaryDir dir;
};

// Steps: login (the button), passbutton (the password field's button), userbutton, logout,
// ok (59 with a logged-in user), failed (59, user refused), nullchanged (59 null),
// state (60 with the logged-out user), nullstate (60 null).
void tst_GLoginDialog::faces_data()
{
    // steps is a space-separated word list run in order, face is the expected face, userText is
    // checked only on the login face, and posted lists the login and logout kinds in the order
    // they went out.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QList<int>>("posted");

    QTest::newRow("new") << ""
                         << "login"
                         << "alice" << QList<int>{};
    QTest::newRow("login posts") << "login"
                                 << "login"
                                 << "alice" << QList<int>{62};
    QTest::newRow("twice posts twice") << "login login"
                                       << "login"
                                       << "alice" << QList<int>{62, 62};
    QTest::newRow("password button logs in") << "passbutton"
                                             << "login"
                                             << "alice" << QList<int>{62};
    QTest::newRow("user button clears user") << "userbutton"
                                             << "login"
                                             << "" << QList<int>{};
    // Return in the password field acts like the login button, while Return in the user field
    // (next row) posts nothing.
    QTest::newRow("Return in the password logs in") << "passreturn"
                                                    << "login"
                                                    << "alice" << QList<int>{62};
    QTest::newRow("Return in the user keeps it") << "userreturn"
                                                 << "login"
                                                 << "alice" << QList<int>{};
    QTest::newRow("logged in") << "login ok"
                               << "account"
                               << "alice" << QList<int>{62};
    // The status is set before any click here, so the login click lands on the account face and
    // must post nothing.
    QTest::newRow("no login in account face") << "ok login"
                                              << "account"
                                              << "alice" << QList<int>{};
    QTest::newRow("logout posts") << "ok logout"
                                  << "account"
                                  << "alice" << QList<int>{64};
    QTest::newRow("no logout when logged out") << "logout"
                                               << "login"
                                               << "alice" << QList<int>{};
    QTest::newRow("refused keeps the name") << "login failed"
                                            << "login"
                                            << "alice" << QList<int>{62};
    // A null user on 59 leaves the account face in place. A null user on 60 (last row) empties the
    // form and returns to the login face.
    QTest::newRow("null 59 changes nothing") << "ok nullchanged"
                                             << "account"
                                             << "alice" << QList<int>{};
    QTest::newRow("logged out keeps the name") << "ok state"
                                               << "login"
                                               << "alice" << QList<int>{};
    QTest::newRow("null 60 empties the form") << "ok nullstate"
                                              << "login"
                                              << "" << QList<int>{};
}

void tst_GLoginDialog::faces()
{
    QFETCH(QString, steps);
    QFETCH(QString, face);
    QFETCH(QString, userText);
    QFETCH(QList<int>, posted);

    GLoginDialog panel;
    auto *ui = panel.Widgets();
    // Records only the login and logout kinds, so Kinds() can be compared with the row's posted
    // list as it is.
    ActionRecorder bus({ActionLogin, ActionLogout});
    GlyphUser user;
    // The user carries the same name and hashed password the form holds, so actions sent with it
    // match what was typed.
    user.SetLogin(QStringLiteral("alice"), HashPassword(QStringLiteral("secret")));
    ui->txtUser->setText(QStringLiteral("alice"));
    ui->txtPass->setPassword(QStringLiteral("secret"));
    // SkipEmptyParts makes the "new" row's empty string run no steps at all.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("login")) {
            ui->btnLogin->click();
        } else if (step == QLatin1String("passbutton")) {
            emit ui->txtPass->buttonPressed(ui->txtPass, QStringLiteral("secret"));
        } else if (step == QLatin1String("userbutton")) {
            emit ui->txtUser->buttonPressed(ui->txtUser, QStringLiteral("alice"));
        } else if (step == QLatin1String("passreturn") || step == QLatin1String("userreturn")) {
            GtextInput *field = step == QLatin1String("passreturn") ? ui->txtPass : ui->txtUser;
            // Return goes to the QLineEdit that findChild finds inside the input, the widget that
            // receives typed keys.
            QTest::keyClick(field->findChild<QLineEdit *>(), Qt::Key_Return);
        } else if (step == QLatin1String("logout")) {
            ui->btnLogout->click();
        } else if (step == QLatin1String("ok") || step == QLatin1String("failed")) {
            // "ok" sets status 0 and "failed" sets 5. Both go out as the same action kind, so only
            // the status decides between the faces.
            user.SetStatus(step == QLatin1String("ok") ? 0 : 5);
            Post(ActionAccountChanged, QVariant::fromValue(&user));
        } else if (step == QLatin1String("state")) {
            user.SetStatus(GlyphUser::LoggedOut);
            Post(ActionLoginState, QVariant::fromValue(&user));
        } else if (step == QLatin1String("nullchanged")) {
            Post(ActionAccountChanged, QVariant::fromValue<GlyphUser *>(nullptr));
        } else if (step == QLatin1String("nullstate")) {
            Post(ActionLoginState, QVariant::fromValue<GlyphUser *>(nullptr));
        } else {
            // An unknown step word fails the row and names the word, so a typo in the data cannot
            // pass quietly.
            QFAIL(qPrintable(step));
        }
        // Flushing after each step keeps posts in click order and lets each step see the panel's
        // state after the one before.
        Deliver();
    }
    QCOMPARE(Face(ui), face);
    // LoggedOut() must agree with what is visible: true on the login face, false on the account
    // face.
    QCOMPARE(panel.LoggedOut(), face == QLatin1String("login"));
    if (face == QLatin1String("login")) {
        QCOMPARE(Text(ui->txtUser), userText);
        // Once a login was sent, the typed password is gone from the form.
        if (posted.contains(ActionLogin))
            QCOMPARE(Text(ui->txtPass), QString());
    }
    // Exact comparison catches missing posts and extra ones; "login login" must record two 62s,
    // not one.
    QCOMPARE(bus.Kinds(), posted);
}

void tst_GLoginDialog::loginRequests()
{
    GLoginDialog panel;
    auto *ui = panel.Widgets();
    ActionRecorder bus({ActionLogin});
    // The copier copies user and digest into plain strings when the action is recorded, so the
    // checks below never touch the LoginInfo pointer later.
    bus.SetCopier(ActionLogin, [](const Action &a) {
        auto *info = qvariant_cast<LoginInfo *>(a.data);
        return QVariantMap{{"sent", QStringList{info->user, info->digest}}};
    });
    // A name with tags and a non-ASCII password check that both are sent exactly as given.
    ui->txtUser->setText(QStringLiteral("<b>bob</b>"));
    ui->txtPass->setPassword(QStringLiteral("pässword"));
    ui->btnLogin->click();
    // The password field was emptied by the first login, so this request has an empty name and an
    // empty password.
    ui->txtUser->setText(QString());
    ui->btnLogin->click(); // empty name and password still go: the server answers
    Deliver();
    QList<QStringList> sent;
    for (const RecordedAction &login : bus.Actions())
        sent << login.fields.value("sent").toStringList();
    QCOMPARE(sent.size(), 2);
    // The name keeps its tags unchanged, and the digest equals HashPassword of the typed password.
    QCOMPARE(sent[0], (QStringList{"<b>bob</b>", HashPassword(QStringLiteral("pässword"))}));
    QCOMPARE(sent[0][1].size(), 32);
    // Both fields were empty, so the second request carries "" and the hash of an empty string.
    QCOMPARE(sent[1], (QStringList{"", HashPassword(QString())}));

    // The greeting shows a name as it is, never as markup.
    GlyphUser user;
    // Reuses the sent name and digest with status 0, which puts the panel on its account face with
    // that greeting.
    user.SetLogin(QStringLiteral("<b>bob</b>"), sent[0][1]);
    user.SetStatus(0);
    Post(ActionAccountChanged, QVariant::fromValue(&user));
    // The label holds "Welcome", a line break and the raw name. With PlainText format the tags
    // appear as characters rather than bold text.
    QCOMPARE(ui->lbNorvane->text(), QStringLiteral("Welcome\n<b>bob</b>"));
    QCOMPARE(ui->lbNorvane->textFormat(), Qt::PlainText);
    QCOMPARE(ui->lbNorvaneImage->pixmap(Qt::ReturnByValue).width(), 64);
}

void tst_GLoginDialog::quickTranslate_data()
{
    QTest::addColumn<int>("tabKind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("page");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");

    // tabKind 10 is the only kind that enables the button in these rows. The message column is
    // what the presenter must show, and an empty message means nothing is shown.
    QTest::newRow("page in view") << 10 << "French" << true << QString() << true;
    QTest::newRow("no target language")
        << 10 << "Klingon" << true << "Language does NOT Exists.\nPlease configure auto languages!"
        << false;
    QTest::newRow("no page") << 10 << "French" << false << "Current image does NOT Exists" << false;
    QTest::newRow("welcome tab") << 3 << "French" << true << QString() << false;
}

void tst_GLoginDialog::quickTranslate()
{
    QFETCH(int, tabKind);
    QFETCH(QString, target);
    QFETCH(bool, page);
    QFETCH(QString, message);
    QFETCH(bool, sent);

    QTemporaryDir pageDir;
    // A real 160 by 90 white image is written to disk so the viewer loads an actual page whose
    // full bounds the request can cover.
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString path = pageDir.filePath(QStringLiteral("page.png"));
    picture.save(path);
    std::unique_ptr<Image> document(Image::Create(nullptr));
    document->Set("FILE_PATH", path.toUtf8().constData());
    GGlyphImageViewer viewer(nullptr, document.get());
    // The unique_ptr already deletes the document, so the viewer must leave it alone.
    viewer.ownsDocument = false;
    viewer.Load();
    viewer.kind = tabKind;
    // A null viewer models the "no page" row, where translation must stop with its message.
    PageAccess access(page ? &viewer : nullptr);
    RecordingPresenter presenter;

    GLoginDialog panel;
    auto *ui = panel.Widgets();
    ActionRecorder bus({ActionTranslateArea});
    // Snapshots the request at record time. target is set only when there is exactly one target
    // and is null otherwise, and state is -1 when the request has no item.
    bus.SetCopier(ActionTranslateArea, [](const Action &a) {
        auto *r = qvariant_cast<GlyphTranslateArea *>(a.data);
        return QVariantMap{
            {"language", QVariant::fromValue(r->language)},
            {"bounds", r->area.boundingRect()},
            {"points", r->area.size()},
            {"locate", r->locateFirst},
            {"recognize", r->recognizeFirst},
            {"target", QVariant::fromValue(r->targets.size() == 1 ? r->targets.front() : nullptr)},
            {"state", r->item ? r->item->SelectionState() : -1}};
    });
    // Switching to the viewer's tab enables the translate button and language box only for kind
    // 10, as checked next.
    Post(ActionTabChanged, QVariant::fromValue<GTab *>(&viewer));
    QCOMPARE(ui->btnTranslate->isEnabled(), tabKind == 10);
    QCOMPARE(ui->cbLanguage->isEnabled(), tabKind == 10);
    // The welcome-tab row ends here, since a disabled button cannot start a translation.
    if (!ui->btnTranslate->isEnabled())
        return;
    ui->cbLanguage->setCurrentText(QStringLiteral("English"));
    ui->cbTargetLanguage->setCurrentText(target);
    ui->btnTranslate->click();
    Deliver();
    // Either exactly the row's message was shown or none was, so a second message fails too.
    QCOMPARE(presenter.shown, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(bus.Count(), sent ? 1 : 0);
    if (!sent)
        return;
    const QVariantMap r = bus.At(0).fields;
    QCOMPARE(qvariant_cast<Norvane::Language *>(r["language"]),
             qGlyphManager::Instance()->GetLanguage("English"));
    // The area spans the whole 160 by 90 page from the origin, with five points in its polygon.
    QCOMPARE(r["bounds"].toRectF(), QRectF(0, 0, 160, 90));
    QCOMPARE(r["points"].toInt(), 5);
    QVERIFY(r["recognize"].toBool()); // nothing in English on the page yet
    // Locating and recognizing are requested together, both following the same condition.
    QCOMPARE(r["locate"].toBool(), r["recognize"].toBool());
    QCOMPARE(qvariant_cast<Norvane::Language *>(r["target"]),
             qGlyphManager::Instance()->GetLanguage("French"));
    QCOMPARE(r["state"].toInt(), int(SelectionQueued));
}

void tst_GLoginDialog::accountPages()
{
    GLoginDialog panel;
    ActionRecorder bus({ActionOpenWebDocument});
    bus.SetCopier(ActionOpenWebDocument, [](const Action &a) {
        // The copier takes ownership of the Document carried by the action and deletes it after
        // reading its url.
        std::unique_ptr<Document> page(qvariant_cast<Document *>(a.data));
        char *url = nullptr;
        page->Get("url", url);
        return QVariantMap{{"url", QString::fromUtf8(url)}};
    });
    // The link text passed is empty, so the url must come from the panel itself, not from the
    // link.
    panel.on_btNewAccount_linkActivated(QString());
    panel.on_lbRecoverPass_linkActivated(QString());
    Deliver();
    QCOMPARE(bus.Count(), 2);
    const QStringList urls{bus.At(0).fields.value("url").toString(),
                           bus.At(1).fields.value("url").toString()};
    // Only the path ends are checked, in the order the two slots were called, so the host part is
    // not fixed by the test.
    QVERIFY(urls[0].endsWith(QLatin1String("/appqx/myAccount")));
    QVERIFY(urls[1].endsWith(QLatin1String("/appqx/recoverPassword")));
}

QTEST_MAIN(tst_GLoginDialog)
#include "tst_glogindialog.moc"
