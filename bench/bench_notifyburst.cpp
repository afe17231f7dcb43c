// A burst of notifications into the open inbox: the whole application on a test world, its poller
// subscribed to a real mosquitto, the inbox page open. Each round publishes 200 event messages
// evenly over one second (every tenth with a 250 KB label, as a hostile broker may send) and
// measures the time from the first message to the 200th row on the page, the preferences file's
// writes, and the process's RSS before the round and once it has settled. The floor is a bare MQTT
// subscriber of the same broker receiving the same burst, its rounds interleaved with the page's.
// Usage: bench_notifyburst [rounds]   (under xvfb-run, see docs/performance.md)
#include "appservices.h"
#include "benchsupport.h"
#include "localecontroller.h"
#include "mosquittobroker.h"
#include "mqttclient.h"
#include "notificationinbox.h"
#include "notificationinboxpagestate.h"
#include "notificationsstate.h"
#include "notifyprefs.h"
#include "preferences.h"
#include "shellharness.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExpression>
#include <QTextStream>

namespace
{
constexpr int kMessages = 200;
constexpr int kSpreadMs = 1000;

double rssMb()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

MqttClient::Options brokerOptions(const MosquittoBroker &broker, const QString &id)
{
    MqttClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = broker.port();
    o.clientId = id;
    o.username = QString::fromLatin1(MosquittoBroker::kUser);
    o.password = QString::fromLatin1(MosquittoBroker::kPassword);
    return o;
}

bool connectClient(MqttClient &client, const MqttClient::Options &options)
{
    bool done = false;
    QObject::connect(&client, &MqttClient::connectFinished, &client, [&done] {
        done = true;
    });
    client.connectToBroker(options);
    return Bench::waitFor(
               [&] {
                   return done;
               },
               10000)
        && client.isConnected();
}

QByteArray message(int round, int i)
{
    const QString label = i % 10 == 3 ? QString(250 * 1024, QLatin1Char('x')) : QStringLiteral("person");
    const QJsonObject event { { "id", QStringLiteral("r%1-e%2").arg(round).arg(i) },
        { "camera", "front_door" },
        { "label", label },
        { "start_time", double(QDateTime::currentSecsSinceEpoch()) } };
    return QJsonDocument(QJsonObject { { "type", "new" }, { "after", event } }).toJson(QJsonDocument::Compact);
}

/// Publishes the burst on `topic` evenly over kSpreadMs; gives the ms from the first message until `arrived`
/// holds (-1 when it does not within 30 s).
double burst(MqttClient &publisher, const QString &topic, int round, const std::function<bool()> &arrived)
{
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, &pace, [&] {
        // Catches up after a late timer, so the burst lasts one second whatever the load.
        const auto due = std::min<qint64>(kMessages, clock.elapsed() * kMessages / kSpreadMs + 1);
        for (; sent < due; ++sent)
            publisher.publish(topic, message(round, sent), 1);
        if (sent == kMessages)
            pace.stop();
    });
    pace.start(kSpreadMs / kMessages);
    const bool ok = Bench::waitFor(
        [&] {
            return sent == kMessages && arrived();
        },
        30000);
    return ok ? double(clock.nsecsElapsed()) / 1e6 : -1;
}
} // namespace

int main(int argc, char **argv)
{
    prepareSceneGraph();
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTextStream out(stdout);
    MosquittoBroker broker;
    if (!broker.start()) {
        out << "mosquitto did not start\n";
        return 1;
    }
    ShellHarness h;
    h.server.setCameras({ "front_door", "yard" });
    {
        Preferences prefs(h.world.settingsFile());
        NotifyPrefs::setBool(&prefs, NotifyPrefs::kEnabled, true);
    }
    FrigateServerConfig config = h.world.config(false);
    config.mqttHost = QStringLiteral("127.0.0.1");
    config.mqttPort = broker.port();
    config.mqttUsername = QString::fromLatin1(MosquittoBroker::kUser);
    config.mqttPassword = QString::fromLatin1(MosquittoBroker::kPassword);
    if (!QCoro::waitFor(h.world.repository()->saveServer(config))) {
        out << "the server could not be stored\n";
        return 1;
    }
    h.start();
    auto *services = AppServices::installed();
    auto *notifications = NotificationsState::of(services);
    if (!Bench::waitFor(
            [&] {
                return h.screen() == QLatin1String("HomeShell") && notifications->poller()
                    && notifications->poller()->isMqttConnected();
            },
            30000)) {
        out << "the shell did not reach the broker\n";
        return 1;
    }
    h.window()->property("localeController").value<LocaleController *>()->setLocale(QStringLiteral("en"));
    QQmlExpression(qmlContext(h.window()), h.window(), QStringLiteral("AppNavigator.open('NotificationInboxPage', {})"))
        .evaluate();
    NotificationInboxPageState *page = nullptr;
    Bench::waitFor(
        [&] {
            if (h.screen() == QLatin1String("NotificationInboxPage"))
                page = h.currentScreen()->property("pageState").value<NotificationInboxPageState *>();
            return page != nullptr;
        },
        10000);
    if (!page) {
        out << "the inbox did not open\n";
        return 1;
    }
    int writes = 0;
    QObject::connect(services->preferences(), &Preferences::written, [&writes] {
        ++writes;
    });

    MqttClient publisher;
    MqttClient floorSubscriber;
    int floorReceived = 0;
    QObject::connect(&floorSubscriber,
        &MqttClient::messageReceived,
        [&floorReceived](const QString &, const QByteArray &) {
            ++floorReceived;
        });
    if (!connectClient(publisher, brokerOptions(broker, QStringLiteral("benchpub")))
        || !connectClient(floorSubscriber, brokerOptions(broker, QStringLiteral("benchfloor")))) {
        out << "the bench's clients could not connect\n";
        return 1;
    }

    std::vector<double> pageMs, floorMs, rssBefore, rssAfter, writesPerRound;
    const auto pageRound = [&](int round, bool record) {
        QCoro::waitFor(notifications->inbox()->clearAll());
        Bench::idle(1500);
        const double before = rssMb();
        const int writesBefore = writes;
        const double ms = burst(publisher, QStringLiteral("frigate/events"), round, [&] {
            return page->list(0)->rowCount() == kMessages;
        });
        // Settled: the last write due and a quiet moment after it.
        Bench::idle(int(Preferences::kWriteInterval.count()) + 1500);
        if (!record)
            return;
        pageMs.push_back(ms);
        rssBefore.push_back(before);
        rssAfter.push_back(rssMb());
        writesPerRound.push_back(writes - writesBefore);
    };
    // A topic of its own: the product does not get the floor's burst.
    floorSubscriber.subscribe(QStringLiteral("bench/events"), 1);
    const auto floorRound = [&](int round, bool record) {
        floorReceived = 0;
        const double ms = burst(publisher, QStringLiteral("bench/events"), round, [&] {
            return floorReceived == kMessages;
        });
        if (record)
            floorMs.push_back(ms);
        Bench::idle(500);
    };

    // Warm-up: one round of each, not recorded.
    floorRound(0, false);
    pageRound(0, false);
    const double rssStart = rssMb();
    for (int r = 1; r <= rounds; ++r) {
        // Interleaved, the order alternating, so a drift of the machine falls on both.
        if (r % 2) {
            floorRound(r, true);
            pageRound(r, true);
        } else {
            pageRound(r, true);
            floorRound(r, true);
        }
    }
    const double rssEnd = rssMb();

    out << "notification burst: " << kMessages << " messages over " << kSpreadMs << " ms, " << rounds
        << " rounds after one warm-up (min / median / max)\n";
    out << "  first message to the 200th row of the open inbox, ms: " << Bench::show(Bench::spread(pageMs), 0) << "\n";
    out << "  floor, a bare subscriber's 200th message, ms:         " << Bench::show(Bench::spread(floorMs), 0) << "\n";
    out << "  preferences file writes per round:                    " << Bench::show(Bench::spread(writesPerRound), 0)
        << "\n";
    std::vector<double> growth;
    for (size_t i = 0; i < rssBefore.size(); ++i)
        growth.push_back(rssAfter[i] - rssBefore[i]);
    out << "  RSS after a round minus before it, MB:                " << Bench::show(Bench::spread(growth), 1) << "\n";
    out << "  RSS after the warm-up " << QString::number(rssStart, 'f', 1) << " MB, after the last round "
        << QString::number(rssEnd, 'f', 1) << " MB\n";
    out.flush();
    return 0;
}
