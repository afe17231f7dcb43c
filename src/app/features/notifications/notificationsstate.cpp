#include "notificationsstate.h"

#include "appservices.h"

#include <QQmlEngine>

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
    if (auto *existing = services->findChild<NotificationsState *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new NotificationsState(services);
}

NotificationsState *NotificationsState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = of(AppServices::installed());
    // Owned by the services, which outlive the engine.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}

std::shared_ptr<FrigateNotifyPoller> NotificationsState::poller() const
{
    return m_poller->value().value_or(nullptr);
}
