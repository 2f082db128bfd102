// Starts the real executable under Xvfb beside an empty plug-in folder and with a fresh
// HOME, grabs its main window, checks the tab area and the side bar, and closes it the way a
// window manager would.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "closerequest.h"

#include "maker.h"

namespace {

struct WindowInfo
{
    unsigned long id = 0;
    QRect geometry;
};

// The largest top-level window titled "Quillora", from the X server's window tree.
WindowInfo FindWindow()
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    tree.waitForFinished(5000);
    const QString text = QString::fromLocal8Bit(tree.readAllStandardOutput());
    static const QRegularExpression line(
        QStringLiteral("(0x[0-9a-f]+) \"Quillora\".*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
    WindowInfo best;
    auto it = line.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QRect rect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(),
                         m.captured(3).toInt());
        if (rect.width() * rect.height() > best.geometry.width() * best.geometry.height())
            best = {m.captured(1).toULong(nullptr, 16), rect};
    }
    return best;
}

bool IsWhite(QRgb pixel)
{
    return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245;
}

// Whether any pixel in the band (columns from..to, rows top..bottom) is not white.
bool HasInk(const QImage &image, int from, int to, int top, int bottom)
{
    for (int y = top; y < bottom; ++y) {
        for (int x = from; x < to; ++x) {
            if (!IsWhite(image.pixel(x, y)))
                return true;
        }
    }
    return false;
}

} // namespace

class tst_QuilloraRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsShowsAndCloses()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("quillora"));
        QVERIFY(QFile::copy(QStringLiteral(QUILLORA_BINARY_DIR "/app/quillora"), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("plugins")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("home")));

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        // Every remote service points at a closed loopback port.
        env.insert(QStringLiteral("QUILLORA_ACCOUNT_URL"), QStringLiteral("https://127.0.0.1:1/"));
        env.insert(QStringLiteral("QUILLORA_TRANSLATOR_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("QUILLORA_TRANSLATOR_PORT"), QStringLiteral("1"));
        env.insert(QStringLiteral("QUILLORA_GOOGLE_URL"), QStringLiteral("https://127.0.0.1:1/"));
        env.insert(QStringLiteral("QUILLORA_BING_URL"), QStringLiteral("https://127.0.0.1:1/"));
        env.insert(QStringLiteral("QUILLORA_BING_TOKEN_URL"),
                   QStringLiteral("https://127.0.0.1:1/"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(program, QStringList());
        QVERIFY(run.waitForStarted());

        WindowInfo window;
        QTRY_VERIFY_WITH_TIMEOUT((window = FindWindow()).geometry.width() >= 1000, 60000);
        QTest::qWait(1500); // let the first paint and the opening panel settle
        // The web engine comes with the first web page, not with the start.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(run.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libQt5WebEngineCore"));

        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage shot = screen
                                ->grabWindow(0, window.geometry.x(), window.geometry.y(),
                                             window.geometry.width(), window.geometry.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(shot.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/main-window.png")));

        // Below the menu and the tab strip: the side bar draws in the right 200 pixels; the
        // gap between it and the welcome page (which draws up to the gap) stays white.
        const int w = shot.width();
        const int top = 80, bottom = 260;
        QVERIFY(HasInk(shot, w - 200, w, top, bottom));
        QVERIFY(!HasInk(shot, w - 205, w - 200, top, bottom));
        QVERIFY(HasInk(shot, w - 400, w - 205, top, bottom));
        // The menu bar on top.
        QVERIFY(HasInk(shot, 0, 300, 0, 22));

        QVERIFY(SendCloseRequest(window.id));
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        // The settings were written at close, in the user's own folder, never beside the
        // program.
        const QString settings = dir.filePath(
            QStringLiteral("home/.config/" QUILLORA_MAKER_NAME "/Quillora/.mysettings"));
        QVERIFY(QFile::exists(settings));
        QCOMPARE(QFile::permissions(settings),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".mysettings"))));
    }
};

QTEST_MAIN(tst_QuilloraRun)
#include "tst_quillorarun.moc"
