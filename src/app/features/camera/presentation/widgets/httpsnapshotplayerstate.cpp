#include "httpsnapshotplayerstate.h"

#include "liveplayertexts.h"
#include "medianetwork.h"
#include "mediaurls.h"
#include "servicesbinding.h"
#include "snapshotmemorycache.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace
{
constexpr int kTimeLimitMs = 8000;
constexpr int kSlowHintMs = 4000;
} // namespace

HttpSnapshotPlayerState::HttpSnapshotPlayerState(QObject *parent)
    : FrameSource(parent)
{
    m_timer.callOnTimeout(this, &HttpSnapshotPlayerState::fetchNow);
    m_slowTimer.setSingleShot(true);
    m_slowTimer.setInterval(kSlowHintMs);
    m_slowTimer.callOnTimeout(this, [this] {
        setSlowHint(true);
    });
}

HttpSnapshotPlayerState::~HttpSnapshotPlayerState()
{
    ++m_token;
    stop();
    m_slowTimer.stop();
    abandonReply();
}

void HttpSnapshotPlayerState::setServices(AppServices *services)
{
    if (ServicesBinding::rebind(m_services, services, this, &HttpSnapshotPlayerState::restart))
        Q_EMIT servicesChanged();
}

void HttpSnapshotPlayerState::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    restart();
}

void HttpSnapshotPlayerState::setInterval(int ms)
{
    if (m_interval == ms)
        return;
    m_interval = ms;
    Q_EMIT intervalChanged();
    restart();
}

void HttpSnapshotPlayerState::setCacheKey(const QString &key)
{
    if (m_cacheKey == key)
        return;
    m_cacheKey = key;
    Q_EMIT cacheKeyChanged();
    restart();
}

void HttpSnapshotPlayerState::setSilent(bool silent)
{
    if (m_silent == silent)
        return;
    m_silent = silent;
    Q_EMIT silentChanged();
}

QString HttpSnapshotPlayerState::displayUrl() const
{
    return MediaUrls::forDisplay(m_url);
}

void HttpSnapshotPlayerState::componentComplete()
{
    m_complete = true;
    takeCachedPicture();
    start();
}

void HttpSnapshotPlayerState::restart()
{
    if (!m_complete)
        return;
    ++m_token;
    stop();
    abandonReply();
    m_busy = false;
    takeCachedPicture();
    setError({});
    m_slowTimer.stop();
    setSlowHint(false);
    start();
}

void HttpSnapshotPlayerState::takeCachedPicture()
{
    m_renderError.clear();
    Q_EMIT renderErrorChanged();
    const auto cached = SnapshotMemoryCache::get(m_cacheKey);
    m_hasBytes = cached.has_value();
    if (cached)
        showPicture(*cached);
    else
        clearImage();
    setLoading(!m_hasBytes);
}

void HttpSnapshotPlayerState::start()
{
    if (m_url.isEmpty())
        return;
    fetchNow();
    m_timer.start(qMax(1, m_interval));
}

void HttpSnapshotPlayerState::stop()
{
    m_timer.stop();
}

void HttpSnapshotPlayerState::abandonReply()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_reply = nullptr;
}

void HttpSnapshotPlayerState::fetchNow()
{
    if (m_busy || m_url.isEmpty() || !m_complete)
        return;
    m_busy = true;
    if (!m_hasBytes)
        startLoadingState();
    const quint64 token = ++m_token;
    const auto client = m_services ? m_services->apiClient() : nullptr;
    const QString target =
        MediaUrls::withQueryItem(m_url, QStringLiteral("_t"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    QNetworkRequest request = MediaNetwork::request(client.get(), target);
    request.setTransferTimeout(kTimeLimitMs);
    QNetworkReply *reply = MediaNetwork::get(client.get(), request);
    m_reply = reply;
    ++m_fetches;
    Q_EMIT fetchesChanged();
    connect(reply, &QNetworkReply::finished, this, [this, reply, token] {
        onFinished(reply, token);
    });
}

void HttpSnapshotPlayerState::onFinished(QNetworkReply *reply, quint64 token)
{
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    if (token != m_token) {
        m_busy = false;
        return; // superseded by a configuration change
    }
    const int status = MediaNetwork::status(reply);
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        failed(reply->errorString());
    } else if (status < 200 || status > 399) {
        failed(QStringLiteral("HTTP ") + QString::number(status));
    } else {
        const QByteArray body = reply->readAll();
        if (body.isEmpty()) {
            failed(QStringLiteral("Empty response"));
        } else {
            const QByteArray bytes(body.constData(), body.size()); // a copy of its own for the cache
            SnapshotMemoryCache::put(m_cacheKey, bytes);
            finishLoadingState();
            m_hasBytes = true;
            showPicture(bytes);
            setError({});
        }
    }
    m_busy = false;
}

void HttpSnapshotPlayerState::failed(const QString &message)
{
    if (m_hasBytes)
        return; // the old picture stays, without an error
    finishLoadingState();
    if (m_silent) {
        setError({});
        setLoading(true);
        setSlowHint(false);
    } else {
        setError(message);
    }
}

void HttpSnapshotPlayerState::showPicture(const QByteArray &bytes)
{
    const QString message = showBytes(bytes);
    const QString renderError =
        hasPicture() ? QString() : LivePlayerTexts::renderFailed() + QStringLiteral(": ") + message;
    if (renderError != m_renderError) {
        m_renderError = renderError;
        Q_EMIT renderErrorChanged();
    }
}

void HttpSnapshotPlayerState::startLoadingState()
{
    m_slowTimer.stop();
    setLoading(true);
    setSlowHint(false);
    m_slowTimer.start();
}

void HttpSnapshotPlayerState::finishLoadingState()
{
    m_slowTimer.stop();
    setLoading(false);
    setSlowHint(false);
}

void HttpSnapshotPlayerState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void HttpSnapshotPlayerState::setSlowHint(bool slowHint)
{
    if (m_slowHint == slowHint)
        return;
    m_slowHint = slowHint;
    Q_EMIT slowHintChanged();
}

void HttpSnapshotPlayerState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}
