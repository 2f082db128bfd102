#include "geventmanager.h"
#include "gmainwindow.h"
#include "startup.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

class ClosingListener : public GObject
{
    Q_OBJECT

public:
    void HandleAction(const Action &action) override { kinds.append(action.kind); }
    QList<int> kinds;
};

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void identity()
    {
        Startup::SetIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quillora"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Vostrand LLC"));
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    }

    void closingWindowAnnouncesItThenShutdownEndsTheBus()
    {
        Startup::LoadSettings();
        ClosingListener settings;
        GEventManager::Instance()->Subscribe(ActionAppClosing, &settings);
        std::unique_ptr<GMainWindow> window(Startup::CreateMainWindow());
        QVERIFY(window->isVisible());

        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(settings.kinds, QList<int>{ActionAppClosing});

        GEventManager::Instance()->Unsubscribe(ActionAppClosing, &settings);
        Startup::Shutdown();
        QCOMPARE(GEventManager::Destroy(), 0x50000); // already gone
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
