/*
 * Fetches the player feature's registrar from the services and answers the microphone question,
 * granted while no request function is set.
 */
#include "playerstate.h"

#include "appservices.h"

PlayerState::PlayerState(AppServices *services)
    : QObject(services)
{
    setObjectName(QStringLiteral("playerState"));
}

PlayerState *PlayerState::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<PlayerState>();
}

PlayerState::MicPermission PlayerState::requestMicPermission() const
{
    return m_permission ? m_permission() : MicPermission::Granted;
}
