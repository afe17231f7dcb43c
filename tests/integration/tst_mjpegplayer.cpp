#include "medianetwork.h"
#include "mjpegstreamplayerstate.h"
#include "playertestsupport.h"
#include "snapshotmemorycache.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

/// The MJPEG player against the fake server's endless multipart stream.
class TestMjpegPlayer : public QObject
{
    Q_OBJECT

private:
    static std::unique_ptr<MjpegStreamPlayerState>
    makePlayer(PlayerWorld &world, const QString &camera, bool silent = false)
    {
        auto player = std::make_unique<MjpegStreamPlayerState>();
        player->setServices(&world.services);
        player->setUrl(world.url(QStringLiteral("/api/") + camera));
        player->setCacheKey(camera + QStringLiteral("::key"));
        player->setSilent(silent);
        player->componentComplete();
        return player;
    }

private Q_SLOTS:
    void init() { SnapshotMemoryCache::clear(); }

    void extractsFramesAcrossChunks_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QByteArray>("left");
        const QByteArray a("\xFF\xD8"
                           "aa\xFF\xD9",
            6),
            b("\xFF\xD8"
              "b\xFF\xD9",
                5),
            c("\xFF\xD8"
              "cccc\xFF\xD9",
                8);
        QTest::newRow("tail of one image and two whole ones")
            << QList<QByteArray> { QByteArray("--frame\r\n\r\n") + a.left(3),
                   a.mid(3) + "\r\n--frame\r\nContent-Type: image/jpeg\r\n\r\n" + b + "\r\n--frame\r\n\r\n" + c }
            << QList<QByteArray> { a, b, c } << QByteArray();
        QTest::newRow("start marker split over two chunks") << QList<QByteArray> { QByteArray("junk\xFF", 5),
            QByteArray("\xD8"
                       "x\xFF\xD9",
                4) }
                                                            << QList<QByteArray> { QByteArray("\xFF\xD8"
                                                                                              "x\xFF\xD9",
                                                                   5) }
                                                            << QByteArray();
        QTest::newRow("partial image waits") << QList<QByteArray> { QByteArray("\xFF\xD8"
                                                                               "half",
            6) } << QList<QByteArray> {}
                                             << QByteArray("\xFF\xD8"
                                                           "half",
                                                    6);
        QTest::newRow("unframed bytes beyond 1024 are dropped")
            << QList<QByteArray> { QByteArray(1025, 'h') } << QList<QByteArray> {} << QByteArray();
        QTest::newRow("up to 1024 unframed bytes are kept")
            << QList<QByteArray> { QByteArray(1024, 'h') } << QList<QByteArray> {} << QByteArray(1024, 'h');
    }

    void extractsFramesAcrossChunks()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QByteArray, left);
        QByteArray buffer;
        QList<QByteArray> got;
        for (const QByteArray &chunk : chunks) {
            buffer += chunk;
            got += MjpegStreamPlayerState::extractJpegFrames(buffer);
        }
        QCOMPARE(got, frames);
        QCOMPARE(buffer, left);
    }

    void framesArriveDecodedAndCached()
    {
        PlayerWorld world(true);
        QVERIFY(world.listening);
        QCoro::waitFor(world.services.apiClient()->ensureLoggedIn());
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 5, 10000);
        QVERIFY(player->streaming());
        QCOMPARE(player->pictureSize(), QSize(320, 240));
        QCOMPARE(player->publishedFrames(), player->receivedFrames());
        QVERIFY(SnapshotMemoryCache::get(QStringLiteral("front::key")).has_value());
        // The stream went out with the session cookie the client logged in for, and the credentials.
        const FakeRequest request = world.fake.requestsTo(QStringLiteral("/api/front")).constLast();
        QVERIFY(request.header("Authorization").startsWith("Basic "));
        QVERIFY(!request.cookie(QStringLiteral("frigate_token")).isEmpty());
        QCOMPARE(request.header("cache-control"), QByteArray("no-cache"));
    }

    void thumbnailRepaintsAtMostEvery100ms()
    {
        PlayerWorld world;
        world.fake.media()->setFrameIntervalMs(20);
        auto player = makePlayer(world, QStringLiteral("front"), true);
        player->setMinPublishInterval(100);
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 30, 10000);
        QVERIFY2(player->publishedFrames() * 2 < player->receivedFrames(),
            qPrintable(QStringLiteral("%1 of %2").arg(player->publishedFrames()).arg(player->receivedFrames())));
        QVERIFY(player->publishedFrames() > 0);
    }

    void brokenBoundaryAndTruncatedImagesStillShowFrames_data()
    {
        QTest::addColumn<FakeMedia::MjpegFault>("fault");
        QTest::newRow("broken boundary") << FakeMedia::MjpegFault::BrokenBoundary;
        QTest::newRow("truncated jpeg") << FakeMedia::MjpegFault::TruncatedJpeg;
    }

    void brokenBoundaryAndTruncatedImagesStillShowFrames()
    {
        QFETCH(FakeMedia::MjpegFault, fault);
        PlayerWorld world;
        world.fake.media()->setMjpegFault(fault);
        auto player = makePlayer(world, QStringLiteral("front"));
        bool sawPicture = false;
        connect(player.get(), &FrameSource::imageChanged, this, [&] {
            sawPicture = sawPicture || player->hasPicture();
        });
        // An image cut short runs into the next one; that blob shows black, the stream goes on.
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 4, 10000);
        QVERIFY(sawPicture);
        QVERIFY(player->streaming());
        QVERIFY(player->error().isEmpty());
    }

    void failuresShowTheirTextOnlyWithoutPicture_data()
    {
        QTest::addColumn<FakeMedia::MjpegFault>("fault");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("error");
        QTest::newRow("404 page") << FakeMedia::MjpegFault::NotFoundHtml << false << QStringLiteral("HTTP 404");
        QTest::newRow("404 page, thumbnail") << FakeMedia::MjpegFault::NotFoundHtml << true << QString();
    }

    void failuresShowTheirTextOnlyWithoutPicture()
    {
        QFETCH(FakeMedia::MjpegFault, fault);
        QFETCH(bool, silent);
        QFETCH(QString, error);
        PlayerWorld world;
        world.fake.media()->setMjpegFault(fault);
        auto player = makePlayer(world, QStringLiteral("front"), silent);
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        QVERIFY(retries.wait(5000));
        QCOMPARE(player->error(), error);
        QCOMPARE(player->receivedFrames(), 0);
    }

    void unauthorisedStreamFailsWithHttp401()
    {
        PlayerWorld world(true);
        QVERIFY(world.useConfig(FrigateServerConfig { .httpBase = world.fake.baseUrl().toString() }));
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_COMPARE_WITH_TIMEOUT(player->error(), QStringLiteral("HTTP 401"), 5000);
    }

    void htmlInsteadOfFramesRetriesWithBackoff()
    {
        PlayerWorld world;
        world.fake.media()->setMjpegFault(FakeMedia::MjpegFault::HtmlBody);
        auto player = makePlayer(world, QStringLiteral("front"));
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        // The watchdog (every 5 s) shortens a pending delay to 250 ms once it finds the player idle.
        QTRY_VERIFY_WITH_TIMEOUT(retries.size() >= 4, 12000);
        QList<int> delays;
        for (const auto &args : retries)
            delays << args.at(0).toInt();
        QCOMPARE(delays.mid(0, 3), (QList<int> { 900, 1800, 3600 }));
        QVERIFY2(delays.at(3) == 250 || delays.at(3) == 7200, qPrintable(QString::number(delays.at(3))));
        QCOMPARE(player->receivedFrames(), 0);
    }

    void killedStreamReconnectsAfter900ms()
    {
        PlayerWorld world;
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 3, 10000);
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        const int connects = world.fake.count(QStringLiteral("/api/front"));
        QElapsedTimer sinceKill;
        sinceKill.start();
        world.fake.media()->killMjpegStreams();
        QTRY_COMPARE_WITH_TIMEOUT(world.fake.count(QStringLiteral("/api/front")), connects + 1, 6000);
        const qint64 waited = sinceKill.elapsed();
        QCOMPARE(retries.size(), 1);
        QCOMPARE(retries.first().at(0).toInt(), 900);
        QVERIFY2(waited >= 850, qPrintable(QString::number(waited)));
        QTRY_VERIFY_WITH_TIMEOUT(player->streaming(), 5000);
        QVERIFY(player->hasPicture()); // the last picture stayed meanwhile
    }

    void stalledStreamTripsTheWatchdog()
    {
        PlayerWorld world;
        world.fake.media()->setMjpegFault(FakeMedia::MjpegFault::Stall, 2);
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_COMPARE_WITH_TIMEOUT(player->receivedFrames(), 2, 5000);
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        QElapsedTimer clock;
        clock.start();
        // Silence of more than 16 s is noticed on a 5 s watchdog tick, then reconnects after 250 ms.
        QTRY_COMPARE_WITH_TIMEOUT(world.fake.count(QStringLiteral("/api/front")), 2, 25000);
        QVERIFY2(clock.elapsed() >= 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(retries.first().at(0).toInt(), 250);
        QTRY_COMPARE_WITH_TIMEOUT(player->receivedFrames(), 4, 5000);
    }

    void backgroundClosesTheStreamAndForegroundReconnects()
    {
        PlayerWorld world;
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 2, 10000);
        player->handleApplicationState(Qt::ApplicationHidden);
        QVERIFY(!player->connecting());
        QTRY_COMPARE_WITH_TIMEOUT(world.fake.media()->liveMjpegStreams(), 0, 3000);
        QVERIFY(player->hasPicture());
        const int connects = world.fake.count(QStringLiteral("/api/front"));
        QTest::qWait(1200); // no reconnect while away
        QCOMPARE(world.fake.count(QStringLiteral("/api/front")), connects);
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        player->handleApplicationState(Qt::ApplicationActive);
        QCOMPARE(retries.size(), 1);
        QCOMPARE(retries.first().at(0).toInt(), 250);
        QTRY_COMPARE_WITH_TIMEOUT(world.fake.count(QStringLiteral("/api/front")), connects + 1, 3000);
    }

    void serverGoneMidStreamAndManyPlayersLeakNothing()
    {
        auto world = std::make_unique<PlayerWorld>();
        for (int round = 0; round < 20; ++round) {
            auto player = makePlayer(*world, round % 2 ? QStringLiteral("front") : QStringLiteral("garage"));
            if (round % 5 == 0)
                QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() > 0, 10000);
            else
                QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(world->fake.media()->liveMjpegStreams(), 0, 3000);
        MediaNetwork::closeIdleConnections(); // kept for reuse otherwise
        QTRY_COMPARE_WITH_TIMEOUT(world->fake.openConnections(), 0, 3000);

        auto player = makePlayer(*world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() > 0, 10000);
        world->fake.close(); // the server disappears mid-stream
        QTRY_VERIFY_WITH_TIMEOUT(!player->streaming(), 5000);
        QVERIFY(player->hasPicture());
        player.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, 3000);
    }
};

QTEST_MAIN(TestMjpegPlayer)
#include "tst_mjpegplayer.moc"
