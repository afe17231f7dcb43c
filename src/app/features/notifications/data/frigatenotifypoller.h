#pragma once

#include "apierror.h"
#include "localetag.h"
#include "notifyprefs.h"
#include "valueprovider.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class FrigateApiClient;
class MqttClient;
class Preferences;
class QTimer;
struct FrigateServerConfig;

/// Time as the poller sees it: the wall clock for duplicate windows and look-back (the system's
/// when empty), and the length of one second for its timers (polling interval, MQTT retry).
struct NotifyPollerClock {
    std::function<qint64()> nowMs;
    std::chrono::milliseconds second { 1000 };
};

class FrigateNotifyPoller;
using FrigateNotifyPollerProvider = ValueProvider<std::shared_ptr<FrigateNotifyPoller>>;

/// The local source of notifications: subscribed to the server's MQTT events and reviews topics
/// while the broker can be reached, polling the HTTP interface on a timer whenever it cannot (and
/// once more after the broker is back, for what happened in between). Every notification goes
/// through LocalNotifications::show. Failures never reach the caller: they are logged and retried.
/// UI thread only.
class FrigateNotifyPoller : public QObject
{
    Q_OBJECT

public:
    using Clock = NotifyPollerClock;

    enum class Lang { En, ZhHans, ZhHant };

    static constexpr qint64 kDuplicateWindowMs = 12000;
    static constexpr int kMaxRecentKeys = 800;
    static constexpr int kRetrySeconds = 8;
    static constexpr int kEventLimit = 20;
    static constexpr int kReviewLimit = 50;
    /// Pages read per poll of a burst; beyond them the oldest items of the burst are left out.
    static constexpr int kMaxPages = 10;

    /// Reads its switches from, and keeps its last-seen times in, `preferences` (not owned).
    FrigateNotifyPoller(std::shared_ptr<FrigateApiClient> api,
        Preferences *preferences,
        std::optional<LocaleTag> locale,
        Clock clock = {},
        QObject *parent = nullptr);
    ~FrigateNotifyPoller() override;

    /// frigateNotifyPollerProvider: follows the services' API client and the notifications
    /// registrar's locale; each poller takes the clock `clock` gives (the real one when empty);
    /// disposing it stops its poller.
    static FrigateNotifyPollerProvider *makeProvider(AppServices *services,
        std::function<std::optional<LocaleTag>()> locale,
        std::function<Clock()> clock = {});

    bool isRunning() const { return m_running; }
    bool isMqttConnected() const;
    /// The HTTP polling timer runs.
    bool isPolling() const;
    /// The HTTP polling period (zero while the timer does not run).
    std::chrono::milliseconds pollInterval() const;

    /// Nothing when already running; otherwise sets up desktop notifications and picks the transport.
    QCoro::Task<> start();
    /// Back to idle: timers cancelled, MQTT (also a connection still being made) closed.
    void stop();
    /// A client with a different connection (server address or any MQTT setting, the password
    /// included) restarts a running poller's transport.
    void updateApi(std::shared_ptr<FrigateApiClient> api);
    void setLocale(std::optional<LocaleTag> locale) { m_locale = std::move(locale); }

    static QString configKey(const FrigateServerConfig &config);
    static QString resolveMqttHost(const FrigateServerConfig &config);
    static QString topicPrefix(const FrigateServerConfig &config);
    /// Traditional for zh with script Hant or region TW, HK or MO; Simplified for other zh.
    static Lang languageOf(const LocaleTag &locale);

Q_SIGNALS:
    void runningChanged();
    void mqttConnectedChanged();
    /// One HTTP tick has ended.
    void tickFinished();
    /// One MQTT message has been handled (or ignored).
    void messageHandled();

private:
    struct Message {
        QString topic;
        QByteArray payload;
    };

    QCoro::Task<> ensurePreferredTransport();
    QCoro::Task<> restartTransport();
    QCoro::Task<> ensureMqttConnected();
    void disconnectMqtt();
    /// Resumes a connection attempt still waiting for its client, as given up.
    void abandonConnectWait();
    void onConnectionLost(const QString &reason);
    void scheduleMqttRetry();
    QCoro::Task<> retryMqtt();
    void ensureHttpTimer();
    void cancelHttpTimer();
    void cancelRetryTimer();

    enum class Source { Events, Review };
    using Burst = QList<std::pair<double, QJsonObject>>;

    QCoro::Task<> safeTick(bool catchUp);
    QCoro::Task<> tick();
    QCoro::Task<ApiResult<Burst>> readBurst(std::shared_ptr<FrigateApiClient> api, Source source, double after);
    QCoro::Task<> pollEvents(std::shared_ptr<FrigateApiClient> api, double after);
    QCoro::Task<> pollReview(std::shared_ptr<FrigateApiClient> api,
        bool alertsOn,
        bool detectionsOn,
        double alertAfter,
        double detectionAfter);

    void enqueueMessage(const QString &topic, const QByteArray &payload);
    QCoro::Task<> drainMessages();
    QCoro::Task<> handleMqttMessage(Message message);
    QCoro::Task<> handleEventMqtt(QJsonObject message, NotifyPrefValues prefs);
    QCoro::Task<> handleReviewMqtt(QJsonObject message, NotifyPrefValues prefs);

    bool rememberRecentlySeen(const QString &key);
    void pruneRecentSeen(qint64 now);
    /// Raises a last-seen time, never beyond latestBelievable().
    void bumpLastTs(const char *key, double value);
    /// The latest item time, in server seconds, that is not taken for a wrong clock.
    double latestBelievable() const;
    void dropUnbelievable(Burst &burst) const;

    qint64 nowMs() const;
    Lang lang() const;
    QString txtAlert() const;
    QString txtDetection() const;
    QString txtEvent() const;
    QString txtFrigateAlert() const;
    QString txtFrigateDetection() const;
    QString txtFrigateEvent() const;
    QString txtCamera(const QString &camera) const;

    std::shared_ptr<FrigateApiClient> m_api;
    QPointer<Preferences> m_preferences;
    std::optional<LocaleTag> m_locale;
    Clock m_clock;
    bool m_running = false;
    bool m_ticking = false;
    bool m_mqttConnecting = false;
    // Set while HTTP polling stands in for MQTT: the next connection runs one catch-up poll.
    bool m_catchUpPending = false;
    // A catch-up asked for while a tick ran: it runs once that tick ends.
    bool m_catchUpAfterTick = false;
    bool m_draining = false;
    // Bumped by stop and by a restart: an attempt of an older generation closes its client.
    quint64 m_generation = 0;
    QTimer *m_httpTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    QPointer<MqttClient> m_mqtt;
    QPointer<MqttClient> m_connecting;
    // Set while an attempt waits for its client's answer: resumes it with the failure given.
    std::function<void(const QString &)> m_connectWait;
    QList<Message> m_messages;
    QHash<QString, qint64> m_recentSeen;
};
