/*
 * Keeps the fullscreen page's own index and stream modes. setPlayer() copies cameras, index and
 * modes through take() and connects the two report signals; from then on showIndex() and
 * chooseMode() change the copy first and report to the player afterwards. Nothing flows back from
 * the player until another one is set.
 */
#include "camerafullscreenstate.h"

#include "streammode.h"

#include <algorithm>

CameraFullscreenState::CameraFullscreenState(QObject *parent)
    : PageState(parent)
{
}

CameraFullscreenState::CameraFullscreenState(QList<CameraDeviceEntity> cameras,
    int initialIndex,
    QHash<QString, int> modes,
    QObject *parent)
    : PageState(parent)
{
    take(std::move(cameras), initialIndex, std::move(modes));
}

// The list is stored first because the clamp reads its size: index 5 with three cameras becomes 2.
// The inner maximum keeps the upper bound at 0 for an empty list.
void CameraFullscreenState::take(QList<CameraDeviceEntity> cameras, int initialIndex, QHash<QString, int> modes)
{
    m_cameras = std::move(cameras);
    m_modes = std::move(modes);
    m_index = std::clamp(initialIndex, 0, std::max(0, static_cast<int>(m_cameras.size()) - 1));
}

void CameraFullscreenState::setPlayer(CameraPlayerPageState *player)
{
    // Setting the same player again must not throw away the page and modes chosen here.
    if (m_player == player)
        return;
    // Otherwise the former player would go on following this page.
    if (m_player)
        disconnect(this, nullptr, m_player, nullptr);
    m_player = player;
    if (player) {
        // A copy: the player beneath keeps its own pager, and hears of every change.
        take(player->cameras(), player->currentIndex(), player->modes());
        connect(this, &CameraFullscreenState::indexReported, player, &CameraPlayerPageState::followFullscreen);
        connect(this, &CameraFullscreenState::modeReported, player, &CameraPlayerPageState::chooseMode);
    }
    Q_EMIT playerChanged();
    Q_EMIT indexChanged();
    Q_EMIT modesChanged();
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
    // modeFor() is a plain call that a binding cannot watch; this counter gives it a value that
    // changes.
    ++m_modesRevision;
    Q_EMIT modesChanged();
    Q_EMIT modeReported(id, mode);
}
