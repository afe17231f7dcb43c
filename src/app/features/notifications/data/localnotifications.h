#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class NotificationInboxStore;
class PlatformServices;

/// The one way a notification is raised: it is stored in the inbox first, then shown through the
/// desktop notifier of the platform registry. The notifications registrar owns the process's
/// instance; the static operations act on it (and do nothing while there is none).
class LocalNotifications : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kAppName = "Quorvel Nvr";

    LocalNotifications(NotificationInboxStore *inbox,
        std::shared_ptr<PlatformServices> platform,
        QObject *parent = nullptr);
    ~LocalNotifications() override;

    /// The process's instance; null before the registrar made it.
    static LocalNotifications *instance();
    void makeProcessInstance();

    /// Sets the notifier up once; a failure leaves it not set up, so a later call tries again.
    static QCoro::Task<bool> init();
    /// Runs init() and answers whether the notifier is usable; asks the system nothing further.
    static QCoro::Task<bool> requestPermission();
    /// Stores the item, then shows it; false when nothing reached the desktop.
    static QCoro::Task<bool>
    show(QString title, QString body, QString kind, std::optional<QString> payload = std::nullopt);
    /// Empties the inbox, then runs init(); notifications already on the desktop stay.
    static QCoro::Task<> clearAll();
    static bool isInitialized();

    QCoro::Task<bool> setUp();
    QCoro::Task<bool> showNotification(QString title, QString body, QString kind, std::optional<QString> payload);
    QCoro::Task<> clearInbox();
    bool isAvailable() const { return m_available; }

Q_SIGNALS:
    /// The user opened one of the notifications shown by this instance; `itemId` is its inbox
    /// item's id.
    void activated(const QString &itemId);

private:
    void warnOnce(const QString &reason);

    QPointer<NotificationInboxStore> m_inbox;
    std::shared_ptr<PlatformServices> m_platform;
    bool m_available = false;
    bool m_warned = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
