/*
 * Runs a camera page state, its fullscreen companion and the zoom helper against a fake server,
 * and checks both what they show and what they send. For every test run, init builds a fresh world
 * of services and server in m_world, and cleanup destroys it. Most page tests get a completed page
 * from openPage, act on it, wait for the asynchronous result, then inspect the signals, the stored
 * preferences or the requests the server recorded. The geometry, start index, zoom and boolean
 * parsing tests call the code directly with tables of input and expected output. The order of the
 * world's cameras matters throughout: front is at index 0, garage at 1 and yard at 2.
 */
#include "cameraconfigswitches.h"
#include "camerafullscreenstate.h"
#include "cameraplayerpagestate.h"
#include "camerastate.h"
#include "downloadservice.h"
#include "fakemedia.h"
#include "preferences.h"
#include "streammode.h"
#include "testworld.h"
#include "viewportzoom.h"
#include "waits.h"

#include <QDir>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// Lets FakeResponse be used as a test table column, since addColumn and QFETCH go through the
// meta-type system. It has to stand at global scope, ahead of the first use in refusedChange_data.
Q_DECLARE_METATYPE(FakeResponse)

namespace
{
CameraDeviceEntity cam(const QString &name)
{
    return CameraDeviceEntity::fromServerName(name);
}
// Overrides the name after building the camera from its id, so that id and name can differ. The
// start index rows need this to tell a match by id from a match by name.
CameraDeviceEntity named(const QString &id, const QString &name)
{
    CameraDeviceEntity c = cam(id);
    c.name = name;
    return c;
}
// Builds the expected HTTP Basic header value. The parentheses matter: user, colon and password
// are joined first and the whole is then encoded, so user "a" with password "b" gives "Basic
// YTpi".
QByteArray basicFor(const QString &user, const QString &password)
{
    return "Basic " + (user + ":" + password).toUtf8().toBase64();
}
} // namespace

/// The camera player's state on its own against the fake server: start index, modes, layout,
/// fullscreen hand-over, the zoom rules, and the action bar's server requests.
class TestCameraPlayerState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;

    /// A page state for `camera` on the world's services, as QML completes it.
    std::unique_ptr<CameraPlayerPageState> openPage(const QString &camera = QStringLiteral("front"))
    {
        // The services and the camera are set before componentComplete, so the page has both when
        // it starts. The page keeps using the world's services, so it must be gone before cleanup
        // destroys the world; the tests ensure this by holding it in a local variable.
        auto state = std::make_unique<CameraPlayerPageState>();
        state->setServices(&m_world->services());
        state->setCamera(cam(camera));
        state->componentComplete();
        return state;
    }
    /// Waits until the page has read its first switches.
    static bool switchesRead(const FakeFrigateServer &server, int atLeast = 1)
    {
        // Counts requests that have reached the server, not replies the page has handled. Callers
        // therefore still run the queued work or use a QTRY check before they trust the switch
        // values. Pass an earlier count plus one to wait for a further read.
        return QTest::qWaitFor([&] {
            return server.count(QStringLiteral("/api/config"), "GET") >= atLeast;
        });
    }

private Q_SLOTS:
    // Runs before each test function and again before each data row, so no row sees the server or
    // services of another. If the check here fails, Qt Test skips the test body.
    void init()
    {
        // The names must be set before QSettings is constructed, because its default constructor
        // picks the store from them. With the order reversed, clear would wipe some other store,
        // and values left by an earlier run could leak into this one.
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvel Nvr Player Test"));
        QSettings().clear();
        m_world = std::make_unique<TestWorld>();
        QVERIFY(startPlayerWorld(*m_world, true));
    }
    // Qt Test calls this even when a check in the test has failed, so the server and services do
    // not outlive the run.
    void cleanup() { m_world.reset(); }

    void startIndex_data()
    {
        QTest::addColumn<QList<CameraDeviceEntity>>("cameras");
        QTest::addColumn<CameraDeviceEntity>("opened");
        QTest::addColumn<int>("index");
        // The third camera has the id "yard" while the second has the name "Yard", and the third
        // is itself named "Gate". These overlaps make the order of matching visible.
        const QList<CameraDeviceEntity> list { cam("birdseye"), named("a", "Yard"), named("yard", "Gate"), cam("c") };
        QTest::newRow("by id") << list << cam("c") << 3;
        QTest::newRow("by name") << list << named("zzz", "Gate") << 2;
        // Entry 1 matches by name and entry 2 by id, and 1 is expected. The list therefore has to
        // be walked once with both tests on each entry; a full pass over ids before names would
        // give 2.
        QTest::newRow("an earlier name match wins over a later id") << list << named("yard", "Yard") << 1;
        // No match gives 0 rather than -1, so the result can be used directly as a page index.
        QTest::newRow("unknown camera starts at the first") << list << cam("gone") << 0;
    }
    void startIndex()
    {
        QFETCH(QList<CameraDeviceEntity>, cameras);
        QFETCH(CameraDeviceEntity, opened);
        QFETCH(int, index);
        QCOMPARE(CameraPlayerPageState::startIndexFor(cameras, opened), index);
    }

    // The page follows the list: it opens on its camera, and a list that shrinks under the
    // pager leaves it on the new last camera.
    void pagerFollowsTheList()
    {
        auto page = openPage(QStringLiteral("yard"));
        QTRY_COMPARE(page->body(), CameraPlayerPageState::Ready);
        QCOMPARE(page->currentIndex(), 2);
        QCOMPARE(page->currentCamera().id, QStringLiteral("yard"));
        // The spy is attached after the page has settled, so it records only the scrolling caused
        // by the shrinking list.
        QSignalSpy scrolled(page.get(), &CameraPlayerPageState::scrollToIndex);
        m_world->server.setCameras({ QStringLiteral("front") });
        // Changing the fake server alone does not reach the page; invalidating the provider is
        // what makes the list load again. The index must then drop from 2 to 0, as only one camera
        // is left.
        CameraState::of(&m_world->services())->camerasProvider()->invalidate();
        QTRY_COMPARE(page->cameraCount(), 1);
        QCOMPARE(page->currentIndex(), 0);
        QCOMPARE(page->currentCamera().id, QStringLiteral("front"));
        QVERIFY(!scrolled.isEmpty());
        // The view has to be told to move as well. If only the index changed, the pager could go
        // on showing a page that no longer exists.
        QCOMPARE(scrolled.last().at(0).toInt(), 0);

        // With no cameras there is no valid index to fall back to, so the body changes to Empty
        // instead.
        m_world->server.setCameras({});
        CameraState::of(&m_world->services())->camerasProvider()->invalidate();
        QTRY_COMPARE(page->body(), CameraPlayerPageState::Empty);
    }

    void storedModes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("sub") << QVariant(QStringLiteral("sub")) << int(StreamMode::Sub);
        QTest::newRow("snapshot") << QVariant(QStringLiteral("snapshot")) << int(StreamMode::Snapshot);
        QTest::newRow("Auto in another case") << QVariant(QStringLiteral("Auto")) << int(StreamMode::Auto);
        // Stored text is matched with its case: "Sub" is not "sub" and falls back to Auto, just
        // like unknown text or a missing value.
        QTest::newRow("Sub in another case") << QVariant(QStringLiteral("Sub")) << int(StreamMode::Auto);
        QTest::newRow("other text") << QVariant(QStringLiteral("4k")) << int(StreamMode::Auto);
        QTest::newRow("absent") << QVariant() << int(StreamMode::Auto);
    }
    // A stored mode is restored when its camera becomes current; a pick is stored under the
    // camera's own key.
    void storedModes()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        QCOMPARE(CameraPlayerPageState::modePrefKeyFor(cam("garage")),
            QStringLiteral("camera_player.stream_mode.garage"));
        Preferences *prefs = m_world->services().preferences();
        if (stored.isValid())
            QVERIFY(prefs->setValue(QStringLiteral("camera_player.stream_mode.garage"), stored));
        auto page = openPage(QStringLiteral("front"));
        QTRY_COMPARE(page->body(), CameraPlayerPageState::Ready);
        // The mode is chosen by camera id while front is the current camera, which shows that the
        // preference key follows the id given and not the page on screen.
        page->chooseMode(QStringLiteral("garage"), StreamMode::Hls);
        QCOMPARE(prefs->value(QStringLiteral("camera_player.stream_mode.garage")).toString(), QStringLiteral("hls"));
        // A fresh page restores what was stored, not what was held.
        if (stored.isValid())
            QVERIFY(prefs->setValue(QStringLiteral("camera_player.stream_mode.garage"), stored));
        else
            QVERIFY(prefs->removeValue(QStringLiteral("camera_player.stream_mode.garage")));
        // The page still has Hls from the pick above, and no row expects Hls. The check on the
        // mode therefore passes only if moving to garage reads the preference again.
        page->showIndex(1);
        QCOMPARE(page->currentCamera().id, QStringLiteral("garage"));
        QCOMPARE(page->currentMode(), mode);
        QCOMPARE(page->modeLabel(page->currentMode()).isEmpty(), false);
    }

    void layoutChoice()
    {
        auto page = openPage();
        // This is the shared layout count. Comparing it with the page's own value shows that a
        // pick reaches the other users of the provider and is not just kept in the page.
        auto notifier = *CameraState::of(&m_world->services())->cameraLayoutCountProvider()->value();
        // The result is false and the count stays at 1, whereas 9 is accepted and stored. A
        // refused value such as 5 must leave the previous choice in place.
        QVERIFY(!page->pickLayout(1));
        QCOMPARE(notifier->count(), 1);
        QVERIFY(page->pickLayout(9));
        QCOMPARE(page->layoutCount(), 9);
        QCOMPARE(notifier->count(), 9);
        QVERIFY(!page->pickLayout(5)); // not offered
        QCOMPARE(page->layoutCount(), 9);
    }

    void videoGeometry_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qreal>("height");
        // Narrow heights are capped at 55% of the window height: 600 gives 330 and 900 gives 495.
        // A square window of 900 still counts as narrow.
        QTest::newRow("899x600") << QSizeF(899, 600) << false << 330.0;
        QTest::newRow("900x900") << QSizeF(900, 900) << false << 495.0;
        // Wide layouts take 62% of the height, so 800 gives 496. The result is kept between 320
        // and 620: a height of 400 would give 248 and is raised to 320, while 1200 would give 744
        // and is lowered to 620.
        QTest::newRow("1000x800") << QSizeF(1000, 800) << true << 496.0;
        QTest::newRow("wide, short") << QSizeF(1400, 400) << true << 320.0;
        QTest::newRow("wide, tall") << QSizeF(2400, 1200) << true << 620.0;
        // The cap would allow 385 here, but the video gets the narrow minimum of 220.
        QTest::newRow("narrow, small phone") << QSizeF(320, 700) << false << 220.0;
        // Below a height of 400 the 55% cap falls under the 220 minimum, and the cap wins: 300
        // gives 165. Applying the minimum last would make the video too tall for the window.
        QTest::newRow("narrow, under 400 high") << QSizeF(600, 300) << false << 165.0;
    }
    void videoGeometry()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, wide);
        QFETCH(qreal, height);
        QCOMPARE(CameraPlayerPageState::isWide(window.width(), window.height()), wide);
        QCOMPARE(CameraPlayerPageState::calcVideoHeight(window.width(), window.height(), wide), height);
    }

    void doubleTap_data()
    {
        QTest::addColumn<qreal>("pinchTo");
        QTest::addColumn<QPointF>("tap");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("offset");
        // A 1000 x 500 viewport.
        QTest::newRow("normal size, near the top-left corner") << 1.0 << QPointF(20, 10) << 2.2 << QPointF(-24, -12);
        // The expected offset is the tap position times 1 - 2.2, so (500, 250) gives (-600, -300).
        QTest::newRow("normal size, the centre") << 1.0 << QPointF(500, 250) << 2.2 << QPointF(-600, -300);
        QTest::newRow("outside: the centre") << 1.0 << QPointF(-1, -1) << 2.2 << QPointF(-600, -300);
        // The offset comes from the tap alone, as if the picture were still at normal size: 100
        // times -1.2 is -120. Allowing for the current scale of 1.03 would give about -113.6
        // instead.
        QTest::newRow("1.03 is not above 1.05: zooms in") << 1.03 << QPointF(100, 100) << 2.2 << QPointF(-120, -120);
        QTest::newRow("1.05 zooms in") << 1.05 << QPointF(100, 100) << 2.2 << QPointF(-120, -120);
        QTest::newRow("1.06 goes back") << 1.06 << QPointF(100, 100) << 1.0 << QPointF(0, 0);
        QTest::newRow("2.2 goes back") << 2.2 << QPointF(300, 100) << 1.0 << QPointF(0, 0);
    }
    void doubleTap()
    {
        QFETCH(qreal, pinchTo);
        QFETCH(QPointF, tap);
        QFETCH(qreal, scale);
        QFETCH(QPointF, offset);
        ViewportZoom zoom;
        zoom.setViewWidth(1000);
        zoom.setViewHeight(500);
        // Pinching around the origin changes the scale but leaves the offset at zero, so the
        // expected offsets depend only on the double tap.
        zoom.zoomBy(pinchTo, QPointF(0, 0));
        zoom.doubleTap(tap);
        QCOMPARE(zoom.scale(), scale);
        QCOMPARE(QPointF(zoom.offsetX(), zoom.offsetY()), offset);
        if (scale > 1) {
            // The tapped point stays under the finger.
            const QPointF at = tap.x() < 0 ? QPointF(500, 250) : tap;
            // A picture point p is drawn at p times scale plus offset. For the tap at (20, 10)
            // that is 44 - 24 = 20 and 22 - 12 = 10, the same place as before.
            QCOMPARE(at * zoom.scale() + offset, at);
        }
    }

    // Pinches end by snapping back below 1.02; the zoom stays within 1 to 4 and the picture
    // within 80 pixels of each edge; panning belongs to the picture only while zoomed in.
    void zoomLimits()
    {
        ViewportZoom zoom;
        zoom.setViewWidth(1000);
        zoom.setViewHeight(500);
        // During the gesture even 1.01 counts as zoomed; the snap back to 1 happens only in
        // endGesture. Snapping inside zoomBy would stop a slow pinch from ever getting started.
        zoom.zoomBy(1.01, QPointF(500, 250));
        QVERIFY(zoom.zoomed());
        zoom.endGesture();
        QCOMPARE(zoom.scale(), 1.0);
        QCOMPARE(QPointF(zoom.offsetX(), zoom.offsetY()), QPointF(0, 0));
        QVERIFY(!zoom.zoomed());

        zoom.zoomBy(1.03, QPointF(500, 250));
        zoom.endGesture();
        QCOMPARE(zoom.scale(), 1.03);

        zoom.reset();
        // At normal size the pan is dropped rather than stored, so it cannot appear later when the
        // user zooms in.
        zoom.panBy(300, 0);
        QCOMPARE(zoom.offsetX(), 0.0);
        zoom.zoomBy(0.5, QPointF(0, 0));
        QCOMPARE(zoom.scale(), 1.0);
        zoom.zoomBy(10, QPointF(0, 0));
        QCOMPARE(zoom.scale(), 4.0);
        zoom.panBy(10000, 10000);
        QCOMPARE(QPointF(zoom.offsetX(), zoom.offsetY()), QPointF(80, 80));
        zoom.panBy(-100000, -100000);
        // At scale 4 the picture is 4000 x 2000. Its far edge may come at most 80 inside the view,
        // which gives the lower limits 1000 - 4000 - 80 = -3080 and 500 - 2000 - 80 = -1580.
        QCOMPARE(QPointF(zoom.offsetX(), zoom.offsetY()), QPointF(1000 - 4000 - 80, 500 - 2000 - 80));
    }

    void fullscreenIndex_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("index");
        QTest::newRow("inside") << 1 << 1;
        // The index is clamped to the last camera, so 7 in a list of three becomes 2, and a
        // negative one becomes 0.
        QTest::newRow("beyond the list") << 7 << 2;
        QTest::newRow("negative") << -3 << 0;
    }
    void fullscreenIndex()
    {
        QFETCH(int, initial);
        QFETCH(int, index);
        CameraFullscreenState fs({ cam("a"), cam("b"), cam("c") }, initial, {});
        QCOMPARE(fs.index(), index);
    }

    // Fullscreen reports every page and mode to the page, which follows.
    void fullscreenHandOver()
    {
        auto page = openPage();
        QTRY_COMPARE(page->body(), CameraPlayerPageState::Ready);
        CameraFullscreenState fullscreen;
        // Fullscreen takes its cameras from the page, as the equal counts below show. The page is
        // declared first and so is destroyed last, which keeps this pointer valid for the whole
        // life of the fullscreen state.
        fullscreen.setPlayer(page.get());
        auto *fs = &fullscreen;
        QCOMPARE(fs->cameraCount(), page->cameraCount());
        QSignalSpy reports(fs, &CameraFullscreenState::indexReported);
        fs->showIndex(1);
        fs->showIndex(2);
        fs->showIndex(0);
        // Each of the three moves must be reported, including the ones in between, and the page
        // must end where the last one led.
        QCOMPARE(reports.size(), 3);
        QCOMPARE(page->currentIndex(), 0);
        fs->showIndex(2);
        QCOMPARE(page->currentCamera().id, QStringLiteral("yard"));
        fs->chooseMode(StreamMode::Mjpeg);
        // The mode is kept for the camera shown in fullscreen only: yard changes, while front
        // stays on Auto.
        QCOMPARE(page->modeOf(QStringLiteral("yard")), int(StreamMode::Mjpeg));
        QCOMPARE(page->modeOf(QStringLiteral("front")), int(StreamMode::Auto));
        QCOMPARE(m_world->services().preferences()->value(QStringLiteral("camera_player.stream_mode.yard")).toString(),
            QStringLiteral("mjpeg"));
    }

    void readBool_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("result");
        // Where the value itself decides, the fallback is the opposite of the expected result, so
        // code that merely returned the fallback would fail these rows.
        QTest::newRow("false") << QJsonValue(false) << true << false;
        QTest::newRow("0") << QJsonValue(0) << true << false;
        QTest::newRow("1") << QJsonValue(1) << false << true;
        // Any number other than zero is true. Converting to an integer first would turn 0.5 into 0
        // and fail here.
        QTest::newRow("0.5") << QJsonValue(0.5) << false << true;
        QTest::newRow("yes") << QJsonValue("yes") << false << true;
        // Text is compared without regard to case or surrounding spaces.
        QTest::newRow(" NO ") << QJsonValue(" NO ") << true << false;
        QTest::newRow("FaLsE") << QJsonValue("FaLsE") << true << false;
        QTest::newRow("\"1\"") << QJsonValue("1") << false << true;
        // "off" is not among the recognised words, so it gives the fallback and not false. Null,
        // absent values and objects do the same.
        QTest::newRow("other text") << QJsonValue("off") << true << true;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true << true;
        QTest::newRow("null, fallback off") << QJsonValue() << false << false;
        QTest::newRow("object") << QJsonValue(QJsonObject {}) << true << true;
    }
    void readBool()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, fallback);
        QFETCH(bool, result);
        QCOMPARE(CameraConfigSwitches::readBool(value, fallback), result);
    }

    // The switches come from the server's configuration on a request of their own; a camera
    // the configuration lacks keeps what it had.
    void switchesFromTheConfig()
    {
        QJsonObject config = m_world->server.config();
        QJsonObject cameras = config.value("cameras").toObject();
        // Uses a word and a number for the two switches, so both forms have to be understood when
        // they come through a real configuration read.
        cameras.insert("front",
            QJsonObject { { "detect", QJsonObject { { "enabled", "no" } } },
                { "record", QJsonObject { { "enabled", 0 } } } });
        config.insert("cameras", cameras);
        m_world->server.setConfig(config);
        auto page = openPage(QStringLiteral("front"));
        QTRY_VERIFY(!page->detectEnabled());
        QVERIFY(!page->recordEnabled());
        QVERIFY(page->snapshotsEnabled()); // no section: on

        // Gone from the configuration: the values read before stay.
        cameras.remove("front");
        config.insert("cameras", cameras);
        m_world->server.setConfig(config);
        // The count is taken before the refresh, so the wait below cannot be satisfied by a read
        // that has already happened.
        const int reads = m_world->server.count("/api/config", "GET");
        page->refreshSwitches();
        QVERIFY(switchesRead(m_world->server, reads + 1));
        // Nothing visible should change here, so there is no new value to wait for. Running the
        // queued work gives the page the chance to apply the reply, without which the checks below
        // could pass too early.
        QVERIFY(runQueuedWork());
        QVERIFY(!page->detectEnabled());
        QVERIFY(!page->recordEnabled());
    }

    // Turning a switch off asks first and sends nothing until confirmed; then one PUT with the
    // change, credentials for the server itself, and the switch follows only the server's yes.
    void switchChange()
    {
        auto page = openPage(QStringLiteral("garage"));
        QVERIFY(switchesRead(m_world->server));
        QTRY_VERIFY(page->snapshotsEnabled());
        QSignalSpy asked(page.get(), &CameraPlayerPageState::confirmRequested);
        QSignalSpy messages(page.get(), &CameraPlayerPageState::message);
        page->requestSwitch(CameraPlayerPageState::Snapshots);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("Disable snapshots?"));
        QCOMPARE(asked.first().at(2).toString(), QStringLiteral("Disable snapshots for garage?"));
        // An absent request cannot be waited for, so the test watches for a short while that none
        // arrives.
        QVERIFY(staysFalse(
            [&] {
                return m_world->server.count("/api/config/set") > 0;
            },
            scaledMs(200)));

        const int reads = m_world->server.count("/api/config", "GET");
        page->confirmSwitch(CameraPlayerPageState::Snapshots);
        // The busy flag must be set before confirmSwitch returns, so this is a plain check without
        // waiting. It also makes the wait on the next line meaningful.
        QVERIFY(page->switchBusy());
        QTRY_VERIFY(!page->switchBusy());
        const auto puts = m_world->server.requestsTo("/api/config/set", "PUT");
        QCOMPARE(puts.size(), 1);
        // The body is compared byte for byte, key order included. QJsonObject sorts its keys and
        // would put config_data first, so serialising one directly would not produce this text.
        QCOMPARE(puts.first().body,
            QByteArray(
                R"({"requires_restart":0,"update_topic":null,"config_data":{"cameras":{"garage":{"snapshots":{"enabled":false}}}}})"));
        QCOMPARE(puts.first().header("Authorization"), basicFor("admin", "secret"));
        QCOMPARE(puts.first().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!page->snapshotsEnabled());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Snapshots disabled"));
        QVERIFY(m_world->server.count("/api/config", "GET") > reads); // read again

        // Turning it on asks nothing.
        page->requestSwitch(CameraPlayerPageState::Snapshots);
        // The count is still 1 from the earlier question, so the second PUT went out without a
        // confirmation.
        QCOMPARE(asked.size(), 1);
        QTRY_COMPARE(m_world->server.requestsTo("/api/config/set", "PUT").size(), 2);
        QTRY_VERIFY(page->snapshotsEnabled());
        QTRY_VERIFY(!page->switchBusy());
    }

    void refusedChange_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("changed");
        // Error statuses and redirects must leave the switch as it was, while an empty body with
        // 200 or 204 is enough for success: the status decides, not the content.
        QTest::newRow("401") << FakeResponse::html("<html>login</html>", 401) << false;
        QTest::newRow("403") << FakeResponse::json(QJsonObject { { "message", "no" } }, 403) << false;
        QTest::newRow("500") << FakeResponse::text("boom", 500) << false;
        QTest::newRow("redirect") << FakeResponse::text("", 302).withHeader("Location",
            "http://127.0.0.1:9/api/config/set")
                                  << false;
        QTest::newRow("empty 200") << FakeResponse::text("", 200) << true;
        QTest::newRow("empty 204") << FakeResponse::text("", 204) << true;
    }
    void refusedChange()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, changed);
        auto page = openPage(QStringLiteral("yard"));
        QVERIFY(switchesRead(m_world->server));
        QVERIFY(runQueuedWork());
        // Both answers are scripted only after the start-up reads are done. Set earlier, the
        // failing GET could be used up by one of those reads, and detection might not start out as
        // on.
        m_world->server.script("PUT", "/api/config/set", answer);
        // The read after a change fails, so the switch shows what the change itself left.
        m_world->server.script("GET", "/api/config", FakeResponse::text("", 500));
        QSignalSpy messages(page.get(), &CameraPlayerPageState::message);
        page->confirmSwitch(CameraPlayerPageState::Detect);
        QTRY_VERIFY(!messages.isEmpty());
        QTRY_VERIFY(!page->switchBusy());
        // Detection starts on and the request turns it off, so an accepted change shows false and
        // a refused one still shows true.
        QCOMPARE(page->detectEnabled(), !changed);
        QCOMPARE(messages.first().at(0).toString(),
            changed ? QStringLiteral("Detection disabled")
                    : QStringLiteral("Failed to change detection: Exception: config/set failed"));
    }

    // A server behind a reverse proxy: the configuration requests keep its base path.
    void baseWithAPath()
    {
        // Uses a world of its own because the server address has to carry a path. The page below
        // is declared after it and is therefore destroyed before the services it uses.
        TestWorld world;
        world.server.setCameras({ "front" });
        QVERIFY(world.listen(privateLoopback()));
        const QString base = world.url("/frigate");
        // The page reads the configuration twice at start, and one answer is scripted for each
        // read.
        world.server.script("GET", "/frigate/api/config", FakeResponse::json(world.server.config()));
        world.server.script("PUT", "/frigate/api/config/set", FakeResponse::json(QJsonObject { { "success", true } }));
        world.server.script("GET", "/frigate/api/config", FakeResponse::json(world.server.config()));
        QVERIFY(world.useConfig(configFor(base, false)));
        CameraPlayerPageState page;
        page.setServices(&world.services());
        page.setCamera(cam("front"));
        page.componentComplete();
        // The camera list and the switches.
        QTRY_COMPARE(world.server.count("/frigate/api/config", "GET"), 2);
        QSignalSpy messages(&page, &CameraPlayerPageState::message);
        page.confirmSwitch(CameraPlayerPageState::Record);
        QTRY_COMPARE(world.server.count("/frigate/api/config/set", "PUT"), 1);
        QTRY_VERIFY(!page.switchBusy());
        // The requests to the prefixed paths could be right while another one went to the bare
        // path; these two zero counts rule that out.
        QCOMPARE(world.server.count("/api/config/set"), 0);
        QCOMPARE(world.server.count("/api/config"), 0);
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Recording disabled"));
    }

    void manualRecording()
    {
        auto page = openPage(QStringLiteral("front"));
        QTRY_COMPARE(page->body(), CameraPlayerPageState::Ready);
        QSignalSpy messages(page.get(), &CameraPlayerPageState::message);
        page->toggleManualRecording();
        QTRY_VERIFY(page->manualRecording());
        // The recording flag and the busy flag are awaited separately, so the next toggle is not
        // sent while the first request is still running.
        QTRY_VERIFY(!page->manualBusy());
        const auto created = m_world->server.requestsTo("/api/events/front/manual/create", "POST");
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().json().toObject().value("sub_label").toString(), QStringLiteral("Manual recording"));
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Manual recording started"));

        // Another camera knows nothing of it.
        page->showIndex(1);
        // The recording belongs to front, so it must be hidden on garage and be there again on
        // return; otherwise a toggle on garage could end the wrong recording.
        QVERIFY(!page->manualRecording());
        page->showIndex(0);
        QVERIFY(page->manualRecording());

        page->toggleManualRecording();
        QTRY_VERIFY(!page->manualBusy());
        QTRY_VERIFY(!page->manualRecording());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Manual recording stopped"));
        bool sawEnd = false;
        // The path of the closing request contains an event id that the test does not know, so the
        // request is recognised by its method and by the start and end of its path.
        for (const FakeRequest &r : m_world->server.requests())
            sawEnd |= r.method == "PUT" && r.path.startsWith("/api/events/") && r.path.endsWith("/end");
        QVERIFY(sawEnd);
    }

    void snapshot()
    {
        auto page = openPage(QStringLiteral("garage"));
        QTRY_COMPARE(page->body(), CameraPlayerPageState::Ready);
        page->showIndex(1);
        // A fixed clock makes the file name predictable.
        m_world->services().setClock([] {
            return QDateTime(QDate(2026, 3, 5), QTime(14, 3, 27, 500));
        });
        // The time 14:03:27.500 is written with hyphens in place of colons, which Windows does not
        // allow in file names. The milliseconds are kept.
        QCOMPARE(
            CameraPlayerPageState::snapshotFileName("front_door", QDateTime(QDate(2026, 3, 5), QTime(14, 3, 27, 500))),
            QStringLiteral("front_door_2026-03-05T14-03-27.500.jpg"));
        QSignalSpy messages(page.get(), &CameraPlayerPageState::message);
        page->takeSnapshot();
        QTRY_VERIFY(!messages.isEmpty());
        QTRY_VERIFY(!page->snapshotBusy());
        QCOMPARE(messages.last().at(0).toString(),
            QStringLiteral("Saved snapshot: garage_2026-03-05T14-03-27.500.jpg"));
        const QString dir = *DownloadService::defaultDir();
        QFile saved(dir + "/garage_2026-03-05T14-03-27.500.jpg");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // These are the bytes a JPEG file starts with, so the check shows that a picture was
        // written and not just a file with the right name.
        QVERIFY(saved.readAll().startsWith("\xFF\xD8\xFF"));
        // QFile closes the file before removing it. It has to go, because the last step checks
        // that no file of this name exists.
        saved.remove();

        // The user names the file otherwise in the save dialog: the message names that file.
        const QString chosen = QDir(dir).filePath(QStringLiteral("door.jpg"));
        DownloadService::setSaveDialog([chosen](QString) -> QCoro::Task<DownloadService::DialogChoice> {
            co_return DownloadService::DialogChoice { DownloadService::DialogOutcome::Picked, chosen };
        });
        // The dialog handler is shared by the whole process, and a failing QVERIFY returns from
        // the function at once. The guard puts the default back on every way out, so later tests
        // do not inherit this choice.
        const auto noDialog = qScopeGuard([] {
            DownloadService::setSaveDialog({});
        });
        page->takeSnapshot();
        QTRY_COMPARE(messages.size(), 2);
        QTRY_VERIFY(!page->snapshotBusy());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Saved snapshot: door.jpg"));
        QVERIFY(QFile::remove(chosen));
        // Starts the count again so that the single message awaited below can only come from the
        // failed download.
        messages.clear();

        // An HTML page in place of the picture: nothing saved, the failure shown.
        m_world->server.script("GET", "/api/garage/latest.jpg", FakeResponse::html("<html><body>Login</body></html>"));
        page->takeSnapshot();
        QTRY_COMPARE(messages.size(), 1);
        QTRY_VERIFY(!page->snapshotBusy());
        QVERIFY(messages.last().at(0).toString().startsWith(QStringLiteral("Snapshot download failed: ")));
        QVERIFY(!QFile::exists(dir + "/garage_2026-03-05T14-03-27.500.jpg"));
    }
};

// Creates a core application without a GUI, which is enough since only state objects are tested.
// The moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCameraPlayerState)
#include "tst_cameraplayerstate.moc"
