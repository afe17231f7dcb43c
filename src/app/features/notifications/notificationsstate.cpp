#include "notificationsstate.h"

#include "appservices.h"

NotificationsState::NotificationsState(AppServices *services)
    : QObject(services)
    , m_poller(services->adopt(FrigateNotifyPoller::makeProvider()))
{
    setObjectName(QStringLiteral("notificationsState"));
    using Change = AppServices::ServerChange;
    for (const auto change : { Change::SetupLogin, Change::ServerEdit, Change::Logout })
        services->addToInvalidationSet(change, m_poller);
}

NotificationsState *NotificationsState::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<NotificationsState>();
}

NotificationsState *NotificationsState::create(QQmlEngine *, QJSEngine *)
{
    return AppServices::qmlRegistrar<NotificationsState>();
}

std::shared_ptr<FrigateNotifyPoller> NotificationsState::poller() const
{
    return m_poller->value().value_or(nullptr);
}
