#pragma once

#include "appservices.h"
#include "cameradeviceentity.h"
#include "mpvcontroller.h"
#include "streammode.h"
#include "streamurls.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// Backs AutoStreamPlayer: works out one camera's stream URLs, picks the kind to show, opens the
/// video kinds in libmpv under a cover of still frames, and falls back from video to MJPEG to
/// snapshots. Created by its view; the libmpv player and the timers end with it.
class AutoStreamPlayerState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED FINAL)
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(bool thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged FINAL)
    /// The requested kind; -1 when none is requested (automatic choice).
    Q_PROPERTY(int requestedMode READ requestedMode WRITE setRequestedMode NOTIFY requestedModeChanged FINAL)
    Q_PROPERTY(StreamMode::Kind mode READ mode NOTIFY viewChanged FINAL)
    Q_PROPERTY(StreamMode::Kind kind READ kind NOTIFY viewChanged FINAL)
    Q_PROPERTY(View view READ view NOTIFY viewChanged FINAL)
    /// False while nobody can see the player: no video is open and no inner player runs.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(QString url READ url NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString displayUrl READ displayUrl NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString mjpegUrl READ mjpegUrl NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString snapshotUrl READ snapshotUrl NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString cacheKey READ cacheKey NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString innerIdentity READ innerIdentity NOTIFY viewChanged FINAL)
    /// Why the last video open failed (the view puts the open-failure title before it).
    Q_PROPERTY(QString error READ error NOTIFY viewChanged FINAL)
    Q_PROPERTY(MpvController *videoController READ videoController NOTIFY videoControllerChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY flagsChanged FINAL)
    Q_PROPERTY(bool slowHint READ slowHint NOTIFY flagsChanged FINAL)
    Q_PROPERTY(bool showCover READ showCover NOTIFY flagsChanged FINAL)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY flagsChanged FINAL)
    /// A video that played has stopped and did not come back within its reconnects.
    Q_PROPERTY(bool offline READ offline NOTIFY viewChanged FINAL)
    /// A video that played has stopped: no new frame, until it plays again or is offline.
    Q_PROPERTY(bool stalled READ stalled NOTIFY flagsChanged FINAL)

public:
    /// What the view shows.
    enum View { Birdseye, ThumbMjpeg, ThumbSnapshot, NoUrl, Failed, Video, Mjpeg, Snapshot };
    Q_ENUM(View)

    static constexpr qint64 kDemuxerBufferBytes = 25165824;
    static constexpr int kOpenLimitMs = 10000;
    /// A view that fell back to a lesser kind tries its own kind again at most this often.
    static constexpr int kBetterSourceRetryMs = 60000;

    /// Tests on a loaded machine give video opens longer than the 10 s of the application.
    static void setOpenLimitMs(int ms);
    static int openLimitMs();
    /// Tests shorten the wait before a fallen-back view tries its own kind again.
    static void setBetterSourceRetryMs(int ms);
    /// How long a video that played may stand still before it is opened again.
    static constexpr int kStallLimitMs = 8000;
    /// The first wait before opening a stopped video again; it doubles up to kReconnectMaxMs.
    static constexpr int kReconnectFirstMs = 1000;
    static constexpr int kReconnectMaxMs = 8000;
    /// Opens of a stopped video before it counts as offline.
    static constexpr int kReconnectLimit = 5;
    /// Tests shorten the stall limit and the first wait before a reconnect.
    static void setReconnectTiming(int stallLimitMs, int firstDelayMs);

    explicit AutoStreamPlayerState(QObject *parent = nullptr);
    ~AutoStreamPlayerState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);
    bool thumbnail() const { return m_thumbnail; }
    void setThumbnail(bool thumbnail);
    int requestedMode() const { return m_requested ? int(*m_requested) : -1; }
    void setRequestedMode(int mode);

    StreamMode::Kind mode() const { return m_mode; }
    /// The kind in effect, `auto` resolved.
    StreamMode::Kind kind() const;
    View view() const;
    bool active() const { return m_active; }
    void setActive(bool active);
    QString url() const;
    QString displayUrl() const;
    QString mjpegUrl() const { return urls().mjpeg; }
    QString snapshotUrl() const { return urls().snapshot; }
    QString cacheKey() const;
    QString innerIdentity() const;
    QString error() const { return m_error; }
    MpvController *videoController() const { return m_player; }
    bool loading() const { return m_loading; }
    bool slowHint() const { return m_slowHint; }
    bool showCover() const { return m_showCover; }
    bool videoVisible() const { return m_videoVisible; }
    bool offline() const { return m_offline; }
    bool stalled() const { return m_stalled || m_offline; }

    /// The inner player showed a picture from the server: a view that fell back to it tries its
    /// own kind again, at most once per kBetterSourceRetryMs.
    Q_INVOKABLE void innerPictureArrived();
    /// The kind this view was set to before any fallback.
    StreamMode::Kind preferredMode() const { return m_preferred; }
    /// Retry: opens the kind in effect again.
    Q_INVOKABLE void retry() { setMode(m_mode); }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void cameraChanged();
    void thumbnailChanged();
    void requestedModeChanged();
    void viewChanged();
    void videoControllerChanged();
    void flagsChanged();
    void activeChanged();

private:
    StreamUrls urls() const;
    void restart();
    void setMode(StreamMode::Kind kind);
    void applyMode(StreamMode::Kind kind);
    void ensureVideoOpen(const QString &url);
    void openSucceeded(quint64 token);
    void openFailed(quint64 token, const QString &message);
    void disposePlayer();
    void resetVisualFlags();
    void startLoadingState();
    void markFirstFrameReady();
    void tryRevealVideo();
    void finishLoadingWithoutFrame();
    void setError(const QString &error);
    /// The video that played has stopped: open it again after a growing wait, or go offline.
    void videoStopped(quint64 token);
    void setStalled(bool stalled);

    QPointer<AppServices> m_services;
    CameraDeviceEntity m_camera;
    bool m_thumbnail = false;
    std::optional<StreamMode::Kind> m_requested;
    bool m_complete = false;
    bool m_disposed = false;

    StreamMode::Kind m_mode = StreamMode::Auto;
    StreamMode::Kind m_preferred = StreamMode::Auto;
    QElapsedTimer m_fellBackAt;
    bool m_active = true;
    QString m_error;
    MpvController *m_player = nullptr; // owned; deleteLater on dispose
    bool m_openPending = false;
    quint64 m_openToken = 0;
    bool m_loading = true;
    bool m_slowHint = false;
    bool m_showCover = true;
    bool m_videoVisible = false;
    bool m_firstFrameReady = false;
    bool m_minTimeElapsed = false;
    QTimer m_slowTimer;
    QTimer m_minTimeTimer;
    QTimer m_revealTimer;
    QTimer m_openTimer;
    // Reconnects of a video that played: the URL, how many were made, and their timers.
    QString m_videoUrl;
    int m_reconnects = 0;
    bool m_reconnecting = false;
    bool m_stalled = false;
    bool m_offline = false;
    QTimer m_stallTimer;
    QTimer m_reconnectTimer;
};
