#pragma once

#include "frigatenotifypoller.h"
#include "notificationcontroller.h"
#include "notificationinbox.h"
#include "valueprovider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppServices;
class FcmService;
class InboxItemOpener;
class LocalNotifications;
class QJSEngine;
class QQmlEngine;

using NotificationInboxProvider = ValueProvider<NotificationInboxItems>;
using NotificationUnreadCountProvider = ValueProvider<int>;

/// The notification feature's registrar: the inbox store and the desktop notifications of the
/// process, the poller's provider and the inbox providers, joined to the invalidation sets.
/// QML reads it as the singleton `NotificationsState`; C++ reaches it with
/// `NotificationsState::of(services)`. Owned by the services.
class NotificationsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Provider *frigateNotifyPoller READ pollerObject CONSTANT FINAL)
    Q_PROPERTY(Provider *unreadCount READ unreadCountObject CONSTANT FINAL)

public:
    /// The registrar of `services`, made on first use; startApp makes it before any page loads.
    static NotificationsState *of(AppServices *services);
    static NotificationsState *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    FrigateNotifyPollerProvider *frigateNotifyPollerProvider() const { return m_poller; }
    /// The poller's current value; null when there is none.
    std::shared_ptr<FrigateNotifyPoller> poller() const;

    /// The chosen language (none follows the system), for the poller's texts.
    void setLocale(const std::optional<LocaleTag> &locale);
    std::optional<LocaleTag> locale() const { return m_locale; }

    /// The controller that runs the notifications for the home shell on screen; null while none
    /// has started. Whoever changes the mode or the options asks it to apply them.
    NotificationController *runtime() const { return m_runtime; }
    void setRuntime(NotificationController *runtime) { m_runtime = runtime; }

    /// The clock of pollers built from now on (tests run the poller's seconds short).
    void setPollerClock(NotifyPollerClock clock) { m_pollerClock = std::move(clock); }

    NotificationInboxStore *inbox() const { return m_inbox; }
    LocalNotifications *localNotifications() const { return m_local; }
    /// The push service; a server change or logout unsubscribes the topics of the server before.
    FcmService *push() const { return m_push; }
    /// The stored inbox as a list that follows every saved change.
    NotificationInboxProvider *notificationInboxProvider() const { return m_inboxItems; }
    /// Unread items of the latest list; the store's own count until the list has come.
    NotificationUnreadCountProvider *notificationUnreadCountProvider() const { return m_unread; }

    /// A desktop notification was opened: the window comes up, the item is marked read and
    /// opened as the inbox page opens it. Completes once its screen is up (at once for an item
    /// the inbox no longer holds).
    QCoro::Task<> openFromDesktop(QString itemId);

private:
    friend class AppServices; // builds it in registrar()
    explicit NotificationsState(AppServices *services);
    Provider *pollerObject() const { return m_poller; }
    Provider *unreadCountObject() const { return m_unread; }

    NotificationInboxStore *m_inbox;
    LocalNotifications *m_local;
    FcmService *m_push;
    InboxItemOpener *m_opener;
    FrigateNotifyPollerProvider *m_poller;
    NotificationInboxProvider *m_inboxItems;
    NotificationUnreadCountProvider *m_unread;
    std::optional<LocaleTag> m_locale;
    QPointer<NotificationController> m_runtime;
    NotifyPollerClock m_pollerClock;
};
