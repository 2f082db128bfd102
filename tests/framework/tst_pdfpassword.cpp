// The PDF password prompt as a person sees it: the dialog is grabbed in a real window and
// answered through its own buttons or the Return key.
#include "ginputdialog.h"
#include "gpresenter.h"
#include "gtextinput.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

class tst_PdfPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // "ok", "return" or "cancel"
        QTest::addColumn<bool>("given");
        QTest::newRow("typed and accepted") << "s3cret pass" << "ok" << true;
        QTest::newRow("typed and Return") << "s3cret pass" << "return" << true;
        QTest::newRow("nothing typed, Return") << "" << "return" << true;
        QTest::newRow("cancelled") << "s3cret pass" << "cancel" << false;
    }
    void prompt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(bool, given);
        const bool accept = how != QLatin1String("cancel");
        // The answering side only records what it sees and always closes the dialog, so a
        // failed check can never leave the test waiting on it.
        bool seen = false;
        QString initial;
        QString hint;
        bool dots = false;
        QString title;
        bool shotKept = !accept;
        std::function<void()> answer = [&] {
            auto *dialog = qobject_cast<gInputDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                QTimer::singleShot(20, this, answer);
                return;
            }
            seen = true;
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lbTitle")))
                title = label->text();
            QLineEdit *edit = dialog->findChild<QLineEdit *>();
            if (edit) {
                initial = edit->text();
                hint = edit->placeholderText();
                dots = edit->echoMode() == QLineEdit::Password;
            }
            if (accept) {
                QTest::qWait(100);
                const QImage shot = dialog->screen()->grabWindow(dialog->winId()).toImage();
                QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
                const QString path
                    = QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/pdf-password.png");
                shotKept = shot.save(path);
                qInfo("picture kept at %s", qPrintable(path));
            }
            auto *box = dialog->findChild<QDialogButtonBox *>();
            if (edit && how == QLatin1String("return")) {
                QTest::keyClicks(edit, typed);
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (edit) {
                edit->setText(typed);
            }
            if (box && how == QLatin1String("ok"))
                box->button(QDialogButtonBox::Ok)->click();
            // Whatever Return did, the dialog must not be left waiting.
            if (dialog->isVisible())
                dialog->reject();
        };
        QTimer::singleShot(0, this, answer);
        QString password = QStringLiteral("unchanged");
        const bool answered = GPresenter::Instance()->PdfPassword(nullptr, &password);
        QVERIFY(seen);
        QVERIFY(shotKept);
        QCOMPARE(title, QStringLiteral("Please enter your pdf password..."));
        // The prompt is a hint over an empty field of dots, never part of the password.
        QCOMPARE(initial, QString());
        QCOMPARE(hint, QStringLiteral("<enter pdf password>"));
        QVERIFY(dots);
        QCOMPARE(answered, given);
        QCOMPARE(password, given ? typed : QStringLiteral("unchanged"));
    }
};

QTEST_MAIN(tst_PdfPassword)
#include "tst_pdfpassword.moc"
