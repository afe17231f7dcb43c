/*
 * Parents the registrar to the services, so Qt deletes it and its covers with them.
 */
#include "eventsstate.h"

#include "appservices.h"

EventsState::EventsState(AppServices *services)
    : QObject(services)
    , m_covers(QString())
{
    setObjectName(QStringLiteral("eventsState"));
}

EventsState *EventsState::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<EventsState>();
}
