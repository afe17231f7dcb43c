#pragma once

#include "apierror.h"
#include "frigateserverconfig.h"
#include "notifyprefs.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class AppLocalizations;
class AppServices;

/// Runs the notifications for the screen that owns it (the home shell) and is the one place that
/// moves them between the poller and the push service: at start, after the mode or an option
/// changed, after a connection change, after the push configuration was reset. Applies run one
/// after the other, each reading the stored mode when its turn comes, so quick changes end in the
/// last one with one transport running. Push mode without a usable push service (this desktop)
/// keeps the poller running. Stops both when the screen goes. UI thread only.
class NotificationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged FINAL)
    Q_PROPERTY(Transport transport READ transport NOTIFY transportChanged FINAL)
    /// Push mode is stored but push could not start: the poller stands in.
    Q_PROPERTY(bool pushUnavailable READ pushUnavailable NOTIFY transportChanged FINAL)

public:
    static constexpr auto NotifyModeKey = NotifyPrefs::kMode;

    enum class Transport { None, Poller, Push };
    Q_ENUM(Transport)

    /// What one apply left running.
    struct Outcome {
        Transport transport = Transport::None;
        bool pushUnavailable = false;
        /// The token read in push mode, trimmed; none when none came in time.
        std::optional<QString> token;
    };

    /// How a token registration ended.
    struct TokenSync {
        enum class Result { Done, TimedOut, Failed };
        Result result = Result::Failed;
        QString error;
    };

    /// Waits on the push service and the poller; a limit passed counts as not done.
    struct Limits {
        std::chrono::milliseconds pushStart { 8000 };
        std::chrono::milliseconds token { 8000 };
        std::chrono::milliseconds pollerStart { 5000 };
        std::chrono::milliseconds tokenSync { 10000 };
    };

    explicit NotificationController(QObject *parent = nullptr);
    ~NotificationController() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    /// The poller's texts follow its chosen language.
    AppLocalizations *localizations() const { return m_localizations; }
    void setLocalizations(AppLocalizations *localizations);
    bool started() const { return m_started; }
    Transport transport() const { return m_transport; }
    bool pushUnavailable() const { return m_pushUnavailable; }
    void setLimits(Limits limits) { m_limits = limits; }

    /// Runs once: the first apply; later calls change nothing.
    Q_INVOKABLE void start();

    /// Brings the poller and the push service into line with the stored mode and options, after
    /// any apply still running. Never fails.
    QCoro::Task<Outcome> applyRuntime();
    /// After the push configuration was reset: push stays stopped and the poller runs, whatever
    /// the mode, until the next apply.
    QCoro::Task<Outcome> fallBackToPoller();

    /// Registers `token` with the server of `config` for its user, with a client of its own.
    /// The token is never written to the log.
    static QCoro::Task<TokenSync> sendToken(FrigateServerConfig config,
        QString token,
        std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

Q_SIGNALS:
    void servicesChanged();
    void localizationsChanged();
    void startedChanged();
    void transportChanged();
    /// A new token was stored in push mode (read by an apply, or handed over by the push service).
    void tokenChanged(const QString &token);

private:
    enum class Kind { Apply, FallBack };
    struct Pending {
        Kind kind;
        std::shared_ptr<QPromise<Outcome>> promise;
    };

    QCoro::Task<Outcome> enqueue(Kind kind);
    QCoro::Task<> drain();
    QCoro::Task<Outcome> runOnce(Kind kind);
    QCoro::Task<> restartPoller();
    QCoro::Task<> stopPush();
    void setTransport(const Outcome &outcome);
    void onTokenRefreshed(const QString &token);
    void registerToken(const QString &token);
    NotifyMode storedMode() const;
    void passLocale();
    void watchController();

    QPointer<AppServices> m_services;
    QPointer<AppLocalizations> m_localizations;
    QMetaObject::Connection m_localeConnection;
    bool m_started = false;
    Transport m_transport = Transport::None;
    bool m_pushUnavailable = false;
    Limits m_limits;
    QList<Pending> m_queue;
    bool m_applying = false;
    // Whether this controller is still there when an awaited step resumes.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
