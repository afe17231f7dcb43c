/*
 * Turns Frigate's events and reviews into notifications, live from an MQTT broker when one can be
 * reached and by polling over HTTP otherwise. A start tries the broker first; without it one poll
 * runs at once and a timer repeats it, while another timer retries the broker. Both ways meet in
 * rememberRecentlySeen, which holds back what was just shown, and in bumpLastTs, which stores how
 * far each kind has been read. m_generation rises with every stop and restart, so that a connect
 * attempt resumed late sees it is out of date and leaves the transport alone.
 */
#include "frigatenotifypoller.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "localnotifications.h"
#include "log.h"
#include "mqttclient.h"
#include "preferences.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <utility>

namespace
{
// A server message is a few kilobytes; anything far larger is not read at all.
constexpr qsizetype kMaxPayloadBytes = qsizetype { 256 } * 1024;
// Where a poll begins when no believable last-seen time is stored: 120 seconds before now.
constexpr int kLookBackSeconds = 120;
// How far ahead of the server's clock an item's time may be and still count as seen: further on,
// it is a wrong clock, and storing it would hide everything until then.
constexpr int kFutureSlackSeconds = 300;

void logLine(const QString &text)
{
    Log::d(lcNotify, text);
}

// Takes numbers and numeric text, so " 12.5 " reads as 12.5. Text such as "nan" or "inf" parses
// too but is refused at the end: it would upset the sorting and the comparisons of times.
std::optional<double> readNumber(const QJsonValue &value)
{
    double d = 0;
    if (value.isDouble()) {
        d = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

/// A scalar's text; lists, objects and null have none.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers below 1e15 fit the integer cast and lose their fraction, so an id sent as
        // 42.0 reads "42". Others get 17 digits, enough to keep two different doubles apart.
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

/// Ids and camera names reach request paths through the inbox and the body text: only the
/// characters the server itself uses in them are taken.
bool isIdLike(const QString &text)
{
    // A letter or digit first, then at most 127 more characters: "front_door" passes, while
    // "../x", a blank or a slash does not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:-]{0,127}$"));
    return re.match(text).hasMatch();
}

// The time part of a key for an item without an id, to the millisecond: 1700000000.1234 gives
// "1700000000.123". Two such items that round to the same text count as one.
QString startKey(double start)
{
    return QString::number(start, 'f', 3);
}

/// A bound for a request, in microseconds, widened outwards: an "after" never above the time and a
/// "before" always past it, so that no item the server lists with more precision is cut off.
QString serverTime(double seconds, bool up)
{
    // For 12.3456789 the lower bound is "12.345678" and the upper one "12.345679".
    const double micros = std::floor(seconds * 1e6) + (up ? 1 : 0);
    return QString::number(micros / 1e6, 'f', 6);
}

// The first key that holds a readable number wins, so an unusable start_time falls through to the
// next one.
std::optional<double> firstStart(const QJsonObject &o)
{
    for (const char *key : { "start_time", "start", "frame_time" }) {
        if (auto n = readNumber(o.value(QLatin1String(key))))
            return n;
    }
    return std::nullopt;
}

// Entries that are not scalars, or are blank, are passed over. An empty list tells the caller to
// build the title without labels.
QStringList objectLabels(const QJsonObject &record)
{
    QStringList labels;
    const QJsonValue data = record.value(QLatin1String("data"));
    if (!data.isObject())
        return labels;
    const QJsonValue objects = data.toObject().value(QLatin1String("objects"));
    if (!objects.isArray())
        return labels;
    for (const QJsonValue v : objects.toArray()) {
        if (const QString t = textOf(v).trimmed(); !t.isEmpty())
            labels << t;
    }
    return labels;
}

bool isTrue(const QJsonValue &value)
{
    // Only a JSON true counts; the text "true" or the number 1 does not.
    return value.isBool() && value.toBool();
}

/// An id as read: empty when absent; nullopt when present but not id-like (the item is dropped).
std::optional<QString> readId(const QJsonValue &value)
{
    const QString id = textOf(value).trimmed();
    if (!id.isEmpty() && !isIdLike(id))
        return std::nullopt;
    return id;
}

QString readCamera(const QJsonValue &value)
{
    const QString camera = textOf(value).trimmed();
    // A name that is not id-like gives an empty one, and the item is still shown, with a body that
    // names no camera. A bad id is stricter: readId drops the whole item.
    return isIdLike(camera) ? camera : QString();
}

/// Waits for a client's connectFinished. A signal wait alone is never resumed once the client is
/// deleted unanswered (a stop or restart meanwhile), and its frame would stay behind: the poller
/// ends this wait itself through `slot` when it gives the attempt up.
class ConnectAnswer
{
public:
    // `slot` is a member of the poller and is written through a plain pointer, so it has to
    // outlive the wait. The state is shared because the signal handler and the slot's function
    // both hold it beside the awaiter.
    ConnectAnswer(MqttClient *client, QObject *context, std::function<void(const QString &)> &slot)
        : m_state(std::make_shared<State>())
    {
        m_state->client = client;
        m_state->context = context;
        m_state->slot = &slot;
    }

    // Suspends every time, so just an answer that comes after await_suspend has connected is
    // heard.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Works on its own copy of the pointer, as the awaiter lives in the suspended frame. The
        // handle is set before the signal is connected, because finish takes an empty handle to
        // mean "already answered".
        const auto state = m_state;
        state->waiting = waiting;
        state->connection = QObject::connect(state->client,
            &MqttClient::connectFinished,
            state->context,
            [state](const QString &error) {
                finish(state, error);
            });
        *state->slot = [state](const QString &error) {
            finish(state, error);
        };
    }
    // Empty when the client connected; otherwise its error, or the text the poller gave when it
    // abandoned the wait.
    QString await_resume() const { return m_state->error; }

private:
    struct State {
        MqttClient *client = nullptr;
        QObject *context = nullptr;
        std::function<void(const QString &)> *slot = nullptr;
        QMetaObject::Connection connection;
        // Empty before the wait and again after the first answer; resuming a handle twice would be
        // undefined.
        std::coroutine_handle<> waiting;
        QString error;
    };

    // Takes the state by value: clearing the slot and the connection destroys functions that hold
    // it, and this copy keeps it until the end.
    static void finish(std::shared_ptr<State> state, const QString &error)
    {
        if (!state->waiting)
            return;
        // Both ways in are closed before the resume, so neither a late signal nor a second abandon
        // can reach the finished attempt.
        QObject::disconnect(state->connection);
        *state->slot = nullptr;
        state->error = error;
        // Last: the resumed attempt may end and take the awaiter with it.
        std::exchange(state->waiting, {}).resume();
    }

    std::shared_ptr<State> m_state;
};

QString uniqueClientId(qint64 nowMs)
{
    // Two pollers started in the same millisecond (two windows, two processes) must not take
    // each other's session on the broker.
    static quint32 serial = 0;
    // The salt, 0 to 65535, keeps separate processes apart, and the serial keeps pollers within
    // one process apart. Time 4096, salt 255 and the first serial give "frigate_notify_1000ff1".
    const quint32 salt = QRandomGenerator::global()->bounded(0x10000u);
    return QStringLiteral("frigate_notify_%1%2%3")
        .arg(QString::number(nowMs, 16))
        .arg(QString::number(salt, 16))
        .arg(QString::number(++serial, 16));
}
} // namespace

// Only stores its parts; no timer or broker client is made until the poller is started.
FrigateNotifyPoller::FrigateNotifyPoller(std::shared_ptr<FrigateApiClient> api,
    Preferences *preferences,
    std::optional<LocaleTag> locale,
    Clock clock,
    QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_preferences(preferences)
    , m_locale(std::move(locale))
    , m_clock(std::move(clock))
{
}

FrigateNotifyPoller::~FrigateNotifyPoller()
{
    // Done here while the members still stand: stop resumes a coroutine that waits for a connect,
    // and that one reads m_running and m_generation before it ends.
    stop();
}

FrigateNotifyPollerProvider *FrigateNotifyPoller::makeProvider(AppServices *services,
    std::function<std::optional<LocaleTag>()> locale,
    std::function<Clock()> clock)
{
    return new FrigateNotifyPollerProvider(QStringLiteral("frigateNotifyPollerProvider"),
        [services, locale, clock](auto &self) {
            // The locale and clock functions are optional and are asked once for each poller
            // built. The poller is handed over without being started.
            auto poller = std::make_shared<FrigateNotifyPoller>(services->apiClient(),
                services->preferences(),
                locale ? locale() : std::nullopt,
                clock ? clock() : Clock {});
            // Queued: the client provider is read again once its change has settled.
            const auto connection = QObject::connect(
                services,
                &AppServices::apiClientChanged,
                poller.get(),
                [services, p = poller.get()] {
                    // The raw pointer is good because the poller is also the connection's context:
                    // a queued call is dropped when it has gone. Without a new client the poller
                    // keeps the one it has.
                    if (auto client = services->apiClient())
                        p->updateApi(std::move(client));
                },
                Qt::QueuedConnection);
            // Disposal stops the poller explicitly, since others may still hold the shared pointer
            // and it would go on polling for them.
            self.onDispose([poller, connection] {
                QObject::disconnect(connection);
                poller->stop();
            });
            self.setValue(std::move(poller));
        });
}

qint64 FrigateNotifyPoller::nowMs() const
{
    // An injected clock replaces the system's here, so the look-back, the duplicate window and the
    // latest believable time all move with it.
    return m_clock.nowMs ? m_clock.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

bool FrigateNotifyPoller::isMqttConnected() const
{
    return m_mqtt && m_mqtt->isConnected();
}

bool FrigateNotifyPoller::isPolling() const
{
    return m_httpTimer && m_httpTimer->isActive();
}

std::chrono::milliseconds FrigateNotifyPoller::pollInterval() const
{
    return isPolling() ? m_httpTimer->intervalAsDuration() : std::chrono::milliseconds::zero();
}

// Joins what decides the transport, so that updateApi can tell a real change from a new client
// with the same settings. Only the base in use is part of it: a change to the other address
// restarts nothing. The text holds the broker password, so it is for comparing and not for the
// log.
QString FrigateNotifyPoller::configKey(const FrigateServerConfig &config)
{
    const QString base = (config.preferHttps ? config.httpsBase : config.httpBase).trimmed();
    return QStringList { base,
        config.mqttHost.value_or(QString()),
        QString::number(config.mqttPort),
        config.mqttUsername.value_or(QString()),
        config.mqttPassword.value_or(QString()),
        config.mqttTopicPrefix }
        .join(QLatin1Char('|'));
}

// The broker's own host if set, else the host of the server's base address, without scheme or
// port. Empty means that no broker is tried and HTTP does the work alone.
QString FrigateNotifyPoller::resolveMqttHost(const FrigateServerConfig &config)
{
    if (QString host = config.mqttHost.value_or(QString()).trimmed(); !host.isEmpty())
        return host;
    const QString base = (config.preferHttps ? config.httpsBase : config.httpBase).trimmed();
    if (base.isEmpty())
        return {};
    const QUrl url(base, QUrl::StrictMode);
    return url.isValid() ? url.host() : QString();
}

QString FrigateNotifyPoller::topicPrefix(const FrigateServerConfig &config)
{
    const QString prefix = config.mqttTopicPrefix.trimmed();
    return prefix.isEmpty() ? QStringLiteral("frigate") : prefix;
}

QCoro::Task<> FrigateNotifyPoller::start()
{
    if (m_running)
        co_return;
    // Set before the first wait, so that a second start meanwhile returns at once.
    m_running = true;
    Q_EMIT runningChanged();
    // The poller may be deleted during any of the waits, so this pointer is tested before a member
    // is touched again.
    QPointer self(this);
    co_await LocalNotifications::init();
    if (!self)
        co_return;
    co_await LocalNotifications::requestPermission();
    // A stop while the permission question was open must not be followed by a new connection.
    if (!self || !m_running)
        co_return;
    co_await ensurePreferredTransport();
}

void FrigateNotifyPoller::stop()
{
    const bool wasRunning = m_running;
    // This and the raised generation come before disconnectMqtt, which resumes a waiting connect
    // attempt on the spot: the attempt has to find itself out of date by then.
    m_running = false;
    ++m_generation;
    cancelHttpTimer();
    cancelRetryTimer();
    disconnectMqtt();
    // The abandoned attempt returns without clearing this itself; left set, it would keep the next
    // start from trying the broker.
    m_mqttConnecting = false;
    // Sent last, when listeners find everything stopped, and only on a real change.
    if (wasRunning)
        Q_EMIT runningChanged();
}

void FrigateNotifyPoller::updateApi(std::shared_ptr<FrigateApiClient> api)
{
    if (!api)
        return;
    // Without a former client the key is empty, which differs from every real one, as those
    // contain separators.
    const QString before = m_api ? configKey(m_api->config()) : QString();
    const QString after = configKey(api->config());
    // Replaced even when nothing else changed. A poll under way keeps its own pointer to the old
    // client until it ends.
    m_api = std::move(api);
    if (m_running && before != after)
        restartTransport();
}

// Tries the broker and, failing that, polls once at once and then by timer, so that the first
// notifications do not wait a whole interval.
QCoro::Task<> FrigateNotifyPoller::ensurePreferredTransport()
{
    if (!m_running)
        co_return;
    if (!NotifyPrefs::load(m_preferences).enabled) {
        cancelHttpTimer();
        co_return;
    }
    QPointer self(this);
    // Taken before the wait and compared after it: a stop followed by a new start leaves m_running
    // true, and only the number tells the two rounds apart.
    const quint64 generation = m_generation;
    co_await ensureMqttConnected();
    // A stop or restart meanwhile has its own course.
    if (!self || !m_running || generation != m_generation)
        co_return;
    if (isMqttConnected()) {
        cancelHttpTimer();
        co_return;
    }
    co_await safeTick(false);
    if (!self)
        co_return;
    // It looks again at whether the poller runs and the broker is connected, so a change during
    // the tick needs no test here.
    ensureHttpTimer();
}

QCoro::Task<> FrigateNotifyPoller::restartTransport()
{
    // Raised first for the same reason as in stop: the disconnect resumes a waiting attempt, which
    // must see that its round is over.
    ++m_generation;
    disconnectMqtt();
    m_mqttConnecting = false;
    cancelHttpTimer();
    cancelRetryTimer();
    if (m_running)
        co_await ensurePreferredTransport();
}

void FrigateNotifyPoller::disconnectMqtt()
{
    // m_mqtt is the connected client and m_connecting the one still waiting for its answer; both
    // are let go the same way.
    for (QPointer<MqttClient> *slot : { &m_mqtt, &m_connecting }) {
        if (MqttClient *client = slot->data()) {
            // Signals are cut before the disconnect, so that closing on purpose is not taken for a
            // lost connection, which would start the poll timer and a retry. This also cuts the
            // signal that a connect wait listens for, so the wait is ended by hand after the loop.
            client->disconnect(this);
            client->disconnectFromBroker();
            client->deleteLater();
        }
        *slot = nullptr;
    }
    abandonConnectWait();
}

void FrigateNotifyPoller::abandonConnectWait()
{
    // Moved out first: the wait clears its slot while it runs.
    if (const auto resume = std::exchange(m_connectWait, {}))
        resume(QStringLiteral("abandoned"));
}

// Makes one attempt. Success stores the client, subscribes the topics and ends polling; failure
// schedules a retry. Starting the HTTP timer after a failure is left to the callers.
QCoro::Task<> FrigateNotifyPoller::ensureMqttConnected()
{
    // m_mqttConnecting keeps a second attempt out while the first waits for its answer.
    if (!m_running || isMqttConnected() || m_mqttConnecting || !m_api)
        co_return;
    if (!NotifyPrefs::load(m_preferences).enabled)
        co_return;
    const FrigateServerConfig config = m_api->config();
    const QString host = resolveMqttHost(config);
    // No retry is scheduled either: the host can only come from new settings, and those restart
    // the transport.
    if (host.isEmpty())
        co_return;
    m_mqttConnecting = true;
    const quint64 generation = m_generation;
    const QString prefix = topicPrefix(config);

    MqttClient::Options options;
    options.host = host;
    options.port = config.mqttPort;
    options.clientId = uniqueClientId(nowMs());
    const QString user = config.mqttUsername.value_or(QString()).trimmed();
    // The password as stored: edge blanks may be part of it.
    const QString password = config.mqttPassword.value_or(QString());
    // Sent only as a pair. With a blank user or password the connection is made without
    // credentials.
    if (!user.isEmpty() && !password.trimmed().isEmpty()) {
        options.username = user;
        options.password = password;
    }
    options.keepAliveSeconds = 20;
    options.protocol = MqttClient::Protocol::V31;

    auto *client = new MqttClient(this);
    // Stored before connecting, so that a stop during the wait can find this client and close it.
    m_connecting = client;
    QPointer self(this);
    // The client can go on its own while the poller stays, so each has its own guard.
    QPointer guard(client);
    client->connectToBroker(options);
    ConnectAnswer answer(client, this, m_connectWait);
    const QString error = co_await answer;
    if (!self)
        co_return;
    // m_mqttConnecting and m_connecting are left alone on this way out: the stop or restart has
    // reset them, and a newer attempt may have set them again.
    if (generation != m_generation || !m_running) {
        // Stopped or restarted meanwhile: a connection made now is closed at once.
        if (guard) {
            guard->disconnectFromBroker();
            guard->deleteLater();
        }
        co_return;
    }
    m_mqttConnecting = false;
    m_connecting = nullptr;
    // No error text is not enough: the client must also still exist and still be connected at this
    // moment.
    if (!guard || !error.isEmpty() || !guard->isConnected()) {
        logLine(
            QStringLiteral("notify mqtt start failed: ") + (error.isEmpty() ? QStringLiteral("not connected") : error));
        if (guard)
            guard->deleteLater();
        logLine(QStringLiteral("notify mqtt disconnected"));
        scheduleMqttRetry();
        co_return;
    }

    m_mqtt = client;
    // Connected only now that the client is accepted, so a failed attempt cannot run the handling
    // of a lost connection.
    connect(client, &MqttClient::messageReceived, this, &FrigateNotifyPoller::enqueueMessage);
    connect(client, &MqttClient::connectionLost, this, &FrigateNotifyPoller::onConnectionLost);
    // A clean session each time: the topics are subscribed again on every connection.
    for (const QString &suffix : { QStringLiteral("/events"), QStringLiteral("/reviews") }) {
        // subscribe answers with an error text, empty when it went well. A failed topic is logged
        // and the connection kept, so the other topic still works.
        if (const QString failed = client->subscribe(prefix + suffix, 1); !failed.isEmpty())
            logLine(QStringLiteral("notify mqtt subscribe failed: ") + failed);
    }
    logLine(QStringLiteral("notify mqtt connected: %1:%2").arg(host).arg(config.mqttPort));
    cancelHttpTimer();
    cancelRetryTimer();
    Q_EMIT mqttConnectedChanged();
    if (m_catchUpPending) {
        // What happened while the broker was away and after the last poll.
        m_catchUpPending = false;
        // Asked for as a catch-up because an ordinary tick is refused while the broker is
        // connected. It runs on its own, and items that also arrive by MQTT are matched by their
        // keys.
        safeTick(true);
    }
}

void FrigateNotifyPoller::onConnectionLost(const QString &reason)
{
    Q_UNUSED(reason)
    logLine(QStringLiteral("notify mqtt disconnected"));
    if (m_mqtt) {
        m_mqtt->disconnect(this);
        // Deleted later, not here: this runs inside a signal of that very client.
        m_mqtt->deleteLater();
        m_mqtt = nullptr;
    }
    // Sent after m_mqtt is cleared, so that a listener asking isMqttConnected hears false.
    Q_EMIT mqttConnectedChanged();
    if (!m_running)
        return;
    // Nothing is lost meanwhile: HTTP polls until the broker is back.
    ensureHttpTimer();
    scheduleMqttRetry();
}

void FrigateNotifyPoller::scheduleMqttRetry()
{
    // A retry already waiting keeps its time; starting it again at each call would push it further
    // and further away.
    if (!m_running || isMqttConnected() || (m_retryTimer && m_retryTimer->isActive()))
        return;
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        m_retryTimer->setSingleShot(true);
        connect(m_retryTimer, &QTimer::timeout, this, [this] {
            retryMqtt();
        });
    }
    // Fires once. If the attempt fails too, ensureMqttConnected comes back here for the next one.
    m_retryTimer->start(m_clock.second * kRetrySeconds);
}

QCoro::Task<> FrigateNotifyPoller::retryMqtt()
{
    if (!m_running || isMqttConnected())
        co_return;
    QPointer self(this);
    const quint64 generation = m_generation;
    co_await ensureMqttConnected();
    // Polling may be off at this point, so a retry that brought no connection makes sure that it
    // runs.
    if (self && m_running && generation == m_generation && !isMqttConnected())
        ensureHttpTimer();
}

void FrigateNotifyPoller::ensureHttpTimer()
{
    if (!m_running || isMqttConnected() || isPolling())
        return;
    // Held between 10 and 120 seconds: a setting of 5 polls every 10, one of 300 every 120. A
    // timer already running is left as it is, so a changed setting counts from the next time the
    // timer is started.
    const int interval = std::clamp(NotifyPrefs::load(m_preferences).intervalSec, 10, 120);
    if (!m_httpTimer) {
        m_httpTimer = new QTimer(this);
        connect(m_httpTimer, &QTimer::timeout, this, [this] {
            safeTick(false);
        });
    }
    // From here on items can fall between the last poll and the broker's return;
    // ensureMqttConnected reads this and asks for one more poll.
    m_catchUpPending = true;
    m_httpTimer->start(m_clock.second * interval);
}

void FrigateNotifyPoller::cancelHttpTimer()
{
    // The timer object is kept for the next start. m_catchUpPending stays set as well, since
    // ensureMqttConnected looks at it after calling this.
    if (m_httpTimer)
        m_httpTimer->stop();
}

void FrigateNotifyPoller::cancelRetryTimer()
{
    if (m_retryTimer)
        m_retryTimer->stop();
}

// Runs ticks one at a time. An ordinary tick has no work while the broker is connected; a catch-up
// is meant for just that moment.
QCoro::Task<> FrigateNotifyPoller::safeTick(bool catchUp)
{
    if (!m_running || (!catchUp && isMqttConnected()))
        co_return;
    if (m_ticking) {
        // A tick still waiting on the server is not stacked on: the next one is skipped. A
        // catch-up runs after it instead, as that tick asked before the broker was back.
        m_catchUpAfterTick = m_catchUpAfterTick || catchUp;
        co_return;
    }
    QPointer self(this);
    // Goes round again when a catch-up was asked for during the tick. The exchange takes the
    // request back, so several made during one tick lead to one further run.
    do {
        m_ticking = true;
        co_await tick();
        if (!self)
            co_return;
        m_ticking = false;
        Q_EMIT tickFinished();
    } while (std::exchange(m_catchUpAfterTick, false) && m_running);
}

QCoro::Task<> FrigateNotifyPoller::tick()
{
    if (!m_running || !m_api)
        co_return;
    const NotifyPrefValues prefs = NotifyPrefs::load(m_preferences);
    if (!prefs.enabled)
        co_return;
    pruneRecentSeen(nowMs());
    // Held for the whole tick: updateApi may replace m_api during any of the waits.
    const auto api = m_api;
    QPointer self(this);
    // The outcome is not looked at here; if the login failed, the requests below fail and report
    // it.
    co_await api->ensureLoggedIn();
    if (!self)
        co_return;
    // With the clock at 1000 seconds this is 880.
    const double base = double(nowMs()) / 1000.0 - kLookBackSeconds;
    // A last-seen time stored from a wrong clock would hide everything until then.
    const auto lastSeen = [this, base](std::optional<double> stored) {
        return stored && *stored <= latestBelievable() ? *stored : base;
    };
    if (prefs.events) {
        co_await pollEvents(api, lastSeen(prefs.lastEventsTs));
        if (!self)
            co_return;
    }
    // Alerts and detections come from the same list, so one read serves both, each with its own
    // last-seen time.
    if (prefs.alerts || prefs.detections) {
        co_await pollReview(api,
            prefs.alerts,
            prefs.detections,
            lastSeen(prefs.lastAlertsTs),
            lastSeen(prefs.lastDetectionsTs));
    }
}

// Gives the items found, newest page first and each once, or the first error. Items without a
// readable start are left out, as they could be neither sorted nor compared with a last-seen time.
QCoro::Task<ApiResult<FrigateNotifyPoller::Burst>>
FrigateNotifyPoller::readBurst(std::shared_ptr<FrigateApiClient> api, Source source, double after)
{
    // The server lists the newest first, `limit` at a time: older pages are asked for with
    // "before" until one is short or reaches `after`. The whole burst is read before anything is
    // shown, so a page that fails leaves it all to the next tick and nothing is skipped.
    const int limit = source == Source::Events ? kEventLimit : kReviewLimit;
    QPointer self(this);
    Burst found;
    QSet<QString> keys;
    std::optional<double> before;
    for (int page = 0; page < kMaxPages; ++page) {
        // Named first: temporaries in a co_await expression are not safe with this compiler.
        const QString afterText = serverTime(after, false);
        // Empty on the first page, which therefore begins with the newest items.
        const QString beforeText = before ? serverTime(*before, true) : QString();
        const std::optional<QStringList> allCameras;
        const RequestScope::Handle noScope;
        ApiResult<QJsonArray> result;
        if (source == Source::Events)
            result = co_await api->searchEventsBetween(afterText, beforeText, limit, allCameras, noScope);
        else
            result = co_await api->getReviewBetween(afterText, beforeText, limit, noScope);
        if (!self)
            co_return found;
        if (!result)
            co_return result.error();
        std::optional<double> oldest;
        bool grew = false;
        for (const QJsonValue v : *result) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            const auto start = firstStart(o);
            if (!start)
                continue;
            // Taken before the check for repeats, so that it is the oldest start of the whole
            // page.
            oldest = oldest ? std::min(*oldest, *start) : *start;
            // "before" reaches back to the page's oldest start, so items sharing it come twice.
            const QString id = textOf(o.value(QLatin1String("id"))).trimmed();
            // Without an id the start time stands in, to six decimals, with a prefix that keeps it
            // apart from real ids.
            const QString key = id.isEmpty() ? QStringLiteral("ts:") + QString::number(*start, 'f', 6) : id;
            if (keys.contains(key))
                continue;
            keys.insert(key);
            found.append({ *start, o });
            grew = true;
        }
        // Ends on a short page, on one without a readable start, on one that reaches `after`, or
        // on one with nothing new. Without the last test, a full page of items sharing one start
        // would be asked for again and again.
        if (result->size() < limit || !oldest || *oldest <= after || !grew)
            co_return found;
        // If the oldest start is 110, the next page is asked for before 110.000001, brings the
        // items at 110 once more, and the keys drop them.
        before = oldest;
    }
    // Still a success: the newest items are shown, and the callers move the last-seen time past
    // the ones left out.
    logLine(QStringLiteral("notify poll: more than %1 new items, the oldest are left out").arg(kMaxPages * limit));
    co_return found;
}

QCoro::Task<> FrigateNotifyPoller::pollEvents(std::shared_ptr<FrigateApiClient> api, double after)
{
    QPointer self(this);
    auto burst = co_await readBurst(api, Source::Events, after);
    if (!self)
        co_return;
    if (!burst) {
        // Nothing has been shown or stored, so the next tick asks for the same span again, after
        // the fresh login tried here.
        logLine(QStringLiteral("notify poll events failed: ") + burst.error().message);
        co_await api->loginIfPossible();
        co_return;
    }
    Burst found = *burst;
    // Oldest first, because the stored time rises with each item shown: if the loop ends halfway,
    // what is left is newer than the stored time and the next poll finds it.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    dropUnbelievable(found);

    double newest = after;
    for (const auto &[start, o] : std::as_const(found)) {
        const auto id = readId(o.value(QLatin1String("id")));
        // The request's bound is rounded down, so items at or just below `after` can be in the
        // answer and are sorted out here.
        if (!id || start <= after || isTrue(o.value(QLatin1String("false_positive"))))
            continue;
        // Raised before the check for repeats, so that items already shown through MQTT move the
        // time on as well.
        newest = std::max(newest, start);
        // The id form is the key that handleEventMqtt uses too, which is how an event seen one way
        // is held back on the other.
        const QString key =
            id->isEmpty() ? QStringLiteral("event_ts:") + startKey(start) : QStringLiteral("event:") + *id;
        if (rememberRecentlySeen(key))
            continue;
        const QString camera = readCamera(o.value(QLatin1String("camera")));
        const QString label = textOf(o.value(QLatin1String("label"))).trimmed();
        // A label "person" gives "Event · person" in English; without a label the word itself
        // fills its place.
        const QString title = txtEvent() + QStringLiteral(" · ") + (label.isEmpty() ? txtEvent() : label);
        const QString body = camera.isEmpty() ? txtFrigateEvent() : txtCamera(camera);
        const QString kind = QStringLiteral("event");
        const std::optional<QString> payload =
            id->isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("event:") + *id);
        co_await LocalNotifications::show(title, body, kind, payload);
        if (!self)
            co_return;
        // Stored as each is shown: a later failure cannot show it again.
        bumpLastTs(NotifyPrefs::kLastEventsTs, newest);
    }
    // Needed when the last items were repeats: those skip the write inside the loop.
    if (newest > after)
        bumpLastTs(NotifyPrefs::kLastEventsTs, newest);
}

QCoro::Task<> FrigateNotifyPoller::pollReview(std::shared_ptr<FrigateApiClient> api,
    bool alertsOn,
    bool detectionsOn,
    double alertAfter,
    double detectionAfter)
{
    QPointer self(this);
    // With both kinds on, the earlier time bounds the request and each kind is compared with its
    // own below. For alerts at 200 and detections at 150 the read begins at 150, and an alert at
    // 180 is read but not shown.
    const double after = alertsOn && detectionsOn ? std::min(alertAfter, detectionAfter)
        : alertsOn                                ? alertAfter
                                                  : detectionAfter;
    auto burst = co_await readBurst(api, Source::Review, after);
    if (!self)
        co_return;
    if (!burst) {
        logLine(QStringLiteral("notify poll review failed: ") + burst.error().message);
        co_await api->loginIfPossible();
        co_return;
    }
    Burst found = *burst;
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    dropUnbelievable(found);

    double newestAlert = alertAfter;
    double newestDetection = detectionAfter;
    for (const auto &[start, o] : std::as_const(found)) {
        // The kind is read from "severity" or, where that key is absent, from "type"; a record
        // that names neither kind is passed over.
        const QJsonValue severityValue =
            o.contains(QLatin1String("severity")) ? o.value(QLatin1String("severity")) : o.value(QLatin1String("type"));
        const QString severity = textOf(severityValue).toLower();
        const bool alert = severity.contains(QLatin1String("alert"));
        // Alert goes first: text naming both counts as an alert only.
        const bool detection = !alert && severity.contains(QLatin1String("detect"));
        if (!alert && !detection)
            continue;
        const auto id = readId(o.value(QLatin1String("id")));
        if (!id)
            continue;
        const QString camera = readCamera(o.value(QLatin1String("camera")));
        QStringList labels = objectLabels(o);
        // Falls back to the record's single label when the object list gives nothing.
        if (labels.isEmpty()) {
            if (const QString label = textOf(o.value(QLatin1String("label"))).trimmed(); !label.isEmpty())
                labels << label;
        }
        const std::optional<QString> payload =
            id->isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("review:") + *id);
        // As with events, the newest time rises before the check for repeats, and the write after
        // the loop covers those.
        if (alert && alertsOn && start > alertAfter) {
            newestAlert = std::max(newestAlert, start);
            // The kind is part of the key, so a review first announced as a detection is announced
            // once more when it becomes an alert. The payload carries the bare review id for both.
            const QString key = id->isEmpty() ? QStringLiteral("review:alert_ts:") + startKey(start)
                                              : QStringLiteral("review:alert:") + *id;
            if (!rememberRecentlySeen(key)) {
                const QString title = txtAlert() + QStringLiteral(" · ")
                    + (labels.isEmpty() ? txtAlert() : labels.join(QStringLiteral(", ")));
                const QString body = camera.isEmpty() ? txtFrigateAlert() : txtCamera(camera);
                const QString kind = QStringLiteral("alert");
                co_await LocalNotifications::show(title, body, kind, payload);
                if (!self)
                    co_return;
                bumpLastTs(NotifyPrefs::kLastAlertsTs, newestAlert);
            }
        }
        if (detection && detectionsOn && start > detectionAfter) {
            newestDetection = std::max(newestDetection, start);
            const QString key = id->isEmpty() ? QStringLiteral("review:detection_ts:") + startKey(start)
                                              : QStringLiteral("review:detection:") + *id;
            if (!rememberRecentlySeen(key)) {
                const QString title = txtDetection() + QStringLiteral(" · ")
                    + (labels.isEmpty() ? txtDetection() : labels.join(QStringLiteral(", ")));
                const QString body = camera.isEmpty() ? txtFrigateDetection() : txtCamera(camera);
                const QString kind = QStringLiteral("detection");
                co_await LocalNotifications::show(title, body, kind, payload);
                if (!self)
                    co_return;
                bumpLastTs(NotifyPrefs::kLastDetectionsTs, newestDetection);
            }
        }
    }
    // Each kind is written for itself, so one without new items keeps its stored time.
    if (newestAlert > alertAfter)
        bumpLastTs(NotifyPrefs::kLastAlertsTs, newestAlert);
    if (newestDetection > detectionAfter)
        bumpLastTs(NotifyPrefs::kLastDetectionsTs, newestDetection);
}

void FrigateNotifyPoller::enqueueMessage(const QString &topic, const QByteArray &payload)
{
    // Queued first, so a message that arrives while another is being shown waits its turn. The
    // loop already running picks it up, and m_draining keeps a second loop from starting.
    m_messages.append({ topic, payload });
    if (!m_draining)
        drainMessages();
}

QCoro::Task<> FrigateNotifyPoller::drainMessages()
{
    // One message after the other, each waited for, in the order they came.
    m_draining = true;
    QPointer self(this);
    while (!m_messages.isEmpty()) {
        // Taken out of the list into the frame before the wait, as new messages may change the
        // list meanwhile.
        const Message next = m_messages.takeFirst();
        co_await handleMqttMessage(next);
        if (!self)
            co_return;
        Q_EMIT messageHandled();
    }
    m_draining = false;
}

QCoro::Task<> FrigateNotifyPoller::handleMqttMessage(Message message)
{
    if (message.payload.size() > kMaxPayloadBytes) {
        logLine(QStringLiteral("notify mqtt parse failed: payload of %1 bytes").arg(message.payload.size()));
        co_return;
    }
    // The decoded text serves only as a test for valid UTF-8 and for blanks; the JSON is parsed
    // from the bytes. Being stateless, the decoder reports a character cut off at the end as an
    // error instead of waiting for the rest.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(message.payload);
    if (decoder.hasError() || text.trimmed().isEmpty())
        co_return;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(message.payload, &error);
    if (error.error != QJsonParseError::NoError) {
        logLine(QStringLiteral("notify mqtt parse failed: ") + error.errorString());
        co_return;
    }
    if (!doc.isObject())
        co_return;
    // Read for each message, so a changed setting counts from the next one on, without
    // reconnecting.
    const NotifyPrefValues prefs = NotifyPrefs::load(m_preferences);
    if (!prefs.enabled)
        co_return;
    const QJsonObject object = doc.object();
    // Only the end of the topic is compared, since the prefix before it can be configured.
    if (message.topic.endsWith(QLatin1String("/reviews")))
        co_await handleReviewMqtt(object, prefs);
    else if (message.topic.endsWith(QLatin1String("/events")))
        co_await handleEventMqtt(object, prefs);
}

QCoro::Task<> FrigateNotifyPoller::handleEventMqtt(QJsonObject message, NotifyPrefValues prefs)
{
    if (!prefs.events)
        co_return;
    const QString type = textOf(message.value(QLatin1String("type"))).toLower();
    const QJsonValue after = message.value(QLatin1String("after"));
    // The current state of the event sits under "after"; a message without such an object is taken
    // as the record itself.
    const QJsonObject record = after.isObject() ? after.toObject() : message;
    QString id = textOf(record.value(QLatin1String("id"))).trimmed();
    if (id.isEmpty())
        id = textOf(message.value(QLatin1String("id"))).trimmed();
    // An id is required here, unlike in a poll: there is no key from the start time to fall back
    // on.
    if (id.isEmpty() || !isIdLike(id))
        co_return;
    // Left before the key is remembered or a time stored, so these messages have no effect at all.
    if (isTrue(record.value(QLatin1String("false_positive"))) || type == QLatin1String("end"))
        co_return;
    auto start = readNumber(record.value(QLatin1String("start_time")));
    if (!start)
        start = readNumber(record.value(QLatin1String("frame_time")));
    const QString label = textOf(record.value(QLatin1String("label"))).trimmed();
    const QString camera = readCamera(record.value(QLatin1String("camera")));

    // Remembered first, then the time is stored even for a repeat, so that a later poll begins
    // after this event instead of listing it again.
    const bool duplicate = rememberRecentlySeen(QStringLiteral("event:") + id);
    if (start)
        bumpLastTs(NotifyPrefs::kLastEventsTs, *start);
    if (duplicate)
        co_return;
    const QString title = txtEvent() + QStringLiteral(" · ") + (label.isEmpty() ? txtEvent() : label);
    const QString body = camera.isEmpty() ? txtFrigateEvent() : txtCamera(camera);
    const QString kind = QStringLiteral("event");
    const std::optional<QString> payload = QStringLiteral("event:") + id;
    co_await LocalNotifications::show(title, body, kind, payload);
}

QCoro::Task<> FrigateNotifyPoller::handleReviewMqtt(QJsonObject message, NotifyPrefValues prefs)
{
    const QJsonValue after = message.value(QLatin1String("after"));
    const QJsonObject record = after.isObject() ? after.toObject() : message;
    // Looks in the record first and then in the message around it. A key that is present in the
    // record wins even if its value is null.
    const auto field = [&](const char *key) {
        const QLatin1String k(key);
        return record.contains(k) ? record.value(k) : message.value(k);
    };
    const QString severity = textOf(field("severity")).toLower();
    QString id = textOf(record.value(QLatin1String("id"))).trimmed();
    if (id.isEmpty())
        id = textOf(message.value(QLatin1String("id"))).trimmed();
    if (id.isEmpty() || !isIdLike(id))
        co_return;
    const QStringList labels = objectLabels(record);
    const QString camera = readCamera(field("camera"));
    const auto start = readNumber(field("start_time"));
    const QString labelText = labels.join(QStringLiteral(", "));
    const std::optional<QString> payload = QStringLiteral("review:") + id;
    QPointer self(this);

    if (severity.contains(QLatin1String("alert")) && prefs.alerts) {
        // The same key as in pollReview, so a review shown through MQTT is held back in the
        // catch-up poll and the other way round.
        const bool duplicate = rememberRecentlySeen(QStringLiteral("review:alert:") + id);
        if (start)
            bumpLastTs(NotifyPrefs::kLastAlertsTs, *start);
        if (!duplicate) {
            const QString title = txtAlert() + QStringLiteral(" · ") + (labels.isEmpty() ? txtAlert() : labelText);
            const QString body = camera.isEmpty() ? txtFrigateAlert() : txtCamera(camera);
            const QString kind = QStringLiteral("alert");
            co_await LocalNotifications::show(title, body, kind, payload);
            // Needed because the detection branch below uses members again; after the last show
            // nothing more is touched.
            if (!self)
                co_return;
        }
    }
    if (severity.contains(QLatin1String("detect")) && prefs.detections) {
        const bool duplicate = rememberRecentlySeen(QStringLiteral("review:detection:") + id);
        if (start)
            bumpLastTs(NotifyPrefs::kLastDetectionsTs, *start);
        if (!duplicate) {
            const QString title =
                txtDetection() + QStringLiteral(" · ") + (labels.isEmpty() ? txtDetection() : labelText);
            const QString body = camera.isEmpty() ? txtFrigateDetection() : txtCamera(camera);
            const QString kind = QStringLiteral("detection");
            co_await LocalNotifications::show(title, body, kind, payload);
        }
    }
}

// Tells whether the key was seen within the window, and notes it as seen now in either case. A
// blank key is never a repeat and is not stored.
bool FrigateNotifyPoller::rememberRecentlySeen(const QString &key)
{
    if (key.trimmed().isEmpty())
        return false;
    const qint64 now = nowMs();
    pruneRecentSeen(now);
    const auto it = m_recentSeen.constFind(key);
    const bool duplicate = it != m_recentSeen.cend() && now - it.value() <= kDuplicateWindowMs;
    // Also written for a repeat, so the window counts from the last sighting: an item that keeps
    // sending updates stays quiet for as long as they go on.
    m_recentSeen.insert(key, now);
    return duplicate;
}

void FrigateNotifyPoller::pruneRecentSeen(qint64 now)
{
    // Drops what is past the window first, so that the cap below mostly concerns keys that still
    // matter.
    m_recentSeen.removeIf([now](const auto &entry) {
        return now - entry.value() > kDuplicateWindowMs;
    });
    if (m_recentSeen.size() <= kMaxRecentKeys)
        return;
    QList<std::pair<qint64, QString>> byAge;
    byAge.reserve(m_recentSeen.size());
    for (auto it = m_recentSeen.cbegin(); it != m_recentSeen.cend(); ++it)
        byAge.append({ it.value(), it.key() });
    // Pairs sort by time first, so the oldest keys stand in front; with three keys too many, the
    // first three go.
    std::sort(byAge.begin(), byAge.end());
    for (qsizetype i = 0; i < byAge.size() - kMaxRecentKeys; ++i)
        m_recentSeen.remove(byAge.at(i).second);
}

void FrigateNotifyPoller::bumpLastTs(const char *key, double value)
{
    // Raises the stored time and does not lower it: with 100 stored, 90 changes nothing. A time
    // beyond the latest believable one is not stored at all.
    const double latest = latestBelievable();
    if (value > latest)
        return;
    const NotifyPrefValues prefs = NotifyPrefs::load(m_preferences);
    const QLatin1String k(key);
    // A key that is neither events nor alerts is treated as the one for detections.
    std::optional<double> stored = k == QLatin1String(NotifyPrefs::kLastEventsTs) ? prefs.lastEventsTs
        : k == QLatin1String(NotifyPrefs::kLastAlertsTs)                          ? prefs.lastAlertsTs
                                                                                  : prefs.lastDetectionsTs;
    // One stored from a wrong clock gives way to the first believable time.
    if (stored && *stored > latest)
        stored.reset();
    // Raised by every message of a burst: written with the inbox, not once each.
    if (value > stored.value_or(0) && m_preferences)
        m_preferences->setValueSoon(QLatin1String(key), value);
}

double FrigateNotifyPoller::latestBelievable() const
{
    // The server's clock where its answers told it, else this machine's.
    const qint64 offset = m_api ? m_api->serverClockOffsetMs().value_or(0) : 0;
    // At 1000 seconds here, with the server's clock 60 seconds ahead, the limit is 1000 + 60 + 300
    // = 1360.
    return double(nowMs() + offset) / 1000.0 + kFutureSlackSeconds;
}

void FrigateNotifyPoller::dropUnbelievable(Burst &burst) const
{
    // Listed again by every poll while its time is ahead: shown once it is believable, not at
    // every tick until then.
    const double latest = latestBelievable();
    // Uses the same limit as bumpLastTs, so every item that stays in the burst also has a time
    // that can be stored.
    burst.removeIf([latest](const auto &item) {
        return item.first > latest;
    });
}

// The script decides before the region: Chinese in Hans script for HK is simplified, while TW
// without a script is traditional. Chinese with neither counts as simplified, and other languages
// get English.
FrigateNotifyPoller::Lang FrigateNotifyPoller::languageOf(const LocaleTag &locale)
{
    if (locale.language != QLatin1String("zh"))
        return Lang::En;
    const QString script = locale.script.toLower();
    if (script == QLatin1String("hant"))
        return Lang::ZhHant;
    if (script == QLatin1String("hans"))
        return Lang::ZhHans;
    const QString region = locale.country.toUpper();
    if (region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO"))
        return Lang::ZhHant;
    return Lang::ZhHans;
}

FrigateNotifyPoller::Lang FrigateNotifyPoller::lang() const
{
    // Worked out on each call. An empty chosen locale counts as none, and the system's is used.
    if (m_locale && !m_locale->isEmpty())
        return languageOf(*m_locale);
    return languageOf(LocaleTag::parse(QLocale::system().name()));
}

QString FrigateNotifyPoller::txtAlert() const
{
    // English leaves the switch and returns at the end, so a language added without a case of its
    // own would show the English word too.
    switch (lang()) {
    case Lang::ZhHans:
        return QStringLiteral("警报");
    case Lang::ZhHant:
        return QStringLiteral("警報");
    case Lang::En:
        break;
    }
    return QStringLiteral("Alert");
}

QString FrigateNotifyPoller::txtDetection() const
{
    switch (lang()) {
    case Lang::ZhHans:
        return QStringLiteral("检测");
    case Lang::ZhHant:
        return QStringLiteral("偵測");
    case Lang::En:
        break;
    }
    return QStringLiteral("Detection");
}

QString FrigateNotifyPoller::txtEvent() const
{
    // Both Chinese scripts write this word the same way, so one test is enough.
    return lang() == Lang::En ? QStringLiteral("Event") : QStringLiteral("事件");
}

QString FrigateNotifyPoller::txtFrigateAlert() const
{
    // The body for an alert without a usable camera name; the detection and event forms below
    // serve the same purpose.
    return QStringLiteral("Frigate ") + (lang() == Lang::En ? QStringLiteral("Alert") : txtAlert());
}

QString FrigateNotifyPoller::txtFrigateDetection() const
{
    return QStringLiteral("Frigate ") + (lang() == Lang::En ? QStringLiteral("Detection") : txtDetection());
}

QString FrigateNotifyPoller::txtFrigateEvent() const
{
    return QStringLiteral("Frigate ") + txtEvent();
}

// The name is appended as it is, as callers pass one that readCamera has accepted: "front_door"
// gives "Camera: front_door".
QString FrigateNotifyPoller::txtCamera(const QString &camera) const
{
    switch (lang()) {
    case Lang::ZhHans:
        return QStringLiteral("摄像头: ") + camera;
    case Lang::ZhHant:
        return QStringLiteral("攝影機: ") + camera;
    case Lang::En:
        break;
    }
    return QStringLiteral("Camera: ") + camera;
}
