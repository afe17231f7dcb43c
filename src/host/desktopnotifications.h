#pragma once

#include "platformservices.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

/// Desktop notifications through the freedesktop notification service on the session bus.
/// Titles and bodies are plain text: the summary goes as it is, the body is escaped where the
/// service renders markup in it.
class FreedesktopNotifier : public QObject, public DesktopNotifierService
{
    Q_OBJECT

public:
    static constexpr const char *kService = "org.freedesktop.Notifications";

    explicit FreedesktopNotifier(QString service = QString::fromLatin1(kService),
        QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<ApiStatus> setUp(QString appName) override;
    QCoro::Task<ApiStatus> notify(QString title, QString body, QString openLabel, QString key) override;
    void setActivationHandler(std::function<void(const QString &key)> handler) override
    {
        m_onActivated = std::move(handler);
    }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QString m_service;
    QDBusConnection m_bus;
    QString m_appName;
    bool m_markup = false;
    bool m_actions = false;
    bool m_listening = false;
    // The service's ids of what this notifier showed and the service has not closed yet, each
    // with the key the notification was shown with.
    QHash<uint, QString> m_shown;
    std::function<void(const QString &key)> m_onActivated;
};

/// The count on the application's launcher entry: the Update signal of
/// com.canonical.Unity.LauncherEntry for the application's desktop file.
class LauncherEntryBadge : public ApplicationBadgeService
{
public:
    explicit LauncherEntryBadge(QDBusConnection bus = QDBusConnection::sessionBus());
    bool isSupported() const override;
    QCoro::Task<ApiStatus> setCount(int count) override;
    /// "application://<desktop file name>.desktop"
    static QString applicationUri();

private:
    QDBusConnection m_bus;
};
