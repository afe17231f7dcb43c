#pragma once

#include "cameralayoutcountnotifier.h"
#include "camerasprovider.h"
#include "camerastatsprovider.h"
#include "cameraviewmodenotifier.h"
#include "snapshotmemorycache.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppServices;
class QJSEngine;
class QQmlEngine;

/// The camera feature's registrar: its providers (camera list, statistics, view mode, grid size),
/// built on the installed AppServices and joined to its invalidation sets, and the live players'
/// last frames. QML reads it as the
/// singleton `CameraState`; C++ reaches it with `CameraState::of(services)`. Owned by the services.
class CameraState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Provider *cameras READ camerasObject CONSTANT FINAL)
    Q_PROPERTY(Provider *cameraStats READ cameraStatsObject CONSTANT FINAL)
    Q_PROPERTY(Provider *cameraViewMode READ cameraViewModeObject CONSTANT FINAL)
    Q_PROPERTY(Provider *cameraLayoutCount READ cameraLayoutCountObject CONSTANT FINAL)

public:
    /// The registrar of `services`, made on first use; startApp makes it before any page loads.
    static CameraState *of(AppServices *services);
    static CameraState *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    CamerasProvider *camerasProvider() const { return m_cameras; }
    CameraStatsProvider *cameraStatsProvider() const { return m_cameraStats; }
    CameraViewModeProvider *cameraViewModeProvider() const { return m_viewMode; }
    CameraLayoutCountProvider *cameraLayoutCountProvider() const { return m_layoutCount; }
    /// The newest picture of each live player's key, which a new player of that key starts with.
    SnapshotMemoryCache &frames() { return m_frames; }

private:
    friend class AppServices; // builds it in registrar()
    explicit CameraState(AppServices *services);

    Provider *camerasObject() const { return m_cameras; }
    Provider *cameraStatsObject() const { return m_cameraStats; }
    Provider *cameraViewModeObject() const { return m_viewMode; }
    Provider *cameraLayoutCountObject() const { return m_layoutCount; }

    CamerasProvider *m_cameras;
    CameraStatsProvider *m_cameraStats;
    CameraViewModeProvider *m_viewMode;
    CameraLayoutCountProvider *m_layoutCount;
    SnapshotMemoryCache m_frames;
};
