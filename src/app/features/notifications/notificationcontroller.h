#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppLocalizations;
class AppServices;

/// Starts the notifications once for the screen that owns it (push in mode "fcm" when it can run,
/// otherwise the poller) and stops them when that screen goes. UI thread only.
class NotificationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged FINAL)

public:
    static constexpr auto NotifyModeKey = "notify.mode";

    explicit NotificationController(QObject *parent = nullptr);
    ~NotificationController() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    /// The poller's texts follow its chosen language.
    AppLocalizations *localizations() const { return m_localizations; }
    void setLocalizations(AppLocalizations *localizations);
    bool started() const { return m_started; }

    /// Runs once; later calls change nothing.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void servicesChanged();
    void localizationsChanged();
    void startedChanged();

private:
    QCoro::Task<> run();
    QCoro::Task<> startPoller();
    void passLocale();
    void watchController();

    QPointer<AppServices> m_services;
    QPointer<AppLocalizations> m_localizations;
    QMetaObject::Connection m_localeConnection;
    bool m_started = false;
    // Whether this controller is still there when an awaited step resumes.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
