#include "fakefrigateserver.h"
#include "frigateapiclient.h"
#include "frigatenotifypoller.h"
#include "localnotifications.h"
#include "mosquittobroker.h"
#include "mqttclient.h"
#include "notificationinbox.h"
#include "notificationsstate.h"
#include "notifyprefs.h"
#include "platformservices.h"
#include "preferences.h"
#include "testworld.h"
#include "waits.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>

namespace
{
// One poller second lasts this long in these tests: polling at 10 s is 0.5 s here, the MQTT
// retry 0.4 s. The wall clock of the duplicate window is the test's own.
constexpr std::chrono::milliseconds kSecond { 50 };
constexpr int kIntervalMs = 10 * 50;

QJsonObject review(const QString &id, double start, const QString &severity, const QJsonValue &objects)
{
    return QJsonObject { { "id", id },
        { "camera", "front_door" },
        { "start_time", start },
        { "severity", severity },
        { "data", QJsonObject { { "objects", objects } } } };
}

QJsonObject eventItem(const QString &id, double start, const QString &label = "person")
{
    return QJsonObject { { "id", id }, { "camera", "front_door" }, { "label", label }, { "start_time", start } };
}

QByteArray reviewMessage(const QJsonObject &after, const QString &type = "new")
{
    return QJsonDocument(QJsonObject { { "type", type }, { "before", after }, { "after", after } }).toJson();
}

QByteArray eventMessage(const QJsonObject &after, const QString &type = "new")
{
    return QJsonDocument(QJsonObject { { "type", type }, { "before", after }, { "after", after } }).toJson();
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// title|body|kind|payload of each inbox item, oldest first.
QStringList shown(NotificationInboxStore &inbox)
{
    QStringList out;
    const auto items = inbox.items();
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        out << QStringList { it->title, it->body, notificationKindName(it->kind), it->payload.value_or("-") }.join('|');
    return out;
}
} // namespace

/// One test's world: the fake server with auth on, serving the test's events and review items;
/// a broker when asked; the inbox and desktop notifications the poller raises through; a poller.
struct Rig {
    TestWorld world;
    MosquittoBroker broker;
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    NotificationInboxStore inbox { { [] {
                                        return QString();
                                    },
                                       [](const QString &) {} },
        nullptr,
        [] {
            return QDateTime::currentMSecsSinceEpoch();
        } };
    LocalNotifications local { &inbox, std::make_shared<PlatformServices>() };
    std::unique_ptr<FrigateNotifyPoller> poller;
    int handled = 0;
    int ticks = 0;
    // What each finished tick left behind, taken as it finishes: the periodic timer may start the
    // next tick before a wait in the test sees the count go up.
    struct AfterTick {
        QStringList shown;
        qsizetype reviewPages = 0;
        NotifyPrefValues prefs;
    };
    QList<AfterTick> afterTick;

    Rig()
    {
        local.makeProcessInstance();
        world.withLogin();
    }
    ~Rig() { poller.reset(); }

    double seconds(double ago = 0) const { return double(now) / 1000.0 - ago; }
    // Served by the fake's own routes, which page with "after", "before" and "limit" as the server.
    void addEvents(const QList<QJsonObject> &items)
    {
        for (const QJsonObject &item : items)
            world.server.addEvent(item);
    }
    void addReviews(const QList<QJsonObject> &items)
    {
        for (const QJsonObject &item : items)
            world.server.addReviewItem(item);
    }

    /// The preferences the poller reads, the world's.
    Preferences *prefs() { return world.services().preferences(); }

    bool startServer(bool withBroker)
    {
        NotifyPrefs::clearAll(prefs());
        NotifyPrefs::setBool(prefs(), NotifyPrefs::kEnabled, true);
        NotifyPrefs::setInt(prefs(), NotifyPrefs::kIntervalSec, 10);
        return world.listen() && (!withBroker || broker.start());
    }

    FrigateServerConfig config(const QString &password = MosquittoBroker::kPassword) const
    {
        FrigateServerConfig c = world.config();
        c.mqttHost = QStringLiteral("127.0.0.1");
        c.mqttPort = broker.port() ? broker.port() : closedPort();
        c.mqttUsername = QString::fromLatin1(MosquittoBroker::kUser);
        c.mqttPassword = password;
        return c;
    }

    FrigateNotifyPoller &make(const FrigateServerConfig &c, std::optional<LocaleTag> locale = LocaleTag::parse(u"en"))
    {
        poller = std::make_unique<FrigateNotifyPoller>(FrigateApiClient::create(c),
            prefs(),
            locale,
            NotifyPollerClock { [this] {
                                   return now;
                               },
                kSecond });
        QObject::connect(poller.get(), &FrigateNotifyPoller::messageHandled, [this] {
            ++handled;
        });
        QObject::connect(poller.get(), &FrigateNotifyPoller::tickFinished, [this] {
            ++ticks;
            afterTick << AfterTick { shown(inbox),
                world.server.requestsTo("/api/review", "GET").size(),
                NotifyPrefs::load(prefs()) };
        });
        return *poller;
    }

    bool startConnected()
    {
        make(config()).start();
        return QTest::qWaitFor(
            [this] {
                return poller->isMqttConnected();
            },
            scaledMs(10000));
    }

    int polls() const { return world.server.count("/api/review", "GET"); }

    /// Publishes with QoS 1 through a client of its own and waits until the poller handled it.
    bool publish(const QString &topic, const QByteArray &payload)
    {
        const int before = handled;
        return publish(topic, payload, [&] {
            return handled > before;
        });
    }

    /// The same, waiting until `delivered` holds instead.
    bool publish(const QString &topic, const QByteArray &payload, const std::function<bool()> &delivered)
    {
        MqttClient client;
        MqttClient::Options o;
        o.host = "127.0.0.1";
        o.port = broker.port();
        o.clientId = QStringLiteral("testpub%1").arg(getpid());
        o.username = QString::fromLatin1(MosquittoBroker::kUser);
        o.password = QString::fromLatin1(MosquittoBroker::kPassword);
        QSignalSpy finished(&client, &MqttClient::connectFinished);
        client.connectToBroker(o);
        if (!finished.wait(scaledMs(10000)) || !client.isConnected())
            return false;
        return client.publish(topic, payload, 1).isEmpty() && QTest::qWaitFor(delivered, scaledMs(10000));
    }
};

class TestNotifyPoller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (MosquittoBroker::binary().isEmpty())
            QSKIP("mosquitto is not installed");
    }

    void disabledConnectsRequestsAndSchedulesNothing()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        NotifyPrefs::setBool(rig.prefs(), NotifyPrefs::kEnabled, false);
        auto &poller = rig.make(rig.config());
        poller.start();
        QVERIFY(poller.isRunning());
        QVERIFY(staysFalse(
            [&] {
                return !rig.world.server.requests().isEmpty() || !rig.broker.connections("frigate_notify_").isEmpty()
                    || poller.isPolling();
            },
            4 * kIntervalMs));
    }

    void subscribesBothTopicsAtQosOneWithATrimmedPrefix()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        FrigateServerConfig c = rig.config();
        c.mqttTopicPrefix = "  cams ";
        rig.make(c).start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QByteArray log = rig.broker.log();
                return log.contains("\tcams/events (QoS 1)") && log.contains("\tcams/reviews (QoS 1)");
            },
            scaledMs(10000)));
        QVERIFY(rig.poller->isMqttConnected());
        // On MQTT nothing is polled.
        QVERIFY(!rig.poller->isPolling());
        QCOMPARE(rig.polls(), 0);
    }

    void anOutageIsCoveredByPollingAndOneCatchUpPoll()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        // Polls every 20 s, longer than the 8 s between connection attempts.
        NotifyPrefs::setInt(rig.prefs(), NotifyPrefs::kIntervalSec, 20);
        const int interval = 20 * int(kSecond.count());
        QVERIFY(rig.startConnected());
        QList<qint64> pollTimes;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&rig.world.server, &FakeFrigateServer::requestReceived, [&](const FakeRequest &r) {
            if (r.path == "/api/review")
                pollTimes << clock.elapsed();
        });
        // Ticks due after the reconnection: one still running then (each starts with an events
        // request), and the catch-up.
        int ticksDue = -1;
        QObject::connect(rig.poller.get(), &FrigateNotifyPoller::mqttConnectedChanged, [&] {
            if (rig.poller->isMqttConnected())
                ticksDue = rig.world.server.count("/api/events/search", "GET") + 1;
        });

        rig.broker.stop();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return pollTimes.size() >= 3;
            },
            scaledMs(20000)));
        QVERIFY(rig.poller->isPolling());
        QVERIFY(!rig.poller->isMqttConnected());
        // Polls come at the interval, not on every attempt to reach the broker: the i-th poll
        // cannot come before i intervals have passed since the outage began. A busy machine only
        // delays a tick (and a periodic timer then brings the next one closer), so the bound is
        // kept from the start of the outage, not between two polls.
        for (int i = 1; i < pollTimes.size(); ++i)
            QVERIFY2(pollTimes[i] >= i * interval * 9 / 10, qPrintable(QString::number(i)));

        QVERIFY(rig.broker.start());
        const qsizetype polledAtRestart = pollTimes.size();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.poller->isMqttConnected();
            },
            scaledMs(10000)));
        // Back within one attempt's wait: no second poll came meanwhile.
        QVERIFY2(pollTimes.size() - polledAtRestart <= 1,
            qPrintable(QString::number(pollTimes.size() - polledAtRestart)));
        QVERIFY(!rig.poller->isPolling());
        // One catch-up poll for what happened in between, then none.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.ticks == ticksDue;
            },
            scaledMs(10000)));
        const qsizetype polled = pollTimes.size();
        QVERIFY(staysFalse(
            [&] {
                return pollTimes.size() > polled || rig.ticks > ticksDue;
            },
            3 * interval));
    }

    void aReconnectDuringAPollCatchesUpAfterIt()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        QVERIFY(rig.startConnected());
        rig.broker.stop();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.poller->isPolling();
            },
            scaledMs(10000)));
        // The next poll hangs on the server while the broker comes back.
        rig.world.server.script("GET", "/api/review", FakeResponse::json(QJsonArray {}).withDelay(6000), 1);
        const int before = rig.polls();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.polls() > before;
            },
            scaledMs(10000)));
        const int ticks = rig.ticks;
        QVERIFY(rig.broker.start());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.poller->isMqttConnected();
            },
            scaledMs(10000)));
        QCOMPARE(rig.ticks, ticks);
        // That poll asked before the broker was back: the catch-up follows it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.ticks == ticks + 2;
            },
            scaledMs(20000)));
        QCOMPARE(rig.polls(), before + 2);
    }

    void anAlertIsNotifiedOncePerDuplicateWindow()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        QVERIFY(rig.startConnected());
        const QJsonObject alert =
            review("1718000000.5-ab12cd", rig.seconds(), "alert", QJsonArray { "person", " ", "car" });

        QVERIFY(rig.publish("frigate/reviews", reviewMessage(alert)));
        QCOMPARE(shown(rig.inbox),
            QStringList { "Alert · person, car|Camera: front_door|alert|review:1718000000.5-ab12cd" });
        QCOMPARE(NotifyPrefs::load(rig.prefs()).lastAlertsTs, rig.seconds());

        // Twelve seconds later it is still the same notification.
        rig.now += 12000;
        QVERIFY(rig.publish("frigate/reviews", reviewMessage(alert, "update")));
        QCOMPARE(shown(rig.inbox).size(), 1);
        // Each message renews the window: 13 s after the last one the item is notified again.
        rig.now += 13000;
        QVERIFY(rig.publish("frigate/reviews", reviewMessage(alert, "update")));
        QCOMPARE(shown(rig.inbox).size(), 2);

        // An event that has ended raises nothing.
        QVERIFY(rig.publish("frigate/events", eventMessage(eventItem("1718000001.1-zz", rig.seconds()), "end")));
        QCOMPARE(shown(rig.inbox).size(), 2);
    }

    void anEventSeenByPollingAndMqttIsNotifiedOnce()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        const quint16 port = rig.broker.port();
        rig.broker.stop();
        const QJsonObject e = eventItem("1718000002.2-ef34", rig.seconds(30));
        rig.addEvents({ e, eventItem("1718000000.0-old", rig.seconds(300)) });
        FrigateServerConfig c = rig.config();
        c.mqttPort = port;
        rig.make(c).start();
        // The first tick looks back two minutes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return shown(rig.inbox).size() == 1;
            },
            scaledMs(10000)));
        QCOMPARE(shown(rig.inbox), QStringList { "Event · person|Camera: front_door|event|event:1718000002.2-ef34" });

        QVERIFY(rig.broker.start());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.poller->isMqttConnected();
            },
            scaledMs(10000)));
        rig.now += 4000;
        QVERIFY(rig.publish("frigate/events", eventMessage(e, "update")));
        QCOMPARE(shown(rig.inbox).size(), 1);
    }

    // A time well ahead of the server's clock is a wrong clock: stored as last seen, it would hide
    // every later item until then.
    void aTimeAheadOfTheServersClockIsNotStoredAsLastSeen_data()
    {
        QTest::addColumn<int>("serverAhead"); // the server's clock against this machine's, in s
        QTest::addColumn<double>("startAhead"); // the item's time against this machine's, in s
        QTest::addColumn<bool>("stored");
        QTest::newRow("year 2100") << 0 << 4102444800.0 - QDateTime::currentSecsSinceEpoch() << false;
        QTest::newRow("an hour ahead") << 0 << 3600.0 << false;
        QTest::newRow("a minute ahead") << 0 << 60.0 << true;
        QTest::newRow("an hour ahead, as the server's clock") << 3600 << 3590.0 << true;
    }
    void aTimeAheadOfTheServersClockIsNotStoredAsLastSeen()
    {
        QFETCH(int, serverAhead);
        QFETCH(double, startAhead);
        QFETCH(bool, stored);
        Rig rig;
        QVERIFY(rig.startServer(false));
        rig.world.server.setClockOffset(std::chrono::seconds(serverAhead));
        rig.addEvents({ eventItem("ahead", rig.seconds(-startAhead)), eventItem("recent", rig.seconds(30)) });
        rig.make(rig.config()).start();
        QTRY_COMPARE_WITH_TIMEOUT(rig.ticks, 1, scaledMs(10000));
        QCOMPARE(NotifyPrefs::load(rig.prefs()).lastEventsTs, stored ? rig.seconds(-startAhead) : rig.seconds(30));
        // An item of a wrong clock is left out, not shown again at every poll.
        QCOMPARE(shown(rig.inbox).size(), stored ? 2 : 1);
        if (stored)
            return;
        rig.now += 20000;
        rig.addEvents({ eventItem("later", rig.seconds(5)) });
        QTRY_VERIFY_WITH_TIMEOUT(shown(rig.inbox).size() == 2, scaledMs(10000));
        QVERIFY(shown(rig.inbox).last().endsWith("event:later"));
        QVERIFY(shown(rig.inbox).first().endsWith("event:recent"));
    }

    // One message from a wrong clock, or such a time stored by an earlier version: the events of
    // the next outage are still notified.
    void aMessageFromAWrongClockHidesNoLaterEvent_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("message") << false;
        QTest::newRow("stored before") << true;
    }
    void aMessageFromAWrongClockHidesNoLaterEvent()
    {
        QFETCH(bool, storedBefore);
        Rig rig;
        QVERIFY(rig.startServer(true));
        if (storedBefore)
            NotifyPrefs::setDouble(rig.prefs(), NotifyPrefs::kLastEventsTs, 4102444800.0);
        QVERIFY(rig.startConnected());
        QVERIFY(rig.publish("frigate/events", eventMessage(eventItem("e2100", 4102444800.0))));
        // Notified, as every new event of the broker is.
        QCOMPARE(shown(rig.inbox).size(), 1);
        QVERIFY(NotifyPrefs::load(rig.prefs()).lastEventsTs.value_or(0) < 4102444800.0 || storedBefore);

        rig.broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(rig.poller->isPolling(), scaledMs(10000));
        rig.now += 60000;
        rig.addEvents({ eventItem("outage", rig.seconds(10)) });
        QTRY_VERIFY_WITH_TIMEOUT(shown(rig.inbox).size() == 2, scaledMs(10000));
        QVERIFY(shown(rig.inbox).last().endsWith("event:outage"));
        for (const FakeRequest &r : rig.world.server.requestsTo("/api/events/search", "GET"))
            QVERIFY2(!r.queryValue("after").startsWith("4102444800"), qPrintable(r.queryValue("after")));
        QTRY_COMPARE_WITH_TIMEOUT(NotifyPrefs::load(rig.prefs()).lastEventsTs, rig.seconds(10), scaledMs(10000));
    }

    void aBurstLargerThanOnePageIsReadWhole()
    {
        Rig rig;
        QVERIFY(rig.startServer(false));
        QStringList events;
        for (int i = 0; i < 45; ++i) {
            events << QStringLiteral("e%1").arg(i);
            rig.addEvents({ eventItem(events.last(), rig.seconds(1 + i)) });
        }
        // Not id-like: never shown, never sent on.
        rig.addEvents({ eventItem("../../api/restart", rig.seconds(2.5)) });
        // Alerts over three pages of 50; two share the start where the first page ends.
        QStringList alerts;
        for (int i = 0; i < 120; ++i) {
            alerts << QStringLiteral("r%1").arg(i);
            const double ago = 1 + 0.5 * (i == 50 ? 49 : i);
            rig.addReviews({ review(alerts.last(), rig.seconds(ago), "alert", QJsonArray { "person" }) });
        }
        rig.make(rig.config()).start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.ticks >= 1;
            },
            scaledMs(40000)));
        QStringList shownEvents;
        QStringList shownAlerts;
        const Rig::AfterTick first = rig.afterTick.first();
        for (const QString &item : first.shown) {
            const QString payload = item.section('|', 3);
            (payload.startsWith("event:") ? shownEvents : shownAlerts) << payload.section(':', 1);
        }
        // Every item once, the oldest first, so the inbox lists the newest on top.
        std::reverse(events.begin(), events.end());
        QCOMPARE(shownEvents, events);
        QCOMPARE(shownAlerts.size(), alerts.size());
        QCOMPARE(QSet<QString>(shownAlerts.begin(), shownAlerts.end()), QSet<QString>(alerts.begin(), alerts.end()));
        QCOMPARE(shownAlerts.first(), "r119");
        QCOMPARE(shownAlerts.last(), "r0");
        QCOMPARE(first.prefs.lastEventsTs, rig.seconds(1));
        QCOMPARE(first.prefs.lastAlertsTs, rig.seconds(1));
        // Later pages were asked for with "before", all with the same "after".
        QCOMPARE(first.reviewPages, 3);
        const auto pages = rig.world.server.requestsTo("/api/review", "GET");
        QVERIFY(!pages[0].hasQuery("before") && pages[1].hasQuery("before") && pages[2].hasQuery("before"));
        QCOMPARE(pages[2].queryValue("after"), pages[0].queryValue("after"));
    }

    void aFailingPageShowsNothingOfItsBurstAndKeepsWhatWasShown()
    {
        Rig rig;
        QVERIFY(rig.startServer(false));
        const double newestAlert = rig.seconds(1);
        rig.addEvents({ eventItem("e1", rig.seconds(3)) });
        for (int i = 0; i < 60; ++i)
            rig.addReviews({ review(QStringLiteral("r%1").arg(i), rig.seconds(1 + i), "alert", QJsonArray { "car" }) });
        // The second page of the first poll fails.
        int reviewPolls = 0;
        QObject::connect(&rig.world.server, &FakeFrigateServer::requestReceived, [&](const FakeRequest &r) {
            if (r.path == "/api/review" && ++reviewPolls == 2)
                rig.world.server.script("GET",
                    "/api/review",
                    FakeResponse::json(QJsonObject { { "success", false } }, 500),
                    1);
        });
        rig.make(rig.config()).start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.ticks >= 1;
            },
            scaledMs(40000)));
        // The event shown before stays stored; of the alerts none is shown, so none is lost.
        const Rig::AfterTick first = rig.afterTick.first();
        QCOMPARE(first.shown, QStringList { "Event · person|Camera: front_door|event|event:e1" });
        QCOMPARE(first.prefs.lastEventsTs, rig.seconds(3));
        QVERIFY(!first.prefs.lastAlertsTs);

        // Past the duplicate window: only the stored time keeps the event from coming again.
        rig.now += 13000;
        const int ticksBefore = rig.ticks;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.ticks > ticksBefore;
            },
            scaledMs(10000)));
        const QStringList items = shown(rig.inbox);
        QCOMPARE(items.size(), 61);
        QCOMPARE(items.count("Event · person|Camera: front_door|event|event:e1"), 1);
        QVERIFY(items[1].endsWith("review:r59"));
        QVERIFY(items.last().endsWith("review:r0"));
        QCOMPARE(NotifyPrefs::load(rig.prefs()).lastAlertsTs, newestAlert);
    }

    void textsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("zh-TW") << "zh-TW"
                               << QStringList { "警報 · person|攝影機: front_door|alert|review:r1",
                                      "偵測 · 偵測|Frigate 偵測|detection|review:r2" };
        QTest::newRow("zh-SG") << "zh-SG"
                               << QStringList { "警报 · person|摄像头: front_door|alert|review:r1",
                                      "检测 · 检测|Frigate 检测|detection|review:r2" };
        QTest::newRow("ja") << "ja"
                            << QStringList { "Alert · person|Camera: front_door|alert|review:r1",
                                   "Detection · Detection|Frigate Detection|detection|review:r2" };
    }
    void textsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        Rig rig;
        QVERIFY(rig.startServer(false));
        QJsonObject bare { { "id", "r2" }, { "start_time", rig.seconds(2) }, { "type", "detection" } };
        rig.addReviews({ bare, review("r1", rig.seconds(5), "alert", QJsonArray { "person" }) });
        rig.make(rig.config(), LocaleTag::parse(locale)).start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.ticks >= 1;
            },
            scaledMs(40000)));
        QCOMPARE(shown(rig.inbox), expected);
    }

    void aPasswordChangeReconnectsAndNoPasswordIsLogged()
    {
        static QStringList messages;
        messages.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            messages << text;
        });
        Rig rig;
        QVERIFY(rig.startServer(true));
        QVERIFY(rig.startConnected());
        auto &poller = *rig.poller;

        // Only the password changes: the running connection is replaced by one with it.
        poller.updateApi(FrigateApiClient::create(rig.config("wrong-pass")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return poller.isPolling() && rig.broker.log().count("not authorised") >= 2;
            },
            scaledMs(10000)));
        QVERIFY(!poller.isMqttConnected());

        poller.updateApi(FrigateApiClient::create(rig.config()));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return poller.isMqttConnected();
            },
            scaledMs(10000)));
        QVERIFY(!poller.isPolling());

        // A second poller started in the same millisecond has an id of its own: both stay connected.
        FrigateNotifyPoller other(FrigateApiClient::create(rig.config()),
            rig.prefs(),
            std::nullopt,
            NotifyPollerClock { [&] {
                                   return rig.now;
                               },
                kSecond });
        other.start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return other.isMqttConnected();
            },
            scaledMs(10000)));
        QVERIFY(staysFalse(
            [&] {
                return !poller.isMqttConnected() || !other.isMqttConnected();
            },
            scaledMs(500)));
        QVERIFY(!rig.broker.log().contains("already connected"));
        qInstallMessageHandler(previous);
        for (const QString &m : std::as_const(messages)) {
            QVERIFY2(!m.contains("wrong-pass") && !m.contains(MosquittoBroker::kPassword), qPrintable(m));
        }
    }

    void aConnectionMadeAfterStopIsClosed()
    {
        Rig rig;
        QVERIFY(rig.startServer(true));
        auto &poller = rig.make(rig.config());
        poller.start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return rig.broker.log().contains("frigate_notify_");
            },
            scaledMs(10000)));
        poller.stop();
        // Every session the poller opened ends.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QByteArray log = rig.broker.log();
                const int opened = rig.broker.connections("frigate_notify_").size();
                const int closed = log.count("disconnected") + log.count("closed its connection");
                return opened == 0 || closed >= opened;
            },
            scaledMs(10000)));
        QVERIFY(!poller.isMqttConnected());
        QVERIFY(!poller.isPolling());
    }

    void anAttemptStillWaitingEndsWithTheStop_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stop") << false;
        QTest::newRow("poller deleted") << true;
    }
    void anAttemptStillWaitingEndsWithTheStop()
    {
        QFETCH(bool, destroy);
        Rig rig;
        QVERIFY(rig.startServer(false));
        // Takes the connection and never answers: the attempt waits for the client's own limit.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        FrigateServerConfig c = rig.config();
        c.mqttPort = silent.serverPort();
        auto &poller = rig.make(c);
        QCoro::Task<> started = poller.start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return silent.hasPendingConnections();
            },
            scaledMs(10000)));
        QVERIFY(!started.isReady());
        if (destroy) {
            rig.poller.reset();
            QVERIFY(started.isReady());
            return;
        }
        poller.stop();
        // Ended by the stop itself, and nothing follows it.
        QVERIFY(started.isReady());
        QVERIFY(staysFalse(
            [&] {
                return rig.polls() > 0 || poller.isPolling();
            },
            4 * kIntervalMs));
    }

    void badBrokerInputChangesNothing_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected"); // the notification, or "" for none
        const QByteArray bigId = QByteArray(1024 * 1024, 'a');
        QTest::newRow("not UTF-8") << "frigate/events" << QByteArray("\xff\xfe{\"id\":1}") << "";
        QTest::newRow("not JSON") << "frigate/events" << QByteArray("{\"type\": ") << "";
        QTest::newRow("JSON array") << "frigate/reviews" << QByteArray("[{\"id\":\"x\"}]") << "";
        QTest::newRow("1 MB") << "frigate/events"
                              << QByteArray("{\"type\":\"new\",\"after\":{\"id\":\"" + bigId + "\"}}") << "";
        QTest::newRow("after without id")
            << "frigate/events" << QByteArray("{\"type\":\"new\",\"after\":{\"label\":\"person\",\"start_time\":5}}")
            << "";
        QTest::newRow("id as a path")
            << "frigate/reviews"
            << QByteArray("{\"after\":{\"id\":\"../../api/restart\",\"severity\":\"alert\",\"start_time\":5}}") << "";
        QTest::newRow("sub_label pair") << "frigate/events"
                                        << QByteArray("{\"type\":\"new\",\"after\":{\"id\":\"s1\",\"label\":\"person\","
                                                      "\"sub_label\":[\"Bob\",0.9],\"camera\":\"../x\"}}")
                                        << "Event · person|Frigate Event|event|event:s1";
        QTest::newRow("sub_label null") << "frigate/events"
                                        << QByteArray("{\"after\":{\"id\":\"s2\",\"sub_label\":null,\"label\":7}}")
                                        << "Event · 7|Frigate Event|event|event:s2";
        QTest::newRow("labels as text")
            << "frigate/reviews"
            << QByteArray("{\"after\":{\"id\":\"s3\",\"severity\":\"alert\",\"data\":{\"objects\":\"person\"}}}")
            << "Alert · Alert|Frigate Alert|alert|review:s3";
        QTest::newRow("other topic") << "frigate/stats"
                                     << QByteArray("{\"type\":\"new\",\"after\":{\"id\":\"s4\",\"start_time\":5}}")
                                     << "";
    }
    void badBrokerInputChangesNothing()
    {
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        Rig rig;
        QVERIFY(rig.startServer(true));
        QVERIFY(rig.startConnected());
        QObject::connect(rig.poller.get(), &FrigateNotifyPoller::mqttConnectedChanged, [] {
            QFAIL("the connection dropped");
        });
        if (topic == "frigate/stats") {
            // Not one of ours: a subscriber of its own sees it delivered, the poller handles nothing.
            MqttSubscriber sub;
            QVERIFY(sub.start(rig.broker, topic));
            QVERIFY(rig.publish(topic, payload, [&] {
                return !sub.payloads().isEmpty();
            }));
            QCOMPARE(rig.handled, 0);
        } else {
            QVERIFY(rig.publish(topic, payload));
        }
        QCOMPARE(shown(rig.inbox), expected.isEmpty() ? QStringList {} : QStringList { expected });
        if (expected.isEmpty()) {
            const NotifyPrefValues prefs = NotifyPrefs::load(rig.prefs());
            QVERIFY(!prefs.lastEventsTs && !prefs.lastAlertsTs && !prefs.lastDetectionsTs);
        }
        QVERIFY(rig.poller->isMqttConnected());
    }

    void badHttpAnswersChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("HTML") << "html";
        QTest::newRow("401") << "401";
        QTest::newRow("stall") << "stall";
    }
    void badHttpAnswersChangeNothing()
    {
        QFETCH(QString, fault);
        Rig rig;
        QVERIFY(rig.startServer(false));
        const QJsonObject item = review("r1", rig.seconds(5), "alert", QJsonArray { "person" });
        rig.addReviews({ item });
        FakeResponse answer = fault == "html" ? FakeResponse::html("<!doctype html><html>portal</html>")
            : fault == "401"                  ? FakeResponse::html("<html>Unauthorized</html>", 401)
                                              : FakeResponse::json(QJsonArray { item }).withDelay(60000);
        rig.world.server.script("GET", "/api/review", answer);
        rig.make(rig.config()).start();
        if (fault == "stall") {
            // The next tick is skipped while one still waits, not stacked on it.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return rig.polls() == 1;
                },
                scaledMs(10000)));
            QVERIFY(staysFalse(
                [&] {
                    return rig.polls() > 1;
                },
                4 * kIntervalMs));
        } else {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return rig.ticks >= 2;
                },
                scaledMs(10000)));
        }
        QVERIFY(shown(rig.inbox).isEmpty());
        QVERIFY(!NotifyPrefs::load(rig.prefs()).lastAlertsTs);
    }

    // Last: the registrar makes its own desktop notifications the process's.
    void theProviderStopsItsPollerWhenTheServerChanges()
    {
        TestWorld world;
        QVERIFY(world.start());
        NotifyPrefs::clearAll(world.services().preferences());
        auto *state = NotificationsState::of(&world.services());
        const auto first = state->poller();
        QVERIFY(first);
        QVERIFY(!first->isRunning());
        first->start();
        QVERIFY(first->isRunning());

        world.services().invalidate(AppServices::ServerChange::ServerEdit);
        QVERIFY(!first->isRunning());
        const auto second = state->poller();
        QVERIFY(second && second != first);
        // Nothing starts the new one but its owner.
        QVERIFY(!second->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestNotifyPoller)
#include "tst_notifypoller.moc"
