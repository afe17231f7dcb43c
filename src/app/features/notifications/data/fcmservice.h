#pragma once

#include "platformservices.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppServices;

/// The process-wide push service: sets up the platform's push-messaging client once, turns its
/// messages into notifications, keeps the device's token and subscribes the notification topics.
/// Its client is the push role of the platform registry; where that role is unavailable (this
/// desktop) every start fails and callers poll instead. UI thread only.
class FcmService
{
public:
    static constexpr const char *TokenKey = "firebase.fcmToken";
    /// The topics subscribed for the current server, so a server change can take them back.
    static constexpr const char *TopicsKey = "firebase.topics";

    /// Takes the push roles and the preferences of `services`; a server change or logout there
    /// unsubscribes the topics of the server before.
    static void attach(AppServices *services);

    /// True at once when already started (unless forced); false when push cannot start.
    static QCoro::Task<bool> startIfPossible(bool forceRestart = false);
    /// Lets go of the listeners; topics and the token stay.
    static QCoro::Task<> stop();
    /// The device's token, stored once read; none when push cannot start or the read failed.
    static QCoro::Task<std::optional<QString>> getToken(bool forceRefresh = false);
    /// Deletes the token at the push service, forgets it here, and stops.
    static QCoro::Task<> deleteTokenAndStop();
    /// "frigate_all" and one topic per camera name, each once, when push runs.
    static QCoro::Task<> ensureTopicSubscriptions(QStringList names);
    /// Unsubscribes what ensureTopicSubscriptions subscribed for the server before.
    static QCoro::Task<> unsubscribeServerTopics();
    /// Characters other than ASCII letters, digits, "-", "_" and "." become "_"; outer "_" and "."
    /// runs go; empty gives "frigate_default"; at most 900 characters.
    static QString sanitizeTopicName(const QString &name);
    static bool isStarted();
    /// Hears each token the push service hands over on its own, once it is stored; one listener
    /// at a time, none to let go.
    static void setTokenRefreshListener(std::function<void(const QString &)> listener);
};

/// What the push client runs for a message that arrives while no window listens: it sets up what
/// a notification needs, then raises one. Every failure is ignored.
QCoro::Task<> firebaseMessagingBackgroundHandler(PushMessage message);
