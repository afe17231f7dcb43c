/*
 * Runs the push service against an in-process push client and a scripted test server, checking
 * results in the client's recorded state, the stored preferences, the inbox and the notifications
 * shown. Most tests build a Rig, which installs the fake or unavailable services and empties the
 * inbox before the test touches the push service. A message then travels from the fake client
 * through the service into the inbox and on to the recording notifier. The registration test uses
 * a bare TestWorld instead, since it only looks at what reaches the server. Work that finishes
 * later is waited for with the QTRY macros, while plain comparisons mark what must already hold at
 * that point.
 */
#include "appservices.h"
#include "fakepush.h"
#include "fcmservice.h"
#include "notificationcontroller.h"
#include "notificationsstate.h"
#include "preferences.h"
#include "testworld.h"
#include "waits.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace
{
/// A desktop notifier that shows everything and records it.
class RecordingNotifier : public DesktopNotifierService
{
public:
    QStringList shown; // "title|body"
    QCoro::Task<ApiStatus> setUp(QString) override { co_return Done {}; }
    QCoro::Task<ApiStatus> notify(QString title, QString body, QString, QString) override
    {
        // Addition binds tighter than the stream operator, so each notification becomes exactly
        // one entry, such as "Frigate Alert|Camera: front".
        shown << title + QLatin1Char('|') + body;
        co_return Done {};
    }
    void setActivationHandler(std::function<void(const QString &)>) override { }
};

// Global because a Qt message handler is a plain function pointer and cannot capture state. Tests
// clear it before installing the handler, so lines from an earlier test do not count.
QStringList g_log;
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log << text;
}
} // namespace

/// The push service over an in-process push client in the registry: set-up, messages into the
/// inbox, the token, topics and what this desktop's backend does.
class TestPushService : public QObject
{
    Q_OBJECT

    struct Rig {
        TestWorld world;
        // Shared between the test and the registered fake services, so a test can change the
        // client's behaviour, for instance its token, after set-up and read back what was called.
        std::shared_ptr<FakePushState> push = std::make_shared<FakePushState>();
        RecordingNotifier *notifier = nullptr;
        // With withPush false, both push roles are filled by services that only carry a reason for
        // being unavailable. That reason must match the text thisDesktopFallsBackToPolling looks
        // for in the log.
        explicit Rig(bool withPush = true)
        {
            auto platform = std::make_shared<PlatformServices>();
            if (withPush) {
                addFakePush(*platform, push);
            } else {
                const QString reason = QStringLiteral("Push messaging is not available on this desktop");
                platform->add(std::make_unique<UnavailablePlatformService>(PlatformRole::PushMessagingCore, reason));
                platform->add(std::make_unique<UnavailablePlatformService>(PlatformRole::PushMessaging, reason));
            }
            auto owned = std::make_unique<RecordingNotifier>();
            // The raw pointer has to be taken before the move below, which leaves owned null. It
            // does not own the notifier.
            notifier = owned.get();
            platform->add(std::move(owned));
            world.services().setPlatformServices(platform);
            // The inbox lives in the application's own preferences: empty it for each test.
            QCoro::waitFor(NotificationsState::of(&world.services())->inbox()->clearAll());
        }
        FcmService *fcm() { return NotificationsState::of(&world.services())->push(); }
        NotificationInboxStore *inbox() { return NotificationsState::of(&world.services())->inbox(); }
        Preferences *prefs() { return world.services().preferences(); }
        // Reads the stored preference rather than asking the service, so it shows what was
        // persisted. A missing key also gives an empty string; tests that care about removal check
        // isValid() on the value instead.
        QString token() { return prefs()->value(QString::fromLatin1(FcmService::TokenKey)).toString(); }
    };

private Q_SLOTS:
    // Two registrations at once: the one started last is what the server keeps, even when the
    // earlier one is still logging in as the later one posts.
    void aSlowerEarlierRegistrationNeverReplacesANewerToken()
    {
        TestWorld world;
        world.withLogin();
        QVERIFY(world.listen());
        // The delay holds the older registration inside its login long enough for the newer one to
        // start and overtake it.
        FakeResponse slowLogin =
            FakeResponse::json(QJsonObject {})
                .withHeader("Set-Cookie", "frigate_token=" + world.server.issueSession() + "; HttpOnly; Path=/")
                .withDelay(scaledMs(1500));
        world.server.script("POST", QStringLiteral("/api/login"), slowLogin, 1);
        const FrigateServerConfig config = world.config();
        auto older = NotificationController::sendToken(config, QStringLiteral("older-token"), 60s);
        // Tasks start running when called, so the older login is already under way without being
        // awaited. Waiting for it to reach the server makes sure the older registration, not the
        // newer, gets the slow reply.
        QTRY_COMPARE(world.server.count(QStringLiteral("/api/login"), "POST"), 1);
        auto newer = NotificationController::sendToken(config, QStringLiteral("newer-token"), 60s);
        const auto newerSync = QCoro::waitFor(std::move(newer));
        const auto olderSync = QCoro::waitFor(std::move(older));
        QCOMPARE(newerSync.result, NotificationController::TokenSync::Result::Done);
        // Being overtaken is not a failure: the older call also reports Done, although its token
        // is never posted.
        QCOMPARE(olderSync.result, NotificationController::TokenSync::Result::Done);
        QStringList posted;
        for (const auto &r : world.server.requestsTo(QStringLiteral("/api/users/update_fcm_tokens"), "POST"))
            posted << r.json().toObject().value("fcm_token").toString();
        // Comparing the whole list proves the older token was not sent at all, neither before nor
        // after the newer one.
        QCOMPARE(posted, QStringList { QStringLiteral("newer-token") });
    }

    void startingTwiceListensOnce()
    {
        Rig rig;
        QVERIFY(QCoro::waitFor(rig.fcm()->startIfPossible()));
        QVERIFY(QCoro::waitFor(rig.fcm()->startIfPossible()));
        QCOMPARE(rig.push->initializations, 1);
        QCOMPARE(rig.push->messageListeners.size(), 1);
        QCOMPARE(rig.push->openedListeners.size(), 1);
        QCOMPARE(rig.push->tokenListeners.size(), 1);
        // The key identifies one registration, so comparing it after the restart tells a replaced
        // listener from a kept one; the size alone would be 1 in both cases. The size check above
        // guarantees the map is not empty here.
        const auto before = rig.push->messageListeners.firstKey();
        // A forced restart replaces the listeners rather than adding to them.
        QVERIFY(QCoro::waitFor(rig.fcm()->startIfPossible(true)));
        QCOMPARE(rig.push->messageListeners.size(), 1);
        QVERIFY(rig.push->messageListeners.firstKey() != before);
        QCOMPARE(rig.push->tokenListeners.size(), 1);
        QCoro::waitFor(rig.fcm()->stop());
        QVERIFY(rig.push->messageListeners.isEmpty() && rig.push->tokenListeners.isEmpty());
        QVERIFY(!rig.fcm()->isStarted());
    }

    void aMessageLandsInTheInboxAndOnTheDesktop()
    {
        Rig rig;
        QVERIFY(QCoro::waitFor(rig.fcm()->startIfPossible()));
        rig.push->deliver(
            PushMessage { { { "type", "alert" }, { "review_id", "1718000000.1-abc" }, { "camera", "front" } },
                std::nullopt });
        // Only this line waits. The inbox is read straight after it, so the message must be stored
        // before the notification is shown.
        QTRY_COMPARE(rig.notifier->shown, QStringList { "Frigate Alert|Camera: front" });
        const auto items = rig.inbox()->items();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().kind, NotificationInboxKind::Alert);
        QCOMPARE(items.first().payload.value_or(QString()), QStringLiteral("review:1718000000.1-abc"));
        QVERIFY(!items.first().read);

        // Arriving while no window listens: the background handler stores and shows it too.
        QVERIFY(rig.push->background);
        rig.push->background(PushMessage { { { "type", "event" }, { "event_id", "ev-9" } }, std::nullopt });
        QTRY_COMPARE(rig.inbox()->items().size(), 2);
        // The inbox lists the newest item first: the event that came second is now at the front,
        // ahead of the alert.
        QCOMPARE(rig.inbox()->items().first().payload.value_or(QString()), QStringLiteral("event:ev-9"));
        QTRY_COMPARE(rig.notifier->shown.size(), 2);
    }

    void theTokenIsStoredAndNeverLogged()
    {
        Rig rig;
        g_log.clear();
        const auto previous = qInstallMessageHandler(keepLog);
        // The padding checks trimming: the returned and the stored token must both come out as
        // "secret-token-A".
        rig.push->token = QStringLiteral("  secret-token-A  ");
        QCOMPARE(QCoro::waitFor(rig.fcm()->getToken()).value_or(QString()), QStringLiteral("secret-token-A"));
        QCOMPARE(rig.token(), QStringLiteral("secret-token-A"));
        QCOMPARE(rig.push->calls, QStringList { "getToken" });

        // A forced refresh deletes first, then stores the new one.
        rig.push->calls.clear();
        rig.push->token = QStringLiteral("secret-token-B");
        QCOMPARE(QCoro::waitFor(rig.fcm()->getToken(true)).value_or(QString()), QStringLiteral("secret-token-B"));
        QCOMPARE(rig.push->calls, (QStringList { "deleteToken", "getToken" }));
        QCOMPARE(rig.token(), QStringLiteral("secret-token-B"));

        // A refresh delivering a blank token keeps the stored one; a real one replaces it.
        rig.push->refreshToken(QStringLiteral("   "));
        QCOMPARE(rig.token(), QStringLiteral("secret-token-B"));
        rig.push->refreshToken(QStringLiteral("secret-token-C"));
        QCOMPARE(rig.token(), QStringLiteral("secret-token-C"));
        // Capture ends before the loop, so nothing can append to g_log while it is being iterated.
        // The text searched for is the part shared by tokens A, B and C.
        qInstallMessageHandler(previous);
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(QLatin1String("secret-token")), qPrintable(line));
    }

    void aFailedDeleteStillForgetsTheToken()
    {
        Rig rig;
        QVERIFY(QCoro::waitFor(rig.fcm()->getToken()));
        QVERIFY(!rig.token().isEmpty());
        rig.push->deleteFails = true;
        QCoro::waitFor(rig.fcm()->deleteTokenAndStop());
        QVERIFY(rig.push->calls.contains(QStringLiteral("deleteToken")));
        // An invalid value means the key itself is gone, not merely set to an empty string, even
        // though the client refused the delete.
        QVERIFY(!rig.prefs()->value(QString::fromLatin1(FcmService::TokenKey)).isValid());
        QVERIFY(!rig.fcm()->isStarted());
    }

    // Only the server's own topics: one per camera, blanks and look-alikes once, and nothing of
    // another sender. A server change or a logout takes them back.
    void topicsFollowTheServer_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("server edit") << int(AppServices::ServerChange::ServerEdit);
        QTest::newRow("logout") << int(AppServices::ServerChange::Logout);
    }
    void topicsFollowTheServer()
    {
        QFETCH(int, change);
        Rig rig;
        QCoro::waitFor(rig.fcm()->ensureTopicSubscriptions({ "Front Door", "..cam_", "  ", "Front_Door", "._" }));
        // "Front Door" and "Front_Door" both become frigate_Front_Door, which appears once.
        // "..cam_" loses its outer dots and underscore. The names with nothing usable, "  " and
        // "._", add no more than the single frigate_frigate_default between them. The comparison
        // also fixes the order, with frigate_all first.
        const QStringList expected { "frigate_all", "frigate_Front_Door", "frigate_cam", "frigate_frigate_default" };
        QCOMPARE(rig.push->topics, expected);
        QVERIFY(!rig.push->topics.contains(QStringLiteral("aqara_event")));

        rig.world.services().invalidate(AppServices::ServerChange(change));
        // invalidate() is not awaited, so the unsubscribing is polled for. It must cover the same
        // topics in the order they were subscribed.
        QTRY_COMPARE(rig.push->unsubscribed, expected);
        QVERIFY(rig.push->topics.isEmpty());
        QVERIFY(!rig.prefs()->value(QString::fromLatin1(FcmService::TopicsKey)).isValid());
    }

    void thisDesktopFallsBackToPolling()
    {
        Rig rig(false);
        // Seeded so the test can show that a failed start and a failed token request leave an
        // earlier token alone. getToken() must still return nothing rather than this stored value.
        rig.prefs()->setValue(QString::fromLatin1(FcmService::TokenKey), QStringLiteral("kept"));
        g_log.clear();
        const auto previous = qInstallMessageHandler(keepLog);
        QVERIFY(!QCoro::waitFor(rig.fcm()->startIfPossible()));
        QVERIFY(!QCoro::waitFor(rig.fcm()->getToken()));
        qInstallMessageHandler(previous);
        // The line says why, after the fixed text.
        QVERIFY(std::any_of(g_log.cbegin(), g_log.cend(), [](const QString &line) {
            // Matches only the end of the line, so anything logged in front of the fixed text does
            // not matter. The last part is the reason given in Rig.
            return line.endsWith(QLatin1String("FCM initialize failed. Make sure google-services.json / "
                                               "GoogleService-Info.plist is bundled: Push messaging is not "
                                               "available on this desktop"));
        }));
        QCOMPARE(rig.token(), QStringLiteral("kept"));

        // The shell in push mode runs the poller instead.
        rig.prefs()->setValue(QString::fromLatin1(NotificationController::NotifyModeKey), QStringLiteral("fcm"));
        QVERIFY(rig.world.start());
        // Fetched outside the block so the poller can still be checked once the controller is
        // gone.
        const auto poller = NotificationsState::of(&rig.world.services())->poller();
        {
            // The block's end destroys the controller, and the check after it does not wait: the
            // poller must have stopped by the time the destructor returns.
            NotificationController controller;
            controller.setServices(&rig.world.services());
            controller.start();
            QTRY_VERIFY(poller->isRunning());
        }
        QVERIFY(!poller->isRunning());
    }
};

// Supplies a main() with a core application and no GUI, which gives the waits above an event loop.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPushService)
#include "tst_pushservice.moc"
