#include "mjpegstreamplayerstate.h"

#include "log.h"
#include "medianetwork.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace
{
// Off unless asked for (QT_LOGGING_RULES="app.frames.debug=true"): the start-up benchmark reads it.

constexpr qsizetype kBufferLimit = qsizetype(4) * 1024 * 1024;
constexpr qsizetype kBufferKeep = qsizetype(1024) * 1024;
constexpr qsizetype kUnframedKeep = 1024;

bool isActive(Qt::ApplicationState state)
{
    // A desktop window that lost the focus is still on screen; only hidden or suspended counts as away.
    return state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended;
}
} // namespace

MjpegStreamPlayerState::MjpegStreamPlayerState(QObject *parent)
    : LivePlayerState(parent)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.callOnTimeout(this, [this] {
        if (running() && m_retryToken == m_token)
            startAttempt();
    });
    m_watchdog.setInterval(kWatchdogMs);
    m_watchdog.callOnTimeout(this, &MjpegStreamPlayerState::watchdogTick);
    // 8 s to open the request (connect and send it), then 8 s for the answer.
    m_responseTimer.setSingleShot(true);
    m_responseTimer.callOnTimeout(this, [this] {
        const quint64 token = m_token;
        if (m_connecting && !m_streaming) {
            failAttempt(token,
                m_requestSent ? QStringLiteral("No response within 8 s")
                              : QStringLiteral("Request not opened within 8 s"));
            endAttempt(token);
        }
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_appActive = isActive(QGuiApplication::applicationState());
        connect(app, &QGuiApplication::applicationStateChanged, this, &MjpegStreamPlayerState::handleApplicationState);
    }
}

MjpegStreamPlayerState::~MjpegStreamPlayerState()
{
    ++m_token;
    m_retryTimer.stop();
    stopSlowTimer();
    m_watchdog.stop();
    m_responseTimer.stop();
    // Closing the player ends its stream at once.
    if (m_client) {
        m_client->disconnect(this);
        m_client->deleteLater();
    }
    m_scope->cancel();
}

void MjpegStreamPlayerState::setMinPublishInterval(int ms)
{
    if (m_minPublishInterval == ms)
        return;
    m_minPublishInterval = ms; // only the repaint rate: the stream goes on
    Q_EMIT minPublishIntervalChanged();
}

void MjpegStreamPlayerState::started()
{
    m_frame = cachedFrame().value_or(QByteArray());
    showFrame();
    m_watchdog.start();
    startAttempt();
}

void MjpegStreamPlayerState::configurationChanged()
{
    ++m_token;
    closeClient();
    m_retryTimer.stop();
    stopSlowTimer();
    m_responseTimer.stop();
    m_frame = cachedFrame().value_or(QByteArray());
    showFrame();
    setError({});
    setConnecting(false);
    setStreaming(false);
    setSlowHint(false);
    m_connectStartedAt.invalidate();
    m_lastFrameAt.invalidate();
    m_lastPublishAt.invalidate();
    m_retryCount = 0;
    startAttempt();
}

QNetworkAccessManager *MjpegStreamPlayerState::networkAccessManager() const
{
    return MediaNetwork::managerOf(m_client);
}

void MjpegStreamPlayerState::connectNow()
{
    startAttempt();
}

void MjpegStreamPlayerState::startAttempt()
{
    if (m_connecting || url().isEmpty() || !isComplete() || !running())
        return;
    const quint64 token = ++m_token;
    setConnecting(true);
    setStreaming(false);
    m_connectStartedAt.start();
    setError({});
    setSlowHint(false);
    startSlowTimer();

    const auto apiClient = client();
    QNetworkReply *reply = MediaNetwork::getStream(apiClient.get(), MediaNetwork::request(apiClient.get(), url()));
    m_scope->handle().track(reply);
    m_client = reply;
    m_buffer.clear();
    m_requestSent = false;
    m_responseTimer.start(kOpenLimitMs);
    connect(reply, &QNetworkReply::requestSent, this, [this, token] {
        if (token != m_token || m_streaming)
            return;
        m_requestSent = true;
        m_responseTimer.start(kResponseLimitMs);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, token] {
        onMetaData(reply, token);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, token] {
        onChunk(reply, token);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, token] {
        onFinished(reply, token);
    });
}

void MjpegStreamPlayerState::onMetaData(QNetworkReply *reply, quint64 token)
{
    if (token != m_token || m_streaming)
        return;
    const int status = MediaNetwork::status(reply);
    if (status == 0)
        return;
    m_responseTimer.stop();
    if (MediaNetwork::sessionRefused(reply) && !m_sessionRecovered) {
        // One login until frames flow again, then the stream is asked for at once.
        m_sessionRecovered = true;
        MediaNetwork::recoverSession(client(), reply, this, [this, token](bool renewed) {
            if (renewed)
                scheduleRetry(token, true);
        });
    }
    if (status < 200 || status > 399) {
        failAttempt(token, QStringLiteral("HTTP ") + QString::number(status));
        endAttempt(token);
        return;
    }
    setStreaming(true);
    m_lastFrameAt.start();
    m_buffer.clear();
}

void MjpegStreamPlayerState::onChunk(QNetworkReply *reply, quint64 token)
{
    if (token != m_token) {
        reply->abort(); // an abandoned attempt stops reading
        return;
    }
    if (!m_streaming)
        onMetaData(reply, token);
    if (token != m_token || !m_streaming)
        return;
    m_buffer += reply->readAll();
    for (const QByteArray &jpeg : extractJpegFrames(m_buffer)) {
        storeFrame(jpeg);
        m_lastFrameAt.start();
        m_retryCount = 0;
        m_sessionRecovered = false;
        ++m_receivedFrames;
        publish(jpeg, token);
    }
    if (m_buffer.size() > kBufferLimit)
        m_buffer = m_buffer.right(kBufferKeep);
    Q_EMIT framesChanged();
}

void MjpegStreamPlayerState::onFinished(QNetworkReply *reply, quint64 token)
{
    if (token != m_token)
        return;
    if (reply->error() != QNetworkReply::NoError && reply->error() != QNetworkReply::OperationCanceledError)
        failAttempt(token, reply->errorString());
    endAttempt(token);
}

void MjpegStreamPlayerState::failAttempt(quint64 token, const QString &message)
{
    if (token == m_token && !silent() && m_frame.isEmpty())
        setError(message);
}

void MjpegStreamPlayerState::endAttempt(quint64 token)
{
    if (token != m_token)
        return;
    setConnecting(false);
    setStreaming(false);
    m_connectStartedAt.invalidate();
    stopSlowTimer();
    m_responseTimer.stop();
    setSlowHint(false);
    closeClient();
    if (running())
        scheduleRetry(token, false);
}

qsizetype MjpegStreamPlayerState::jpegEnd(const QByteArray &buffer)
{
    // Walks the segments from the start marker, so an end marker inside a segment (the thumbnail of
    // an EXIF block) or the entropy-coded data does not end the image early.
    const auto *b = reinterpret_cast<const uchar *>(buffer.constData());
    const qsizetype n = buffer.size();
    qsizetype i = 2;
    for (;;) {
        if (i + 1 >= n)
            return -1;
        if (b[i] != 0xFF)
            break; // not a well-formed image: fall back to the first end marker
        const uchar marker = b[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (marker == 0xD9)
            return i + 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= n)
            return -1;
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (length < 2)
            break;
        i += 2 + length;
        if (marker != 0xDA)
            continue;
        // Scan data: the next marker is an FF not followed by 00, a restart marker or a fill byte.
        for (;;) {
            if (i + 1 >= n)
                return -1;
            if (b[i] == 0xFF && b[i + 1] != 0x00 && !(b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7) && b[i + 1] != 0xFF)
                break;
            ++i;
        }
    }
    static const QByteArray eoi("\xFF\xD9", 2);
    const qsizetype end = buffer.indexOf(eoi, std::max<qsizetype>(2, i));
    return end < 0 ? -1 : end + 2;
}

QList<QByteArray> MjpegStreamPlayerState::extractJpegFrames(QByteArray &buffer)
{
    static const QByteArray soi("\xFF\xD8", 2);
    QList<QByteArray> frames;
    for (;;) {
        const qsizetype start = buffer.indexOf(soi);
        if (start < 0) {
            if (buffer.size() > kUnframedKeep)
                buffer.clear();
            break;
        }
        buffer.remove(0, start);
        const qsizetype end = jpegEnd(buffer);
        if (end < 0)
            break; // the rest of this image is still on its way
        frames << QByteArray(buffer.constData(), end);
        buffer.remove(0, end);
    }
    return frames;
}

void MjpegStreamPlayerState::publish(const QByteArray &jpeg, quint64 token)
{
    if (token != m_token)
        return;
    if (m_minPublishInterval > 0 && m_lastPublishAt.isValid() && m_lastPublishAt.elapsed() < m_minPublishInterval)
        return; // cached all the same
    m_lastPublishAt.start();
    m_frame = jpeg;
    if (++m_publishedFrames == 1)
        Log::d(lcFrames, QStringLiteral("mjpeg: first frame shown"));
    setError({});
    setSlowHint(false);
    showFrame();
    Q_EMIT pictureArrived();
}

void MjpegStreamPlayerState::showFrame()
{
    if (!m_frame.isEmpty()) {
        showBytes(m_frame); // an image that cannot be decoded shows black
    } else if (const auto cached = cachedFrame()) {
        showBytes(*cached);
    } else {
        clearImage();
    }
    setLoading(!hasPicture());
    Q_EMIT framesChanged();
}

void MjpegStreamPlayerState::scheduleRetry(quint64 token, bool immediate)
{
    if (!isComplete() || !running() || token != m_token)
        return;
    m_retryTimer.stop();
    int delay = 250;
    if (!immediate) {
        delay = static_cast<int>(std::clamp(900LL << m_retryCount, 900LL, 8000LL));
        if (m_retryCount < 4)
            ++m_retryCount;
    }
    m_retryToken = token;
    m_retryTimer.start(delay);
    Q_EMIT retryScheduled(delay);
}

void MjpegStreamPlayerState::watchdogTick()
{
    if (!running() || url().isEmpty())
        return;
    if (m_streaming) {
        if (m_lastFrameAt.isValid() && m_lastFrameAt.elapsed() > kStallMs)
            restartConnection();
    } else if (!m_connecting) {
        scheduleRetry(m_token, true);
    } else if (m_connectStartedAt.isValid() && m_connectStartedAt.elapsed() > kNoResponseMs) {
        restartConnection();
    }
}

void MjpegStreamPlayerState::restartConnection()
{
    if (!running())
        return;
    ++m_token;
    setConnecting(false);
    setStreaming(false);
    closeClient();
    scheduleRetry(m_token, true);
}

void MjpegStreamPlayerState::handleApplicationState(Qt::ApplicationState state)
{
    const bool wasRunning = running();
    m_appActive = isActive(state);
    runningChanged(wasRunning);
}

void MjpegStreamPlayerState::activityChanged()
{
    runningChanged(!running());
}

void MjpegStreamPlayerState::runningChanged(bool wasRunning)
{
    if (running() == wasRunning)
        return;
    if (running()) {
        scheduleRetry(m_token, true);
        return;
    }
    ++m_token; // the attempt in flight stops; the last picture stays
    m_retryTimer.stop();
    stopSlowTimer();
    m_responseTimer.stop();
    setConnecting(false);
    setStreaming(false);
    setSlowHint(false);
    closeClient();
}

void MjpegStreamPlayerState::closeClient()
{
    if (m_client) {
        m_client->disconnect(this);
        m_client->deleteLater();
        // The attempt's scope ends on the next turn, as this may run inside one of the reply's own
        // signals; a new attempt meanwhile gets a scope of its own.
        QTimer::singleShot(0, this, [ending = std::exchange(m_scope, std::make_shared<RequestScope>())] {
            ending->cancel();
        });
    }
    m_client = nullptr;
    m_buffer.clear();
    setStreaming(false);
}

void MjpegStreamPlayerState::setConnecting(bool connecting)
{
    if (m_connecting == connecting)
        return;
    m_connecting = connecting;
    Q_EMIT connectingChanged();
}

void MjpegStreamPlayerState::setStreaming(bool streaming)
{
    if (m_streaming == streaming)
        return;
    m_streaming = streaming;
    Q_EMIT streamingChanged();
}
