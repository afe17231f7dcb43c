/*
 * Builds QML windows around AutoStreamPlayer, feeds them from a fake HTTP server and a local RTSP
 * source, and checks both what the player state reports and what reaches the screen. A test starts
 * a TestWorld, adjusts the server's replies, media faults or camera configuration, then loads a
 * scene and polls with time limits until the player settles. The server is prepared first because
 * a player may start loading as soon as its window exists. Timings, logging rules and the message
 * handler are process-wide, so a test that changes them for itself restores them through a scope
 * guard. The counters of live mpv handles and render contexts are process-wide too, so a window
 * left open would disturb the exact counts other tests expect.
 */
#include "applocalizations.h"
#include "autostreamplayerstate.h"
#include "fakemedia.h"
#include "httpsnapshotplayerstate.h"
#include "localecontroller.h"
#include "mjpegstreamplayerstate.h"
#include "mpvhandle.h"
#include "mpvvideoitem.h"
#include "preferences.h"
#include "rtsptestsource.h"
#include "testworld.h"
#include "waits.h"

#include <QDir>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <clocale>
#include <memory>

namespace
{

// The tile positions are repeated as pixel rectangles in fourPlayersAndTheComposite, so move them
// in both places. The last player gets no mode: its camera, named birdseye, is what selects the
// composite.
const char *kScene = R"(
import QtQuick
import App

Window {
    id: root
    required property AppServices services
    required property cameraDeviceEntity rtspCamera
    required property cameraDeviceEntity hlsCamera
    required property cameraDeviceEntity mjpegCamera
    required property cameraDeviceEntity snapshotCamera
    required property cameraDeviceEntity birdseyeCamera
    width: 1290; height: 740; visible: true; color: "#202020"
    AutoStreamPlayer { objectName: "rtsp"; x: 5; y: 5; width: 420; height: 360; services: root.services; camera: root.rtspCamera; mode: StreamMode.Main }
    AutoStreamPlayer { objectName: "hls"; x: 430; y: 5; width: 420; height: 360; services: root.services; camera: root.hlsCamera; mode: StreamMode.Hls }
    AutoStreamPlayer { objectName: "mjpeg"; x: 855; y: 5; width: 420; height: 360; services: root.services; camera: root.mjpegCamera; mode: StreamMode.Mjpeg }
    AutoStreamPlayer { objectName: "snapshot"; x: 5; y: 370; width: 420; height: 360; services: root.services; camera: root.snapshotCamera; mode: StreamMode.Snapshot }
    AutoStreamPlayer { objectName: "birdseye"; x: 430; y: 370; width: 640; height: 360; services: root.services; camera: root.birdseyeCamera }
}
)";

// Encodes a 60 s, 320x240 H.264 clip for the RTSP source. The result is false when ffmpeg cannot
// be started, runs longer than a minute or exits with an error. A key frame at least every 25
// frames, one second here, gives a client that joins midway a point to start decoding from.
bool makeClip(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-y"),
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=duration=60:size=320x240:rate=25"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-g"),
            QStringLiteral("25"),
            path });
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

/// Share of clearly non-black pixels in a region of the shot.
double litShare(const QImage &shot, const QRect &area)
{
    // Samples every fourth pixel in both directions, so a 420x360 tile gives 105 x 90 = 9450
    // samples. The area is in image pixels, which match scene coordinates at a device pixel ratio
    // of 1.
    int lit = 0, all = 0;
    for (int y = area.top(); y < area.bottom(); y += 4) {
        for (int x = area.left(); x < area.right(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            // The scene background #202020 sums to 3 x 32 = 96, below the limit of 120, so a tile
            // that draws nothing counts as dark.
            lit += c.red() + c.green() + c.blue() > 120;
            ++all;
        }
    }
    // An area too small to hold a sample counts as dark instead of dividing by zero.
    return all ? double(lit) / all : 0;
}

// Scene finds the player by its object name "player", and passes exactly the three required
// properties declared here. The mode is a plain int, which lets a test pass -1 as well as a
// StreamMode value.
const char *kOnePlayer = R"(
import QtQuick
import App
Window {
    id: root
    required property AppServices services
    required property cameraDeviceEntity cam
    required property int mode
    width: 400; height: 300; visible: true
    AutoStreamPlayer { objectName: "player"; anchors.fill: parent; services: root.services; camera: root.cam; mode: root.mode }
})";

// Two tiles in a view that shows one at a time.
const char *kScrolledTiles = R"(
import QtQuick
import App
Window {
    id: root
    required property AppServices services
    required property cameraDeviceEntity cam
    required property int mode
    width: 400; height: 300; visible: true
    Flickable {
        objectName: "flick"
        anchors.fill: parent
        contentHeight: 700
        AutoStreamPlayer { objectName: "top"; y: 0; width: 400; height: 300; services: root.services; camera: root.cam; mode: root.mode }
        AutoStreamPlayer { objectName: "bottom"; y: 400; width: 400; height: 300; services: root.services; camera: root.cam; mode: root.mode }
    }
})";

// A snapshot player whose fetches fail (Retry) beside a loading overlay (Connecting…).
const char *kTextsScene = R"(
import QtQuick
import App
Window {
    id: root
    required property AppServices services
    required property cameraDeviceEntity cam
    required property int mode
    width: 800; height: 300; visible: true
    AutoStreamPlayer { objectName: "player"; x: 0; width: 400; height: 300; services: root.services; camera: root.cam; mode: root.mode }
    LoadingOverlay { x: 400; width: 400; height: 300 }
})";

/// Every item under `item`, in the scene as drawn (Loader and Repeater items included).
QList<QQuickItem *> itemsUnder(QQuickItem *item)
{
    // Walks the visual tree depth first, each parent before its children, and leaves out the
    // starting item, which must not be null. A search by QObject parent, as findChild does, can
    // miss items that a Loader or Repeater created.
    QList<QQuickItem *> out;
    for (QQuickItem *child : item->childItems())
        out << child << itemsUnder(child);
    return out;
}

/// Makes the fake server's media now, so that no player's time limit runs while ffmpeg works.
bool makeMedia(const TestWorld &world)
{
    // The getters are called for their side effect, and an empty result means that the media could
    // not be made. The chain stops at the first failure.
    FakeMedia *media = world.server.media();
    return !media->hlsDir().isEmpty() && !media->mjpegFrame(0).isEmpty() && !media->latestFrame(0, 0).isEmpty();
}

/// One window built from `qml` with the world's services, a camera and a requested mode.
struct Scene {
    // Blocks until the window is exposed or the wait runs out. If the media or the QML fails, root
    // stays null and error holds the reason, so tests check root before they use the accessors.
    // The world must outlive the scene, because the QML holds a pointer to its services.
    Scene(TestWorld &world, const char *qml, int mode, const QString &camera = QStringLiteral("front"))
    {
        if (!makeMedia(world)) {
            error = QStringLiteral("ffmpeg could not make the media");
            return;
        }
        // Lets "import App" find the module that is embedded in the resources under this prefix.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("scene.qml")));
        // Required properties have to be given at creation, otherwise the component refuses to
        // create the window. Every scene text used here therefore declares services, cam and mode.
        root.reset(component.createWithInitialProperties(
            { { QStringLiteral("services"), QVariant::fromValue(&world.services()) },
                { QStringLiteral("cam"), QVariant::fromValue(CameraDeviceEntity::fromServerName(camera)) },
                { QStringLiteral("mode"), mode } }));
        // Empty after a successful creation, so error then stays empty unless the window fails to
        // be exposed.
        error = component.errorString();
        if (root && !QTest::qWaitForWindowExposed(window(), scaledMs(5000)))
            error = QStringLiteral("window not exposed");
    }
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(root.get()); }
    AutoStreamPlayerState *state() const
    {
        // Needs a created root with an item named "player"; kScrolledTiles has none, so its test
        // looks up the states by tile name instead.
        return root->findChild<QQuickItem *>(QStringLiteral("player"))
            ->property("playerState")
            .value<AutoStreamPlayerState *>();
    }
    /// The state of the inner player the view shows now, when it is a T.
    template<typename T>
    T *inner() const
    {
        // Looked up afresh on each call because the player replaces its inner item when it falls
        // back to another kind. The result is null when there is no inner item or when its state
        // is not a T, so callers can poll until the expected type appears.
        auto *item = root->findChild<QQuickItem *>(QStringLiteral("player"))->property("inner").value<QObject *>();
        return item ? item->property("playerState").value<T *>() : nullptr;
    }

    // Declared before root so that it is destroyed after it: the window's objects must be gone
    // before their engine.
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QString error;
};

} // namespace

/// Four players and the Birdseye composite in a real window: every one shows the test pattern.
class TestPlayerScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // libmpv refuses to create a handle unless the numeric locale is "C", and on Unix the Qt
        // application object takes the locale from the environment.
        std::setlocale(LC_NUMERIC, "C");
        // A loaded machine may need longer than the application's 10 s; failures here come fast.
        AutoStreamPlayerState::setOpenLimitMs(60000);
    }

    // Runs the five tiles of kScene at once and checks them in stages: the video players' state
    // and rendered frames, the kind or view of each player, then the pixels of one window shot.
    // The end of the test checks that closing the window frees all mpv resources.
    void fourPlayersAndTheComposite()
    {
        std::setlocale(LC_NUMERIC, "C");
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        world.server.setCameras(
            { QStringLiteral("front"), QStringLiteral("garage"), QStringLiteral("yard"), QStringLiteral("porch") });
        QJsonObject config = world.server.config();
        QJsonObject cams = config.value(QStringLiteral("cameras")).toObject();
        // The fragment is wrapped in an array so that it parses as a document and its first
        // element is the value to insert. QJsonObject hands out copies, so the changed camera goes
        // back into cams here, cams into config below, and config into the server.
        const auto patch = [&](const QString &name, const char *birdseye) {
            QJsonObject c = cams.value(name).toObject();
            c.insert(QStringLiteral("birdseye"),
                QJsonDocument::fromJson(QByteArray("[") + birdseye + "]").array().at(0));
            cams.insert(name, c);
        };
        // Porch keeps its default entry. With garage disabled, three cameras remain for the
        // composite, which is the number of cells awaited below.
        patch(QStringLiteral("front"), R"({"order": 2})");
        patch(QStringLiteral("garage"), R"({"enabled": false})");
        patch(QStringLiteral("yard"), R"({"order": 1})");
        config.insert(QStringLiteral("cameras"), cams);
        world.server.setConfig(config);

        // Done before the window opens, since this test builds its own engine and does not go
        // through Scene, which would have done it.
        QVERIFY(makeMedia(world));
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(makeClip(clip));
        RtspTestSource rtsp;
        // The world's hold on the RTSP port has to end before the source can listen on 8554.
        world.rtspPort.release();
        // Both the main and the sub path are served, so a player that wrongly fell back from main
        // to sub would still play. The later check of kind() is what tells the two apart.
        QVERIFY(rtsp.start(world.server.address().toString().toStdString(),
            8554,
            { "/front", "/front_sub" },
            clip.toStdString()));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("scene.qml")));
        QVariantMap props;
        props.insert(QStringLiteral("services"), QVariant::fromValue(&world.services()));
        props.insert(QStringLiteral("rtspCamera"),
            QVariant::fromValue(CameraDeviceEntity::fromServerName(QStringLiteral("front"))));
        props.insert(QStringLiteral("hlsCamera"),
            QVariant::fromValue(CameraDeviceEntity::fromServerName(QStringLiteral("garage"))));
        props.insert(QStringLiteral("mjpegCamera"),
            QVariant::fromValue(CameraDeviceEntity::fromServerName(QStringLiteral("yard"))));
        props.insert(QStringLiteral("snapshotCamera"),
            QVariant::fromValue(CameraDeviceEntity::fromServerName(QStringLiteral("porch"))));
        props.insert(QStringLiteral("birdseyeCamera"),
            QVariant::fromValue(CameraDeviceEntity::fromServerName(QStringLiteral("birdseye"))));
        // Separates errors in the QML text from errors while the objects are created.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> root(component.createWithInitialProperties(props));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, scaledMs(5000)));

        // Gives null for an unknown name, which the callers can verify instead of crashing.
        const auto stateOf = [&](const char *name) {
            auto *player = root->findChild<QQuickItem *>(QString::fromLatin1(name));
            return player ? player->property("playerState").value<AutoStreamPlayerState *>() : nullptr;
        };
        for (const char *video : { "rtsp", "hls" }) {
            AutoStreamPlayerState *state = stateOf(video);
            QVERIFY(state);
            // Both videos load at the same time, so the second wait starts with whatever time the
            // first one took already gained.
            QTRY_VERIFY_WITH_TIMEOUT(state->videoVisible(), scaledMs(20000));
            QVERIFY(state->videoController());
            // The tile measures 420x360, so 320x240 can only come from the stream itself.
            QCOMPARE(state->videoController()->videoWidth(), 320);
            QCOMPARE(state->videoController()->videoHeight(), 240);
            auto *item = root->findChild<QQuickItem *>(QString::fromLatin1(video))->findChild<MpvVideoItem *>();
            QVERIFY(item);
            // The state alone does not prove that anything was drawn. Several rendered frames show
            // that the video moves through the scene graph.
            QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 3, scaledMs(10000));
        }
        // Checked once the videos play: a player that reached a picture through a fallback would
        // pass the waits above but fail here.
        QCOMPARE(stateOf("rtsp")->kind(), StreamMode::Main);
        QCOMPARE(stateOf("hls")->kind(), StreamMode::Hls);
        QCOMPARE(stateOf("mjpeg")->view(), AutoStreamPlayerState::Mjpeg);
        QCOMPARE(stateOf("snapshot")->view(), AutoStreamPlayerState::Snapshot);
        QCOMPARE(stateOf("birdseye")->view(), AutoStreamPlayerState::Birdseye);
        QTRY_VERIFY_WITH_TIMEOUT(world.server.count(QStringLiteral("/api/porch/latest.jpg")) > 1, scaledMs(10000));
        // Every cell of the composite has its picture.
        const auto birdseyeCells = [&] {
            int shown = 0;
            // Items without a playerState, or with one of another type, convert to null and are
            // skipped. Only snapshot players that already hold a picture count.
            for (auto *cell : itemsUnder(root->findChild<QQuickItem *>(QStringLiteral("birdseye")))) {
                if (auto *s = cell->property("playerState").value<HttpSnapshotPlayerState *>(); s && s->hasPicture())
                    ++shown;
            }
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(birdseyeCells(), 3, scaledMs(10000));
        // Having a picture and having drawn it are different moments, so the window is grabbed
        // again on each poll until more than half of the tile is lit.
        QTRY_VERIFY_WITH_TIMEOUT(stateOf("snapshot") && litShare(window->grabWindow(), { 5, 370, 420, 360 }) > 0.5,
            scaledMs(10000));

        // One shot serves all the pixel checks below. It is saved before them, so a failed check
        // leaves the picture to look at.
        const QImage shot = window->grabWindow();
        const QString png = QStringLiteral(TEST_BUILD_DIR) + QStringLiteral("/players.png");
        QVERIFY(shot.save(png));
        qInfo() << "screenshot:" << png;
        // The first four tiles of kScene. The composite is judged by colour instead, because its
        // cells must also be in the right order.
        const QList<QRect> tiles { { 5, 5, 420, 360 },
            { 430, 5, 420, 360 },
            { 855, 5, 420, 360 },
            { 5, 370, 420, 360 } };
        for (const QRect &tile : tiles)
            QVERIFY2(litShare(shot, tile) > 0.5,
                qPrintable(QStringLiteral("tile %1,%2 is dark").arg(tile.x()).arg(tile.y())));

        // Birdseye: yard (order 1), front (order 2), then porch; garage takes no part.
        const QRect grid(430, 370, 640, 360);
        // The 640x360 grid holds cells of 320x180. The points lie in the middle of a cell, 12
        // pixels below its top: (590, 382) and (910, 382) in the first row, (590, 562) in the
        // second, which starts at y = 550. The colour of the band there tells which camera fills
        // the cell.
        const QList<std::pair<QPoint, QColor>> bands { { { grid.x() + 160, grid.y() + 12 }, Qt::blue },
            { { grid.x() + 480, grid.y() + 12 }, Qt::red },
            { { grid.x() + 160, grid.y() + 192 }, Qt::yellow } };
        for (const auto &[point, expected] : bands) {
            const QColor c = shot.pixelColor(point);
            // Sum of the channel differences, with room for compression and scaling. A pixel (20,
            // 10, 230) is 20 + 10 + 25 = 55 from blue and passes, while red and yellow are 255
            // apart and cannot be mistaken for each other.
            const int distance =
                qAbs(c.red() - expected.red()) + qAbs(c.green() - expected.green()) + qAbs(c.blue() - expected.blue());
            QVERIFY2(distance < 120,
                qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name()).arg(point.x()).arg(point.y())));
        }

        // The window goes while its engine still exists. Handles and render contexts may be freed
        // a little later, hence the polling for zero.
        root.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(10000));
        QTRY_COMPARE_WITH_TIMEOUT(MpvVideoItem::liveRenderContexts(), 0, scaledMs(10000));
    }

    /// An RTSP stream that stops, as its source goes away: the view opens it again with growing
    /// waits and plays again while the source is back; once its reconnects are spent it says
    /// that the camera is offline, and Retry plays it again.
    void aStoppedRtspStreamReconnectsThenSaysOffline()
    {
        std::setlocale(LC_NUMERIC, "C");
        // The first value is the stall limit, the second the first reconnect wait. Both are set
        // before the scene exists so that the player works with the short times from the start.
        AutoStreamPlayerState::setReconnectTiming(scaledMs(3000), 200);
        // A failing QVERIFY returns from the function at once, so only a guard restores the
        // defaults in every case.
        const auto restore = qScopeGuard([] {
            AutoStreamPlayerState::setReconnectTiming(AutoStreamPlayerState::kStallLimitMs,
                AutoStreamPlayerState::kReconnectFirstMs);
        });
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        world.rtspPort.release();
        const std::string address = world.server.address().toString().toStdString();
        // Held by pointer because destroying the source is how the test makes the stream stop.
        auto rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/front", "/front_sub" }));
        Scene scene(world, kOnePlayer, StreamMode::Main);
        QVERIFY2(scene.root, qPrintable(scene.error));
        AutoStreamPlayerState *state = scene.state();
        QTRY_VERIFY_WITH_TIMEOUT(state->videoVisible(), scaledMs(30000));
        QVERIFY(!state->stalled());
        int opens = 0;
        // The signal also comes when a controller is dropped, which adds nothing. Connected after
        // the first picture, so the initial opening is not counted.
        connect(state, &AutoStreamPlayerState::videoControllerChanged, this, [&] {
            opens += state->videoController() != nullptr;
        });

        // Stopped and back: the view plays again by itself.
        rtsp.reset();
        // Waiting for an opening as well as the stall proves that the view tried again while the
        // source was still gone.
        QTRY_VERIFY_WITH_TIMEOUT(state->stalled() && opens > 0, scaledMs(30000));
        rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/front", "/front_sub" }));
        QTRY_VERIFY_WITH_TIMEOUT(state->videoVisible() && !state->stalled(), scaledMs(30000));
        QCOMPARE(state->kind(), StreamMode::Main);

        // Stopped for good: after its reconnects it is offline, and says so.
        opens = 0;
        rtsp.reset();
        QTRY_VERIFY_WITH_TIMEOUT(state->offline(), scaledMs(60000));
        // The first outage already used at least one attempt, yet the full limit is spent here, so
        // playing again must have given the attempts back. The kind below is still Main: a stream
        // that had played is not replaced by another kind.
        QCOMPARE(opens, AutoStreamPlayerState::kReconnectLimit);
        QCOMPARE(state->view(), AutoStreamPlayerState::Failed);
        QCOMPARE(state->kind(), StreamMode::Main);
        auto *card = scene.root->findChild<QQuickItem *>(QStringLiteral("liveError"));
        QVERIFY(card && card->isVisible());
        // The snapshot players' words for pictures that stopped, not an open failure.
        QCOMPARE(card->property("title").toString(), qtTrId("player.stale"));

        // Retry, with the source back, plays.
        rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/front", "/front_sub" }));
        // Emits the card's signal as its button would. The source is started first, so the new
        // attempt has something to open.
        QMetaObject::invokeMethod(card, "retryClicked");
        QTRY_VERIFY_WITH_TIMEOUT(state->videoVisible() && !state->offline(), scaledMs(30000));
        scene.root.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(10000));
    }

    // Makes each better source fail in turn and records the kinds the view passes through, then
    // checks that failing MJPEG requests do not push it further.
    void fullViewFallsBackToMjpegAndStaysThere()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The front camera's HLS stream goes by the name of its sub stream, so this is the entry
        // that makes HLS fail.
        world.server.media()->setHlsMissing({ QStringLiteral("front_sub") });
        world.server.media()->setMjpegFault(FakeMedia::MjpegFault::NotFoundHtml);
        Scene scene(world, kOnePlayer, StreamMode::Main);
        QVERIFY2(scene.root, qPrintable(scene.error));
        AutoStreamPlayerState *state = scene.state();
        // Starts with the requested kind and adds one only when it differs from the last, because
        // the view can change without a change of kind.
        QList<StreamMode::Kind> kinds { state->kind() };
        connect(state, &AutoStreamPlayerState::viewChanged, this, [&] {
            if (kinds.constLast() != state->kind())
                kinds << state->kind();
        });
        // No RTSP source listens and the relay has no HLS: main, sub, hls, then MJPEG, whose
        // failures stay inside the MJPEG player: it reconnects and the view never moves on.
        QTRY_COMPARE_WITH_TIMEOUT(state->kind(), StreamMode::Mjpeg, scaledMs(60000));
        // Two more requests after the fallback show that the MJPEG player itself keeps trying.
        const int attempts = world.server.count(QStringLiteral("/api/front"));
        QTRY_VERIFY_WITH_TIMEOUT(world.server.count(QStringLiteral("/api/front")) >= attempts + 2, scaledMs(15000));
        QCOMPARE(kinds,
            (QList<StreamMode::Kind> { StreamMode::Main, StreamMode::Sub, StreamMode::Hls, StreamMode::Mjpeg }));
        QCOMPARE(state->view(), AutoStreamPlayerState::Mjpeg);
        QCOMPARE(state->error(), QString());
        // The window is still open here, so the failed main, sub and HLS attempts must have
        // released their handles themselves.
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(5000));
    }

    void oneServiceUnavailableKeepsTheLiveView()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The last argument limits the reply to one use: the first request gets the 503, the
        // second reaches the normal stream.
        world.server.script("GET", QStringLiteral("/api/front"), FakeResponse::bytes("busy", "text/plain", 503), 1);
        Scene scene(world, kOnePlayer, -1);
        QVERIFY2(scene.root, qPrintable(scene.error));
        AutoStreamPlayerState *state = scene.state();
        auto *mjpeg = scene.inner<MjpegStreamPlayerState>();
        // The inner player is fetched again on every poll, since a pointer taken earlier may
        // belong to a player that has been replaced.
        QTRY_VERIFY_WITH_TIMEOUT((mjpeg = scene.inner<MjpegStreamPlayerState>()) && mjpeg->receivedFrames() > 0,
            scaledMs(15000));
        QCOMPARE(world.server.count(QStringLiteral("/api/front")), 2); // the 503, then the stream
        QCOMPARE(state->view(), AutoStreamPlayerState::Mjpeg);
        // A single still requested would mean that the view had gone to snapshots, or shown one,
        // because of the brief refusal.
        QCOMPARE(world.server.count(QStringLiteral("/api/front/latest.jpg")), 0);
    }

    /// The line that says a live picture is on screen (it ends the start-up benchmark) comes
    /// after the window frame that drew it, not when the picture reached the player.
    void firstPictureIsReportedOnceItsFrameIsDrawn()
    {
        // The message handler must be a plain function, so its lambda can capture nothing and
        // reaches these values as statics. They are atomic because log lines and frame swaps can
        // come from the render thread, and are reset because statics outlive a run of the test.
        static std::atomic<int> swaps { 0 };
        static std::atomic<int> takenAt { -1 };
        static std::atomic<int> drawnAt { -1 };
        swaps = 0;
        takenAt = -1;
        drawnAt = -1;
        static QtMessageHandler previous = nullptr;
        // Each of the two awaited lines is stamped with the number of frames swapped so far and
        // goes no further; all other messages pass on to the handler that was installed before.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (text.contains(QLatin1String("mjpeg: first frame shown")))
                takenAt = swaps.load();
            else if (text.contains(QLatin1String("picture: first frame drawn")))
                drawnAt = swaps.load();
            else if (previous)
                previous(type, context, text);
        });
        // The two lines are debug output of this category, so it is enabled before the scene can
        // produce them.
        QLoggingCategory::setFilterRules(QStringLiteral("app.frames.debug=true"));
        const auto restore = qScopeGuard([] {
            QLoggingCategory::setFilterRules(QString());
            qInstallMessageHandler(previous);
        });
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // The view falls back to the MJPEG stream, whose picture a FrameView draws.
        world.server.script("GET", QStringLiteral("/api/front"), FakeResponse::bytes("busy", "text/plain", 503), 1);
        Scene scene(world, kOnePlayer, -1);
        QVERIFY2(scene.root, qPrintable(scene.error));
        // Counted before the view's own watch of the swaps is made, so a frame counts before its line.
        QObject::connect(
            scene.window(),
            &QQuickWindow::frameSwapped,
            scene.window(),
            [] {
                // A direct connection runs this in the thread that swaps, before the signal
                // returns. A queued one could count the frame after its line was logged.
                ++swaps;
            },
            Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(drawnAt >= 0, scaledMs(15000));
        QVERIFY(takenAt >= 0);
        // A picture taken after 4 swaps and drawn by the next frame gives 4 and 5. A line written
        // on arrival would give 4 and 4 and fail.
        QVERIFY2(drawnAt > takenAt, qPrintable(QStringLiteral("%1 %2").arg(takenAt.load()).arg(drawnAt.load())));
    }

    void fallenBackViewTriesItsOwnKindAgain()
    {
        // Shortened before the scene is built, so that the return to HLS comes within the test's
        // time limits.
        AutoStreamPlayerState::setBetterSourceRetryMs(1500);
        const auto restore = qScopeGuard([] {
            AutoStreamPlayerState::setBetterSourceRetryMs(AutoStreamPlayerState::kBetterSourceRetryMs);
        });
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        world.server.media()->setHlsMissing({ QStringLiteral("front_sub") });
        Scene scene(world, kOnePlayer, StreamMode::Hls);
        QVERIFY2(scene.root, qPrintable(scene.error));
        AutoStreamPlayerState *state = scene.state();
        QTRY_COMPARE_WITH_TIMEOUT(state->kind(), StreamMode::Mjpeg, scaledMs(30000));
        // The return is triggered by an arriving picture, so MJPEG must be delivering before the
        // HLS stream is restored.
        QTRY_VERIFY_WITH_TIMEOUT(scene.inner<MjpegStreamPlayerState>()
                && scene.inner<MjpegStreamPlayerState>()->receivedFrames() > 0,
            scaledMs(10000));
        // The relay has its stream again: the next picture after the interval brings HLS back.
        world.server.media()->setHlsMissing({});
        QTRY_COMPARE_WITH_TIMEOUT(state->kind(), StreamMode::Hls, scaledMs(20000));
        // The kind changes as soon as HLS is tried again; only visible video shows that the
        // attempt succeeded.
        QTRY_VERIFY_WITH_TIMEOUT(state->videoVisible(), scaledMs(30000));
    }

    // The cover is a snapshot player that fills the time until the video shows. Once hidden it
    // must stop polling, which is checked through the server's request count.
    void hiddenCoverSendsNoRequest()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        Scene scene(world, kOnePlayer, StreamMode::Hls, QStringLiteral("garage"));
        QVERIFY2(scene.root, qPrintable(scene.error));
        AutoStreamPlayerState *state = scene.state();
        QTRY_VERIFY_WITH_TIMEOUT(state->videoVisible(), scaledMs(30000));
        auto *cover = scene.root->findChild<QQuickItem *>(QStringLiteral("coverPlayer"));
        QVERIFY(cover);
        QTRY_VERIFY(!cover->property("playerState").value<HttpSnapshotPlayerState *>()->active());
        auto *video = scene.root->findChild<MpvVideoItem *>();
        QVERIFY(video);
        // A picture asked for just before the video showed may still be on its way: counted from
        // one cover interval later.
        int frames = video->renderedFrames();
        // 50 drawn frames stand for one cover interval, and 150 below for three. Counting frames
        // also proves that the video goes on playing during the wait.
        QTRY_VERIFY_WITH_TIMEOUT(video->renderedFrames() >= frames + 50, scaledMs(30000));
        // The baseline is taken only after that interval, so a late request cannot be mistaken for
        // polling. The count must then stay exactly the same.
        const int stills = world.server.count(QStringLiteral("/api/garage/latest.jpg"));
        // Three cover intervals of playing video, counted in frames drawn rather than in sleep.
        frames = video->renderedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(video->renderedFrames() >= frames + 150, scaledMs(30000));
        QCOMPARE(world.server.count(QStringLiteral("/api/garage/latest.jpg")), stills);
    }

    void offScreenTileHoldsNoMpvHandle()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        Scene scene(world, kScrolledTiles, StreamMode::Hls, QStringLiteral("garage"));
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto stateOf = [&](const char *name) {
            return scene.root->findChild<QQuickItem *>(QString::fromLatin1(name))
                ->property("playerState")
                .value<AutoStreamPlayerState *>();
        };
        QTRY_VERIFY_WITH_TIMEOUT(stateOf("top")->videoVisible(), scaledMs(30000));
        QCOMPARE(stateOf("bottom")->videoController(), nullptr);
        // One handle for two tiles: the lower one starts at y = 400, outside the 300 high view,
        // and has opened nothing.
        QCOMPARE(MpvHandle::liveCount(), 1);
        // Scrolled down: the lower tile plays, the upper one lets go of its player.
        auto *flick = scene.root->findChild<QQuickItem *>(QStringLiteral("flick"));
        // The furthest scroll position, 700 - 300 = 400. The view then covers 400 to 700, exactly
        // the lower tile, and the upper one is wholly outside.
        flick->setProperty("contentY", 400);
        QTRY_VERIFY_WITH_TIMEOUT(stateOf("bottom")->videoVisible(), scaledMs(30000));
        QCOMPARE(stateOf("top")->videoController(), nullptr);
        // Polled because the upper tile's handle may outlive its controller for a moment.
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 1, scaledMs(5000));
    }

    void picturesUnderTheSceneGraph()
    {
        // Run under OpenGL here and under the software renderer by the second registration.
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // Snapshot mode involves no video item, so the same check can run under either renderer.
        Scene scene(world, kOnePlayer, StreamMode::Snapshot);
        QVERIFY2(scene.root, qPrintable(scene.error));
        // Waiting for the picture and for its pixels separately tells a failed fetch from a failed
        // drawing.
        QTRY_VERIFY_WITH_TIMEOUT(scene.inner<HttpSnapshotPlayerState>()
                && scene.inner<HttpSnapshotPlayerState>()->hasPicture(),
            scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(litShare(scene.window()->grabWindow(), QRect(0, 0, 400, 300)) > 0.5, scaledMs(5000));
    }

    void serverTextIsShownAsPlainText()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // Text left to detect its own format would take this string for rich text and load the
        // image. The address points at the fake server, so such a load would show up in its
        // request count.
        const QString markup =
            QStringLiteral("<img src=\"%1\"><b>front</b>").arg(world.url(QStringLiteral("/api/pwned.png")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import App
Window {
    id: win
    required property string markup
    width: 400; height: 300; visible: true
    ErrorCard { anchors.fill: parent; title: win.markup; detail: win.markup; retryable: true }
})",
            QUrl(QStringLiteral("markup.qml")));
        std::unique_ptr<QObject> root(component.createWithInitialProperties({ { QStringLiteral("markup"), markup } }));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window, scaledMs(5000)));
        int shown = 0;
        for (QQuickItem *item : itemsUnder(window->contentItem())) {
            // Items without a text property yield an empty string and are passed over.
            if (item->property("text").toString() != markup)
                continue;
            ++shown;
            QCOMPARE(item->property("textFormat").toInt(), int(Qt::PlainText));
        }
        // Title and detail both carry the markup. The exact count also keeps the test from passing
        // when the loop matched nothing.
        QCOMPARE(shown, 2);
        const QImage shot = window->grabWindow(); // a frame drawn, so rich text would have fetched
        QVERIFY(!shot.isNull());
        QCOMPARE(world.server.count(QStringLiteral("/api/pwned.png")), 0);
    }

    void languageSwitchReRendersThePlayers()
    {
        TestWorld world;
        QVERIFY(startPlayerWorld(world));
        // Kept in the world's own directory, so the test neither reads nor changes the user's
        // settings.
        Preferences settings(world.dir.filePath(QStringLiteral("locale.ini")));
        LocaleController controller(&settings);
        AppLocalizations localizations(nullptr);
        // Fixes the starting language, since the test looks for English words whatever the machine
        // is set to.
        localizations.setSystemLanguages({ QStringLiteral("en-GB") });
        localizations.setController(&controller);
        // Makes the snapshot fail, which brings up the error card with its Retry text.
        world.server.script("GET",
            QStringLiteral("/api/front/latest.jpg"),
            FakeResponse::bytes("gone", "text/plain", 404));
        Scene scene(world, kTextsScene, StreamMode::Snapshot);
        localizations.setEngine(&scene.engine);
        QVERIFY2(scene.root, qPrintable(scene.error));
        // Reads the visible items again on each call, so it sees the texts as they stand after a
        // language switch. Items with no text property are left out.
        auto texts = [&] {
            QStringList out;
            for (QQuickItem *item : itemsUnder(scene.window()->contentItem())) {
                if (item->isVisible() && item->metaObject()->indexOfProperty("text") >= 0)
                    out << item->property("text").toString();
            }
            return out;
        };
        // The fetch has to fail before Retry appears. The overlay shows its text from the start,
        // so it is checked without a wait.
        QTRY_VERIFY_WITH_TIMEOUT(texts().contains(QStringLiteral("Retry")), scaledMs(10000));
        QVERIFY(texts().contains(QStringLiteral("Connecting…")));

        // The window is not rebuilt, so the new words can appear only if the existing items
        // evaluate their texts again.
        QVERIFY(controller.setLocale(QStringLiteral("zh-Hant")));
        QTRY_VERIFY(texts().contains(QStringLiteral("重試")));
        QVERIFY(texts().contains(QStringLiteral("正在連接…")));
        // No English label may be left beside its translation.
        QVERIFY(!texts().contains(QStringLiteral("Retry")));
    }
};

// Supplies main() with the application object and runs the private slots as tests. The moc output
// is included below because a class with Q_OBJECT defined in a source file needs its generated
// code in the same unit.
QTEST_MAIN(TestPlayerScreens)
#include "tst_playerscreens.moc"
