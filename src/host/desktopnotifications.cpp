/*
 * Talks to the desktop over the session bus, to show notifications and to put a count on the
 * launcher entry. The notifier first asks the service what it can do, and the answers decide how
 * later notifications are built. The id the service returns for a notification is stored with the
 * caller's key, so that a click can be reported by that key until the service closes the
 * notification. The badge is one-way: it sends a signal and gets no answer.
 */
#include "desktopnotifications.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QPointer>

namespace
{
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that does not answer in this time gives an error reply, which the callers turn into an
// ApiError.
constexpr int kCallTimeoutMs = 5000;

QString desktopFileName()
{
    const QString name = QGuiApplication::desktopFileName();
    return name.isEmpty() ? QStringLiteral("quorvel-nvr") : name;
}

ApiError busError(const QString &what, const QDBusMessage &reply)
{
    return ApiError::apiException(
        what + QStringLiteral(": ") + reply.errorName() + QStringLiteral(" ") + reply.errorMessage());
}
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QString service, QDBusConnection bus)
    : m_service(std::move(service))
    , m_bus(std::move(bus))
{
}

// Run this before notify(), which relies on the application name and the two capability flags set
// here.
QCoro::Task<ApiStatus> FreedesktopNotifier::setUp(QString appName)
{
    if (!m_bus.isConnected())
        co_return ApiError::apiException(QStringLiteral("No session bus"));
    // The notifier may be deleted while the call is pending, so members are touched after the wait
    // only if this pointer is still set.
    QPointer<FreedesktopNotifier> self(this);
    const auto call = QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = co_await m_bus.asyncCall(call, kCallTimeoutMs);
    if (!self)
        co_return ApiError::apiException(QStringLiteral("The notifier has gone"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return busError(QStringLiteral("No desktop notification service"), reply);
    const QStringList capabilities = reply.arguments().constFirst().toStringList();
    m_markup = capabilities.contains(QLatin1String("body-markup"));
    m_actions = capabilities.contains(QLatin1String("actions"));
    m_appName = appName;
    // Once both signals are connected, a later call refreshes only the capabilities and the name.
    if (!m_listening) {
        m_listening = m_bus.connect(m_service,
                          kPath,
                          kInterface,
                          QStringLiteral("ActionInvoked"),
                          this,
                          SLOT(onActionInvoked(uint, QString)))
            && m_bus.connect(m_service,
                kPath,
                kInterface,
                QStringLiteral("NotificationClosed"),
                this,
                SLOT(onClosed(uint, uint)));
    }
    co_return Done {};
}

QCoro::Task<ApiStatus> FreedesktopNotifier::notify(QString title, QString body, QString openLabel, QString key)
{
    QPointer<FreedesktopNotifier> self(this);
    // Server and broker texts are plain text. The summary is plain text to every service; only a
    // body that the service renders as markup needs escaping.
    if (m_markup)
        body = body.toHtmlEscaped();
    // The list alternates keys and labels. "default" is the key the service reports when the
    // notification itself is clicked. Without action support or a label the list stays empty.
    QStringList actions;
    if (m_actions && !openLabel.isEmpty())
        actions << QStringLiteral("default") << openLabel;
    // The urgency hint has to travel as a byte, hence uchar; 1 is normal urgency.
    const QVariantMap hints { { QStringLiteral("desktop-entry"), desktopFileName() },
        { QStringLiteral("urgency"), QVariant::fromValue(uchar(1)) } };
    auto call = QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("Notify"));
    // The types make up the call's D-Bus signature, so the casts matter. The id 0 asks for a new
    // notification instead of replacing one, and -1 leaves the time on screen to the service.
    call << m_appName << uint(0) << QString() << title << body << actions << hints << int(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(call, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return busError(QStringLiteral("Notify failed"), reply);
    // The notification is on screen whether or not it is remembered. With 1000 entries stored,
    // further ones are still shown, but a click on them finds no key and does nothing.
    if (self && m_shown.size() < 1000)
        m_shown.insert(reply.arguments().constFirst().toUInt(), key);
    co_return Done {};
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    // The signal can also concern other applications' notifications, whose ids are not in the map.
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend() || actionKey != QLatin1String("default"))
        return;
    // Copied: the handler may show another notification, which changes the map.
    const QString key = *shown; // NOLINT(performance-unnecessary-copy-initialization)
    if (m_onActivated)
        m_onActivated(key);
}

void FreedesktopNotifier::onClosed(uint id, uint)
{
    m_shown.remove(id);
}

LauncherEntryBadge::LauncherEntryBadge(QDBusConnection bus)
    : ApplicationBadgeService()
    , m_bus(std::move(bus))
{
}

bool LauncherEntryBadge::isSupported() const
{
    return m_bus.isConnected();
}

QString LauncherEntryBadge::applicationUri()
{
    return QStringLiteral("application://") + desktopFileName() + QStringLiteral(".desktop");
}

QCoro::Task<ApiStatus> LauncherEntryBadge::setCount(int count)
{
    // Docks listen on any path; one of our own keeps this entry's signals apart from others'.
    const QString path = QStringLiteral("/com/canonical/unity/launcherentry/")
        + QString::number(qHash(applicationUri(), 0) & 0x7fffffff);
    auto signal =
        QDBusMessage::createSignal(path, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // A negative count is sent as 0, and any count below 1 hides the badge. The count goes out as
    // a 64-bit integer, the type the launcher interface uses.
    const QVariantMap properties { { QStringLiteral("count"), qint64(std::max(count, 0)) },
        { QStringLiteral("count-visible"), count > 0 } };
    signal << applicationUri() << properties;
    // A signal has no reply, so success means only that the message was queued for the bus, not
    // that a dock shows it.
    if (!m_bus.send(signal))
        co_return ApiError::apiException(
            QStringLiteral("The launcher badge could not be sent: ") + m_bus.lastError().message());
    co_return Done {};
}
