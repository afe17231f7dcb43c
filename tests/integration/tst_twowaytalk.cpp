/*
 * Drives a talk panel through starting, talking, muting, stopping, failing and being destroyed,
 * and checks both what it shows the user and what it leaves behind. init() builds a new world with
 * a logged-in player and a relay, and panel() makes the object under test on top of that world's
 * services. Sessions progress on the event loop, so the tests set the relay mode, scripted
 * responses and audio options before start() and then poll with the QTRY macros. Successful and
 * failed sessions alike are expected to end with released() turning true, which looks at the
 * client and the relay together.
 */
#include "applocalizations.h"
#include "localecontroller.h"
#include "playerstate.h"
#include "talkpipeline.h"
#include "talkrelay.h"
#include "testworld.h"
#include "twowaytalkpanelstate.h"
#include "waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace
{
// Compared with status() as whole strings, so a change to the panel's wording has to be repeated
// here.
const QString kConnecting = QStringLiteral("Connecting to go2rtc WebRTC...");
const QString kAudio = QStringLiteral("Camera audio received. You can talk now.");
const QString kFailed = QStringLiteral("Talk connection failed");

/// A tone instead of the microphone, no sound device for the camera's audio, ICE on loopback.
TalkPipeline::Options testAudio()
{
    // A live source hands out buffers at real-time pace like a microphone, and sync=false lets the
    // sink drop them without waiting for the clock.
    TalkPipeline::Options o;
    o.source = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.3");
    o.sink = QStringLiteral("fakesink sync=false");
    o.loopbackOnly = true;
    return o;
}
} // namespace

/// Two-way talk against the fake server's relay: a real WebSocket, a real webrtcbin on each side,
/// Opus both ways over loopback.
class TestTwoWayTalk : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // Not owned: it is looked up from m_world's server, so it is only valid while m_world lives.
    FakeTalkRelay *m_relay = nullptr;

    // The services are set before the camera because setCamera() already uses them to ask for a
    // stream proposal. The panel comes back before that proposal has arrived, so its stream name
    // is still the camera's own name.
    std::unique_ptr<TwoWayTalkPanelState> panel(const QString &camera = QStringLiteral("front"))
    {
        auto state = std::make_unique<TwoWayTalkPanelState>();
        state->setServices(&m_world->services());
        state->setCamera(CameraDeviceEntity::fromServerName(camera));
        return state;
    }

    /// Nothing of a session is left: no socket on either side, no pipeline.
    bool released(const TwoWayTalkPanelState &state) const
    {
        // The pipeline counts are not tied to this panel: a pipeline left over from an earlier
        // session also keeps this false. The relay learns of a close over the socket, so callers
        // poll this with QTRY_VERIFY rather than check it once.
        return !state.holdsSession() && TalkPipeline::livePipelines() == 0 && m_relay->openSessions() == 0
            && m_relay->livePipelines() == 0;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before each test function and each data row, so counters such as
        // offersReceived() start with a new server.
        m_world = std::make_unique<TestWorld>();
        QVERIFY(startPlayerWorld(*m_world, /*login*/ true));
        m_relay = FakeTalkRelay::of(&m_world->server);
        QVERIFY(m_relay);
        // Set before any panel starts, so that no test opens a real microphone. Tests needing
        // another source replace these options themselves.
        PlayerState::of(&m_world->services())->setTalkOptions(testAudio());
    }
    void cleanup()
    {
        // Runs after the test's own panel has gone out of scope, also when a check failed halfway.
        // Waiting here keeps a dying pipeline from being counted in the next test.
        QTRY_COMPARE(TalkPipeline::livePipelines(), 0);
        m_relay = nullptr;
        m_world.reset();
    }

    void talksBothWaysAndStops()
    {
        // Offers both the plain stream and a _twoway variant, so the proposal has something to
        // switch to: the name starts as front and becomes front_twoway once the list is in.
        m_world->server.script("GET",
            QStringLiteral("/api/go2rtc/streams"),
            FakeResponse::json(QJsonObject { { QStringLiteral("front"), QJsonObject {} },
                { QStringLiteral("front_twoway"), QJsonObject {} } }));
        auto state = panel();
        QCOMPARE(state->streamName(), QStringLiteral("front"));
        QTRY_COMPARE(state->streamName(), QStringLiteral("front_twoway"));
        QCOMPARE(state->status(), QStringLiteral("Selected go2rtc stream: front_twoway"));

        state->start();
        QVERIFY(state->connecting());
        QCOMPARE(state->status(), kConnecting);
        state->start(); // a second start while one runs does nothing
        QTRY_COMPARE_WITH_TIMEOUT(state->status(), kAudio, scaledMs(20000));
        QVERIFY(state->connected());
        // One offer in total shows that the second start() above did not open a session of its
        // own.
        QCOMPARE(m_relay->offersReceived(), 1);

        // The relay's port is closed here, so the server's own path answered, with the session
        // cookie and without Accept.
        QCOMPARE(state->endpoint(),
            m_world->url(QStringLiteral("/api/go2rtc/ws?src=front_twoway"))
                .replace(QLatin1String("http:"), QLatin1String("ws:")));
        QCOMPARE(m_relay->lastStream(), QStringLiteral("front_twoway"));
        QVERIFY(m_relay->lastCookie().contains("frigate_token="));
        QVERIFY(m_relay->lastAccept().isEmpty());

        // Opus from the tone reaches the relay; the relay's tone reaches the client.
        QTRY_VERIFY_WITH_TIMEOUT(m_relay->rtpPacketsReceived() >= 25, scaledMs(10000));
        // pipeline() is tested first because it can be null.
        QTRY_VERIFY_WITH_TIMEOUT(state->pipeline() && state->pipeline()->receivedBuffers() >= 10, scaledMs(10000));

        state->toggleMute();
        QVERIFY(state->muted());
        QCOMPARE(state->status(), QStringLiteral("Microphone muted"));
        state->toggleMute();
        QVERIFY(!state->muted());
        QCOMPARE(state->status(), QStringLiteral("Microphone enabled"));

        state->stop();
        QCOMPARE(state->status(), QStringLiteral("Talk stopped"));
        QVERIFY(!state->connected());
        QVERIFY(!state->holdsSession());
        // stop() clears the panel's own state at once, as the checks above show, while the relay's
        // side needs the event loop to catch up.
        QTRY_VERIFY(released(*state));
    }

    void stunServerOnlyWhenConfigured()
    {
        Preferences *prefs = m_world->services().preferences();
        // Starts from an unset preference, so the first session shows the default of no STUN
        // server.
        QVERIFY(prefs->remove(TwoWayTalkPanelState::kStunServer));
        auto state = panel();
        state->start();
        QTRY_VERIFY_WITH_TIMEOUT(state->pipeline(), scaledMs(20000));
        QCOMPARE(state->pipeline()->stunServer(), QString());
        state->stop();

        // A configured server on loopback, with nothing listening there: host candidates still meet.
        QVERIFY(prefs->set(TwoWayTalkPanelState::kStunServer, QStringLiteral("127.0.0.1:3478")));
        state->start();
        QTRY_VERIFY_WITH_TIMEOUT(state->pipeline(), scaledMs(20000));
        QCOMPARE(state->pipeline()->stunServer(), QStringLiteral("stun://127.0.0.1:3478"));
        QTRY_VERIFY_WITH_TIMEOUT(state->connected(), scaledMs(20000));
        state->stop();
        QVERIFY(prefs->remove(TwoWayTalkPanelState::kStunServer));
        QTRY_VERIFY(released(*state));
    }

    void stalledAddressGivesWayToTheNext()
    {
        FakeResponse stall;
        stall.neverAnswer = true;
        m_world->server.script("GET", QStringLiteral("/api/go2rtc/ws"), stall);
        auto state = panel();
        // Limits the wait on the stalled address to half a second, so the move to the next one
        // fits well inside the 20 s allowed below.
        state->setConnectTimeoutMs(500);
        state->start();
        QTRY_VERIFY_WITH_TIMEOUT(state->connected(), scaledMs(20000));
        // /api/go2rtc/ws?src=front does not contain this text, so a match proves that the other
        // address connected. The count below shows that the stalled one was tried just once.
        QVERIFY2(state->endpoint().contains(QLatin1String("/api/ws?src=front")), qPrintable(state->endpoint()));
        QCOMPARE(m_world->server.count(QStringLiteral("/api/go2rtc/ws")), 1);
        state->stop();
        QTRY_VERIFY(released(*state));
    }

    void restartDuringTheLoginOpensOneSocket()
    {
        auto state = panel(); // its stream proposal starts the login
        state->start();
        // The login is still pending here, so the first start has to be dropped for good. If it
        // resumed along with the second one, two sockets would open.
        state->stop();
        state->start();
        QTRY_VERIFY_WITH_TIMEOUT(state->connected(), scaledMs(20000));
        // Keeps watching after the connection is up, since a surplus socket could open a little
        // later than the first.
        QVERIFY(staysFalse(
            [&] {
                return m_world->server.count(QStringLiteral("/api/go2rtc/ws")) > 1;
            },
            scaledMs(500)));
        QCOMPARE(m_relay->offersReceived(), 1);
        state->stop();
        QTRY_VERIFY(released(*state));
    }

    void relayClosingReleasesTheMicrophone()
    {
        auto state = panel();
        state->start();
        QTRY_VERIFY_WITH_TIMEOUT(state->connected(), scaledMs(20000));
        // The relay ends the session here, and the panel has to let go of the microphone without a
        // call to stop().
        m_relay->closeAll();
        QTRY_VERIFY_WITH_TIMEOUT(released(*state), scaledMs(1000));
        QCOMPARE(state->status(), QStringLiteral("Connection closed"));
        QVERIFY(!state->connected());
    }

    void badRelaysEndTheStart_data()
    {
        // The mode travels as an int, which Qt Test can store without registering the enum, and is
        // cast back in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error"); // expected start of the error
        // No particular text is expected here: every string starts with an empty one, so for this
        // row only the check that the error is not empty has any effect.
        QTest::newRow("upgrade refused") << int(FakeTalkRelay::Mode::RefuseUpgrade) << QString();
        QTest::newRow("closed mid-offer")
            << int(FakeTalkRelay::Mode::CloseOnOffer) << QStringLiteral("Connection closed");
        QTest::newRow("garbage") << int(FakeTalkRelay::Mode::Garbage)
                                 << QStringLiteral("go2rtc did not answer within 10 s.");
        QTest::newRow("never answers") << int(FakeTalkRelay::Mode::NeverAnswer)
                                       << QStringLiteral("go2rtc did not answer within 10 s.");
        QTest::newRow("answer not applicable")
            << int(FakeTalkRelay::Mode::BadAnswer) << QStringLiteral("The go2rtc answer could not be applied: ");
    }
    void badRelaysEndTheStart()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        m_relay->setMode(FakeTalkRelay::Mode(mode));
        auto state = panel();
        // Shortens the wait for the two rows where no usable answer comes. The expected message
        // still says 10 s, because its text does not follow this setting.
        state->setAnswerTimeoutMs(1500);
        state->start();
        QTRY_COMPARE_WITH_TIMEOUT(state->status(), kFailed, scaledMs(20000));
        QVERIFY(!state->connecting());
        QVERIFY(!state->connected());
        QVERIFY(!state->error().isEmpty());
        // A prefix is compared because the text after "could not be applied: " varies with the
        // cause.
        QVERIFY2(state->error().startsWith(error), qPrintable(state->error()));
        QTRY_VERIFY(released(*state));
    }

    // A source that cannot open is a missing microphone, said so in each language, not the
    // audio system's own words.
    void noAudioDevice()
    {
        TalkPipeline::Options o = testAudio();
        // No sound server listens on this path, so the source fails to open whatever audio
        // hardware the machine has.
        o.source = QStringLiteral("pulsesrc server=/nonexistent/pulse-socket");
        PlayerState::of(&m_world->services())->setTalkOptions(o);
        AppLocalizations localizations(nullptr);
        // Fixes the language to English, so the first expected text does not depend on the
        // machine's settings.
        localizations.setSystemLanguages({ QStringLiteral("en-GB") });
        // The services hand their own locale controller to the texts they are given.
        m_world->services().setLocalizations(&localizations);
        // Declared after localizations and therefore run before it is destroyed, also when a check
        // returns early. The services are never left with a dangling pointer.
        const auto unset = qScopeGuard([this] {
            m_world->services().setLocalizations(nullptr);
        });
        LocaleController &controller = *m_world->services().localeController();
        auto state = panel();
        state->start();
        QTRY_COMPARE_WITH_TIMEOUT(state->status(), kFailed, scaledMs(20000));
        QCOMPARE(state->error(), QStringLiteral("No microphone was found."));
        // No new start happens between the checks: the same failure has to be put into words again
        // in the current language when error() is read.
        QVERIFY(controller.setLocale(QStringLiteral("zh-Hans")));
        QCOMPARE(state->error(), QStringLiteral("未找到麦克风，无法开始对讲。"));
        QVERIFY(controller.setLocale(QStringLiteral("zh-Hant")));
        QCOMPARE(state->error(), QStringLiteral("未找到麥克風，無法開始對講。"));
        QTRY_VERIFY(released(*state));
    }

    void lateProposalLeavesTheStartAlone()
    {
        // The 400 ms delay makes the stream list arrive after start() was called. It offers only
        // front_twoway, a name the panel would otherwise switch to.
        m_world->server.script("GET",
            QStringLiteral("/api/go2rtc/streams"),
            FakeResponse::json(QJsonObject { { QStringLiteral("front_twoway"), QJsonObject {} } }).withDelay(400));
        TalkPipeline::Options o = testAudio();
        o.source = QStringLiteral("pulsesrc server=/nonexistent/pulse-socket");
        PlayerState::of(&m_world->services())->setTalkOptions(o);
        auto state = panel();
        state->start();
        QTRY_COMPARE_WITH_TIMEOUT(state->status(), kFailed, scaledMs(20000));
        // The 1500 ms window outlasts the 400 ms delay, so the proposal arrives while status and
        // name are being watched. Neither the failure message nor front may be replaced by it.
        QVERIFY(staysFalse(
            [&] {
                return state->status() != kFailed || state->streamName() != QLatin1String("front");
            },
            scaledMs(1500)));
    }

    void answerBeforeThePeerIsIgnored()
    {
        auto state = panel();
        const QString before = state->status();
        // Fed in directly, with no socket or peer behind it. In the raw string \r\n stays as JSON
        // escapes, which the JSON parser turns into a line break.
        state->handleSocketMessage(QStringLiteral(R"({"type":"webrtc/answer","value":"v=0\r\n"})"));
        QCOMPARE(state->status(), before);
        QVERIFY(state->error().isEmpty());
        QVERIFY(!state->holdsSession());

        // A relay that answers before it saw an offer still gets its session.
        m_relay->setMode(FakeTalkRelay::Mode::EarlyAnswer);
        state->start();
        QTRY_COMPARE_WITH_TIMEOUT(state->status(), kAudio, scaledMs(20000));
        QVERIFY(state->error().isEmpty());
        state->stop();
        QTRY_VERIFY(released(*state));
    }

    void leavingMidStartLeavesNothing()
    {
        // Without an answer the session stays parked after its offer, which gives a stable moment
        // to destroy the panel.
        m_relay->setMode(FakeTalkRelay::Mode::NeverAnswer);
        auto state = panel();
        state->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_relay->offersReceived(), 1, scaledMs(20000));
        QVERIFY(state->holdsSession());
        // Destroys the panel without stop(), so the destructor alone has to end the session.
        // released() needs a panel, hence the separate counts below.
        state.reset();
        QTRY_COMPARE(TalkPipeline::livePipelines(), 0);
        QTRY_COMPARE(m_relay->openSessions(), 0);

        // Gone while the socket is still being opened.
        state = panel();
        state->start();
        state.reset();
        QTRY_COMPARE(m_relay->openSessions(), 0);
        // Still the offer of the first panel: the second was destroyed before it could send one.
        QCOMPARE(m_relay->offersReceived(), 1);
    }

    void refusalsBeforeAnySocket_data()
    {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<int>("permission");
        QTest::addColumn<QString>("error");
        // Two spaces count as no name, since the name is judged after trimming. Qt Test stores
        // plain string literals in a row as QString, which matches the column types.
        QTest::newRow("empty name") << "  " << int(PlayerState::MicPermission::Granted)
                                    << "Enter a go2rtc stream name.";
        QTest::newRow("permission denied")
            << "front" << int(PlayerState::MicPermission::Denied) << "Microphone permission was denied.";
        QTest::newRow("no permission facility") << "front" << int(PlayerState::MicPermission::Unavailable)
                                                << "Microphone permission could not be requested.";
    }
    void refusalsBeforeAnySocket()
    {
        QFETCH(QString, stream);
        QFETCH(int, permission);
        QFETCH(QString, error);
        int asked = 0;
        // Answers immediately, so the refusal is already in place when start() returns and the
        // checks below need no polling.
        PlayerState::of(&m_world->services())->setMicPermissionRequest([&] {
            ++asked;
            return PlayerState::MicPermission(permission);
        });
        auto state = panel();
        state->setStreamName(stream);
        state->start();
        QCOMPARE(state->error(), error);
        QVERIFY(!state->connecting());
        QVERIFY(!state->holdsSession());
        // The name is checked before permission is requested: the blank row expects 0 requests,
        // the two rows with front expect 1.
        QCOMPARE(asked, stream.trimmed().isEmpty() ? 0 : 1);
        QCOMPARE(m_world->server.count(QStringLiteral("/api/go2rtc/ws")), 0);
    }

    void cameraChangeResets()
    {
        auto state = panel();
        state->start();
        QTRY_VERIFY_WITH_TIMEOUT(state->connected(), scaledMs(20000));
        // Changing the camera during a live session ends it within the call. Name and endpoint are
        // checked directly, and only the teardown is waited for.
        state->setCamera(CameraDeviceEntity::fromServerName(QStringLiteral("garage")));
        QVERIFY(!state->connected());
        QCOMPARE(state->streamName(), QStringLiteral("garage"));
        QVERIFY(state->endpoint().isEmpty());
        QTRY_VERIFY(released(*state));
    }
};

// Supplies main() with an application object, which the sockets and timers need for their event
// loop. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTwoWayTalk)
#include "tst_twowaytalk.moc"
