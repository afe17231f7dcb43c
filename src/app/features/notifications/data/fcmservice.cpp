/*
 * Runs the push side of notifications: it starts the platform's messaging client, shows incoming
 * messages through LocalNotifications, and keeps the device token and the subscribed topic names
 * in Preferences. Reading or deleting the token and subscribing topics go through startIfPossible
 * first; unsubscribing goes round it and initializes the core itself, so that no listener is made.
 * Start and stop share three listener subscriptions and take each out of its member before waiting
 * for its cancel. The coroutines may outlive the service, so they hold the registry and a shared
 * alive flag in their own frames and look at the flag before touching members after a wait.
 */
#include "fcmservice.h"

#include "appservices.h"
#include "localnotifications.h"
#include "log.h"
#include "preferences.h"
#include "pushmessagereader.h"

namespace
{

// The pointer is not owned. Callers keep the registry's shared pointer in a local for as long as
// they use it, and treat null as "no push here".
PushMessagingService *messaging(const std::shared_ptr<PlatformServices> &platform)
{
    if (!platform)
        return nullptr;
    const auto service = platform->get<PushMessagingService>();
    return service ? *service : nullptr;
}

// Takes the message by value so that the coroutine frame owns a copy: the listener starts this
// without waiting for it, and the reference it was given may be gone once the show suspends.
QCoro::Task<> showForegroundMessage(PushMessage message)
{
    Log::d(lcNotify,
        QStringLiteral("FCM foreground imageUrl: ") + PushMessageReader::imageUrl(message).value_or(QString()));
    const bool shown = co_await LocalNotifications::show(PushMessageReader::title(message),
        PushMessageReader::body(message),
        PushMessageReader::kind(message),
        PushMessageReader::payload(message));
    if (!shown)
        Log::d(lcNotify, QStringLiteral("FCM foreground notify error: the desktop notifier did not show it"));
}

QString payloadForLog(const PushMessage &message)
{
    return PushMessageReader::payload(message).value_or(QString());
}

} // namespace

FcmService::FcmService(AppServices *services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    if (services) {
        // With the service as context the connection ends together with it. The task runs on its
        // own; nothing waits for its result.
        connect(services, &AppServices::serverChanged, this, [this] {
            unsubscribeServerTopics();
        });
    }
}

// Coroutines that still wait share this flag and return at their next check. The token listener
// holds it too, so a late refresh does not reach a destroyed object.
FcmService::~FcmService()
{
    *m_alive = false;
}

std::shared_ptr<PlatformServices> FcmService::platform() const
{
    // m_services turns null by itself when the services are deleted, so this may give a registry
    // before a wait and none after it.
    return m_services ? m_services->platformServices() : nullptr;
}

void FcmService::storeToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    // A blank token leaves the stored one as it is.
    if (trimmed.isEmpty() || !m_services)
        return;
    m_services->preferences()->setValue(QString::fromLatin1(TokenKey), trimmed);
}

void FcmService::onTokenRefreshed(const QString &token)
{
    // Stored before the listener hears of it, so a listener that reads the preferences finds the
    // new token there.
    storeToken(token);
    const QString trimmed = token.trimmed();
    if (!trimmed.isEmpty() && m_tokenListener)
        m_tokenListener(trimmed);
}

void FcmService::setTokenRefreshListener(std::function<void(const QString &)> listener)
{
    m_tokenListener = std::move(listener);
}

// Goes through registry, roles, core, handler, permissions and listeners in that order. m_started
// is set at the very end, so an attempt that fails on the way leaves it false and the next call
// goes through all the steps again.
QCoro::Task<bool> FcmService::startIfPossible(bool forceRestart)
{
    // A copy in the frame: once the service is gone m_alive is gone with it, while this still
    // tells.
    const auto alive = m_alive;
    if (m_started && !forceRestart)
        co_return true;
    if (forceRestart) {
        co_await stop();
        if (!*alive)
            co_return false;
    }
    const auto registry = platform();
    const QString failedLine =
        QStringLiteral("FCM initialize failed. Make sure google-services.json / GoogleService-Info.plist is bundled: ");
    if (!registry) {
        Log::d(lcNotify, failedLine + QStringLiteral("no platform services"));
        co_return false;
    }
    // Both roles are asked for before either is used; when both are missing the log carries the
    // core's reason.
    const auto core = registry->get<PushMessagingCoreService>();
    const auto client = registry->get<PushMessagingService>();
    if (!core || !client) {
        Log::d(lcNotify, failedLine + (!core ? core.error().message : client.error().message));
        co_return false;
    }
    // From here to the check after setForegroundPresentation only locals are used, so that one
    // check covers all the waits between.
    const auto initialized = co_await (*core)->initialize();
    if (!initialized) {
        Log::d(lcNotify, failedLine + initialized.error().message);
        co_return false;
    }
    PushMessagingService *push = *client;
    // The client that keeps this handler comes from the registry itself: a strong pointer in the
    // handler could keep the registry alive through its own client. Once the registry is gone,
    // lock gives null and the handler skips the core setup.
    const std::weak_ptr<PlatformServices> weakRegistry = registry;
    push->setBackgroundMessageHandler([weakRegistry](const PushMessage &message) {
        firebaseMessagingBackgroundHandler(weakRegistry.lock(), message);
    });
    if (co_await LocalNotifications::init())
        co_await LocalNotifications::requestPermission();
    // The desktop's own permission and presentation: a refusal still lets messages arrive.
    co_await push->requestPermission();
    co_await push->setForegroundPresentation();
    if (!*alive)
        co_return false;

    // A failed earlier attempt, or another start still waiting, may have left a listener; without
    // the cancel each message would be shown twice. The exchange empties the member before the
    // wait, so a stop running meanwhile does not cancel the same subscription again.
    if (m_messageSub) {
        co_await push->cancel(*std::exchange(m_messageSub, std::nullopt));
        if (!*alive)
            co_return false;
    }
    // Captures nothing of the service, so a message that arrives late can still be shown.
    m_messageSub = push->listenForMessages([](const PushMessage &message) {
        showForegroundMessage(message);
    });
    if (m_openedAppSub) {
        co_await push->cancel(*std::exchange(m_openedAppSub, std::nullopt));
        if (!*alive)
            co_return false;
    }
    m_openedAppSub = push->listenForOpenedApp([](const PushMessage &message) {
        Log::d(lcNotify, QStringLiteral("FCM onMessageOpenedApp: payload=") + payloadForLog(message));
    });
    if (m_tokenRefreshSub) {
        co_await push->cancel(*std::exchange(m_tokenRefreshSub, std::nullopt));
        if (!*alive)
            co_return false;
    }
    // The flag is captured next to `this` and tested first, as the client may call after the
    // service has gone.
    m_tokenRefreshSub = push->listenForTokenRefresh([this, alive](const QString &token) {
        if (*alive)
            onTokenRefreshed(token);
    });
    // Two layers: the read may fail, and a good read may hold no message. Either way the start
    // goes on, as the message is just logged.
    const auto initial = co_await push->initialMessage();
    if (initial && initial->has_value())
        Log::d(lcNotify, QStringLiteral("FCM initialMessage received: payload=") + payloadForLog(**initial));
    if (!*alive)
        co_return false;
    m_started = true;
    co_return true;
}

QCoro::Task<> FcmService::stop()
{
    // Cleared before the first wait, so that a start called during the cancels does not return at
    // once as already started.
    m_started = false;
    // Taken first: a start during the waits below makes listeners of its own.
    QList<PushMessagingService::Subscription> subscriptions;
    for (auto *sub : { &m_messageSub, &m_openedAppSub, &m_tokenRefreshSub }) {
        if (*sub)
            subscriptions << *std::exchange(*sub, std::nullopt);
    }
    const auto registry = platform();
    PushMessagingService *push = messaging(registry);
    // The members are empty by now, so without a client the taken subscriptions are simply
    // dropped.
    if (!push)
        co_return;
    // Works on locals alone, which is why no alive check follows these waits.
    for (const auto subscription : subscriptions)
        co_await push->cancel(subscription);
}

// A forced refresh restarts the client and deletes the old token before reading, so that the push
// service has to issue another. If the deletion fails, it is logged and the read still goes ahead.
QCoro::Task<std::optional<QString>> FcmService::getToken(bool forceRefresh)
{
    const auto alive = m_alive;
    if (!co_await startIfPossible(forceRefresh) || !*alive)
        co_return std::nullopt;
    const auto registry = platform();
    PushMessagingService *push = messaging(registry);
    if (!push)
        co_return std::nullopt;
    if (forceRefresh) {
        const auto deleted = co_await push->deleteToken();
        if (!deleted)
            Log::d(lcNotify,
                QStringLiteral("FCM deleteToken before refresh failed/skipped: ") + deleted.error().message);
    }
    const auto token = co_await push->getToken();
    if (!token) {
        Log::d(lcNotify, QStringLiteral("FCM getToken failed: ") + token.error().message);
        co_return std::nullopt;
    }
    // A read can succeed and still bring no token; callers get the same answer as for a failure.
    if (!token->has_value())
        co_return std::nullopt;
    const QString trimmed = (*token)->trimmed();
    // The token goes back to the caller even when the service has gone; only the storing needs the
    // members.
    if (*alive)
        storeToken(trimmed);
    co_return trimmed;
}

QCoro::Task<> FcmService::deleteTokenAndStop()
{
    const auto alive = m_alive;
    // The result is not looked at: where the start failed but the messaging role exists, the
    // deletion is still tried.
    co_await startIfPossible();
    if (!*alive)
        co_return;
    const auto registry = platform();
    if (PushMessagingService *push = messaging(registry)) {
        const auto deleted = co_await push->deleteToken();
        if (!deleted)
            Log::d(lcNotify, QStringLiteral("FCM deleteToken failed/skipped: ") + deleted.error().message);
        if (!*alive)
            co_return;
    }
    // Forgotten here whether or not the push service accepted the deletion.
    if (m_services)
        m_services->preferences()->removeValue(QString::fromLatin1(TokenKey));
    co_await stop();
}

QCoro::Task<> FcmService::ensureTopicSubscriptions(QStringList names)
{
    const auto alive = m_alive;
    if (!co_await startIfPossible() || !*alive)
        co_return;
    // No topic of another sender: whoever publishes there would reach the inbox.
    QStringList topics { QStringLiteral("frigate_all") };
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString topic = QStringLiteral("frigate_") + sanitizeTopicName(trimmed);
        // Compared after sanitizing, since different names can meet in one topic: "Front Door" and
        // "Front_Door" both give "frigate_Front_Door".
        if (!topics.contains(topic))
            topics.append(topic);
    }
    const auto registry = platform();
    PushMessagingService *push = messaging(registry);
    if (!push)
        co_return;
    // The preferences may go during the waits, so they are tested again for each topic. No member
    // of the service is read below, so the loop needs no alive check.
    const QPointer<Preferences> prefs = m_services ? m_services->preferences() : nullptr;
    for (const QString &topic : topics) {
        const auto subscribed = co_await push->subscribeToTopic(topic);
        if (!subscribed) {
            Log::w(lcNotify,
                QStringLiteral("FCM subscribe failed: ") + topic + QStringLiteral(": ") + subscribed.error().message);
            continue;
        }
        if (prefs) {
            // Read afresh for each topic, as the list may have changed during the wait. A topic is
            // remembered only after its subscription succeeded, so a loop cut short leaves a list
            // of what was really subscribed.
            QStringList remembered = prefs->value(QString::fromLatin1(TopicsKey)).toStringList();
            if (!remembered.contains(topic)) {
                remembered << topic;
                prefs->setValue(QString::fromLatin1(TopicsKey), remembered);
            }
        }
    }
}

QCoro::Task<> FcmService::unsubscribeServerTopics()
{
    const QPointer<Preferences> prefs = m_services ? m_services->preferences() : nullptr;
    if (!prefs)
        co_return;
    const QStringList topics = prefs->value(QString::fromLatin1(TopicsKey)).toStringList();
    if (topics.isEmpty())
        co_return;
    // The client is set up without listeners: after a logout nothing should listen again. One
    // that cannot start keeps the list for later.
    const auto registry = platform();
    PushMessagingService *push = messaging(registry);
    if (!push)
        co_return;
    // A started client has its core ready already; otherwise the core alone is initialized.
    if (!m_started) {
        const auto core = registry->get<PushMessagingCoreService>();
        if (!core || !co_await (*core)->initialize())
            co_return;
    }
    // Topics that could not be taken back stay remembered for the next call: with three topics and
    // one failure, the stored list shrinks to that one.
    QStringList left;
    for (const QString &topic : topics) {
        const auto unsubscribed = co_await push->unsubscribeFromTopic(topic);
        if (!unsubscribed) {
            Log::w(lcNotify,
                QStringLiteral("FCM unsubscribe failed: ") + topic + QStringLiteral(": ")
                    + unsubscribed.error().message);
            left << topic;
        }
    }
    if (!prefs)
        co_return;
    if (left.isEmpty())
        prefs->removeValue(QString::fromLatin1(TopicsKey));
    else
        prefs->setValue(QString::fromLatin1(TopicsKey), left);
}

// "Front Door #2." first becomes "Front_Door__2." and, with its last dot trimmed, "Front_Door__2".
QString FcmService::sanitizeTopicName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        // One character for one, with runs not merged. A name wholly in another script becomes
        // underscores alone and so ends as the default name below.
        out.append(allowed ? c : QLatin1Char('_'));
    }
    // "-" is not trimmed, so "-cam-" keeps both of its dashes.
    const auto trimmable = [](QChar c) {
        return c == QLatin1Char('_') || c == QLatin1Char('.');
    };
    qsizetype start = 0;
    qsizetype end = out.size();
    // For "___" this loop moves start to 3, which equals end; the second loop then does nothing
    // and the middle part is empty.
    while (start < end && trimmable(out.at(start)))
        ++start;
    while (end > start && trimmable(out.at(end - 1)))
        --end;
    out = out.mid(start, end - start);
    if (out.isEmpty())
        return QStringLiteral("frigate_default");
    return out.left(900);
}

QCoro::Task<> firebaseMessagingBackgroundHandler(std::shared_ptr<PlatformServices> platform, PushMessage message)
{
    // The parameter keeps the registry alive across the wait. A missing registry or a failed
    // initialize does not stop the notification, which needs neither.
    if (platform) {
        if (const auto core = platform->get<PushMessagingCoreService>())
            co_await (*core)->initialize();
    }
    if (co_await LocalNotifications::init())
        co_await LocalNotifications::requestPermission();
    Log::d(lcNotify,
        QStringLiteral("FCM background imageUrl: ") + PushMessageReader::imageUrl(message).value_or(QString()));
    co_await LocalNotifications::show(PushMessageReader::title(message),
        PushMessageReader::body(message),
        PushMessageReader::kind(message),
        PushMessageReader::payload(message));
}
