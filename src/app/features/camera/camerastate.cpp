#include "camerastate.h"

#include "appservices.h"

#include <QQmlEngine>

CameraState::CameraState(AppServices *services)
    : QObject(services)
    , m_cameras(services->adopt(new CamerasProvider(services->frigateApiProvider())))
    , m_cameraStats(services->adopt(new CameraStatsProvider(services->frigateApiProvider())))
    , m_viewMode(services->adopt(CameraViewModeNotifier::makeProvider()))
    , m_layoutCount(services->adopt(CameraLayoutCountNotifier::makeProvider()))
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
    if (auto *existing = services->findChild<CameraState *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new CameraState(services);
}

CameraState *CameraState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = of(AppServices::installed());
    // Owned by the services, which outlive the engine.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    return state;
}
