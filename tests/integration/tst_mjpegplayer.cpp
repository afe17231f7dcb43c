/*
 * Runs MjpegStreamPlayerState against the fake server and checks the frames it cuts out, the state
 * it shows and the retries it schedules. Two tests feed the static extractJpegFrames by hand; the
 * others start a TestWorld, bend the server's answer where needed with a route, a script or a
 * media fault, build a player with makePlayer and wait on its counters, error text and
 * retryScheduled signal. The world is declared before the player, so the player is destroyed
 * first, while the services it points to still exist. Faults are set before makePlayer, which ends
 * by starting the player.
 */
#include "camerastate.h"
#include "fakemedia.h"
#include "medianetwork.h"
#include "mjpegstreamplayerstate.h"
#include "testworld.h"
#include "waits.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

/// The MJPEG player against the fake server's endless multipart stream.
class TestMjpegPlayer : public QObject
{
    Q_OBJECT

private:
    // A real JPEG whose APP1 block carries a thumbnail with start and end markers of its own, as
    // cameras that embed EXIF data send it.
    static QByteArray jpegWithExifThumbnail(QSize size, QColor colour)
    {
        // Encodes a picture of one plain colour. The buffer writes straight into `bytes`, so the
        // array holds the whole JPEG once save() returns.
        auto encode = [](QSize s, QColor c) {
            QImage img(s, QImage::Format_RGB32);
            img.fill(c);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "JPG");
            return bytes;
        };
        const QByteArray thumbnail = encode(QSize(16, 12), Qt::blue);
        // The explicit length of 6 keeps both zero bytes after "Exif"; without it the constructor
        // would stop at the first one.
        const QByteArray payload = QByteArray("Exif\0\0", 6) + thumbnail;
        QByteArray app1("\xFF\xE1", 2);
        // A JPEG segment length is big-endian and counts its own two bytes but not the FF E1
        // marker. A payload of 700 bytes gives 702, written as 02 BE. Two bytes hold at most
        // 65535, which is why the thumbnail has to stay small.
        const int length = int(payload.size()) + 2;
        app1 += char(length >> 8);
        app1 += char(length & 0xFF);
        app1 += payload;
        const QByteArray image = encode(size, colour);
        // The first two bytes of the image are its start marker. The APP1 block must come directly
        // after them, so the image is split there and the rest follows unchanged.
        return image.left(2) + app1 + image.mid(2);
    }

    // Builds a player the way QML would: properties first, then componentComplete(). The player is
    // given a pointer to the world's services, so the world must outlive it. A spy attached right
    // after this returns is still in time for whatever the server answers, because replies are
    // delivered by the event loop.
    static std::unique_ptr<MjpegStreamPlayerState>
    makePlayer(TestWorld &world, const QString &camera, bool silent = false)
    {
        auto player = std::make_unique<MjpegStreamPlayerState>();
        player->setServices(&world.services());
        player->setUrl(world.url(QStringLiteral("/api/") + camera));
        player->setCacheKey(camera + QStringLiteral("::key"));
        player->setSilent(silent);
        // Comes last, so that the url, the cache key and the silent flag are already in place when
        // the player starts.
        player->componentComplete();
        return player;
    }

private Q_SLOTS:

    void extractsFramesAcrossChunks_data()
    {
        // `chunks` are fed in order, `frames` is everything cut out over all of them together, and
        // `left` is what must remain in the buffer after the last chunk.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QByteArray>("left");
        // The literals are broken after each marker because a hex escape takes in every hex digit
        // that follows: "\xD8aa" would be a single escape. With the sizes given, `a` is the six
        // bytes FF D8 61 61 FF D9.
        const QByteArray a("\xFF\xD8"
                           "aa\xFF\xD9",
            6),
            b("\xFF\xD8"
              "b\xFF\xD9",
                5),
            c("\xFF\xD8"
              "cccc\xFF\xD9",
                8);
        // The first chunk ends with FF D8 61, the second begins with 61 FF D9. The image must be
        // joined across the two calls, and the part headers between images must vanish from the
        // buffer.
        QTest::newRow("tail of one image and two whole ones")
            << QList<QByteArray> { QByteArray("--frame\r\n\r\n") + a.left(3),
                   a.mid(3) + "\r\n--frame\r\nContent-Type: image/jpeg\r\n\r\n" + b + "\r\n--frame\r\n\r\n" + c }
            << QList<QByteArray> { a, b, c } << QByteArray();
        // The FF at the end of the first chunk may be half of a start marker, so it has to survive
        // the first call for the D8 of the second chunk to complete it.
        QTest::newRow("start marker split over two chunks") << QList<QByteArray> { QByteArray("junk\xFF", 5),
            QByteArray("\xD8"
                       "x\xFF\xD9",
                4) }
                                                            << QList<QByteArray> { QByteArray("\xFF\xD8"
                                                                                              "x\xFF\xD9",
                                                                   5) }
                                                            << QByteArray();
        // With a start marker but no end marker nothing is returned, and all six bytes stay for
        // the next chunk to continue.
        QTest::newRow("partial image waits") << QList<QByteArray> { QByteArray("\xFF\xD8"
                                                                               "half",
            6) } << QList<QByteArray> {}
                                             << QByteArray("\xFF\xD8"
                                                           "half",
                                                    6);
        // This row and the next pin the limit from both sides: 1025 bytes without a start marker
        // empty the buffer, exactly 1024 are still kept.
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
        // The same buffer serves all chunks: extractJpegFrames takes it by reference, removes what
        // it has used up and leaves the unfinished rest in front of the next chunk.
        QByteArray buffer;
        QList<QByteArray> got;
        for (const QByteArray &chunk : chunks) {
            buffer += chunk;
            got += MjpegStreamPlayerState::extractJpegFrames(buffer);
        }
        QCOMPARE(got, frames);
        QCOMPARE(buffer, left);
    }

    void embeddedThumbnailDoesNotEndTheFrame()
    {
        // Each picture holds two end markers, the thumbnail's first and its own last. An extractor
        // that stopped at the first one would return a shortened frame and fail the byte
        // comparison below.
        const QByteArray a = jpegWithExifThumbnail(QSize(64, 48), Qt::red);
        const QByteArray b = jpegWithExifThumbnail(QSize(32, 24), Qt::green);
        const QByteArray stream = "--frame\r\nContent-Type: image/jpeg\r\n\r\n" + a + "\r\n--frame\r\n\r\n" + b;
        // Fed in small chunks, so images and the thumbnails inside them are cut at every place.
        QByteArray buffer;
        QList<QByteArray> got;
        for (qsizetype i = 0; i < stream.size(); i += 97) {
            buffer += stream.mid(i, 97);
            got += MjpegStreamPlayerState::extractJpegFrames(buffer);
        }
        QCOMPARE(got, (QList<QByteArray> { a, b }));
        // The decoded size tells the picture from its thumbnail, which would come out as 16 by 12.
        QCOMPARE(QImage::fromData(got.at(0)).size(), QSize(64, 48));
    }

    void streamOfExifFramesShowsThePictures()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        const QByteArray frame = jpegWithExifThumbnail(QSize(80, 60), Qt::red);
        // The handler runs later, when the request arrives, so it holds its own copy of the frame.
        // No boundary follows the third image, so that one has to be recognised by its own end
        // marker for the count to reach 3.
        world.server.streamRoute("GET", QStringLiteral("/api/exif"), [frame](const FakeRequest &, QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame\r\n\r\n");
            for (int i = 0; i < 3; ++i)
                socket->write("--frame\r\nContent-Type: image/jpeg\r\n\r\n" + frame + "\r\n");
        });
        auto player = makePlayer(world, QStringLiteral("exif"));
        QTRY_COMPARE_WITH_TIMEOUT(player->receivedFrames(), 3, scaledMs(5000));
        QCOMPARE(player->pictureSize(), QSize(80, 60));
        // Samples the centre of the 80 by 60 picture. JPEG is lossy, so red is compared with a
        // threshold instead of 255; the blue thumbnail would have almost no red there.
        QCOMPARE(player->image().pixelColor(40, 30).red() > 200, true);
    }

    void silentServerFailsAfterTheResponseLimit()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The request goes out and nothing ever comes back.
        world.server.streamRoute("GET", QStringLiteral("/api/mute"), [](const FakeRequest &, QTcpSocket *) {});
        auto player = makePlayer(world, QStringLiteral("mute"));
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        // The open limit passes (the request was sent), then the 8 s of the response limit end it.
        QTRY_COMPARE_WITH_TIMEOUT(player->error(), QStringLiteral("No response within 8 s"), scaledMs(12000));
        // The limit ends the attempt in a single step: the error text is set, one retry is
        // scheduled, and the player is no longer connecting while it waits for that retry.
        QCOMPARE(retries.size(), 1);
        QVERIFY(!player->connecting());
    }

    void oneServiceUnavailableIsRetriedWithoutAnError()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The final 1 limits the 503 to one request. The count of 2 checked below is therefore
        // that refusal plus the request that brought the stream.
        world.server.script("GET", QStringLiteral("/api/front"), FakeResponse::bytes("busy", "text/plain", 503), 1);
        auto player = makePlayer(world, QStringLiteral("front"), true);
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 2, scaledMs(10000));
        // value() yields an invalid variant when nothing was recorded, so a missing retry shows up
        // as 0 against 900 and not as a crash.
        QCOMPARE(retries.value(0).value(0).toInt(), 900); // the reconnect delay, then the stream
        QCOMPARE(world.server.count(QStringLiteral("/api/front")), 2);
        QVERIFY(player->streaming());
    }

    void sixteenStreamsShareManagersAndStillFramesReuseConnections()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        QStringList names;
        for (int i = 0; i < 16; ++i)
            names << QStringLiteral("cam%1").arg(i);
        world.server.setCameras(names);
        // The count belongs to the whole process, and managers made for earlier tests may still
        // exist, so only the difference is checked.
        const int managersBefore = MediaNetwork::streamManagers();
        std::vector<std::unique_ptr<MjpegStreamPlayerState>> players;
        for (const QString &name : names)
            players.push_back(makePlayer(world, name));
        // Every stream runs at once: none waits behind another for a connection.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(players.cbegin(),
                                     players.cend(),
                                     [](const auto &p) {
                                         return p->receivedFrames() > 0;
                                     }),
            scaledMs(15000));
        QCOMPARE(world.server.media()->liveMjpegStreams(), 16);
        // Three managers carry the sixteen streams, not one each.
        QVERIFY(MediaNetwork::streamManagers() - managersBefore <= 3);
        // QNetworkAccessManager runs at most six HTTP/1.1 requests in parallel to one host and
        // port, so sixteen endless streams need at least three managers, for example 6 + 6 + 4.
        // The set drops repeated pointers and must end up with exactly three.
        QSet<QNetworkAccessManager *> managers;
        for (const auto &p : players)
            managers << p->networkAccessManager();
        QCOMPARE(managers.size(), 3);
        // Still frames all go through the one shared manager and reuse its connections.
        const int before = world.server.openConnections();
        // Each round waits for its reply to finish before the next one asks, so a single kept
        // connection can serve all five. That is the one extra connection allowed below on top of
        // those the streams already hold.
        for (int round = 0; round < 5; ++round) {
            QNetworkReply *reply = MediaNetwork::get(world.services().apiClient().get(),
                MediaNetwork::request(world.services().apiClient().get(),
                    world.url(QStringLiteral("/api/cam0/latest.jpg"))));
            QCOMPARE(reply->manager(), MediaNetwork::shared());
            QSignalSpy done(reply, &QNetworkReply::finished);
            QVERIFY(done.wait(scaledMs(5000)));
            QCOMPARE(MediaNetwork::status(reply), 200);
            // The reply belongs to the caller. It can be deleted directly here because wait() has
            // returned and the reply is no longer emitting.
            delete reply;
        }
        QVERIFY(world.server.openConnections() <= before + 1);
        QCOMPARE(world.server.media()->liveMjpegStreams(), 16);
        players.clear();
        QTRY_COMPARE_WITH_TIMEOUT(world.server.media()->liveMjpegStreams(), 0, scaledMs(5000));
    }

    void framesArriveDecodedAndCached()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world, true));
        // Blocks until the login is done, so the session cookie exists before the player builds
        // its request; the cookie check at the end depends on this order.
        QCoro::waitFor(world.services().apiClient()->ensureLoggedIn());
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 5, scaledMs(10000));
        QVERIFY(player->streaming());
        QCOMPARE(player->pictureSize(), QSize(320, 240));
        // No minimum publish interval is set here, so every received frame is also published;
        // thumbnailRepaintsAtMostEvery100ms covers the throttled case.
        QCOMPARE(player->publishedFrames(), player->receivedFrames());
        QVERIFY(CameraState::of(&world.services())->frames().get(QStringLiteral("front::key")).has_value());
        // The stream went out with the session cookie the client logged in for, and the credentials.
        const FakeRequest request = world.server.requestsTo(QStringLiteral("/api/front")).constLast();
        QVERIFY(request.header("Authorization").startsWith("Basic "));
        QVERIFY(!request.cookie(QStringLiteral("frigate_token")).isEmpty());
        QCOMPARE(request.header("cache-control"), QByteArray("no-cache"));
    }

    void thumbnailRepaintsAtMostEvery100ms()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // At one frame every 20 ms, 30 frames take about 600 ms, which leaves room for some six or
        // seven repaints 100 ms apart. The check asks only for fewer than half, so a slow machine
        // with longer gaps between frames still passes.
        world.server.media()->setFrameIntervalMs(20);
        auto player = makePlayer(world, QStringLiteral("front"), true);
        player->setMinPublishInterval(100);
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 30, scaledMs(10000));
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
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        world.server.media()->setMjpegFault(fault);
        auto player = makePlayer(world, QStringLiteral("front"));
        // Stays true once set: a single change that brings a picture is enough, whatever a later
        // damaged image does to the player.
        bool sawPicture = false;
        connect(player.get(), &FrameSource::imageChanged, this, [&] {
            sawPicture = sawPicture || player->hasPicture();
        });
        // An image cut short runs into the next one; that blob shows black, the stream goes on.
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 4, scaledMs(10000));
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
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        world.server.media()->setMjpegFault(fault);
        auto player = makePlayer(world, QStringLiteral("front"), silent);
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        // Waits for the retry and not for the error text, because the silent row never gets a text
        // to wait for.
        QVERIFY(retries.wait(scaledMs(5000)));
        QCOMPARE(player->error(), error);
        QCOMPARE(player->receivedFrames(), 0);
    }

    void unauthorisedStreamFailsWithHttp401()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world, true));
        // The switch to the other config has to happen before the player exists, since its first
        // request is the one that must be refused.
        QVERIFY(world.useConfig(world.config(false)));
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_COMPARE_WITH_TIMEOUT(player->error(), QStringLiteral("HTTP 401"), scaledMs(5000));
    }

    void htmlInsteadOfFramesRetriesWithBackoff()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        world.server.media()->setMjpegFault(FakeMedia::MjpegFault::HtmlBody);
        auto player = makePlayer(world, QStringLiteral("front"));
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        // The watchdog (every 5 s) shortens a pending delay to 250 ms once it finds the player idle.
        QTRY_VERIFY_WITH_TIMEOUT(retries.size() >= 4, scaledMs(12000));
        QList<int> delays;
        for (const auto &args : retries)
            delays << args.at(0).toInt();
        // The delay doubles from 900 ms with each failed attempt. The first three run out after
        // about 0.9 s, 2.7 s and 6.3 s.
        QCOMPARE(delays.mid(0, 3), (QList<int> { 900, 1800, 3600 }));
        // A watchdog tick at about 5 s falls inside the third delay and announces 250 as the
        // fourth value. If no tick gets in between, doubling goes on to 7200.
        QVERIFY2(delays.at(3) == 250 || delays.at(3) == 7200, qPrintable(QString::number(delays.at(3))));
        QCOMPARE(player->receivedFrames(), 0);
    }

    void killedStreamReconnectsAfter900ms()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 3, scaledMs(10000));
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        const int connects = world.server.count(QStringLiteral("/api/front"));
        // Started before the kill, so the measured time includes the whole reconnect delay.
        QElapsedTimer sinceKill;
        sinceKill.start();
        world.server.media()->killMjpegStreams();
        QTRY_COMPARE_WITH_TIMEOUT(world.server.count(QStringLiteral("/api/front")), connects + 1, scaledMs(6000));
        const qint64 waited = sinceKill.elapsed();
        QCOMPARE(retries.size(), 1);
        QCOMPARE(retries.first().at(0).toInt(), 900);
        // The bound is below 900 because a coarse Qt timer may fire up to 5 % early, which is 45
        // ms here.
        QVERIFY2(waited >= 850, qPrintable(QString::number(waited)));
        QTRY_VERIFY_WITH_TIMEOUT(player->streaming(), scaledMs(5000));
        QVERIFY(player->hasPicture()); // the last picture stayed meanwhile
    }

    void stalledStreamTripsTheWatchdog()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The stream stalls after two frames. The new connection again brings two, hence the total
        // of 4 at the end.
        world.server.media()->setMjpegFault(FakeMedia::MjpegFault::Stall, 2);
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_COMPARE_WITH_TIMEOUT(player->receivedFrames(), 2, scaledMs(5000));
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        QElapsedTimer clock;
        clock.start();
        // Silence of more than 16 s is noticed on a 5 s watchdog tick, then reconnects after 250 ms.
        QTRY_COMPARE_WITH_TIMEOUT(world.server.count(QStringLiteral("/api/front")), 2, scaledMs(25000));
        QVERIFY2(clock.elapsed() >= 15000, qPrintable(QString::number(clock.elapsed())));
        // A reconnect started by the watchdog uses the short delay, not the 900 ms of a stream
        // that was cut off.
        QCOMPARE(retries.first().at(0).toInt(), 250);
        QTRY_COMPARE_WITH_TIMEOUT(player->receivedFrames(), 4, scaledMs(5000));
    }

    void backgroundClosesTheStreamAndForegroundReconnects()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() >= 2, scaledMs(10000));
        // The player drops its request within this call, so connecting() can be checked at once.
        // The server notices the closed socket only later and has to be polled.
        player->handleApplicationState(Qt::ApplicationHidden);
        QVERIFY(!player->connecting());
        QTRY_COMPARE_WITH_TIMEOUT(world.server.media()->liveMjpegStreams(), 0, scaledMs(3000));
        QVERIFY(player->hasPicture());
        const int connects = world.server.count(QStringLiteral("/api/front"));
        // The 1200 ms watched here are longer than the normal reconnect delay of 900 ms, so an
        // ordinary retry would show up as an extra request.
        QVERIFY(staysFalse( // no reconnect while away
            [&] {
                return world.server.count(QStringLiteral("/api/front")) != connects;
            },
            scaledMs(1200)));
        QSignalSpy retries(player.get(), &MjpegStreamPlayerState::retryScheduled);
        player->handleApplicationState(Qt::ApplicationActive);
        // The retry is announced inside handleApplicationState(), so no waiting is needed before
        // this check.
        QCOMPARE(retries.size(), 1);
        QCOMPARE(retries.first().at(0).toInt(), 250);
        QTRY_COMPARE_WITH_TIMEOUT(world.server.count(QStringLiteral("/api/front")), connects + 1, scaledMs(3000));
    }

    void closingThePlayerEndsItsStreamAtOnce()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        auto player = makePlayer(world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() > 0, scaledMs(10000));
        // Fetched while the player still exists. The spy sits on the manager because the manager
        // is shared between players and is still there after the reset.
        QNetworkAccessManager *manager = player->networkAccessManager();
        QVERIFY(manager);
        QSignalSpy ended(manager, &QNetworkAccessManager::finished);
        player.reset();
        // Cancelled before the close returns, not on a later turn of the event loop.
        QCOMPARE(ended.size(), 1);
        // Read before the event loop runs again, since a reply given to deleteLater() lives only
        // until then.
        QCOMPARE(ended.first().at(0).value<QNetworkReply *>()->error(), QNetworkReply::OperationCanceledError);
        QTRY_COMPARE_WITH_TIMEOUT(world.server.media()->liveMjpegStreams(), 0, scaledMs(5000));
    }

    void serverGoneMidStreamAndManyPlayersLeakNothing()
    {
        auto world = std::make_unique<TestWorld>();
        QVERIFY(startPlayerWorld(*world));
        // The remainder by 5 picks when the player is closed and the remainder by 2 picks the
        // camera. Round 0 closes garage after a frame, round 1 closes front at once, round 2
        // closes garage once its request has arrived. Twenty rounds go through every pairing
        // twice.
        for (int round = 0; round < 20; ++round) {
            const QString camera = round % 2 ? QStringLiteral("front") : QStringLiteral("garage");
            // The server's count grows over all rounds, so each round compares with the value from
            // before its own player.
            const int asked = world->server.count(QStringLiteral("/api/") + camera);
            auto player = makePlayer(*world, camera);
            // Closed mid-stream, at once, or once its request reached the server.
            if (round % 5 == 0)
                QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() > 0, scaledMs(10000));
            else if (round % 5 != 1)
                QTRY_VERIFY_WITH_TIMEOUT(world->server.count(QStringLiteral("/api/") + camera) > asked, scaledMs(5000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, scaledMs(3000));
        QTRY_COMPARE_WITH_TIMEOUT(world->server.media()->liveMjpegStreams(), 0, scaledMs(3000));
        MediaNetwork::closeAllConnections(); // kept for reuse otherwise
        QTRY_COMPARE_WITH_TIMEOUT(world->server.openConnections(), 0, scaledMs(3000));

        auto player = makePlayer(*world, QStringLiteral("front"));
        QTRY_VERIFY_WITH_TIMEOUT(player->receivedFrames() > 0, scaledMs(10000));
        world->server.close(); // the server disappears mid-stream
        QTRY_VERIFY_WITH_TIMEOUT(!player->streaming(), scaledMs(5000));
        QVERIFY(player->hasPicture());
        // Destroys the player after its stream has already failed; this path, too, must leave no
        // reply open.
        player.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MediaNetwork::openReplies(), 0, scaledMs(3000));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it or
// the test does not link.
QTEST_MAIN(TestMjpegPlayer)
#include "tst_mjpegplayer.moc"
