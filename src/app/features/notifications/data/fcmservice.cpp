#include "fcmservice.h"

#include "localnotifications.h"
#include "log.h"

namespace
{

struct PushState {
    std::shared_ptr<PushMessaging> backend = std::make_shared<UnavailablePushMessaging>();
    bool started = false;
};

PushState &state()
{
    static PushState s;
    return s;
}

} // namespace

void FcmService::setBackend(std::shared_ptr<PushMessaging> backend)
{
    state().backend = std::move(backend);
    state().started = false;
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
    const auto backend = state().backend; // kept alive across the wait
    const auto initialized = co_await backend->initialize();
    if (!initialized) {
        Log::d(lcNotify,
            QStringLiteral("FCM initialize failed. Make sure google-services.json / GoogleService-Info.plist is "
                           "bundled: ")
                + initialized.error().message);
        co_return false;
    }
    // The message listeners and the inbox arrive with the notification runtime.
    if (co_await LocalNotifications::init())
        co_await LocalNotifications::requestPermission();
    state().started = true;
    co_return true;
}

QCoro::Task<> FcmService::ensureTopicSubscriptions(QStringList names)
{
    if (!co_await startIfPossible())
        co_return;
    QStringList topics { QStringLiteral("frigate_all"), QStringLiteral("aqara_event") };
    for (const QString &name : names) {
        if (name.trimmed().isEmpty())
            continue;
        const QString topic = QStringLiteral("frigate_") + sanitizeTopicName(name);
        if (!topics.contains(topic))
            topics.append(topic);
    }
    const auto backend = state().backend;
    for (const QString &topic : topics) {
        const auto subscribed = co_await backend->subscribeToTopic(topic);
        if (!subscribed)
            Log::w(lcNotify,
                QStringLiteral("FCM subscribe failed: ") + topic + QStringLiteral(": ") + subscribed.error().message);
    }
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

QCoro::Task<> FcmService::stop()
{
    state().started = false;
    co_return;
}
