/*
 * Tests how a camera's stream is chosen and shown, from pure functions up to running player
 * states. The first tests check URL building, the fallback chain, and which cameras the Birdseye
 * grid shows in what order and layout, without any server. The later ones start a fake server
 * world, hand its services to a state object, set the properties and call componentComplete(),
 * then poll while the event loop runs. They cover switching servers, a stream that never answers,
 * and the release of mpv handles once players are destroyed.
 */
#include "autostreamplayerstate.h"
#include "birdseyelocalgridplayerstate.h"
#include "mpvhandle.h"
#include "streamurls.h"
#include "testworld.h"
#include "timelimit.h"
#include "waits.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QtTest>

/// Stream choice, URLs, fallback and the Birdseye selection; libmpv runs without a window here.
class TestAutoStreamPlayer : public QObject
{
    Q_OBJECT

private:
    static CameraDeviceEntity camera(const QString &name) { return CameraDeviceEntity::fromServerName(name); }
    // Text that does not parse to an object gives an empty object, not a failure, so a typo in a
    // literal shows up only in the result.
    static QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

private Q_SLOTS:
    void urlsFromThePlaybackBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("hls");
        // The RTSP addresses take only the host from the base and use port 8554, while HLS keeps
        // the scheme and port of the base and asks for the "_sub" stream.
        QTest::newRow("https with port") << "https://10.1.2.3:8971"
                                         << "front"
                                         << "rtsp://10.1.2.3:8554/front"
                                         << "rtsp://10.1.2.3:8554/front_sub"
                                         << "https://10.1.2.3:8971/api/go2rtc/streams/front_sub/hls/index.m3u8";
        // The blanks around the name are trimmed before it goes into a URL, and a base without a
        // port gives an HLS address without one.
        QTest::newRow("no explicit port") << "http://nvr.local"
                                          << " front "
                                          << "rtsp://nvr.local:8554/front"
                                          << "rtsp://nvr.local:8554/front_sub"
                                          << "http://nvr.local/api/go2rtc/streams/front_sub/hls/index.m3u8";
        // Unescaped, "?" would start a query and "#" a fragment, and the server would see only "x"
        // as the name. The "_sub" suffix still lands at the end of the whole name.
        QTest::newRow("query and fragment stay in the name")
            << "http://nvr.local"
            << "x?y=1#frag"
            << "rtsp://nvr.local:8554/x%3Fy%3D1%23frag"
            << "rtsp://nvr.local:8554/x%3Fy%3D1%23frag_sub"
            << "http://nvr.local/api/go2rtc/streams/x%3Fy%3D1%23frag_sub/hls/index.m3u8";
        // With each "/" written as %2F the name stays a single path segment, so its ".." parts
        // cannot climb to another path on the server.
        QTest::newRow("slashes and dots stay one segment")
            << "http://nvr.local"
            << "a/../../config"
            << "rtsp://nvr.local:8554/a%2F..%2F..%2Fconfig"
            << "rtsp://nvr.local:8554/a%2F..%2F..%2Fconfig_sub"
            << "http://nvr.local/api/go2rtc/streams/a%2F..%2F..%2Fconfig_sub/hls/index.m3u8";
        // Empty columns mean that no URL is offered at all, as the missing optionals are read as
        // empty strings.
        QTest::newRow("no camera name") << "http://10.0.0.2:5000"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("base without host") << "not a url"
                                           << "front"
                                           << ""
                                           << ""
                                           << "";
    }

    void urlsFromThePlaybackBase()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, main);
        QFETCH(QString, sub);
        QFETCH(QString, hls);
        FrigateServerConfig config;
        config.httpsBase = base;
        // The row's base goes into the HTTPS field even when it begins with http, and the expected
        // URLs keep the scheme as written.
        config.preferHttps = true;
        const auto client = FrigateApiClient::create(config);
        CameraDeviceEntity cam = camera(QStringLiteral("x"));
        // Set directly, so the name reaches resolve() exactly as the row has it, whatever
        // fromServerName() does with a name.
        cam.frigateCamera = name;
        const StreamUrls urls = StreamUrls::resolve(client.get(), cam);
        QCOMPARE(urls.main.value_or(QString()), main);
        QCOMPARE(urls.sub.value_or(QString()), sub);
        QCOMPARE(urls.hls.value_or(QString()), hls);
        // The MJPEG address depends on the name alone: the row with a hostless base still has one,
        // the row without a name has none.
        QCOMPARE(urls.mjpeg.isEmpty(), name.trimmed().isEmpty());
        if (main.isEmpty())
            QCOMPARE(urls.urlFor(StreamMode::Main, false), urls.mjpeg); // main then opens MJPEG in libmpv
    }

    void choiceAndFallback()
    {
        FrigateServerConfig config;
        config.httpBase = QStringLiteral("http://10.1.2.3:5000");
        const auto client = FrigateApiClient::create(config);
        const StreamUrls urls = StreamUrls::resolve(client.get(), camera(QStringLiteral("front")));
        using namespace StreamMode;
        // Automatic choice lands on MJPEG for either value of the flag, although RTSP and HLS
        // addresses exist here.
        QCOMPARE(urls.pickAuto(true), Mjpeg);
        QCOMPARE(urls.pickAuto(false), Mjpeg);
        // For the Rtsp kind the flag decides between the two streams: true gives the sub stream,
        // false the main one.
        QCOMPARE(urls.urlFor(Rtsp, true), *urls.sub);
        QCOMPARE(urls.urlFor(Rtsp, false), *urls.main);
        // The chain runs Main, Sub, Hls, Mjpeg, Snapshot and ends there. Rtsp joins it at Hls, and
        // Auto has no successor because it is not a concrete kind.
        QCOMPARE(urls.fallbackAfter(Main, false), std::optional<Kind>(Sub));
        QCOMPARE(urls.fallbackAfter(Sub, false), std::optional<Kind>(Hls));
        QCOMPARE(urls.fallbackAfter(Rtsp, false), std::optional<Kind>(Hls));
        QCOMPARE(urls.fallbackAfter(Hls, false), std::optional<Kind>(Mjpeg));
        QCOMPARE(urls.fallbackAfter(Mjpeg, false), std::optional<Kind>(Snapshot));
        QCOMPARE(urls.fallbackAfter(Auto, false), std::nullopt);
        QCOMPARE(urls.fallbackAfter(Snapshot, false), std::nullopt);
        // A kind without a URL is skipped, so Sub goes straight to Mjpeg once the HLS address is
        // gone.
        StreamUrls noHls = urls;
        noHls.hls.reset();
        QCOMPARE(noHls.fallbackAfter(Sub, false), std::optional<Kind>(Mjpeg));
        QCOMPARE(StreamMode::name(Hls), QStringLiteral("hls"));
        QCOMPARE(StreamMode::fromName(QStringLiteral("snapshot")), std::optional<Kind>(Snapshot));
    }

    void birdseyeTakingPart_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("takesPart");
        QTest::newRow("false") << QByteArray(R"({"birdseye": false})") << false;
        QTest::newRow("enabled no") << QByteArray(R"({"birdseye": {"enabled": "no"}})") << false;
        // The mode is compared without regard to case or surrounding blanks.
        QTest::newRow("mode Disabled") << QByteArray(R"({"birdseye": {"mode": " Disabled "}})") << false;
        QTest::newRow("flat 0") << QByteArray(R"({"birdseye_enabled": 0})") << false;
        // Only a recognised "off" value takes a camera out; a mode of an unexpected type leaves it
        // in.
        QTest::newRow("mode object") << QByteArray(R"({"birdseye": {"mode": {"x": 1}}})") << true;
        // An explicit "enabled" outranks the mode, so "on" wins over "off".
        QTest::newRow("mode objects, enabled on")
            << QByteArray(R"({"birdseye": {"enabled": "on", "mode": "off"}})") << true;
        // Without any setting a camera takes part by default.
        QTest::newRow("nothing") << QByteArray("{}") << true;
    }

    void birdseyeTakingPart()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, takesPart);
        QCOMPARE(BirdseyeLocalGridPlayerState::takesPart(QJsonDocument::fromJson(config).object()), takesPart);
    }

    void birdseyeOrderAndLimits()
    {
        // The entry named "birdseye" stands for the composite itself and must not appear as one of
        // its cells.
        QList<CameraDeviceEntity> list { camera(QStringLiteral("birdseye")),
            camera(QStringLiteral("a")),
            camera(QStringLiteral("b")),
            camera(QStringLiteral("c")),
            camera(QStringLiteral("d")) };
        // The order may be nested or flat, a number or a numeric string. Here c has 1 and a has 2,
        // so they lead; b and d have none and follow.
        const QJsonObject config = json(R"({"cameras": {"a": {"birdseye": {"order": 2}}, "b": {},
                                      "c": {"birdseye_order": "1"}, "d": {"birdseye": {"enabled": true}}}})");
        QStringList ids;
        for (const auto &c : BirdseyeLocalGridPlayerState::visibleCameras(list, config, false))
            ids << c.id;
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(ids,
            (QStringList { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d") }));

        QList<CameraDeviceEntity> ten;
        for (int i = 0; i < 10; ++i)
            ten << camera(QStringLiteral("cam%1").arg(i));
        // The limit is nine cells, or four when the last argument is true. The first cameras are
        // kept, so cam0 to cam3 remain of the ten.
        QCOMPARE(BirdseyeLocalGridPlayerState::visibleCameras(ten, {}, false).size(), 9);
        QCOMPARE(BirdseyeLocalGridPlayerState::visibleCameras(ten, {}, true).size(), 4);
        QCOMPARE(BirdseyeLocalGridPlayerState::visibleCameras(ten, {}, true).constLast().id, QStringLiteral("cam3"));
    }

    void birdseyeLayout()
    {
        // Five cells at width 500 make two columns, and 5 / 2 rounded up gives three rows. At
        // width 600 there are three columns and so two rows.
        QCOMPARE(BirdseyeLocalGridPlayerState::columnCount(5, 500), 2);
        QCOMPARE(BirdseyeLocalGridPlayerState::rowCount(5, 2), 3);
        QCOMPARE(BirdseyeLocalGridPlayerState::columnCount(5, 600), 3);
        QCOMPARE(BirdseyeLocalGridPlayerState::rowCount(5, 3), 2);
        // A single camera gets one column, but four keep two columns even at this small width.
        QCOMPARE(BirdseyeLocalGridPlayerState::columnCount(1, 100), 1);
        QCOMPARE(BirdseyeLocalGridPlayerState::columnCount(4, 100), 2);
        // With unbounded height there is nothing to divide, so 16:9 is used. With 400 the cell is
        // 600 / 3 = 200 wide and 400 / 2 = 200 high, which gives 1.0.
        QCOMPARE(BirdseyeLocalGridPlayerState::cellAspectRatio(600, qInf(), 3, 2), 16.0 / 9.0);
        QCOMPARE(BirdseyeLocalGridPlayerState::cellAspectRatio(600, 400, 3, 2), 1.0);
    }

    void compositeFollowsTheCameraListAndTheServer()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The delay keeps the grid in its loading state long enough to be observed.
        world.server.script("GET",
            QStringLiteral("/api/config"),
            FakeResponse::json(world.server.config()).withDelay(600),
            1); // the list arrives late
        BirdseyeLocalGridPlayerState grid;
        grid.setServices(&world.services());
        grid.setThumbnail(true);
        grid.componentComplete();
        // Checked before control returns to the event loop, so the delayed answer cannot have been
        // handled yet.
        QCOMPARE(grid.view(), BirdseyeLocalGridPlayerState::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(grid.view(), BirdseyeLocalGridPlayerState::Grid, scaledMs(10000));
        QStringList ids;
        for (const QVariant &cell : grid.cells())
            ids << cell.toMap().value(QStringLiteral("id")).toString();
        QCOMPARE(ids, (QStringList { "front", "garage", "yard" }));

        // Another server with other cameras: the composite shows those.
        FakeFrigateServer second;
        second.setCameras({ QStringLiteral("porch"), QStringLiteral("drive") });
        QVERIFY(second.listen(world.server.address()));
        FrigateServerConfig config = world.config();
        config.httpBase = second.baseUrl().toString();
        QVERIFY(world.useConfig(config));
        world.services().invalidateAfterServerEdit();
        // The view alone proves nothing, since it was already Grid for the first server. The URL
        // of the first cell shows that the cells belong to the second one; value(0) gives an empty
        // variant while there are none.
        QTRY_VERIFY_WITH_TIMEOUT(grid.view() == BirdseyeLocalGridPlayerState::Grid
                && grid.cells()
                       .value(0)
                       .toMap()
                       .value(QStringLiteral("url"))
                       .toString()
                       .startsWith(second.baseUrl().toString()),
            scaledMs(10000));
        ids.clear();
        for (const QVariant &cell : grid.cells())
            ids << cell.toMap().value(QStringLiteral("id")).toString();
        // The cameras were given as porch, drive, and the grid lists them sorted.
        QCOMPARE(ids, (QStringList { "drive", "porch" }));
    }

    void birdseyeEntryAlwaysShowsTheComposite()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        AutoStreamPlayerState state;
        state.setServices(&world.services());
        CameraDeviceEntity entry = camera(QStringLiteral("x"));
        // The different case and the trailing blank must not hide that this is the Birdseye entry.
        entry.id = QStringLiteral("BirdsEye ");
        state.setCamera(entry);
        // A requested mode would normally pick a stream, but for this entry the composite takes
        // precedence.
        state.setRequestedMode(StreamMode::Main);
        state.componentComplete();
        QCOMPARE(state.view(), AutoStreamPlayerState::Birdseye);
        QCOMPARE(state.innerIdentity(), QStringLiteral("birdseye-local-grid-BirdsEye false"));
    }

    void thumbnailWithoutModeShowsMjpegAndKeepsItsKind()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        AutoStreamPlayerState state;
        state.setServices(&world.services());
        state.setCamera(camera(QStringLiteral("front")));
        state.setThumbnail(true);
        state.setRequestedMode(StreamMode::Snapshot);
        state.componentComplete();
        QTRY_COMPARE(state.view(), AutoStreamPlayerState::Snapshot);
        // A value of -1 withdraws the request. The thumbnail then goes to MJPEG in the same call,
        // without waiting, while mode() still reports the snapshot kind it had.
        state.setRequestedMode(-1); // the page on top closed
        QCOMPARE(state.view(), AutoStreamPlayerState::ThumbMjpeg);
        QCOMPARE(state.mode(), StreamMode::Snapshot);
        // Neither a snapshot nor an MJPEG thumbnail may hold a video controller.
        QCOMPARE(state.videoController(), nullptr);
    }

    // No test sets the open limit here: a stream that never answers is given up after the
    // default 10 s and the next kind is tried, long before mpv's own 60 s network timeout.
    void defaultOpenLimitEndsAStalledOpen()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // Shared ownership lets the route handler keep using the list for as long as the server
        // holds the handler. QPointer turns null if a socket is deleted.
        auto stalled = std::make_shared<QList<QPointer<QTcpSocket>>>();
        world.server.streamRoute("GET",
            QStringLiteral("/api/go2rtc/streams/front_sub/hls/index.m3u8"),
            [stalled](const FakeRequest &, QTcpSocket *socket) {
                *stalled << socket; // and never a byte
            });
        const double stretch = TimeLimit::stretch();
        // Without stretching, the limit is exactly the 10 s that the expected warning names. The
        // guard puts the old factor back even when a check returns early, so later tests are not
        // affected.
        TimeLimit::setStretch(1.0);
        const auto restore = qScopeGuard([stretch] {
            TimeLimit::setStretch(stretch);
        });
        // Has to be registered before the warning is logged. The test also fails if the message
        // never comes, so this line proves that the time limit ended the attempt.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("live: .* failed for .*: timed out after 10 s$")));
        AutoStreamPlayerState state;
        state.setServices(&world.services());
        state.setCamera(camera(QStringLiteral("front")));
        state.setRequestedMode(StreamMode::Hls);
        state.componentComplete();
        QTRY_VERIFY(state.videoController() != nullptr);
        state.videoController()->setVideoOutputReady(); // what the video item does once it draws
        // Makes sure the HLS request really reached the silent route; otherwise a fallback could
        // have some other cause.
        QTRY_VERIFY_WITH_TIMEOUT(!stalled->isEmpty(), scaledMs(10000));
        // MJPEG is the kind after HLS in the fallback chain. The wait leaves room beyond the 10 s
        // limit.
        QTRY_COMPARE_WITH_TIMEOUT(state.mode(), StreamMode::Mjpeg, scaledMs(30000));
    }

    void openingAndClosingManyVideoPlayersLeaksNoMpv()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // Twelve rounds cover every pairing of the 3-round mode cycle with the 4-round turn cycle.
        // Round 7, for example, opens front as Main and closes it after 3 turns.
        for (int round = 0; round < 12; ++round) {
            // Owned by the loop body, so the player is destroyed at the end of each round,
            // whatever state its opening has reached.
            auto state = std::make_unique<AutoStreamPlayerState>();
            state->setServices(&world.services());
            state->setCamera(camera(round % 2 ? QStringLiteral("front") : QStringLiteral("garage")));
            state->setRequestedMode(round % 3 == 0 ? StreamMode::Hls : StreamMode::Main);
            state->componentComplete();
            // Waits until the controller exists, so each round has a video player to tear down.
            QTRY_VERIFY(state->videoController() != nullptr);
            // Closed at once, or after a few turns of mpv's queued events.
            for (int turn = 0; turn < round % 4; ++turn)
                QVERIFY(runQueuedWork());
        }
        // Polls because a handle may be released some time after its player. The expected count is
        // zero, so a handle left over from an earlier test would fail here too.
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(10000));
    }
};

QTEST_MAIN(TestAutoStreamPlayer)
#include "tst_autostreamplayer.moc"
