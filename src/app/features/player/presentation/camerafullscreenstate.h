#pragma once

#include "cameradeviceentity.h"
#include "cameraplayerpagestate.h"
#include "pagestate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// Backs CameraFullscreenPage: its own pager over the player's cameras, its own copy of their
/// stream modes (both taken from `player` when it is set), and the reports of every page and mode
/// change back to the player.
class CameraFullscreenState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CameraPlayerPageState *player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY playerChanged FINAL)
    Q_PROPERTY(int index READ index NOTIFY indexChanged FINAL)
    Q_PROPERTY(int currentMode READ currentMode NOTIFY modesChanged FINAL)
    Q_PROPERTY(int modesRevision READ modesRevision NOTIFY modesChanged FINAL)

public:
    explicit CameraFullscreenState(QObject *parent = nullptr);
    CameraFullscreenState(QList<CameraDeviceEntity> cameras,
        int initialIndex,
        QHash<QString, int> modes,
        QObject *parent = nullptr);

    CameraPlayerPageState *player() const { return m_player; }
    void setPlayer(CameraPlayerPageState *player);
    int cameraCount() const { return static_cast<int>(m_cameras.size()); }
    int index() const { return m_index; }
    int currentMode() const;
    int modesRevision() const { return m_modesRevision; }

    Q_INVOKABLE CameraDeviceEntity cameraAt(int index) const;
    /// The camera's mode in this player's copy, auto when it has none.
    Q_INVOKABLE int modeFor(const QString &cameraId) const;
    /// The pager shows page `index`.
    Q_INVOKABLE void showIndex(int index);
    /// The mode sheet's choice for the camera shown (also the one already selected).
    Q_INVOKABLE void chooseMode(int mode);

Q_SIGNALS:
    void playerChanged();
    void indexChanged();
    void modesChanged();
    /// To the player: a new page, a mode picked for a camera.
    void indexReported(int index);
    void modeReported(const QString &cameraId, int mode);

private:
    void take(QList<CameraDeviceEntity> cameras, int initialIndex, QHash<QString, int> modes);

    QPointer<CameraPlayerPageState> m_player;
    QList<CameraDeviceEntity> m_cameras;
    QHash<QString, int> m_modes;
    int m_index = 0;
    int m_modesRevision = 0;
};
