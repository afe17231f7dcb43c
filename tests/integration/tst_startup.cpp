#include "fakemedia.h"
#include "shellharness.h"
#include "waits.h"

/// Start-up as the user sees it: which screen follows the splash, when, and what the server saw.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noStoredServerGoesToSetupWithoutRequests()
    {
        ShellHarness h;
        h.start();
        QVERIFY(h.window());
        QCOMPARE(h.screen(), QStringLiteral("SplashPage"));
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("ServerSetupPage"), scaledMs(20000));
        // Not before the splash's animation has run. How soon after is the machine's business: a
        // busy machine only takes longer.
        const auto elapsed = h.started.elapsed();
        QVERIFY2(elapsed >= 850, qPrintable(QString::number(elapsed)));
        QCOMPARE(h.server.requests().size(), 0);
    }

    void storedServerWithAuthLandsInTheShell()
    {
        ShellHarness h;
        h.server.setAuthEnabled(true);
        h.server.setCredentials("admin", "secret");
        h.server.setCameras({ "front", "back" });
        h.storeServer("admin", "secret");
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QCOMPARE(h.server.count("/api/login", "POST"), 1);
        QCOMPARE(h.server.count("/api/stats", "GET"), 1);
        QCOMPARE(h.server.count("/login", "POST"), 0);
    }

    // Arriving from the splash is not coming back from a camera opened on the page: the thumbnails
    // go live at once instead of showing snapshots for the 900 ms of a return.
    void cameraPageIsLiveOnArrival()
    {
        ShellHarness h;
        h.server.setCameras({ "front" });
        h.storeServer();
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_COMPARE_WITH_TIMEOUT(h.server.media()->liveMjpegStreams(), 1, scaledMs(10000));
        QCOMPARE(h.server.count("/api/front/latest.jpg", "GET"), 0);
    }

    void failuresGoToSetup_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("wrong credentials") << "credentials";
        QTest::newRow("unreadable stored text") << "json";
        QTest::newRow("statistics refused") << "stats500";
    }
    void failuresGoToSetup()
    {
        QFETCH(QString, failure);
        ShellHarness h;
        h.server.setAuthEnabled(true);
        h.server.setCredentials("admin", "secret");
        if (failure == "json")
            h.world.writeText("{not json");
        else
            h.storeServer("admin", failure == "credentials" ? "wrong" : "secret");
        if (failure == "stats500")
            h.server.script("GET", "/api/stats", FakeResponse::json(QJsonObject {}, 500));
        h.start();
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("ServerSetupPage"), scaledMs(20000));
        if (failure == "json") {
            QCOMPARE(h.server.requests().size(), 0);
        } else if (failure == "credentials") {
            QCOMPARE(h.server.count("/api/stats"), 0);
        } else {
            // The splash logs in and reads the statistics once; the setup page's own automatic
            // login may follow with requests of its own.
            const auto &log = h.server.requests();
            QVERIFY(log.size() >= 2);
            QCOMPARE(log.at(0).path, QStringLiteral("/api/login"));
            QCOMPARE(log.at(1).path, QStringLiteral("/api/stats"));
        }
    }

    void silentServerGoesToSetupWithinTheLimit()
    {
        ShellHarness h;
        h.storeServer();
        FakeResponse silent;
        silent.neverAnswer = true;
        h.server.script("GET", "/api/stats", silent);
        h.start();
        // 900 ms of splash, then the 8 s limit on the statistics (no login without credentials;
        // longer by the wait factor under tests): the page is left on the limit, since the server
        // never answers.
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("ServerSetupPage"), scaledMs(40000));
        const auto elapsed = h.started.elapsed();
        QVERIFY2(elapsed >= 8500, qPrintable(QString::number(elapsed)));
        QCOMPARE(h.server.count("/api/stats"), 1);
        // The late answer of the abandoned request changes nothing.
        QVERIFY(staysFalse(
            [&] {
                return h.screen() != QStringLiteral("ServerSetupPage");
            },
            scaledMs(300)));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
