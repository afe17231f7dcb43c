#include "liveplayerstate.h"

#include "camerastate.h"
#include "mediaurls.h"
#include "servicesbinding.h"

LivePlayerState::LivePlayerState(QObject *parent)
    : FrameSource(parent)
{
    m_slowTimer.setSingleShot(true);
    m_slowTimer.setInterval(kSlowHintMs);
    m_slowTimer.callOnTimeout(this, [this] {
        setSlowHint(true);
    });
    m_staleTimer.setSingleShot(true);
    // A picture from the shared cache counts as old as well: only the server's new ones are fresh.
    m_staleTimer.callOnTimeout(this, [this] {
        setStale(m_active && hasPicture());
    });
    connect(this, &LivePlayerState::pictureArrived, this, &LivePlayerState::notePicture);
}

void LivePlayerState::notePicture()
{
    setStale(false);
    restartStaleTimer();
}

void LivePlayerState::restartStaleTimer()
{
    if (m_active && m_complete)
        m_staleTimer.start(staleLimitMs());
    else
        m_staleTimer.stop();
}

void LivePlayerState::setStale(bool stale)
{
    if (m_stale == stale)
        return;
    m_stale = stale;
    Q_EMIT staleChanged();
}

void LivePlayerState::setServices(AppServices *services)
{
    if (ServicesBinding::rebind(m_services, services, this, &LivePlayerState::onClientChanged)) {
        Q_EMIT servicesChanged();
        onClientChanged();
    }
}

void LivePlayerState::onClientChanged()
{
    if (m_complete)
        configurationChanged();
}

void LivePlayerState::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    // Another stream: what it shows is judged afresh.
    setStale(false);
    restartStaleTimer();
    Q_EMIT urlChanged();
    if (m_complete)
        configurationChanged();
}

QString LivePlayerState::displayUrl() const
{
    return MediaUrls::forDisplay(m_url);
}

void LivePlayerState::setCacheKey(const QString &key)
{
    if (m_cacheKey == key)
        return;
    m_cacheKey = key;
    Q_EMIT cacheKeyChanged();
    if (m_complete)
        configurationChanged();
}

void LivePlayerState::setSilent(bool silent)
{
    if (m_silent == silent)
        return;
    m_silent = silent;
    Q_EMIT silentChanged();
}

void LivePlayerState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    // A stopped player is not stale; once running again it has its whole limit for a new picture.
    setStale(false);
    restartStaleTimer();
    if (m_complete)
        activityChanged();
}

void LivePlayerState::componentComplete()
{
    m_complete = true;
    restartStaleTimer();
    started();
}

std::shared_ptr<FrigateApiClient> LivePlayerState::client() const
{
    return m_services ? m_services->apiClient() : nullptr;
}

std::optional<QByteArray> LivePlayerState::cachedFrame() const
{
    if (!m_services)
        return std::nullopt;
    return CameraState::of(m_services)->frames().get(m_cacheKey);
}

void LivePlayerState::storeFrame(const QByteArray &bytes)
{
    if (m_services)
        CameraState::of(m_services)->frames().put(m_cacheKey, bytes);
}

void LivePlayerState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void LivePlayerState::setSlowHint(bool slowHint)
{
    if (m_slowHint == slowHint)
        return;
    m_slowHint = slowHint;
    Q_EMIT slowHintChanged();
}

void LivePlayerState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}
