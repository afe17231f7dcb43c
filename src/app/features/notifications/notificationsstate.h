#pragma once

#include "frigatenotifypoller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppServices;
class QJSEngine;
class QQmlEngine;

/// The notification feature's registrar: the poller's provider, joined to the invalidation sets.
/// QML reads it as the singleton `NotificationsState`; C++ reaches it with
/// `NotificationsState::of(services)`. Owned by the services.
class NotificationsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Provider *frigateNotifyPoller READ pollerObject CONSTANT FINAL)

public:
    /// The registrar of `services`, made on first use; startApp makes it before any page loads.
    static NotificationsState *of(AppServices *services);
    static NotificationsState *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    FrigateNotifyPollerProvider *frigateNotifyPollerProvider() const { return m_poller; }
    /// The poller's current value; null when there is none.
    std::shared_ptr<FrigateNotifyPoller> poller() const;

private:
    friend class AppServices; // builds it in registrar()
    explicit NotificationsState(AppServices *services);
    Provider *pollerObject() const { return m_poller; }

    FrigateNotifyPollerProvider *m_poller;
};
