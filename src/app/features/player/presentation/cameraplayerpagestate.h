#pragma once

#include "cameradeviceentity.h"
#include "pagestate.h"
#include "providersubscription.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

class Provider;
class CamerasProvider;

/// Backs CameraPlayerPage: the pager over every camera and the camera it shows, each camera's
/// stream mode (kept as a preference), the layout choice, the hand-over to fullscreen, and the
/// action bar: the server-side detect, snapshots and record switches, manual recording and the
/// snapshot file. Switch values and manual events live only as long as the page, and so do its
/// requests. `errorText` is the camera list's failure.
class CameraPlayerPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    /// The camera the page was opened with.
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(Body body READ body NOTIFY camerasChanged FINAL)
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY camerasChanged FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged FINAL)
    Q_PROPERTY(CameraDeviceEntity currentCamera READ currentCamera NOTIFY currentChanged FINAL)
    Q_PROPERTY(bool birdseye READ birdseye NOTIFY currentChanged FINAL)
    Q_PROPERTY(int currentMode READ currentMode NOTIFY modesChanged FINAL)
    Q_PROPERTY(int modesRevision READ modesRevision NOTIFY modesChanged FINAL)
    Q_PROPERTY(int layoutCount READ layoutCount NOTIFY layoutCountChanged FINAL)
    Q_PROPERTY(bool detectEnabled READ detectEnabled NOTIFY switchesChanged FINAL)
    Q_PROPERTY(bool snapshotsEnabled READ snapshotsEnabled NOTIFY switchesChanged FINAL)
    Q_PROPERTY(bool recordEnabled READ recordEnabled NOTIFY switchesChanged FINAL)
    Q_PROPERTY(bool manualRecording READ manualRecording NOTIFY switchesChanged FINAL)
    Q_PROPERTY(bool switchBusy READ switchBusy NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool manualBusy READ manualBusy NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool snapshotBusy READ snapshotBusy NOTIFY busyChanged FINAL)

public:
    enum Body { Loading, Failed, Empty, Ready };
    Q_ENUM(Body)
    enum Switch { Detect, Snapshots, Record };
    Q_ENUM(Switch)

    static constexpr auto kModeKeyPrefix = "camera_player.stream_mode.";
    static constexpr std::array kLayoutCounts { 1, 2, 4, 8, 9, 12, 14 };

    explicit CameraPlayerPageState(QObject *parent = nullptr);
    ~CameraPlayerPageState() override;

    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);
    Body body() const { return m_body; }
    int cameraCount() const { return static_cast<int>(m_cameras.size()); }
    int currentIndex() const { return m_index; }
    CameraDeviceEntity currentCamera() const;
    bool birdseye() const { return isBirdseye(currentCamera()); }
    int currentMode() const { return modeOf(currentCamera().id); }
    int modesRevision() const { return m_modesRevision; }
    int layoutCount() const { return m_layoutCount; }
    bool detectEnabled() const { return m_detect.value(currentCamera().id, true); }
    bool snapshotsEnabled() const { return m_snapshots.value(currentCamera().id, true); }
    bool recordEnabled() const { return m_record.value(currentCamera().id, true); }
    bool manualRecording() const { return m_manualEventIds.contains(currentCamera().id); }
    bool switchBusy() const { return m_switchBusy; }
    bool manualBusy() const { return m_manualBusy; }
    bool snapshotBusy() const { return m_snapshotBusy; }

    Q_INVOKABLE CameraDeviceEntity cameraAt(int index) const;
    const QList<CameraDeviceEntity> &cameras() const { return m_cameras; }
    /// The stream mode of every camera that has one.
    const QHash<QString, int> &modes() const { return m_modeByCamera; }
    /// The camera's stream mode (a StreamMode value), auto when none is held.
    Q_INVOKABLE int modeOf(const QString &cameraId) const;
    Q_INVOKABLE QString modeLabel(int mode) const;
    Q_INVOKABLE QString layoutLabel(int count) const;
    /// A plain list: a Repeater shows nothing for a QList<int> model.
    Q_INVOKABLE QVariantList layoutCounts() const;
    /// "prefix" + camera id + "-" + the mode's name: a new mode gives the camera a new viewport.
    Q_INVOKABLE QString viewportKey(const QString &prefix, const QString &cameraId, int mode) const;

    /// The pager settled on page `index` (a swipe).
    Q_INVOKABLE void showIndex(int index);
    /// The camera picker's choice.
    Q_INVOKABLE void pickCamera(int index);
    /// The mode sheet's choice for a camera; stored again when unchanged.
    Q_INVOKABLE void chooseMode(const QString &cameraId, int mode);
    /// The layout sheet's choice; true when the grid is to take the page's place.
    Q_INVOKABLE bool pickLayout(int count);
    /// The fullscreen player showed page `index`: the pager follows.
    void followFullscreen(int index);

    /// A tap on a switch button: turning on goes ahead, turning off asks first (confirmRequested).
    Q_INVOKABLE void requestSwitch(int which);
    /// The confirmation of a switch change.
    Q_INVOKABLE void confirmSwitch(int which);
    Q_INVOKABLE void toggleManualRecording();
    Q_INVOKABLE void takeSnapshot();
    /// Reads the current camera's switches again.
    Q_INVOKABLE void refreshSwitches();

    Q_INVOKABLE static bool isWide(qreal width, qreal height);
    /// The stream-mode button's widest size.
    Q_INVOKABLE static int modeButtonMaxWidth(bool tablet) { return tablet ? 180 : 140; }
    /// Buttons of the action bar get smaller on narrow screens.
    Q_INVOKABLE static bool isCompactBar(qreal windowWidth) { return windowWidth < 420; }
    Q_INVOKABLE static qreal calcVideoHeight(qreal width, qreal height, bool wide);

    static int startIndexFor(const QList<CameraDeviceEntity> &cameras, const CameraDeviceEntity &camera);
    static bool isBirdseye(const CameraDeviceEntity &camera);
    static int parseSavedMode(const QVariant &stored);
    /// The preference holding the camera's stream mode by name.
    static QString modePrefKeyFor(const CameraDeviceEntity &camera);
    /// "<camera>_<local ISO time, colons as hyphens>.jpg".
    static QString snapshotFileName(const QString &camera, const QDateTime &localTime);

Q_SIGNALS:
    void cameraChanged();
    void camerasChanged();
    void currentChanged();
    void modesChanged();
    void layoutCountChanged();
    void switchesChanged();
    void busyChanged();
    /// The pager is to show page `index`.
    void scrollToIndex(int index, bool animated);
    /// Turning a switch off needs the user's word.
    void confirmRequested(int which, const QString &title, const QString &message);

protected:
    void pageReady() override;

private:
    void attach();
    void update();
    void cameraChangeSteps(int index);
    void restoreSavedMode(const CameraDeviceEntity &camera);
    void saveMode(const CameraDeviceEntity &camera, int mode);
    void setBusy(bool &flag, bool value);
    QCoro::Task<> refreshRuntimeSwitches(CameraDeviceEntity camera);
    QCoro::Task<> changeSwitch(int which, CameraDeviceEntity camera);
    QCoro::Task<> runManualRecording(CameraDeviceEntity camera);
    QCoro::Task<> runSnapshot(CameraDeviceEntity camera);

    QPointer<CamerasProvider> m_camerasProvider;
    ProviderSubscription m_hold;
    CameraDeviceEntity m_camera;
    QList<CameraDeviceEntity> m_cameras;
    Body m_body = Loading;
    int m_index = 0;
    bool m_pagerReady = false;
    std::optional<CameraDeviceEntity> m_current;
    QHash<QString, int> m_modeByCamera;
    int m_modesRevision = 0;
    int m_layoutCount = 1;
    QHash<QString, bool> m_detect;
    QHash<QString, bool> m_snapshots;
    QHash<QString, bool> m_record;
    QHash<QString, QString> m_manualEventIds;
    bool m_switchBusy = false;
    bool m_manualBusy = false;
    bool m_snapshotBusy = false;
    bool m_started = false;
};
