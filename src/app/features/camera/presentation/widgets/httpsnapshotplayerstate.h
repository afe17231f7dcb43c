#pragma once

#include "appservices.h"
#include "framesource.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QNetworkReply;

/// Backs HttpSnapshotPlayer: fetches a JPEG URL again and again (one fetch in flight at most),
/// stores each picture in SnapshotMemoryCache and shows it. Created by its view; its HTTP client
/// and timers end with it.
class HttpSnapshotPlayerState : public FrameSource, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED FINAL)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged FINAL)
    Q_PROPERTY(QString cacheKey READ cacheKey WRITE setCacheKey NOTIFY cacheKeyChanged FINAL)
    Q_PROPERTY(bool silent READ silent WRITE setSilent NOTIFY silentChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(bool slowHint READ slowHint NOTIFY slowHintChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(QString renderError READ renderError NOTIFY renderErrorChanged FINAL)
    Q_PROPERTY(QString displayUrl READ displayUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(int fetches READ fetches NOTIFY fetchesChanged FINAL)

public:
    explicit HttpSnapshotPlayerState(QObject *parent = nullptr);
    ~HttpSnapshotPlayerState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    int interval() const { return m_interval; }
    void setInterval(int ms);
    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key);
    bool silent() const { return m_silent; }
    void setSilent(bool silent);

    bool loading() const { return m_loading; }
    bool slowHint() const { return m_slowHint; }
    QString error() const { return m_error; }
    QString renderError() const { return m_renderError; }
    QString displayUrl() const;
    /// Fetches sent so far.
    int fetches() const { return m_fetches; }

    /// Retry: fetch at once.
    Q_INVOKABLE void fetchNow();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void urlChanged();
    void intervalChanged();
    void cacheKeyChanged();
    void silentChanged();
    void loadingChanged();
    void slowHintChanged();
    void errorChanged();
    void renderErrorChanged();
    void fetchesChanged();

private:
    void restart();
    void start();
    void stop();
    void abandonReply();
    void onFinished(QNetworkReply *reply, quint64 token);
    void failed(const QString &message);
    void takeCachedPicture();
    void showPicture(const QByteArray &bytes);
    void startLoadingState();
    void finishLoadingState();
    void setLoading(bool loading);
    void setSlowHint(bool slowHint);
    void setError(const QString &error);

    QPointer<AppServices> m_services;
    QString m_url;
    int m_interval = 30000;
    QString m_cacheKey;
    bool m_silent = false;
    bool m_complete = false;

    bool m_hasBytes = false;
    QString m_error;
    QString m_renderError;
    bool m_busy = false;
    quint64 m_token = 0;
    bool m_loading = true;
    bool m_slowHint = false;
    int m_fetches = 0;
    QTimer m_timer;
    QTimer m_slowTimer;
    QPointer<QNetworkReply> m_reply;
};
