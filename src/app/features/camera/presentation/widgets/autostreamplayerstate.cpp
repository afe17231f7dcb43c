/*
 * Plays one camera's stream and keeps it playing: it resolves a kind to a URL, opens video kinds
 * in an MpvController behind a cover, and steps to a lesser kind when an open fails. Changes of
 * camera, mode or activity lead to applyMode, which hands video to ensureVideoOpen or drops the
 * player for still pictures. Player signals and single-shot timers then drive the flags, the
 * fallback and the reconnects. All of them share m_openToken, which is raised at each open, stop
 * or restart, so a callback holding an older token is ignored. Until componentComplete runs, the
 * setters only store values.
 */
#include "autostreamplayerstate.h"

#include "liveplayerstate.h"
#include "log.h"
#include "mediaurls.h"
#include "servicesbinding.h"
#include "timelimit.h"

#include <QUrl>

#include <algorithm>

namespace
{
// Any negative value means that no override is set, so openLimitMs() computes the limit from
// kOpenLimitMs on each call.
int g_openLimitMs = -1; // the default, stretched
int g_betterSourceRetryMs = AutoStreamPlayerState::kBetterSourceRetryMs;
int g_stallLimitMs = AutoStreamPlayerState::kStallLimitMs;
int g_reconnectFirstMs = AutoStreamPlayerState::kReconnectFirstMs;
} // namespace

// Applies to all instances, since both values are file-wide. firstDelayMs must not exceed
// kReconnectMaxMs, because videoStopped uses the two as the lower and upper bounds of std::clamp.
void AutoStreamPlayerState::setReconnectTiming(int stallLimitMs, int firstDelayMs)
{
    g_stallLimitMs = stallLimitMs;
    g_reconnectFirstMs = firstDelayMs;
}

void AutoStreamPlayerState::setOpenLimitMs(int ms)
{
    g_openLimitMs = ms;
}

int AutoStreamPlayerState::openLimitMs()
{
    return g_openLimitMs >= 0 ? g_openLimitMs : TimeLimit::stretchedMs(AutoStreamPlayerState::kOpenLimitMs);
}

void AutoStreamPlayerState::setBetterSourceRetryMs(int ms)
{
    g_betterSourceRetryMs = ms;
}

AutoStreamPlayerState::AutoStreamPlayerState(QObject *parent)
    : QObject(parent)
{
    // Each timer stands for one pending step and is started again by the code that needs it, so
    // none may repeat by itself.
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer, &m_stallTimer, &m_reconnectTimer })
        t->setSingleShot(true);
    m_slowTimer.setInterval(LivePlayerState::kSlowHintMs);
    m_minTimeTimer.setInterval(900);
    m_revealTimer.setInterval(160);

    m_slowTimer.callOnTimeout(this, [this] {
        m_slowHint = true;
        Q_EMIT flagsChanged();
    });
    // One of the two conditions for showing video, the other being the first frame. With a frame
    // after 300 ms the reveal timer starts at 900 ms and the cover goes at 1060 ms; with a frame
    // after 2000 ms it goes at 2160 ms.
    m_minTimeTimer.callOnTimeout(this, [this] {
        m_minTimeElapsed = true;
        tryRevealVideo();
    });
    m_revealTimer.callOnTimeout(this, [this] {
        m_videoVisible = true;
        m_showCover = false;
        m_loading = false;
        m_slowHint = false;
        Q_EMIT flagsChanged();
    });
    // The token is read when the timer fires, so the failure applies to the open in progress.
    // Dividing by 1000.0 keeps fractions: a limit of 2500 ms reads as 2.5 s.
    m_openTimer.callOnTimeout(this, [this] {
        openFailed(m_openToken, QStringLiteral("timed out after %1 s").arg(openLimitMs() / 1000.0));
    });
    m_stallTimer.callOnTimeout(this, [this] {
        videoStopped(m_openToken);
    });
    // Calls ensureVideoOpen directly because applyMode would set m_reconnects back to 0 and the
    // attempts would never reach kReconnectLimit. m_reconnecting tells openFailed to count a
    // failure as another stop instead of falling back.
    m_reconnectTimer.callOnTimeout(this, [this] {
        if (m_disposed || !m_active || m_videoUrl.isEmpty())
            return;
        m_reconnecting = true;
        ensureVideoOpen(m_videoUrl);
    });
}

AutoStreamPlayerState::~AutoStreamPlayerState()
{
    // Set before the cleanup so that disposePlayer emits no signal from an object that is being
    // destroyed.
    m_disposed = true;
    ++m_openToken;
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer, &m_stallTimer, &m_reconnectTimer })
        t->stop();
    disposePlayer();
}

void AutoStreamPlayerState::setServices(AppServices *services)
{
    if (ServicesBinding::rebind(m_services, services, this, &AutoStreamPlayerState::restart))
        Q_EMIT servicesChanged();
}

void AutoStreamPlayerState::setCamera(const CameraDeviceEntity &camera)
{
    if (m_camera == camera)
        return;
    // Only another id reopens the stream. Other changed fields just make the view read its derived
    // values again, and an open video keeps playing from the URL it was opened with.
    const bool restartNeeded = camera.id != m_camera.id;
    m_camera = camera;
    Q_EMIT cameraChanged();
    if (restartNeeded)
        restart();
    else
        Q_EMIT viewChanged();
}

void AutoStreamPlayerState::setThumbnail(bool thumbnail)
{
    if (m_thumbnail == thumbnail)
        return;
    m_thumbnail = thumbnail;
    Q_EMIT thumbnailChanged();
    restart();
}

// Values outside Auto to Snapshot, such as -1, clear the request. Before completion the request is
// only stored, and componentComplete picks it up.
void AutoStreamPlayerState::setRequestedMode(int mode)
{
    std::optional<StreamMode::Kind> requested;
    if (mode >= StreamMode::Auto && mode <= StreamMode::Snapshot)
        requested = static_cast<StreamMode::Kind>(mode);
    if (requested == m_requested)
        return;
    m_requested = requested;
    Q_EMIT requestedModeChanged();
    // An absent request keeps the kind in effect.
    if (m_complete && requested && *requested != m_mode)
        setMode(*requested);
    else
        Q_EMIT viewChanged();
}

void AutoStreamPlayerState::componentComplete()
{
    m_complete = true;
    m_mode = m_requested.value_or(StreamMode::Auto);
    m_preferred = m_mode;
    // An invalid clock means that no fallback has happened, which keeps innerPictureArrived from
    // switching kinds.
    m_fellBackAt.invalidate();
    resetVisualFlags();
    Q_EMIT viewChanged();
    // Applied after the first frame of the view has been drawn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Activity and mode are read when the queued call runs, so changes made since it was
            // queued count.
            if (m_active)
                applyMode(m_mode);
        },
        Qt::QueuedConnection);
}

StreamUrls AutoStreamPlayerState::urls() const
{
    const auto client = m_services ? m_services->apiClient() : nullptr;
    return StreamUrls::resolve(client.get(), m_camera);
}

// Resolves Auto anew on each call from the current URLs. Nothing is cached, so whatever changes
// the camera, the client or m_mode has to emit viewChanged.
StreamMode::Kind AutoStreamPlayerState::kind() const
{
    return m_mode == StreamMode::Auto ? urls().pickAuto(m_thumbnail) : m_mode;
}

QString AutoStreamPlayerState::url() const
{
    return urls().urlFor(kind(), m_thumbnail);
}

QString AutoStreamPlayerState::displayUrl() const
{
    return MediaUrls::forDisplay(url());
}

QString AutoStreamPlayerState::cacheKey() const
{
    return m_camera.id + QStringLiteral("::") + urls().snapshot;
}

// The order of the checks decides. Birdseye needs no stream URL; a tile without a requested kind
// shows MJPEG or a snapshot whatever m_mode and m_error hold; and a missing URL is reported ahead
// of an earlier open error.
AutoStreamPlayerState::View AutoStreamPlayerState::view() const
{
    if (StreamUrls::isBirdseye(m_camera))
        return Birdseye;
    if (m_thumbnail && !m_requested)
        return mjpegUrl().isEmpty() ? ThumbSnapshot : ThumbMjpeg;
    const StreamMode::Kind k = kind();
    if (url().isEmpty())
        return NoUrl;
    if (!m_error.isEmpty())
        return Failed;
    if (StreamMode::isVideo(k))
        return Video;
    return k == StreamMode::Mjpeg ? Mjpeg : Snapshot;
}

// Builds a string that differs whenever the inner picture has another source: view, camera or URL.
// The video case uses the snapshot URL, as its inner picture is the cover and not the video
// itself.
QString AutoStreamPlayerState::innerIdentity() const
{
    const QString id = m_camera.id;
    switch (view()) {
    case Birdseye:
        return QStringLiteral("birdseye-local-grid-") + id
            + (m_thumbnail ? QStringLiteral("true") : QStringLiteral("false"));
    case ThumbMjpeg:
        return QStringLiteral("thumb-live-") + id + mjpegUrl();
    case ThumbSnapshot:
        return QStringLiteral("thumb-snap-") + id + snapshotUrl();
    case Mjpeg:
        return QStringLiteral("mjpeg-live-") + id + url();
    case Snapshot:
        return QStringLiteral("snap-") + id + StreamMode::name(kind()) + url();
    case Video:
        return QStringLiteral("video-cover-") + id + StreamMode::name(kind()) + snapshotUrl();
    case NoUrl:
        return QStringLiteral("no-url");
    case Failed:
        return QStringLiteral("failed");
    }
    return {};
}

void AutoStreamPlayerState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (!m_complete || m_disposed)
        return;
    if (active) {
        applyMode(m_mode);
        return;
    }
    // Nobody sees it: let go of libmpv; the kind in effect stays for when it comes back.
    ++m_openToken;
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer, &m_stallTimer, &m_reconnectTimer })
        t->stop();
    disposePlayer();
    resetVisualFlags();
}

// Starts over from the requested kind, which discards any fallback. The player is disposed here
// even when inactive, whereas setMode leaves that to applyMode.
void AutoStreamPlayerState::restart()
{
    if (!m_complete || m_disposed)
        return;
    ++m_openToken;
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer, &m_stallTimer, &m_reconnectTimer })
        t->stop();
    disposePlayer();
    m_mode = m_requested.value_or(StreamMode::Auto);
    m_preferred = m_mode;
    m_fellBackAt.invalidate();
    setError({});
    resetVisualFlags();
    if (m_active)
        applyMode(m_mode);
}

// Makes the kind both current and preferred and forgets any fallback. retry() passes the kind in
// effect, so after a fallback from video to MJPEG, a retry makes MJPEG the preferred kind.
void AutoStreamPlayerState::setMode(StreamMode::Kind kind)
{
    if (!m_complete || m_disposed)
        return;
    m_mode = kind;
    m_preferred = kind;
    m_fellBackAt.invalidate();
    setError({});
    resetVisualFlags();
    if (m_active)
        applyMode(kind);
}

// Accepts Auto and resolves it for this run without writing the result to m_mode. Each path ends
// with the old player disposed and the token raised; for video, ensureVideoOpen does both.
void AutoStreamPlayerState::applyMode(StreamMode::Kind requested)
{
    if (m_disposed)
        return;
    // A kind chosen anew starts with a clean count of reconnects.
    m_reconnectTimer.stop();
    m_stallTimer.stop();
    m_reconnects = 0;
    m_reconnecting = false;
    m_offline = false;
    setStalled(false);
    // Taken once so that the kind and its target come from the same set of URLs.
    const StreamUrls u = urls();
    const StreamMode::Kind k = requested == StreamMode::Auto ? u.pickAuto(m_thumbnail) : requested;
    const QString target = u.urlFor(k, m_thumbnail);
    startLoadingState();
    if (target.isEmpty()) {
        ++m_openToken;
        disposePlayer();
        finishLoadingWithoutFrame();
        Q_EMIT viewChanged(); // the view shows that there is no URL
        return;
    }
    if (StreamMode::isVideo(k)) {
        ensureVideoOpen(target);
        return;
    }
    ++m_openToken;
    disposePlayer();
    setError({});
    resetVisualFlags();
    Q_EMIT viewChanged();
}

// Replaces any player with a new one for this URL. Used for first opens and for reconnects, so it
// leaves m_reconnects and m_stalled alone; only signs of playback clear them.
void AutoStreamPlayerState::ensureVideoOpen(const QString &url)
{
    const quint64 token = ++m_openToken;
    startLoadingState();
    disposePlayer();
    auto *player = new MpvController(MpvController::Options { kDemuxerBufferBytes, true }, this);
    if (!player->isValid()) {
        delete player;
        openFailed(token, QStringLiteral("libmpv could not be started"));
        return;
    }
    m_videoUrl = url;
    // Frames move the position on: a live stream whose position stands still has stopped, even
    // while its connection stays open.
    player->observeTimeline();
    // Each move of the position pushes the stall deadline back by the full limit. Before the first
    // frame the open limit applies instead, and after a pause this must not extend the deadline
    // set there.
    connect(player, &MpvController::positionChanged, this, [this, token] {
        if (token == m_openToken && m_firstFrameReady)
            m_stallTimer.start(g_stallLimitMs);
    });
    // Taken as proof of a decoded picture. It clears the reconnect count, so a stream that plays
    // again and stops later gets all its attempts anew.
    connect(player, &MpvController::videoParamsChanged, this, [this, token] {
        if (token != m_openToken)
            return;
        m_reconnecting = false;
        m_reconnects = 0;
        setStalled(false);
        markFirstFrameReady();
        m_stallTimer.start(g_stallLimitMs);
    });
    connect(player, &MpvController::playingChanged, this, [this, player, token] {
        if (token != m_openToken)
            return;
        if (player->playing()) {
            m_stallTimer.stop();
            setStalled(false);
            return;
        }
        // Without a visible video there is no picture to cover, and the loading state is already
        // in charge.
        if (!m_videoVisible)
            return;
        // A stall: back to the cover until the next video-parameters event; one that lasts is
        // a stream that stopped.
        m_loading = true;
        m_showCover = true;
        m_videoVisible = false;
        m_firstFrameReady = false;
        m_minTimeElapsed = false;
        m_minTimeTimer.start();
        m_stalled = true;
        Q_EMIT flagsChanged();
        m_stallTimer.start(g_stallLimitMs);
    });
    connect(player, &MpvController::fileLoadedChanged, this, [this, player, token] {
        if (player->isFileLoaded())
            openSucceeded(token);
    });
    // The same signal has two meanings: during an open it is a failed open that may fall back,
    // afterwards it is a stop that leads to reconnects. Both targets check the token themselves.
    connect(player, &MpvController::loadFailed, this, [this, token](const QString &message) {
        if (m_openPending)
            openFailed(token, message);
        else
            videoStopped(token);
    });
    connect(player, &MpvController::ended, this, [this, player, token] {
        if (m_openPending) {
            if (!player->isFileLoaded())
                openFailed(token, QStringLiteral("stream ended"));
            return;
        }
        // A live stream that ends has stopped.
        videoStopped(token);
    });
    m_player = player;
    Q_EMIT videoControllerChanged();
    setError({});
    // Resets the flags but leaves the timers from startLoadingState running, so the minimum cover
    // time counts from the start of this open.
    resetVisualFlags();
    Q_EMIT viewChanged();

    // Credentials and cookies go only to the server's own host, and never over RTSP.
    QMap<QString, QString> headers;
    const QString scheme = QUrl(url).scheme();
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (client && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        headers = client->getAuthHeadersFor(url);
    // The 10 s limit counts from the moment mpv gets the URL, once the picture has somewhere to go.
    connect(player, &MpvController::openStarted, this, [this, token] {
        if (token == m_openToken)
            m_openTimer.start(openLimitMs());
    });
    // Must be true before open() is called, since openSucceeded and openFailed ignore results
    // while it is false.
    m_openPending = true;
    // Live views want the first frame early; tiles also decode on one thread.
    player->setStreamKind(m_thumbnail ? MpvController::LiveTile : MpvController::Live);
    if (client)
        player->open(url, headers, client->config());
    else
        player->open(url, headers);
}

void AutoStreamPlayerState::openSucceeded(quint64 token)
{
    if (token != m_openToken || !m_openPending)
        return;
    m_openPending = false;
    m_openTimer.stop();
}

// The pending flag lets one open fail only once: whichever of timeout, load failure or early end
// comes first wins, and the others return here.
void AutoStreamPlayerState::openFailed(quint64 token, const QString &message)
{
    if (m_disposed || token != m_openToken || !m_openPending)
        return;
    // Cleared before the reconnect branch below, because videoStopped returns early while an open
    // is pending.
    m_openPending = false;
    m_openTimer.stop();
    const StreamUrls u = urls();
    const StreamMode::Kind current = m_mode == StreamMode::Auto ? u.pickAuto(m_thumbnail) : m_mode;
    const auto fallback = u.fallbackAfter(current, m_thumbnail);
    Log::w(lcMedia,
        QStringLiteral("live: %1 failed for %2: %3")
            .arg(StreamMode::name(current), MediaUrls::forDisplay(u.urlFor(current, m_thumbnail)), message));
    if (m_reconnecting) {
        // The kind played before: it gets its reconnects, not a lesser kind.
        videoStopped(token);
        return;
    }
    if (fallback && *fallback != current) {
        // m_preferred stays as it was, so innerPictureArrived knows which kind to go back to. The
        // new kind may fail too and end up here again, one step lower each time.
        m_mode = *fallback;
        m_fellBackAt.start();
        setError({});
        resetVisualFlags();
        applyMode(*fallback);
        return;
    }
    finishLoadingWithoutFrame();
    setError(message);
}

// Pictures arriving less than the retry interval after the fallback are ignored: with 60000 ms,
// one at 59 s does nothing and one at 60 s triggers the attempt.
void AutoStreamPlayerState::innerPictureArrived()
{
    if (m_disposed || !m_active || !m_fellBackAt.isValid() || m_fellBackAt.elapsed() < g_betterSourceRetryMs)
        return;
    const StreamUrls u = urls();
    const StreamMode::Kind current = m_mode == StreamMode::Auto ? u.pickAuto(m_thumbnail) : m_mode;
    // Both sides are resolved before comparing, since Auto may stand for the very kind already
    // shown.
    const StreamMode::Kind preferred = m_preferred == StreamMode::Auto ? u.pickAuto(m_thumbnail) : m_preferred;
    if (current == preferred)
        return;
    // The server answers again: the kind this view was set to may be back too.
    Log::d(lcMedia,
        QStringLiteral("live: %1 shows pictures again, trying %2")
            .arg(StreamMode::name(current), StreamMode::name(preferred)));
    m_fellBackAt.start();
    m_mode = m_preferred;
    setError({});
    resetVisualFlags();
    applyMode(m_mode);
}

// Safe to call repeatedly. It does not raise the token; callers do that.
void AutoStreamPlayerState::disposePlayer()
{
    m_openPending = false;
    m_openTimer.stop();
    if (!m_player)
        return;
    m_player->disconnect(this);
    // Deferred because this can run inside one of the player's own signals, where deleting the
    // sender at once would leave it emitting from freed memory.
    m_player->deleteLater();
    m_player = nullptr;
    if (!m_disposed)
        Q_EMIT videoControllerChanged();
}

void AutoStreamPlayerState::resetVisualFlags()
{
    m_videoVisible = false;
    m_showCover = true;
    m_loading = true;
    m_slowHint = false;
    m_firstFrameReady = false;
    m_minTimeElapsed = false;
    Q_EMIT flagsChanged();
}

// Stops the reveal timer as well, so a reveal due from an earlier open cannot uncover the new one
// too early.
void AutoStreamPlayerState::startLoadingState()
{
    m_slowTimer.stop();
    m_minTimeTimer.stop();
    m_revealTimer.stop();
    resetVisualFlags();
    m_minTimeTimer.start();
    m_slowTimer.start();
}

void AutoStreamPlayerState::markFirstFrameReady()
{
    m_slowTimer.stop();
    m_firstFrameReady = true;
    m_loading = false;
    m_slowHint = false;
    Q_EMIT flagsChanged();
    tryRevealVideo();
}

// Called from both sides, by the first frame and by the minimum-time timer; whichever comes second
// starts the reveal.
void AutoStreamPlayerState::tryRevealVideo()
{
    if (m_firstFrameReady && m_minTimeElapsed)
        m_revealTimer.start();
}

void AutoStreamPlayerState::finishLoadingWithoutFrame()
{
    m_slowTimer.stop();
    m_minTimeTimer.stop();
    m_revealTimer.stop();
    m_loading = false;
    m_slowHint = false;
    m_minTimeElapsed = true;
    Q_EMIT flagsChanged();
}

void AutoStreamPlayerState::setError(const QString &error)
{
    const bool changed = m_error != error;
    m_error = error;
    if (changed)
        Q_EMIT viewChanged();
}

// The URL in m_videoUrl outlives the player, as the reconnect timer needs it for the next open.
void AutoStreamPlayerState::videoStopped(quint64 token)
{
    if (m_disposed || token != m_openToken || m_openPending)
        return;
    m_stallTimer.stop();
    ++m_openToken; // the stopped player's late events no longer count
    disposePlayer();
    if (m_reconnects >= kReconnectLimit) {
        Log::w(lcMedia, QStringLiteral("live: %1 stopped; offline").arg(MediaUrls::forDisplay(m_videoUrl)));
        m_reconnecting = false;
        finishLoadingWithoutFrame();
        m_offline = true;
        setStalled(true);
        setError(QStringLiteral("the stream stopped"));
        // offline is notified through viewChanged, and setError emits that only when the text
        // differs, so it is emitted here in any case.
        Q_EMIT viewChanged();
        return;
    }
    // Doubles per attempt and is then capped: with the defaults the five waits are 1000, 2000,
    // 4000, 8000 and 8000 ms, the last cut from 16000. The 64-bit shift keeps the product from
    // overflowing before the cap.
    const int delay = static_cast<int>(
        std::clamp(qint64(g_reconnectFirstMs) << m_reconnects, qint64(g_reconnectFirstMs), qint64(kReconnectMaxMs)));
    ++m_reconnects;
    Log::d(lcMedia,
        QStringLiteral("live: %1 stopped; reconnect %2 in %3 ms")
            .arg(MediaUrls::forDisplay(m_videoUrl))
            .arg(m_reconnects)
            .arg(delay));
    startLoadingState();
    // Stays set through the wait and the next open until playback resumes, so the view can tell a
    // reconnect from a first load.
    setStalled(true);
    m_reconnectTimer.start(delay);
}

void AutoStreamPlayerState::setStalled(bool stalled)
{
    if (m_stalled == stalled)
        return;
    m_stalled = stalled;
    Q_EMIT flagsChanged();
}
