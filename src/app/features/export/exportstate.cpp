/*
 * Keeps the export list and the warm-up object between page visits, as a child of the services
 * object that lives and dies with it.
 */
#include "exportstate.h"

#include "appservices.h"
#include "exportcaches.h"

ExportState::ExportState(AppServices *services)
    : QObject(services)
    , m_warmup(new ExportPlaybackWarmup(this))
{
    setObjectName(QStringLiteral("exportState"));
    // Passing this as the context ends the connection when the state is destroyed.
    connect(services, &AppServices::serverChanged, this, [this](AppServices::ServerChange change) {
        if (change == AppServices::ServerChange::Logout)
            m_lastItems.clear();
    });
}

ExportState *ExportState::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<ExportState>();
}
