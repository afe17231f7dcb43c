/*
 * Runs HttpSnapshotPlayerState against a fake server and checks its pictures, errors, loading look
 * and the requests it sends; SnapshotMemoryCache is also tested by itself. The player tests build
 * their own TestWorld, script the server where they need a special answer, create players through
 * makePlayer() and wait for the outcome. Players on the same services share frames by cache key,
 * so a URL already fetched in one world gives the next player a picture at once.
 */
#include "fakemedia.h"
#include "httpsnapshotplayerstate.h"
#include "medianetwork.h"
#include "snapshotmemorycache.h"
#include "testworld.h"
#include "waits.h"

#include <QtTest>

/// The snapshot player and the shared frame cache against the fake server's latest frames.
class TestSnapshotPlayer : public QObject
{
    Q_OBJECT

private:
    // Sets the properties first and calls componentComplete() last, the order in which the QML
    // engine would do it. The default interval of 30 seconds keeps repeat fetches out of tests
    // that look at a single one. The player gets a pointer to the world's services, so declare the
    // world before the player and let it live longer.
    static std::unique_ptr<HttpSnapshotPlayerState>
    makePlayer(TestWorld &world, const QString &url, int interval = 30000, bool silent = false)
    {
        auto player = std::make_unique<HttpSnapshotPlayerState>();
        player->setServices(&world.services());
        player->setUrl(url);
        player->setInterval(interval);
        // The key holds the whole URL with its query, so the same camera asked for at another
        // height has a frame of its own.
        player->setCacheKey(QStringLiteral("k::") + url);
        player->setSilent(silent);
        player->componentComplete();
        return player;
    }

private Q_SLOTS:
    void cacheKeepsTheNewest72()
    {
        // Keys 0 to 71 fill the cache. Putting 5 again replaces its value and leaves the size at
        // 72. Key 72 then pushes out 0, although 0 was just read, and key 73 pushes out 1, the
        // next oldest.
        SnapshotMemoryCache cache;
        for (int i = 0; i < 72; ++i)
            cache.put(QString::number(i), QByteArray::number(i));
        cache.put(QStringLiteral("5"), "again"); // newest again, no growth
        QCOMPARE(cache.size(), 72);
        QVERIFY(cache.get(QStringLiteral("0"))); // reading does not refresh
        cache.put(QStringLiteral("72"), "72");
        QCOMPARE(cache.size(), 72);
        QVERIFY(!cache.get(QStringLiteral("0")));
        cache.put(QStringLiteral("73"), "73");
        QVERIFY(!cache.get(QStringLiteral("1")));
        QCOMPARE(*cache.get(QStringLiteral("5")), QByteArray("again"));
    }

    void fetchesWithTimestampKeepingItsQuery()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world, true));
        // Logging in first means the session cookie exists before the player sends its request;
        // the cookie check below depends on it.
        QCoro::waitFor(world.services().apiClient()->ensureLoggedIn());
        auto player = makePlayer(world, world.url(QStringLiteral("/api/front/latest.jpg?h=360")));
        QTRY_VERIFY_WITH_TIMEOUT(player->hasPicture(), scaledMs(10000));
        QCOMPARE(player->pictureSize(), QSize(640, 360));
        QVERIFY(!player->loading());
        const FakeRequest request = world.server.requestsTo(QStringLiteral("/api/front/latest.jpg")).constLast();
        QCOMPARE(request.queryValue(QStringLiteral("h")), QStringLiteral("360"));
        // The bound has thirteen digits, so a time in milliseconds passes and one in seconds does
        // not. The query value h must survive the adding of _t.
        QVERIFY(request.queryValue(QStringLiteral("_t")).toLongLong() > 1700000000000LL);
        QVERIFY(!request.cookie(QStringLiteral("frigate_token")).isEmpty());

        // A second player on the same key starts with that picture and no loading look.
        auto second = makePlayer(world, world.url(QStringLiteral("/api/front/latest.jpg?h=360")));
        // Checked without waiting, so the picture can't have come from a new request.
        QVERIFY(second->hasPicture());
        QVERIFY(!second->loading());

        // Another set of services in the same process keeps frames of its own.
        TestWorld other;
        QVERIFY(startPlayerWorld(other, true));
        // The URL, and with it the cache key, is that of the first world; just the services
        // differ. A cache shared by the whole process would hand over a picture here.
        auto stranger = makePlayer(other, world.url(QStringLiteral("/api/front/latest.jpg?h=360")), 30000, true);
        QVERIFY(!stranger->hasPicture());
        QVERIFY(stranger->loading());
    }

    void credentialsStayOffOtherHosts()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        FakeFrigateServer other;
        QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        other.setCameras({ QStringLiteral("front") });
        const QString url = QStringLiteral("http://127.0.0.1:%1/api/front/latest.jpg").arg(other.port());
        // The two servers must differ in address and not merely in port, or this would not be a
        // case of another host.
        QVERIFY(world.server.address() != QHostAddress(QStringLiteral("127.0.0.1")));
        auto player = makePlayer(world, url);
        QTRY_VERIFY_WITH_TIMEOUT(player->hasPicture(), scaledMs(10000));
        const FakeRequest request = other.requestsTo(QStringLiteral("/api/front/latest.jpg")).constLast();
        // The picture did arrive, so the request was made, but without either form of credentials.
        QVERIFY(request.header("Authorization").isEmpty());
        QVERIFY(request.header("Cookie").isEmpty());
    }

    void credentialsFollowNoRedirectToAnotherHost_data()
    {
        QTest::addColumn<bool>("sameHost");
        QTest::newRow("another host") << false;
        QTest::newRow("the server itself") << true;
    }

    void credentialsFollowNoRedirectToAnotherHost()
    {
        QFETCH(bool, sameHost);
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        FakeFrigateServer other;
        QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        other.setCameras({ QStringLiteral("front") });
        // One row redirects to another camera on the same server, the other row to a server on a
        // different address.
        const QString target = sameHost ? world.url(QStringLiteral("/api/garage/latest.jpg"))
                                        : QStringLiteral("http://127.0.0.1:%1/api/front/latest.jpg").arg(other.port());
        world.server.script("GET",
            QStringLiteral("/api/front/latest.jpg"),
            FakeResponse::bytes(QByteArray(), "text/plain", 302).withHeader("Location", target.toUtf8()));
        auto player = makePlayer(world, world.url(QStringLiteral("/api/front/latest.jpg")));
        // The rows end differently, one with a picture and one with an error, so the wait accepts
        // either.
        QTRY_VERIFY_WITH_TIMEOUT(player->hasPicture() || !player->error().isEmpty(), scaledMs(10000));
        // Shows that the first request did carry credentials, so there was something that could
        // have travelled along with the redirect.
        QVERIFY(world.server.requestsTo(QStringLiteral("/api/front/latest.jpg"))
                    .constLast()
                    .header("Authorization")
                    .startsWith("Basic "));
        // Holds for both rows: a redirect to the other host is not followed at all, not even with
        // the credentials removed.
        QCOMPARE(other.count(QStringLiteral("/api/front/latest.jpg")), 0);
        QCOMPARE(player->hasPicture(), sameHost);
    }

    void failuresByPictureAndSilence_data()
    {
        QTest::addColumn<bool>("pictureFirst");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("loading");
        // With no picture to show, a failure is reported as an error, unless the player is silent
        // and goes on looking as if it were connecting. A picture already shown stays, and the
        // error remains empty.
        QTest::newRow("no picture") << false << false << QStringLiteral("HTTP 404") << false;
        QTest::newRow("no picture, silent") << false << true << QString() << true;
        QTest::newRow("picture kept") << true << false << QString() << false;
    }

    void failuresByPictureAndSilence()
    {
        QFETCH(bool, pictureFirst);
        QFETCH(bool, silent);
        QFETCH(QString, error);
        QFETCH(bool, loading);
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        const QString path = QStringLiteral("/api/yard/latest.jpg");
        // The failure is scripted before the player exists, so its first fetch meets it. In the
        // other case it is scripted after the first picture has arrived.
        if (!pictureFirst)
            world.server.script("GET", path, FakeResponse::html("<html>Not Found</html>", 404));
        auto player = makePlayer(world, world.url(path), 300, silent);
        if (pictureFirst) {
            QTRY_VERIFY_WITH_TIMEOUT(player->hasPicture(), scaledMs(10000));
            world.server.script("GET", path, FakeResponse::html("<html>Not Found</html>", 404));
        }
        const int before = world.server.count(path);
        // Waits for two more requests, not one. The player starts no fetch while another is on its
        // way, so once the second is seen, the answer to the one before has been dealt with.
        QTRY_VERIFY_WITH_TIMEOUT(world.server.count(path) >= before + 2, scaledMs(5000));
        QCOMPARE(player->error(), error);
        if (loading)
            QVERIFY(player->loading()); // a silent player keeps its connecting look
        QCOMPARE(player->hasPicture(), pictureFirst);
    }

    void undecodableAnswerIsARenderFailure()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The answer succeeds as HTTP and claims to be a JPEG, so the failure can come from
        // decoding alone.
        world.server.script("GET",
            QStringLiteral("/api/front/latest.jpg"),
            FakeResponse::bytes("not a jpeg", "image/jpeg"));
        auto player = makePlayer(world, world.url(QStringLiteral("/api/front/latest.jpg")));
        QTRY_VERIFY_WITH_TIMEOUT(player->renderFailed(), scaledMs(5000));
        QVERIFY(!player->renderError().isEmpty()); // the decoder's message
        QVERIFY(!player->hasPicture());
    }

    void slowServerSkipsTicksAndClosingLeaksNothing()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The delay has to be longer than the window watched below: 1200 against 1000, both
        // stretched by the same factor. Otherwise the first fetch could finish and a second one
        // start rightly.
        world.server.script("GET",
            QStringLiteral("/api/front/latest.jpg"),
            FakeResponse::bytes(world.server.media()->latestFrame(0, 0), "image/jpeg").withDelay(scaledMs(1200)));
        {
            auto player = makePlayer(world, world.url(QStringLiteral("/api/front/latest.jpg")), 200);
            QTRY_COMPARE(player->fetches(), 1);
            // Five ticks while the first fetch is still on its way, and none starts another.
            QVERIFY(staysFalse(
                [&] {
                    return player->fetches() > 1;
                },
                scaledMs(1000)));
            QTRY_VERIFY_WITH_TIMEOUT(player->hasPicture(), scaledMs(5000));
            // The returned player is not kept, so it is destroyed at the end of the statement,
            // just after it was started. Ten rounds of this would show up as replies left open.
            for (int i = 0; i < 10; ++i)
                makePlayer(world, world.url(QStringLiteral("/api/garage/latest.jpg")), 100);
        }
        // The order matters: first the replies of the destroyed players must be gone, then the
        // idle connections are closed, and then the server can be expected to count none.
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, scaledMs(3000));
        MediaNetwork::closeAllConnections(); // kept for reuse otherwise
        QTRY_COMPARE_WITH_TIMEOUT(world.server.openConnections(), 0, scaledMs(3000));
    }
};

QTEST_MAIN(TestSnapshotPlayer)
#include "tst_snapshotplayer.moc"
