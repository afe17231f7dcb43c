#include "httpsnapshotplayerstate.h"

#include "medianetwork.h"
#include "mediaurls.h"
#include "timelimit.h"

#include <QDateTime>
#include <QNetworkReply>

HttpSnapshotPlayerState::HttpSnapshotPlayerState(QObject *parent)
    : LivePlayerState(parent)
{
    m_timer.callOnTimeout(this, &HttpSnapshotPlayerState::fetchNow);
}

HttpSnapshotPlayerState::~HttpSnapshotPlayerState()
{
    ++m_token;
    stop();
    stopSlowTimer();
    m_scope->cancel();
}

void HttpSnapshotPlayerState::setInterval(int ms)
{
    if (m_interval == ms)
        return;
    m_interval = ms;
    Q_EMIT intervalChanged();
    if (isComplete())
        restart();
}

void HttpSnapshotPlayerState::started()
{
    takeCachedPicture();
    start();
}

void HttpSnapshotPlayerState::configurationChanged()
{
    restart();
}

void HttpSnapshotPlayerState::activityChanged()
{
    if (active()) {
        start();
        return;
    }
    // Nobody sees it: no timer, no request in flight; the picture stays for when it comes back.
    ++m_token;
    stop();
    m_scope->cancel();
    m_busy = false;
    stopSlowTimer();
}

void HttpSnapshotPlayerState::restart()
{
    ++m_token;
    stop();
    m_scope->cancel();
    m_busy = false;
    takeCachedPicture();
    setError({});
    stopSlowTimer();
    setSlowHint(false);
    start();
}

void HttpSnapshotPlayerState::takeCachedPicture()
{
    if (m_renderFailed) {
        m_renderFailed = false;
        m_renderError.clear();
        Q_EMIT renderErrorChanged();
    }
    const auto cached = cachedFrame();
    m_hasBytes = cached.has_value();
    if (cached)
        showPicture(*cached);
    else
        clearImage();
    setLoading(!m_hasBytes);
}

void HttpSnapshotPlayerState::start()
{
    if (url().isEmpty() || !active())
        return;
    fetchNow();
    m_timer.start(qMax(1, m_interval));
}

void HttpSnapshotPlayerState::stop()
{
    m_timer.stop();
}

void HttpSnapshotPlayerState::fetchNow()
{
    if (m_busy || url().isEmpty() || !isComplete() || !active())
        return;
    m_busy = true;
    if (!m_hasBytes)
        startLoadingState();
    const quint64 token = ++m_token;
    const auto apiClient = client();
    const QString target =
        MediaUrls::withQueryItem(url(), QStringLiteral("_t"), QString::number(QDateTime::currentMSecsSinceEpoch()));
    QNetworkRequest request = MediaNetwork::request(apiClient.get(), target);
    request.setTransferTimeout(TimeLimit::stretchedMs(kTimeLimitMs));
    QNetworkReply *reply = MediaNetwork::get(apiClient.get(), request);
    m_scope->handle().track(reply);
    ++m_fetches;
    Q_EMIT fetchesChanged();
    connect(reply, &QNetworkReply::finished, this, [this, reply, token] {
        onFinished(reply, token);
    });
}

void HttpSnapshotPlayerState::onFinished(QNetworkReply *reply, quint64 token)
{
    reply->deleteLater();
    if (token != m_token) {
        m_busy = false;
        return; // superseded by a configuration change
    }
    const int status = MediaNetwork::status(reply);
    if (MediaNetwork::sessionRefused(reply) && !m_sessionRecovered) {
        // Once until a picture arrives again: a server that refuses every new session gets no
        // login per tick. Still busy until the login ended.
        m_sessionRecovered = true;
        MediaNetwork::recoverSession(client(), reply, this, [this, token](bool renewed) {
            m_busy = false;
            if (renewed)
                fetchNow();
            else if (token == m_token)
                failed(QStringLiteral("HTTP 401"));
        });
        return;
    }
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
            storeFrame(bytes);
            m_sessionRecovered = false;
            finishLoadingState();
            m_hasBytes = true;
            showPicture(bytes);
            setError({});
            if (hasPicture())
                Q_EMIT pictureArrived();
        }
    }
    m_busy = false;
}

void HttpSnapshotPlayerState::failed(const QString &message)
{
    if (m_hasBytes)
        return; // the old picture stays, without an error
    finishLoadingState();
    if (silent()) {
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
    const bool failed = !hasPicture();
    const QString renderError = failed ? message : QString();
    if (failed != m_renderFailed || renderError != m_renderError) {
        m_renderFailed = failed;
        m_renderError = renderError;
        Q_EMIT renderErrorChanged();
    }
}

void HttpSnapshotPlayerState::startLoadingState()
{
    stopSlowTimer();
    setLoading(true);
    setSlowHint(false);
    startSlowTimer();
}

void HttpSnapshotPlayerState::finishLoadingState()
{
    stopSlowTimer();
    setLoading(false);
    setSlowHint(false);
}
