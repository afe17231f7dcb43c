#pragma once

#include "appservices.h"
#include "framesource.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

/// Backs MjpegStreamPlayer: reads a camera's endless multipart MJPEG answer on an HTTP client of
/// its own, cuts the JPEG images out of the bytes, caches every one and shows the newest; reconnects
/// with a growing delay, restarts a stalled stream from its watchdog, and holds no connection while
/// the application is in the background. Created by its view; everything it holds ends with it.
class MjpegStreamPlayerState : public FrameSource, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED FINAL)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QString cacheKey READ cacheKey WRITE setCacheKey NOTIFY cacheKeyChanged FINAL)
    Q_PROPERTY(bool silent READ silent WRITE setSilent NOTIFY silentChanged FINAL)
    Q_PROPERTY(int minPublishInterval READ minPublishInterval WRITE setMinPublishInterval NOTIFY
            minPublishIntervalChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged FINAL)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged FINAL)
    Q_PROPERTY(bool slowHint READ slowHint NOTIFY slowHintChanged FINAL)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY framesChanged FINAL)
    Q_PROPERTY(int receivedFrames READ receivedFrames NOTIFY framesChanged FINAL)
    Q_PROPERTY(int publishedFrames READ publishedFrames NOTIFY framesChanged FINAL)
    /// An attempt failed before this player received any image.
    Q_PROPERTY(bool failedWithoutFrames READ failedWithoutFrames NOTIFY failedWithoutFramesChanged FINAL)

public:
    static constexpr int kWatchdogMs = 5000;
    static constexpr qint64 kStallMs = 16000;
    static constexpr qint64 kNoResponseMs = 18000;
    static constexpr int kOpenLimitMs = 8000;
    static constexpr int kResponseLimitMs = 8000;

    explicit MjpegStreamPlayerState(QObject *parent = nullptr);
    ~MjpegStreamPlayerState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key);
    bool silent() const { return m_silent; }
    void setSilent(bool silent);
    /// 0: every frame is shown.
    int minPublishInterval() const { return m_minPublishInterval; }
    void setMinPublishInterval(int ms);

    QString error() const { return m_error; }
    bool connecting() const { return m_connecting; }
    bool streaming() const { return m_streaming; }
    bool slowHint() const { return m_slowHint; }
    bool hasFrame() const { return !m_frame.isEmpty(); }
    int receivedFrames() const { return m_receivedFrames; }
    int publishedFrames() const { return m_publishedFrames; }
    bool failedWithoutFrames() const { return m_failedWithoutFrames; }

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

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void urlChanged();
    void cacheKeyChanged();
    void silentChanged();
    void minPublishIntervalChanged();
    void errorChanged();
    void connectingChanged();
    void streamingChanged();
    void slowHintChanged();
    void framesChanged();
    void failedWithoutFramesChanged();
    /// A reconnect was planned after `delayMs`.
    void retryScheduled(int delayMs);

private:
    void configurationChanged();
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
    void setSlowHint(bool slowHint);
    void setError(const QString &error);

    QPointer<AppServices> m_services;
    QString m_url;
    QString m_cacheKey;
    bool m_silent = false;
    int m_minPublishInterval = 0;
    bool m_complete = false;

    QByteArray m_frame;
    QString m_error;
    bool m_connecting = false;
    bool m_streaming = false;
    bool m_appActive = true;
    quint64 m_token = 0;
    quint64 m_retryToken = 0;
    int m_retryCount = 0;
    QElapsedTimer m_connectStartedAt;
    QElapsedTimer m_lastFrameAt;
    QElapsedTimer m_lastPublishAt;
    bool m_slowHint = false;
    int m_receivedFrames = 0;
    int m_publishedFrames = 0;
    bool m_failedWithoutFrames = false;
    QTimer m_slowTimer;
    QTimer m_retryTimer;
    QTimer m_watchdog;
    QTimer m_responseTimer;
    bool m_requestSent = false;
    QPointer<QNetworkReply> m_client;
    QByteArray m_buffer; // belongs to the current attempt
};
