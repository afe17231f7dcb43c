#include "autostreamplayerstate.h"

#include "liveplayertexts.h"
#include "log.h"
#include "mediaurls.h"
#include "servicesbinding.h"

#include <QUrl>

AutoStreamPlayerState::AutoStreamPlayerState(QObject *parent)
    : QObject(parent)
{
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer })
        t->setSingleShot(true);
    m_slowTimer.setInterval(4000);
    m_minTimeTimer.setInterval(900);
    m_revealTimer.setInterval(160);
    m_openTimer.setInterval(kOpenLimitMs);
    m_slowTimer.callOnTimeout(this, [this] {
        m_slowHint = true;
        Q_EMIT flagsChanged();
    });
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
    m_openTimer.callOnTimeout(this, [this] {
        openFailed(m_openToken, QStringLiteral("timed out after 10 s"));
    });
}

AutoStreamPlayerState::~AutoStreamPlayerState()
{
    m_disposed = true;
    ++m_openToken;
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer })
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
    resetVisualFlags();
    Q_EMIT viewChanged();
    // Applied after the first frame of the view has been drawn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            applyMode(m_mode);
        },
        Qt::QueuedConnection);
}

StreamUrls AutoStreamPlayerState::urls() const
{
    const auto client = m_services ? m_services->apiClient() : nullptr;
    return StreamUrls::resolve(client.get(), m_camera);
}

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

QString AutoStreamPlayerState::view() const
{
    if (StreamUrls::isBirdseye(m_camera))
        return QStringLiteral("birdseye");
    if (m_thumbnail && !m_requested)
        return mjpegUrl().isEmpty() ? QStringLiteral("thumbSnapshot") : QStringLiteral("thumbMjpeg");
    const StreamMode::Kind k = kind();
    if (url().isEmpty())
        return QStringLiteral("noUrl");
    if (!m_error.isEmpty())
        return QStringLiteral("error");
    if (StreamMode::isVideo(k))
        return QStringLiteral("video");
    return k == StreamMode::Mjpeg ? QStringLiteral("mjpeg") : QStringLiteral("snapshot");
}

QString AutoStreamPlayerState::innerIdentity() const
{
    const QString v = view();
    const QString id = m_camera.id;
    if (v == QLatin1String("birdseye"))
        return QStringLiteral("birdseye-local-grid-") + id
            + (m_thumbnail ? QStringLiteral("true") : QStringLiteral("false"));
    if (v == QLatin1String("thumbMjpeg"))
        return QStringLiteral("thumb-live-") + id + mjpegUrl();
    if (v == QLatin1String("thumbSnapshot"))
        return QStringLiteral("thumb-snap-") + id + snapshotUrl();
    if (v == QLatin1String("mjpeg"))
        return QStringLiteral("mjpeg-live-") + id + url();
    if (v == QLatin1String("snapshot"))
        return QStringLiteral("snap-") + id + StreamMode::name(kind()) + url();
    if (v == QLatin1String("video"))
        return QStringLiteral("video-cover-") + id + StreamMode::name(kind()) + snapshotUrl();
    return v;
}

void AutoStreamPlayerState::restart()
{
    if (!m_complete || m_disposed)
        return;
    ++m_openToken;
    for (QTimer *t : { &m_slowTimer, &m_minTimeTimer, &m_revealTimer, &m_openTimer })
        t->stop();
    disposePlayer();
    m_mode = m_requested.value_or(StreamMode::Auto);
    setError({});
    resetVisualFlags();
    applyMode(m_mode);
}

void AutoStreamPlayerState::setMode(StreamMode::Kind kind)
{
    if (!m_complete || m_disposed)
        return;
    m_mode = kind;
    setError({});
    resetVisualFlags();
    applyMode(kind);
}

void AutoStreamPlayerState::applyMode(StreamMode::Kind requested)
{
    if (m_disposed)
        return;
    const StreamUrls u = urls();
    const StreamMode::Kind k = requested == StreamMode::Auto ? u.pickAuto(m_thumbnail) : requested;
    const QString target = u.urlFor(k, m_thumbnail);
    startLoadingState();
    if (target.isEmpty()) {
        ++m_openToken;
        disposePlayer();
        finishLoadingWithoutFrame();
        setError(LivePlayerTexts::noUrl());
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
    connect(player, &MpvController::videoParamsChanged, this, [this, token] {
        if (token == m_openToken)
            markFirstFrameReady();
    });
    connect(player, &MpvController::playingChanged, this, [this, player, token] {
        if (token != m_openToken || player->playing() || !m_videoVisible)
            return;
        // A stall: back to the cover until the next video-parameters event.
        m_loading = true;
        m_showCover = true;
        m_videoVisible = false;
        m_firstFrameReady = false;
        m_minTimeElapsed = false;
        m_minTimeTimer.start();
        Q_EMIT flagsChanged();
    });
    connect(player, &MpvController::fileLoadedChanged, this, [this, player, token] {
        if (player->isFileLoaded())
            openSucceeded(token);
    });
    connect(player, &MpvController::loadFailed, this, [this, token](const QString &message) {
        openFailed(token, message);
    });
    connect(player, &MpvController::ended, this, [this, player, token] {
        if (!player->isFileLoaded())
            openFailed(token, QStringLiteral("stream ended"));
    });
    m_player = player;
    Q_EMIT videoControllerChanged();
    setError({});
    resetVisualFlags();
    Q_EMIT viewChanged();

    // Credentials and cookies go only to the server's own host, and never over RTSP.
    QMap<QString, QString> headers;
    const QString scheme = QUrl(url).scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (const auto client = m_services ? m_services->apiClient() : nullptr)
            headers = client->getAuthHeadersFor(url);
    }
    // The 10 s limit counts from the moment mpv gets the URL, once the picture has somewhere to go.
    connect(player, &MpvController::openStarted, this, [this, token] {
        if (token == m_openToken)
            m_openTimer.start();
    });
    m_openPending = true;
    player->open(url, headers);
}

void AutoStreamPlayerState::openSucceeded(quint64 token)
{
    if (token != m_openToken || !m_openPending)
        return;
    m_openPending = false;
    m_openTimer.stop();
}

void AutoStreamPlayerState::openFailed(quint64 token, const QString &message)
{
    if (m_disposed || token != m_openToken || !m_openPending)
        return;
    m_openPending = false;
    m_openTimer.stop();
    const StreamUrls u = urls();
    const StreamMode::Kind current = m_mode == StreamMode::Auto ? u.pickAuto(m_thumbnail) : m_mode;
    const auto fallback = u.fallbackAfter(current, m_thumbnail);
    Log::w(lcMedia, QStringLiteral("live: %1 failed for %2: %3")
               .arg(StreamMode::name(current), MediaUrls::forDisplay(u.urlFor(current, m_thumbnail)), message));
    if (fallback && *fallback != current) {
        m_mode = *fallback;
        setError({});
        resetVisualFlags();
        applyMode(*fallback);
        return;
    }
    finishLoadingWithoutFrame();
    setError(LivePlayerTexts::openFailed() + QStringLiteral(": ") + message);
}

void AutoStreamPlayerState::innerPlayerFailed()
{
    if (m_disposed || m_thumbnail || kind() != StreamMode::Mjpeg)
        return;
    const auto fallback = urls().fallbackAfter(StreamMode::Mjpeg, m_thumbnail);
    if (fallback && *fallback != StreamMode::Mjpeg)
        setMode(*fallback);
}

void AutoStreamPlayerState::disposePlayer()
{
    m_openPending = false;
    m_openTimer.stop();
    if (!m_player)
        return;
    m_player->disconnect(this);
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
