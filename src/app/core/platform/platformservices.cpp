/*
 * Holds the registry that maps each platform role to one service and each view type id to a
 * factory. Services are added with their ownership, looked up as plain pointers, and listed in the
 * order their roles were first added. An unknown role or view type gives null, which the typed
 * lookup in the header turns into an error using the role's display name.
 */
#include "platformservices.h"

QString platformRoleName(PlatformRole role)
{
    switch (role) {
    case PlatformRole::ApplicationBadge:
        return QStringLiteral("application badge");
    case PlatformRole::FilePicker:
        return QStringLiteral("file picker");
    case PlatformRole::FileSelector:
        return QStringLiteral("file selector");
    case PlatformRole::PushMessagingCore:
        return QStringLiteral("push messaging core");
    case PlatformRole::PushMessaging:
        return QStringLiteral("push messaging");
    case PlatformRole::LocalNotifications:
        return QStringLiteral("local notifications");
    case PlatformRole::Localization:
        return QStringLiteral("localization");
    case PlatformRole::WebRtc:
        return QStringLiteral("WebRTC");
    case PlatformRole::DesktopNotifier:
        return QStringLiteral("desktop notifier");
    case PlatformRole::MediaLibraries:
        return QStringLiteral("media player libraries");
    case PlatformRole::MediaVideoOutput:
        return QStringLiteral("media video output");
    case PlatformRole::NetworkInformation:
        return QStringLiteral("network information");
    case PlatformRole::PackageInformation:
        return QStringLiteral("package information");
    case PlatformRole::Share:
        return QStringLiteral("share");
    case PlatformRole::Preferences:
        return QStringLiteral("preferences");
    case PlatformRole::PlatformVideoPlayer:
        return QStringLiteral("platform video player");
    case PlatformRole::VolumeControl:
        return QStringLiteral("volume control");
    case PlatformRole::WakeLock:
        return QStringLiteral("wake lock");
    }
    // Reached only by a value that matches no enumerator. As the switch has no default label,
    // compilers can warn when a new role lacks a case.
    return QStringLiteral("unknown");
}

QList<PlatformRole> PlatformServices::registrationOrder()
{
    QList<PlatformRole> order;
    // Relies on the enumerators having consecutive values, with ApplicationBadge first and
    // WakeLock last. A role added after WakeLock would be left out until this bound changes.
    for (int r = int(PlatformRole::ApplicationBadge); r <= int(PlatformRole::WakeLock); ++r)
        order.append(PlatformRole(r));
    return order;
}

void PlatformServices::add(std::unique_ptr<PlatformService> service)
{
    const PlatformRole role = service->role();
    // A role enters the order once. Adding FilePicker, Share and FilePicker again leaves the order
    // FilePicker, Share, with the second file picker in the first one's place.
    if (!m_services.contains(role))
        m_order.append(role);
    // Replaces an earlier service of the same role. Pointers handed out by service() do not own
    // it, so they must not be kept across a replacement.
    m_services.insert(role, std::shared_ptr<PlatformService>(std::move(service)));
}

PlatformService *PlatformServices::service(PlatformRole role) const
{
    const auto it = m_services.constFind(role);
    return it == m_services.constEnd() ? nullptr : it->get();
}

// Registering the same id again replaces the earlier factory.
void PlatformServices::registerViewFactory(const QString &viewType, ViewFactory factory)
{
    m_viewFactories.insert(viewType, std::move(factory));
}

QQuickItem *PlatformServices::createView(const QString &viewType,
    QQmlEngine *engine,
    const QVariant &arguments,
    QQuickItem *parent) const
{
    const auto it = m_viewFactories.constFind(viewType);
    return it == m_viewFactories.constEnd() ? nullptr : (*it)(engine, arguments, parent);
}
