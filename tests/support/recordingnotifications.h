#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

/// A notification service of the test's own on the private session bus: it records every call
/// and every launcher badge update it hears, and can say that the user opened a notification.
class RecordingNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString app, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    QStringList capabilities { "body", "body-markup", "actions" };
    QList<QVariantMap> badgeUpdates;
    QStringList badgeUris;

    /// Takes the service's name and path on `bus` (a connection of the test's own).
    bool registerOn(QDBusConnection &bus)
    {
        return bus.registerObject("/org/freedesktop/Notifications",
                   this,
                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService("org.freedesktop.Notifications")
            && bus.connect(QString(),
                QString(),
                "com.canonical.Unity.LauncherEntry",
                "Update",
                this,
                SLOT(onBadgeUpdate(QString, QVariantMap)));
    }
    static void unregisterFrom(QDBusConnection &bus)
    {
        bus.unregisterService("org.freedesktop.Notifications");
        bus.unregisterObject("/org/freedesktop/Notifications");
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // The id of a notification is its place in `calls`, counted from 1.
    uint Notify(const QString &app,
        uint,
        const QString &,
        const QString &summary,
        const QString &body,
        const QStringList &actions,
        const QVariantMap &hints,
        int)
    {
        calls.append({ app, summary, body, actions, hints });
        return uint(calls.size());
    }
    void CloseNotification(uint) { }
    void onBadgeUpdate(const QString &uri, const QVariantMap &properties)
    {
        badgeUris << uri;
        badgeUpdates << properties;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};
