#include "localnotifications.h"

#include "applocalizations.h"
#include "log.h"
#include "notificationinbox.h"
#include "platformservices.h"

namespace
{
QPointer<LocalNotifications> g_instance;
} // namespace

LocalNotifications::LocalNotifications(NotificationInboxStore *inbox,
    std::shared_ptr<PlatformServices> platform,
    QObject *parent)
    : QObject(parent)
    , m_inbox(inbox)
    , m_platform(std::move(platform))
{
}

LocalNotifications::~LocalNotifications()
{
    *m_alive = false;
}

LocalNotifications *LocalNotifications::instance()
{
    return g_instance;
}

void LocalNotifications::makeProcessInstance()
{
    g_instance = this;
}

QCoro::Task<bool> LocalNotifications::init()
{
    if (const QPointer<LocalNotifications> self = g_instance)
        co_return co_await self->setUp();
    co_return false;
}

QCoro::Task<bool> LocalNotifications::requestPermission()
{
    co_return co_await init();
}

QCoro::Task<bool> LocalNotifications::show(QString title, QString body, QString kind, std::optional<QString> payload)
{
    if (const QPointer<LocalNotifications> self = g_instance)
        co_return co_await self->showNotification(title, body, kind, payload);
    co_return false;
}

QCoro::Task<> LocalNotifications::clearAll()
{
    if (const QPointer<LocalNotifications> self = g_instance)
        co_await self->clearInbox();
}

bool LocalNotifications::isInitialized()
{
    return g_instance && g_instance->m_available;
}

QCoro::Task<bool> LocalNotifications::setUp()
{
    if (m_available)
        co_return true;
    const auto alive = m_alive;
    const auto platform = m_platform; // keeps the notifier while it works
    const auto notifier = platform ? platform->get<DesktopNotifierService>()
                                   : ApiResult<DesktopNotifierService *>(ApiError::apiException(
                                       QStringLiteral("No desktop notifier service on this platform")));
    if (!notifier) {
        warnOnce(notifier.error().message);
        co_return false;
    }
    const auto ready = co_await (*notifier)->setUp(QString::fromLatin1(kAppName));
    if (!*alive)
        co_return false;
    if (!ready) {
        warnOnce(ready.error().message);
        co_return false;
    }
    if (!m_available) {
        m_available = true;
        m_warned = false;
        (*notifier)->setActivationHandler([this, alive](const QString &itemId) {
            if (*alive)
                Q_EMIT activated(itemId);
        });
    }
    co_return true;
}

QCoro::Task<bool>
LocalNotifications::showNotification(QString title, QString body, QString kind, std::optional<QString> payload)
{
    const auto alive = m_alive;
    // Stored first: the notification is in the inbox whatever the desktop does with it.
    QString itemId;
    if (const QPointer<NotificationInboxStore> inbox = m_inbox)
        itemId = co_await inbox->add(title, body, kind, payload);
    // One wait per statement: a quit while a notification waits must not reach a notifier that
    // has gone.
    if (!*alive)
        co_return false;
    const bool ready = co_await setUp();
    if (!ready || !*alive)
        co_return false;
    const auto platform = m_platform;
    const auto notifier = platform->get<DesktopNotifierService>();
    if (!notifier)
        co_return false;
    const auto shown = co_await (*notifier)->notify(NotificationInboxItem::capped(title),
        NotificationInboxItem::capped(body),
        AppLocalizations::text(nullptr, QStringLiteral("notify.open")),
        itemId);
    if (!shown) {
        Log::w(lcNotify, QStringLiteral("notify show failed: ") + shown.error().message);
        if (*alive)
            m_available = false; // the service may have gone: the next notification looks again
        co_return false;
    }
    co_return true;
}

QCoro::Task<> LocalNotifications::clearInbox()
{
    const auto alive = m_alive;
    if (const QPointer<NotificationInboxStore> inbox = m_inbox)
        co_await inbox->clearAll();
    if (*alive)
        co_await setUp();
}

void LocalNotifications::warnOnce(const QString &reason)
{
    // Every notification tries again, but a desktop without a notification service is said once.
    if (m_warned)
        return;
    m_warned = true;
    Log::w(lcNotify, QStringLiteral("desktop notifications unavailable: ") + reason);
}
