#pragma once

#include "platformservices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppServices;

/// The push service of one set of services: sets up the platform's push-messaging client once,
/// turns its messages into notifications, keeps the device's token and subscribes the notification
/// topics. Its client is the push role of the services' platform registry; where that role is
/// unavailable (this desktop) every start fails and callers poll instead. A server change or logout
/// of the services unsubscribes the topics of the server before. The services' own is
/// `NotificationsState::push()`. UI thread only.
class FcmService : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *TokenKey = "firebase.fcmToken";
    /// The topics subscribed for the current server, so a server change can take them back.
    static constexpr const char *TopicsKey = "firebase.topics";

    explicit FcmService(AppServices *services, QObject *parent = nullptr);
    ~FcmService() override;

    /// True at once when already started (unless forced); false when push cannot start.
    QCoro::Task<bool> startIfPossible(bool forceRestart = false);
    /// Lets go of the listeners; topics and the token stay.
    QCoro::Task<> stop();
    /// The device's token, stored once read; none when push cannot start or the read failed.
    QCoro::Task<std::optional<QString>> getToken(bool forceRefresh = false);
    /// Deletes the token at the push service, forgets it here, and stops.
    QCoro::Task<> deleteTokenAndStop();
    /// "frigate_all" and one topic per camera name, each once, when push runs.
    QCoro::Task<> ensureTopicSubscriptions(QStringList names);
    /// Unsubscribes what ensureTopicSubscriptions subscribed for the server before.
    QCoro::Task<> unsubscribeServerTopics();
    /// Characters other than ASCII letters, digits, "-", "_" and "." become "_"; outer "_" and "."
    /// runs go; empty gives "frigate_default"; at most 900 characters.
    static QString sanitizeTopicName(const QString &name);
    bool isStarted() const { return m_started; }
    /// Hears each token the push service hands over on its own, once it is stored; one listener
    /// at a time, none to let go.
    void setTokenRefreshListener(std::function<void(const QString &)> listener);

private:
    // Held by each caller across its waits: the registry may go with its services meanwhile.
    std::shared_ptr<PlatformServices> platform() const;
    void storeToken(const QString &token);
    void onTokenRefreshed(const QString &token);

    QPointer<AppServices> m_services;
    bool m_started = false;
    std::optional<PushMessagingService::Subscription> m_messageSub;
    std::optional<PushMessagingService::Subscription> m_openedAppSub;
    std::optional<PushMessagingService::Subscription> m_tokenRefreshSub;
    std::function<void(const QString &)> m_tokenListener;
    // The waits of a start or a subscription may outlive the service: each checks this after them.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// What the push client runs for a message that arrives while no window listens: it sets up what
/// a notification needs, then raises one. Every failure is ignored.
QCoro::Task<> firebaseMessagingBackgroundHandler(std::shared_ptr<PlatformServices> platform, PushMessage message);
