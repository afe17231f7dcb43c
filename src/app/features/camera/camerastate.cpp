#include "camerastate.h"

#include "appservices.h"

CameraState::CameraState(AppServices *services)
    : QObject(services)
    , m_cameras(services->adopt(new CamerasProvider(services->frigateApiProvider())))
    , m_cameraStats(services->adopt(new CameraStatsProvider(services->frigateApiProvider())))
    , m_viewMode(services->adopt(CameraViewModeNotifier::makeProvider(services->preferences())))
    , m_layoutCount(services->adopt(CameraLayoutCountNotifier::makeProvider(services->preferences())))
{
    setObjectName(QStringLiteral("cameraState"));
    using Change = AppServices::ServerChange;
    for (const auto change : { Change::SetupLogin, Change::ServerEdit, Change::Logout }) {
        services->addToInvalidationSet(change, m_cameras);
        services->addToInvalidationSet(change, m_cameraStats);
    }
}

CameraState *CameraState::of(AppServices *services)
{
    Q_ASSERT(services);
    return services->registrar<CameraState>();
}

CameraState *CameraState::create(QQmlEngine *, QJSEngine *)
{
    return AppServices::qmlRegistrar<CameraState>();
}
