#pragma once

#include "liveplayerstate.h"
#include "requestscope.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// Backs HttpSnapshotPlayer: fetches a JPEG URL again and again (one fetch in flight at most),
/// stores each picture in the services' frame cache and shows it. Created by its view; its requests and
/// timers end with it, and it sends nothing while inactive.
class HttpSnapshotPlayerState : public LivePlayerState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged FINAL)
    /// The picture arrived but cannot be decoded; renderError is the decoder's message.
    Q_PROPERTY(bool renderFailed READ renderFailed NOTIFY renderErrorChanged FINAL)
    Q_PROPERTY(QString renderError READ renderError NOTIFY renderErrorChanged FINAL)
    Q_PROPERTY(int fetches READ fetches NOTIFY fetchesChanged FINAL)

public:
    /// Connecting and receiving each get this long.
    static constexpr int kTimeLimitMs = 8000;

    explicit HttpSnapshotPlayerState(QObject *parent = nullptr);
    ~HttpSnapshotPlayerState() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool renderFailed() const { return m_renderFailed; }
    QString renderError() const { return m_renderError; }
    /// Fetches sent so far.
    int fetches() const { return m_fetches; }

    /// Retry: fetch at once.
    Q_INVOKABLE void fetchNow();

Q_SIGNALS:
    void intervalChanged();
    void renderErrorChanged();
    void fetchesChanged();

protected:
    void configurationChanged() override;
    void activityChanged() override;
    void started() override;
    /// Two refreshes missed.
    int staleLimitMs() const override { return 2 * m_interval + kStaleMs; }

private:
    void restart();
    void start();
    void stop();
    void onFinished(QNetworkReply *reply, quint64 token);
    void failed(const QString &message);
    void takeCachedPicture();
    void showPicture(const QByteArray &bytes);
    void startLoadingState();
    void finishLoadingState();

    int m_interval = 30000;
    bool m_hasBytes = false;
    bool m_renderFailed = false;
    QString m_renderError;
    bool m_busy = false;
    bool m_sessionRecovered = false; // a 401 led to a login since the last picture
    quint64 m_token = 0;
    int m_fetches = 0;
    QTimer m_timer;
    std::unique_ptr<RequestScope> m_scope = std::make_unique<RequestScope>();
};
