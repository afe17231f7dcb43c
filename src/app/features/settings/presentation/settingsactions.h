#pragma once

#include "appservices.h"
#include "settingspagestate.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

/// The settings screen's actions that run for a while: the server restart with its blocking
/// countdown, the export cache's size and clean-up, and logout. Belongs to the screen; a result
/// that arrives after the screen has gone changes nothing.
class SettingsActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(SettingsPageState *settings READ settings WRITE setSettings NOTIFY settingsChanged REQUIRED)
    Q_PROPERTY(bool restarting READ restarting NOTIFY restartChanged FINAL)
    Q_PROPERTY(bool restartBlocking READ restartBlocking NOTIFY restartChanged FINAL)
    Q_PROPERTY(int restartRemaining READ restartRemaining NOTIFY restartChanged FINAL)
    Q_PROPERTY(bool cacheLoading READ cacheLoading NOTIFY cacheChanged FINAL)
    Q_PROPERTY(bool clearingCache READ clearingCache NOTIFY cacheChanged FINAL)
    Q_PROPERTY(qint64 cacheBytes READ cacheBytes NOTIFY cacheChanged FINAL)
    /// The size as the row shows it: "…" while a measurement that is not silent runs.
    Q_PROPERTY(QString cacheText READ cacheText NOTIFY cacheChanged FINAL)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY loggingOutChanged FINAL)

public:
    static constexpr int kCountdownSeconds = 30;
    static constexpr int kCacheRefreshMs = 4000;
    /// How long the restart waits for its login and its request, and the countdown's step.
    struct Timing {
        std::chrono::milliseconds login { 8000 };
        std::chrono::milliseconds request { 10000 };
        std::chrono::milliseconds tick { 1000 };
    };

    explicit SettingsActions(QObject *parent = nullptr);
    ~SettingsActions() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    SettingsPageState *settings() const { return m_settings; }
    void setSettings(SettingsPageState *settings);

    bool restarting() const { return m_restarting; }
    bool restartBlocking() const { return m_restartBlocking; }
    int restartRemaining() const { return m_restartRemaining; }
    bool cacheLoading() const { return m_cacheLoading; }
    bool clearingCache() const { return m_clearingCache; }
    qint64 cacheBytes() const { return m_cacheBytes; }
    QString cacheText() const;
    bool loggingOut() const { return m_loggingOut; }

    /// Tests run the countdown on a short step.
    void setTiming(Timing timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }

    /// Logs in and asks the server to restart with a client of its own; a 2xx answer starts the
    /// countdown, anything else (a time limit passed included) reports restartFailed.
    Q_INVOKABLE void restart();
    /// Ends the countdown at once: the screen was left while it ran.
    Q_INVOKABLE void endCountdown();
    Q_INVOKABLE void loadCacheSize(bool silent);
    Q_INVOKABLE void clearCache();
    /// Removes this account from the computer: the notification runtime stopped, the inbox, the
    /// caches, the account's preferences, cookies, stored server and keyring entries, and every
    /// provider of the server reset. The user's own saved files stay. Ends with loggedOut.
    Q_INVOKABLE void logout();

    /// The cleanup itself, for the screen and for tests; needs no server.
    static QCoro::Task<> logoutCleanup(QPointer<AppServices> services);
    /// The folders measured and emptied: the exports' pictures (of `services`) and videos.
    static QStringList cacheFolders(AppServices *services);

Q_SIGNALS:
    void servicesChanged();
    void settingsChanged();
    void restartChanged();
    void cacheChanged();
    void loggingOutChanged();
    /// `reason` is the failure's text; `timedOutSec` > 0 when the server said nothing in time.
    void restartFailed(const QString &reason, int timedOutSec);
    void clearFailed(const QString &reason);
    void loggedOut();

private:
    void startIfReady();
    void startCountdown();
    void tick();
    QCoro::Task<> runRestart();
    QCoro::Task<> runCacheSize(bool silent);
    QCoro::Task<> runClearCache();
    QCoro::Task<> runLogout();

    QPointer<AppServices> m_services;
    QPointer<SettingsPageState> m_settings;
    Timing m_timing;
    QTimer m_countdown;
    QTimer m_cacheTimer;
    bool m_started = false;
    bool m_restarting = false;
    bool m_restartBlocking = false;
    int m_restartRemaining = 0;
    bool m_cacheLoading = true;
    bool m_clearingCache = false;
    qint64 m_cacheBytes = 0;
    bool m_loggingOut = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
