// Logout with no server reachable and push never started: the account still leaves.
#include "fcmservice.h"
#include "notificationsstate.h"
#include "settingsactionsharness.h"
#include "settingsrepository.h"

class TestLogoutOffline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logoutNeedsNoServer()
    {
        ShellHarness h;
        SettingsScreen s { &h };
        h.world.withLogin();
        QSettings(h.world.settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("app.lang"), QStringLiteral("en"));
        h.storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        QVERIFY(s.open());
        QVERIFY(!NotificationsState::of(AppServices::installed())->push()->isStarted());
        QSettings(h.world.settingsFile(), QSettings::IniFormat).setValue(QStringLiteral("notify.enabled"), true);
        // The server goes away.
        h.server.close();

        // The window narrows across the compact width while the account leaves: the settings page
        // is made anew for the narrow layout before a slow keyring has let the account go.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("TypeError|ReferenceError|Binding loop")));
        QVERIFY(s.tapShown(QStringLiteral("settingsRow_exit")));
        auto *shell = h.currentScreen()->property("pageState").value<HomeShellState *>();
        h.world.store->setDelay(std::chrono::milliseconds(scaledMs(3000)));
        QVERIFY(s.tapShown(QStringLiteral("confirmAccept")));
        QVERIFY(s.actions()->loggingOut());
        h.window()->resize(650, 800);
        QTRY_COMPARE_WITH_TIMEOUT(shell->layout(), HomeShellState::Layout::Narrow, scaledMs(5000));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("ServerSetupPage"), scaledMs(20000));
        QCOMPARE(s.stack()->property("depth").toInt(), 1);
        QVERIFY(waitForFrames(h.window()));
        QCOMPARE(qRound(h.currentScreen()->width()), 650);
        QVERIFY(
            !QSettings(h.world.settingsFile(), QSettings::IniFormat).contains(SettingsRepository::kServerConfigKey));
        QVERIFY(!h.world.store->entries().contains(SettingsRepository::kPasswordEntry));
        QVERIFY(!QSettings(h.world.settingsFile(), QSettings::IniFormat).contains(QStringLiteral("notify.enabled")));
        QVERIFY(!NotificationsState::of(AppServices::installed())->push()->isStarted());
    }
};

QTEST_MAIN(TestLogoutOffline)
#include "tst_logoutoffline.moc"
