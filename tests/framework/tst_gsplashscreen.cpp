/*
 * Checks that a splash screen becomes the current one and is shown as soon as it is built, maps
 * each message kind to a prefixed text on it, and clears itself when destroyed. The free
 * SplashMessage call is expected to process pending events and to do no harm when no splash
 * exists.
 */
#include "gsplashscreen.h"

#include <QTimer>
#include <QtTest>

class TestGSplashScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("settings") << 0 << "Loading Settings...x";
        QTest::newRow("module") << 1 << "Loading Module: x";
        QTest::newRow("init") << 2 << "Initializing Module: x";
        QTest::newRow("templates") << 3 << "Loading HTML Export Templates...x";
        // Kind 7 has no mapping, so the message set before the call stays on screen.
        QTest::newRow("unknown kind") << 7 << "previous";
    }
    void messages()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QPixmap picture(200, 100);
        picture.fill(Qt::white);
        GSplashScreen splash(picture);
        QCOMPARE(GSplashScreen::Current(), &splash);
        QVERIFY(splash.isVisible());
        QCOMPARE(splash.font().family(), QStringLiteral("Open Sans"));
        splash.showMessage(QStringLiteral("previous"));
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        SplashMessage(kind, QStringLiteral("x"));
        QVERIFY(ran); // pending events are processed in any case
        QCOMPARE(splash.message(), shown);
    }

    void withoutSplash()
    {
        SplashMessage(1, QStringLiteral("nobody"));
        {
            // The splash is destroyed at the closing brace, so Current must be null again and the
            // later SplashMessage has no splash to write to.
            GSplashScreen splash{QPixmap(10, 10)};
        }
        QVERIFY(!GSplashScreen::Current());
        SplashMessage(1, QStringLiteral("after"));
    }
};

QTEST_MAIN(TestGSplashScreen)
#include "tst_gsplashscreen.moc"
