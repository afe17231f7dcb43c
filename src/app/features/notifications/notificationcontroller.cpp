#include "notificationcontroller.h"

#include "applocalizations.h"
#include "appservices.h"
#include "camerastate.h"
#include "fcmservice.h"
#include "frigateapiclient.h"
#include "frigatenotifypoller.h"
#include "localnotifications.h"
#include "log.h"
#include "notificationsstate.h"
#include "preferences.h"
#include "serverconfignotifier.h"
#include "timelimit.h"

#include <QCoroFuture>

namespace
{
template<typename T>
QCoro::Task<bool> done(QCoro::Task<T> task)
{
    co_await std::move(task);
    co_return true;
}

// A caller waits at most `limit` for a task that returns nothing; true when it ended in time.
QCoro::Task<bool> within(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    co_return (co_await TimeLimit::run(done(std::move(task)), limit)).has_value();
}
} // namespace

NotificationController::NotificationController(QObject *parent)
    : QObject(parent)
{
}

NotificationController::~NotificationController()
{
    *m_alive = false;
    // Waiters of applies that never ran hear that nothing runs any more.
    for (const auto &pending : std::as_const(m_queue)) {
        pending.promise->addResult(Outcome {});
        pending.promise->finish();
    }
    if (!m_started || !m_services)
        return;
    auto *notifications = NotificationsState::of(m_services);
    notifications->push()->setTokenRefreshListener({});
    if (const auto p = notifications->poller())
        p->stop();
    notifications->push()->stop();
}

void NotificationController::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    passLocale();
    Q_EMIT servicesChanged();
}

void NotificationController::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    if (m_localizations)
        m_localizations->disconnect(this);
    m_localizations = localizations;
    if (m_localizations)
        connect(m_localizations, &AppLocalizations::controllerChanged, this, &NotificationController::watchController);
    watchController();
    Q_EMIT localizationsChanged();
}

void NotificationController::watchController()
{
    QObject::disconnect(m_localeConnection);
    if (m_localizations && m_localizations->controller())
        m_localeConnection = connect(m_localizations->controller(),
            &LocaleController::localeChanged,
            this,
            &NotificationController::passLocale);
    passLocale();
}

void NotificationController::passLocale()
{
    if (!m_services || !m_localizations)
        return;
    const LocaleController *controller = m_localizations->controller();
    NotificationsState::of(m_services)->setLocale(controller ? controller->locale() : std::nullopt);
}

void NotificationController::start()
{
    if (m_started)
        return;
    m_started = true;
    Q_EMIT startedChanged();
    if (m_services) {
        auto *notifications = NotificationsState::of(m_services);
        notifications->setRuntime(this);
        const auto alive = m_alive;
        notifications->push()->setTokenRefreshListener([this, alive](const QString &token) {
            if (*alive)
                onTokenRefreshed(token);
        });
    }
    applyRuntime();
}

NotifyMode NotificationController::storedMode() const
{
    if (!m_services)
        return NotifyMode::Local;
    return NotifyPrefs::modeFrom(m_services->preferences()->value(QString::fromLatin1(NotifyPrefs::kMode)).toString());
}

QCoro::Task<NotificationController::Outcome> NotificationController::applyRuntime()
{
    return enqueue(Kind::Apply);
}

QCoro::Task<NotificationController::Outcome> NotificationController::fallBackToPoller()
{
    return enqueue(Kind::FallBack);
}

QCoro::Task<NotificationController::Outcome> NotificationController::enqueue(Kind kind)
{
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->start();
    QFuture<Outcome> future = promise->future();
    m_queue.append({ kind, std::move(promise) });
    if (!m_applying)
        drain();
    co_return co_await future;
}

QCoro::Task<> NotificationController::drain()
{
    const auto alive = m_alive;
    m_applying = true;
    while (!m_queue.isEmpty()) {
        // Applies of the same kind waiting together would do the same: one run answers them all.
        QList<Pending> batch { m_queue.takeFirst() };
        while (!m_queue.isEmpty() && m_queue.first().kind == batch.first().kind)
            batch.append(m_queue.takeFirst());
        const Outcome outcome = co_await runOnce(batch.first().kind);
        for (const auto &pending : std::as_const(batch)) {
            pending.promise->addResult(outcome);
            pending.promise->finish();
        }
        if (!*alive)
            co_return;
        setTransport(outcome);
    }
    m_applying = false;
}

void NotificationController::setTransport(const Outcome &outcome)
{
    if (m_transport == outcome.transport && m_pushUnavailable == outcome.pushUnavailable)
        return;
    m_transport = outcome.transport;
    m_pushUnavailable = outcome.pushUnavailable;
    Q_EMIT transportChanged();
}

// Letting go of the listeners asks nothing of a server: it is awaited without a limit.
QCoro::Task<> NotificationController::stopPush()
{
    if (m_services)
        co_await NotificationsState::of(m_services)->push()->stop();
}

// A running poller's start does nothing: it is stopped first, so a changed switch, interval or
// connection takes effect at once.
QCoro::Task<> NotificationController::restartPoller()
{
    if (!m_services)
        co_return;
    // Held across the wait: the provider may be invalidated meanwhile.
    const auto poller = NotificationsState::of(m_services)->poller();
    if (!poller)
        co_return;
    poller->stop();
    if (!co_await within(poller->start(), m_limits.pollerStart))
        Log::w(lcNotify, QStringLiteral("[NotifyRuntime] poller start timeout"));
}

QCoro::Task<NotificationController::Outcome> NotificationController::runOnce(Kind kind)
{
    const auto alive = m_alive;
    Outcome outcome;
    if (!m_services)
        co_return outcome;
    QPointer<AppServices> services = m_services;
    const NotifyMode mode = storedMode();

    if (kind == Kind::Apply && mode == NotifyMode::Fcm) {
        co_await stopPush();
        if (!*alive)
            co_return outcome;
        const auto started =
            co_await TimeLimit::run(NotificationsState::of(services)->push()->startIfPossible(), m_limits.pushStart);
        if (!*alive || !services)
            co_return outcome;
        if (started.value_or(false)) {
            if (const auto poller = NotificationsState::of(services)->poller())
                poller->stop();
            outcome.transport = Transport::Push;
            const auto token =
                co_await TimeLimit::run(NotificationsState::of(services)->push()->getToken(), m_limits.token);
            if (!*alive || !services)
                co_return outcome;
            const QString trimmed = token.value_or(std::nullopt).value_or(QString()).trimmed();
            if (!trimmed.isEmpty()) {
                services->preferences()->setValue(QString::fromLatin1(FcmService::TokenKey), trimmed);
                outcome.token = trimmed;
                Q_EMIT tokenChanged(trimmed);
                registerToken(trimmed);
            }
            // A list still loading or failed gives no camera topics.
            const QStringList names = CameraState::of(services)->camerasProvider()->loadedNames();
            co_await within(NotificationsState::of(services)->push()->ensureTopicSubscriptions(names),
                m_limits.pushStart);
            co_return outcome;
        }
        // No usable push service: the poller stands in, with its notifications on.
        Log::w(lcNotify, QStringLiteral("[NotifyRuntime] push unavailable: polling instead"));
        NotifyPrefs::setBool(services ? services->preferences() : nullptr, NotifyPrefs::kEnabled, true);
        outcome.pushUnavailable = true;
    } else {
        co_await stopPush();
        if (!*alive)
            co_return outcome;
        if (kind == Kind::FallBack && mode == NotifyMode::Fcm) {
            NotifyPrefs::setBool(services ? services->preferences() : nullptr, NotifyPrefs::kEnabled, true);
            outcome.pushUnavailable = true;
        }
        co_await LocalNotifications::requestPermission();
        if (!*alive)
            co_return outcome;
    }
    co_await restartPoller();
    outcome.transport = Transport::Poller;
    co_return outcome;
}

void NotificationController::onTokenRefreshed(const QString &token)
{
    if (storedMode() != NotifyMode::Fcm)
        return;
    Q_EMIT tokenChanged(token);
    registerToken(token);
}

// Started without waiting: a slow server does not hold up the next apply.
void NotificationController::registerToken(const QString &token)
{
    const auto notifier = m_services ? m_services->serverConfigNotifier() : nullptr;
    if (!notifier || !notifier->lastConfig())
        return;
    sendToken(*notifier->lastConfig(), token, m_limits.tokenSync);
}

namespace
{
const QString kNoUser = QStringLiteral("Username cannot be empty");

// The registration started last is the one the server keeps: an earlier one still logging in when
// a newer one starts would otherwise land after it and put the older token back.
quint64 g_tokenSends = 0; // UI thread only

QCoro::Task<ApiStatus> postToken(std::shared_ptr<FrigateApiClient> client, QString token, QString user, quint64 send)
{
    const ApiStatus login = co_await client->loginIfPossible();
    if (!login.ok())
        co_return login;
    if (user.isEmpty())
        co_return ApiError::apiException(kNoUser);
    if (send != g_tokenSends) {
        Log::d(lcNotify, QStringLiteral("FCM sync superseded by a newer one"));
        co_return Done {};
    }
    Log::d(lcNotify, QStringLiteral("FCM sync start: user=") + user);
    co_return co_await client->updateFcmTokens(token, user);
}
} // namespace

QCoro::Task<NotificationController::TokenSync>
NotificationController::sendToken(FrigateServerConfig config, QString token, std::chrono::milliseconds limit)
{
    // A client and cookie jar of its own: this does not share or disturb the application's session.
    const auto client = FrigateApiClient::create(config);
    const QString user = config.username.value_or(QString()).trimmed();
    const auto result = co_await TimeLimit::run(postToken(client, token.trimmed(), user, ++g_tokenSends), limit);
    TokenSync sync;
    if (!result) {
        Log::e(lcNotify, QStringLiteral("FCM sync timeout"));
        sync.result = TokenSync::Result::TimedOut;
        co_return sync;
    }
    if (!result->ok()) {
        const ApiError &error = result->error();
        // A failure of this screen's own reads as the exception it raises.
        sync.error = error.kind == ApiError::Kind::ApiException && error.message == kNoUser
            ? QStringLiteral("Exception: ") + kNoUser
            : error.message;
        Log::e(lcNotify, QStringLiteral("FCM sync failed: ") + sync.error);
        co_return sync;
    }
    Log::d(lcNotify, QStringLiteral("FCM sync success"));
    sync.result = TokenSync::Result::Done;
    co_return sync;
}
