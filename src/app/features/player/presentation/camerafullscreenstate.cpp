#include "camerafullscreenstate.h"

#include "streammode.h"

#include <algorithm>

CameraFullscreenState::CameraFullscreenState(QList<CameraDeviceEntity> cameras,
    int initialIndex,
    QHash<QString, int> modes,
    QObject *parent)
    : QObject(parent)
    , m_cameras(std::move(cameras))
    , m_modes(std::move(modes))
    , m_index(std::clamp(initialIndex, 0, std::max(0, static_cast<int>(m_cameras.size()) - 1)))
{
}

int CameraFullscreenState::currentMode() const
{
    return modeFor(cameraAt(m_index).id);
}

CameraDeviceEntity CameraFullscreenState::cameraAt(int index) const
{
    return index >= 0 && index < m_cameras.size() ? m_cameras.at(index) : CameraDeviceEntity {};
}

int CameraFullscreenState::modeFor(const QString &cameraId) const
{
    return m_modes.value(cameraId, StreamMode::Auto);
}

void CameraFullscreenState::showIndex(int index)
{
    if (index < 0 || index >= m_cameras.size() || index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
    Q_EMIT modesChanged();
    Q_EMIT indexReported(index);
}

void CameraFullscreenState::chooseMode(int mode)
{
    if (mode < StreamMode::Auto || mode > StreamMode::Snapshot || m_cameras.isEmpty())
        return;
    const QString id = cameraAt(m_index).id;
    m_modes.insert(id, mode);
    ++m_modesRevision;
    Q_EMIT modesChanged();
    Q_EMIT modeReported(id, mode);
}
