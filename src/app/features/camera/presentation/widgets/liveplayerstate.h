#pragma once

#include "appservices.h"
#include "framesource.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

/// What every live picture player has: the services whose API client it follows, the URL it reads,
/// the frame-cache key it shares with the other players of its camera, whether it should run at
/// all (a hidden cover, a tile scrolled away, a covered page do not), and the loading, slow-hint and
/// error states its view shows. Subclasses fetch; this class keeps the common state in one place.
class LivePlayerState : public FrameSource, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("base of the picture players")
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED FINAL)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QString displayUrl READ displayUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QString cacheKey READ cacheKey WRITE setCacheKey NOTIFY cacheKeyChanged FINAL)
    Q_PROPERTY(bool silent READ silent WRITE setSilent NOTIFY silentChanged FINAL)
    /// False while nobody can see the player: it then sends no request and holds no connection.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(bool slowHint READ slowHint NOTIFY slowHintChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    /// True while a picture is shown but no new one has come for longer than the player's limit
    /// (the server or the camera has gone quiet), until pictures come again.
    Q_PROPERTY(bool stale READ stale NOTIFY staleChanged FINAL)

public:
    /// How long a player waits for its first picture before it says that this takes long.
    static constexpr int kSlowHintMs = 4000;
    /// How long a running player may go without a new picture before it says that it is stale.
    static constexpr int kStaleMs = 10000;

    explicit LivePlayerState(QObject *parent = nullptr);

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString displayUrl() const;
    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key);
    bool silent() const { return m_silent; }
    void setSilent(bool silent);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool loading() const { return m_loading; }
    bool slowHint() const { return m_slowHint; }
    QString error() const { return m_error; }
    bool stale() const { return m_stale; }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void urlChanged();
    void cacheKeyChanged();
    void silentChanged();
    void activeChanged();
    void loadingChanged();
    void slowHintChanged();
    void errorChanged();
    void staleChanged();
    /// A picture arrived from the server.
    void pictureArrived();

protected:
    /// The URL, the cache key or the services' API client changed after completion.
    virtual void configurationChanged() = 0;
    /// `active` changed after completion.
    virtual void activityChanged() = 0;
    /// Completion: the properties are set.
    virtual void started() = 0;

    bool isComplete() const { return m_complete; }
    std::shared_ptr<FrigateApiClient> client() const;
    /// The newest picture stored under cacheKey by any player of the same services.
    std::optional<QByteArray> cachedFrame() const;
    void storeFrame(const QByteArray &bytes);
    void setLoading(bool loading);
    void setSlowHint(bool slowHint);
    void setError(const QString &error);
    /// Shows the slow hint after kSlowHintMs unless stopped first.
    void startSlowTimer() { m_slowTimer.start(); }
    void stopSlowTimer() { m_slowTimer.stop(); }
    /// The longest expected gap between two pictures; a snapshot player's is its interval and more.
    virtual int staleLimitMs() const { return kStaleMs; }

private:
    void onClientChanged();
    void notePicture();
    void restartStaleTimer();
    void setStale(bool stale);

    QPointer<AppServices> m_services;
    QString m_url;
    QString m_cacheKey;
    bool m_silent = false;
    bool m_active = true;
    bool m_complete = false;
    bool m_loading = true;
    bool m_slowHint = false;
    QString m_error;
    QTimer m_slowTimer;
    bool m_stale = false;
    QTimer m_staleTimer;
};
