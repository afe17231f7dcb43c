#include "fcmservice.h"

#include "appservices.h"
#include "localnotifications.h"
#include "log.h"
#include "preferences.h"
#include "pushmessagereader.h"

#include <QPointer>

namespace
{

struct PushState {
    std::weak_ptr<PlatformServices> platform;
    QPointer<Preferences> prefs;
    QMetaObject::Connection serverChanges;
    bool started = false;
    std::optional<PushMessagingService::Subscription> messageSub;
    std::optional<PushMessagingService::Subscription> openedAppSub;
    std::optional<PushMessagingService::Subscription> tokenRefreshSub;
    std::function<void(const QString &)> tokenListener;
};

PushState &state()
{
    static PushState s;
    return s;
}

// Held by each caller across its waits: the registry may go with its services meanwhile.
std::shared_ptr<PlatformServices> platform()
{
    return state().platform.lock();
}

PushMessagingService *messaging(const std::shared_ptr<PlatformServices> &platform)
{
    if (!platform)
        return nullptr;
    const auto service = platform->get<PushMessagingService>();
    return service ? *service : nullptr;
}

void storeToken(const QString &token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty() || !state().prefs)
        return;
    state().prefs->setValue(QString::fromLatin1(FcmService::TokenKey), trimmed);
}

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

void FcmService::attach(AppServices *services)
{
    auto &s = state();
    QObject::disconnect(s.serverChanges);
    s.platform = services ? services->platformServices() : nullptr;
    s.prefs = services ? services->preferences() : nullptr;
    s.started = false;
    s.messageSub.reset();
    s.openedAppSub.reset();
    s.tokenRefreshSub.reset();
    if (services) {
        s.serverChanges = QObject::connect(services, &AppServices::serverChanged, services, [] {
            unsubscribeServerTopics();
        });
    }
}

void FcmService::setTokenRefreshListener(std::function<void(const QString &)> listener)
{
    state().tokenListener = std::move(listener);
}

bool FcmService::isStarted()
{
    return state().started;
}

QCoro::Task<bool> FcmService::startIfPossible(bool forceRestart)
{
    if (state().started && !forceRestart)
        co_return true;
    if (forceRestart)
        co_await stop();
    const auto registry = platform();
    const QString failedLine =
        QStringLiteral("FCM initialize failed. Make sure google-services.json / GoogleService-Info.plist is bundled: ");
    if (!registry) {
        Log::d(lcNotify, failedLine + QStringLiteral("no platform services"));
        co_return false;
    }
    const auto core = registry->get<PushMessagingCoreService>();
    const auto client = registry->get<PushMessagingService>();
    if (!core || !client) {
        Log::d(lcNotify, failedLine + (!core ? core.error().message : client.error().message));
        co_return false;
    }
    const auto initialized = co_await (*core)->initialize();
    if (!initialized) {
        Log::d(lcNotify, failedLine + initialized.error().message);
        co_return false;
    }
    PushMessagingService *push = *client;
    push->setBackgroundMessageHandler([](const PushMessage &message) {
        firebaseMessagingBackgroundHandler(message);
    });
    if (co_await LocalNotifications::init())
        co_await LocalNotifications::requestPermission();
    // The desktop's own permission and presentation: a refusal still lets messages arrive.
    co_await push->requestPermission();
    co_await push->setForegroundPresentation();

    auto &s = state();
    if (s.messageSub)
        co_await push->cancel(*std::exchange(s.messageSub, std::nullopt));
    s.messageSub = push->listenForMessages([](const PushMessage &message) {
        showForegroundMessage(message);
    });
    if (s.openedAppSub)
        co_await push->cancel(*std::exchange(s.openedAppSub, std::nullopt));
    s.openedAppSub = push->listenForOpenedApp([](const PushMessage &message) {
        Log::d(lcNotify, QStringLiteral("FCM onMessageOpenedApp: payload=") + payloadForLog(message));
    });
    if (s.tokenRefreshSub)
        co_await push->cancel(*std::exchange(s.tokenRefreshSub, std::nullopt));
    s.tokenRefreshSub = push->listenForTokenRefresh([](const QString &token) {
        storeToken(token);
        const QString trimmed = token.trimmed();
        if (!trimmed.isEmpty() && state().tokenListener)
            state().tokenListener(trimmed);
    });
    const auto initial = co_await push->initialMessage();
    if (initial && initial->has_value())
        Log::d(lcNotify, QStringLiteral("FCM initialMessage received: payload=") + payloadForLog(**initial));
    s.started = true;
    co_return true;
}

QCoro::Task<> FcmService::stop()
{
    auto &s = state();
    s.started = false;
    // Taken first: a start during the waits below makes listeners of its own.
    QList<PushMessagingService::Subscription> subscriptions;
    for (auto *sub : { &s.messageSub, &s.openedAppSub, &s.tokenRefreshSub }) {
        if (*sub)
            subscriptions << *std::exchange(*sub, std::nullopt);
    }
    const auto registry = platform();
    PushMessagingService *push = messaging(registry);
    if (!push)
        co_return;
    for (const auto subscription : subscriptions)
        co_await push->cancel(subscription);
}

QCoro::Task<std::optional<QString>> FcmService::getToken(bool forceRefresh)
{
    if (!co_await startIfPossible(forceRefresh))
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
    if (!token->has_value())
        co_return std::nullopt;
    const QString trimmed = (*token)->trimmed();
    storeToken(trimmed);
    co_return trimmed;
}

QCoro::Task<> FcmService::deleteTokenAndStop()
{
    co_await startIfPossible();
    const auto registry = platform();
    if (PushMessagingService *push = messaging(registry)) {
        const auto deleted = co_await push->deleteToken();
        if (!deleted)
            Log::d(lcNotify, QStringLiteral("FCM deleteToken failed/skipped: ") + deleted.error().message);
    }
    if (state().prefs)
        state().prefs->removeValue(QString::fromLatin1(TokenKey));
    co_await stop();
}

QCoro::Task<> FcmService::ensureTopicSubscriptions(QStringList names)
{
    if (!co_await startIfPossible())
        co_return;
    // No topic of another sender: whoever publishes there would reach the inbox.
    QStringList topics { QStringLiteral("frigate_all") };
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString topic = QStringLiteral("frigate_") + sanitizeTopicName(trimmed);
        if (!topics.contains(topic))
            topics.append(topic);
    }
    const auto registry = platform();
    PushMessagingService *push = messaging(registry);
    if (!push)
        co_return;
    for (const QString &topic : topics) {
        const auto subscribed = co_await push->subscribeToTopic(topic);
        if (!subscribed) {
            Log::w(lcNotify,
                QStringLiteral("FCM subscribe failed: ") + topic + QStringLiteral(": ") + subscribed.error().message);
            continue;
        }
        if (QPointer<Preferences> prefs = state().prefs) {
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
    QPointer<Preferences> prefs = state().prefs;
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
    if (!state().started) {
        const auto core = registry->get<PushMessagingCoreService>();
        if (!core || !co_await (*core)->initialize())
            co_return;
    }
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

QString FcmService::sanitizeTopicName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        out.append(allowed ? c : QLatin1Char('_'));
    }
    const auto trimmable = [](QChar c) {
        return c == QLatin1Char('_') || c == QLatin1Char('.');
    };
    qsizetype start = 0;
    qsizetype end = out.size();
    while (start < end && trimmable(out.at(start)))
        ++start;
    while (end > start && trimmable(out.at(end - 1)))
        --end;
    out = out.mid(start, end - start);
    if (out.isEmpty())
        return QStringLiteral("frigate_default");
    return out.left(900);
}

QCoro::Task<> firebaseMessagingBackgroundHandler(PushMessage message)
{
    const auto registry = platform();
    if (registry) {
        if (const auto core = registry->get<PushMessagingCoreService>())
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
