// The PDF password prompt as a person sees it: the dialog is grabbed in a real window and
// answered through its own buttons.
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
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("given");
        QTest::newRow("typed and accepted") << "s3cret pass" << true << true;
        QTest::newRow("cancelled") << "s3cret pass" << false << false;
    }
    void prompt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(bool, given);
        // The answering side only records what it sees and always closes the dialog, so a
        // failed check can never leave the test waiting on it.
        bool seen = false;
        QString initial;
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
            if (edit)
                initial = edit->text();
            if (accept) {
                QTest::qWait(100);
                const QImage shot = dialog->screen()->grabWindow(dialog->winId()).toImage();
                QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
                const QString path
                    = QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/pdf-password.png");
                shotKept = shot.save(path);
                qInfo("picture kept at %s", qPrintable(path));
            }
            if (edit)
                edit->setText(typed);
            auto *box = dialog->findChild<QDialogButtonBox *>();
            if (box && accept)
                box->button(QDialogButtonBox::Ok)->click();
            else
                dialog->reject();
        };
        QTimer::singleShot(0, this, answer);
        QString password = QStringLiteral("unchanged");
        const bool answered = GPresenter::Instance()->PdfPassword(nullptr, &password);
        QVERIFY(seen);
        QVERIFY(shotKept);
        QCOMPARE(title, QStringLiteral("Please enter your pdf password..."));
        QCOMPARE(initial, QStringLiteral("<enter pdf password>"));
        QCOMPARE(answered, given);
        QCOMPARE(password, given ? typed : QStringLiteral("unchanged"));
    }
};

QTEST_MAIN(tst_PdfPassword)
#include "tst_pdfpassword.moc"
