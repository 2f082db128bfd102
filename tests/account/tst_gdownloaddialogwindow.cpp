// The download dialog as a person first sees it, on a real (virtual) screen, with every text
// whole; the picture is kept under build/artifacts/.

#include "gdownloaddialog.h"
#include "norvanestubs.h"
#include "styleregistry.h"
#include "textfit.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

class Greek : public StubLanguage
{
public:
    const char *GetName() override { return "Ancient Greek"; }
};

} // namespace

class tst_GDownloadDialogWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLook();
};

void tst_GDownloadDialogWindow::firstLook()
{
    QVERIFY(StyleRegistry::Instance()); // the font stand-ins
    const QStringList fonts = TextFit::AddEmbeddedFonts() + TextFit::MissingFonts();
    QVERIFY2(fonts.isEmpty(), qPrintable(fonts.join(QLatin1Char('\n'))));
    Greek language;
    GDownloadDialog dialog(nullptr, &language);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.objectName(), QStringLiteral("GDownloadDialog"));
    QCOMPARE(dialog.size(), QSize(480, 242));
    QVERIFY(dialog.isModal());

    // Asking: title, icon, description, storage note and the button; nothing of the transfer.
    for (const char *shown : {"lbTitle", "lbIcon", "lbDownloadDescr", "lbSaveDescr", "btnDownload"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(shown))->isVisible(), shown);
    for (const char *hidden : {"lbAction", "prgDownload", "lbExtract"})
        QVERIFY2(!dialog.findChild<QWidget *>(QLatin1String(hidden))->isVisible(), hidden);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lbDownloadDescr"))
                ->text()
                .contains(GDownloadDialog::DownloadBase().host()));
    QVERIFY(
        !dialog.findChild<QLabel *>(QStringLiteral("lbIcon"))->pixmap(Qt::ReturnByValue).isNull());

    QCoreApplication::sendPostedEvents();
    const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
    QVERIFY(!shot.isNull());
    QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
    QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/gdownloaddialog.png")));
    QStringList cut = TextFit::Problems(&dialog);
    // Unpacking: the transfer's line, bar and the unpacking line show too.
    for (const char *shown : {"lbAction", "prgDownload", "lbExtract"}) {
        QWidget *widget = dialog.findChild<QWidget *>(QLatin1String(shown));
        QVERIFY2(widget, shown);
        widget->show();
    }
    QCoreApplication::sendPostedEvents();
    QVERIFY(dialog.grab().save(
        QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/gdownloaddialog-unpacking.png")));
    cut += TextFit::Problems(&dialog);
    QVERIFY2(cut.isEmpty(), qPrintable(TextFit::Report(cut)));
}

QTEST_MAIN(tst_GDownloadDialogWindow)
#include "tst_gdownloaddialogwindow.moc"
