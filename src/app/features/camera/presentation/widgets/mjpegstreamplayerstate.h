#pragma once

#include "liveplayerstate.h"
#include "requestscope.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

/// Backs MjpegStreamPlayer: reads a camera's endless multipart MJPEG answer on an HTTP client of
/// its own, cuts the JPEG images out of the bytes, caches every one and shows the newest; reconnects
/// with a growing delay, restarts a stalled stream from its watchdog, and holds no connection while
/// the application is in the background or the player is inactive. Created by its view; everything
/// it holds ends with it.
class MjpegStreamPlayerState : public LivePlayerState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int minPublishInterval READ minPublishInterval WRITE setMinPublishInterval NOTIFY
            minPublishIntervalChanged FINAL)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged FINAL)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged FINAL)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY framesChanged FINAL)
    Q_PROPERTY(int receivedFrames READ receivedFrames NOTIFY framesChanged FINAL)
    Q_PROPERTY(int publishedFrames READ publishedFrames NOTIFY framesChanged FINAL)

public:
    static constexpr int kWatchdogMs = 5000;
    static constexpr qint64 kStallMs = 16000;
    static constexpr qint64 kNoResponseMs = 18000;
    static constexpr int kOpenLimitMs = 8000;
    static constexpr int kResponseLimitMs = 8000;

    explicit MjpegStreamPlayerState(QObject *parent = nullptr);
    ~MjpegStreamPlayerState() override;

    /// 0: every frame is shown.
    int minPublishInterval() const { return m_minPublishInterval; }
    void setMinPublishInterval(int ms);

    bool connecting() const { return m_connecting; }
    bool streaming() const { return m_streaming; }
    bool hasFrame() const { return !m_frame.isEmpty(); }
    int receivedFrames() const { return m_receivedFrames; }
    int publishedFrames() const { return m_publishedFrames; }
    /// The manager that carries the current attempt; null between attempts.
    QNetworkAccessManager *networkAccessManager() const;

    /// Retry: connect at once.
    Q_INVOKABLE void connectNow();
    /// Follows the application's lifecycle; connected to the application in the constructor.
    void handleApplicationState(Qt::ApplicationState state);

    /// Cuts every complete JPEG image out of `buffer`, leaving a partial one (or at most 1024
    /// unframed bytes) behind.
    static QList<QByteArray> extractJpegFrames(QByteArray &buffer);
    /// The length of the image that starts `buffer`, end marker included; -1 while it is incomplete.
    static qsizetype jpegEnd(const QByteArray &buffer);

Q_SIGNALS:
    void minPublishIntervalChanged();
    void connectingChanged();
    void streamingChanged();
    void framesChanged();
    /// A reconnect was planned after `delayMs`.
    void retryScheduled(int delayMs);

protected:
    void configurationChanged() override;
    void activityChanged() override;
    void started() override;

private:
    bool running() const { return m_appActive && active(); }
    void runningChanged(bool wasRunning);
    void startAttempt();
    void onMetaData(QNetworkReply *reply, quint64 token);
    void onChunk(QNetworkReply *reply, quint64 token);
    void onFinished(QNetworkReply *reply, quint64 token);
    void failAttempt(quint64 token, const QString &message);
    void endAttempt(quint64 token);
    void publish(const QByteArray &jpeg, quint64 token);
    void scheduleRetry(quint64 token, bool immediate);
    void watchdogTick();
    void restartConnection();
    void closeClient();
    void showFrame();
    void setConnecting(bool connecting);
    void setStreaming(bool streaming);

    int m_minPublishInterval = 0;

    QByteArray m_frame;
    bool m_connecting = false;
    bool m_streaming = false;
    bool m_appActive = true;
    quint64 m_token = 0;
    quint64 m_retryToken = 0;
    int m_retryCount = 0;
    bool m_sessionRecovered = false; // a 401 led to a login since the last frame
    QElapsedTimer m_connectStartedAt;
    QElapsedTimer m_lastFrameAt;
    QElapsedTimer m_lastPublishAt;
    int m_receivedFrames = 0;
    int m_publishedFrames = 0;
    QTimer m_retryTimer;
    QTimer m_watchdog;
    QTimer m_responseTimer;
    bool m_requestSent = false;
    QPointer<QNetworkReply> m_client;
    std::shared_ptr<RequestScope> m_scope = std::make_shared<RequestScope>(); // the current attempt's
    QByteArray m_buffer; // belongs to the current attempt
};
