#include "notificationcontroller.h"

#include "applocalizations.h"
#include "appservices.h"
#include "camerastate.h"
#include "fcmservice.h"
#include "frigatenotifypoller.h"
#include "notificationsstate.h"
#include "preferences.h"

NotificationController::NotificationController(QObject *parent)
    : QObject(parent)
{
}

NotificationController::~NotificationController()
{
    *m_alive = false;
    if (!m_started)
        return;
    if (m_services) {
        if (const auto p = NotificationsState::of(m_services)->poller())
            p->stop();
    }
    FcmService::stop();
}

void NotificationController::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    passLocale();
    Q_EMIT servicesChanged();
}

void NotificationController::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    if (m_localizations)
        m_localizations->disconnect(this);
    m_localizations = localizations;
    if (m_localizations)
        connect(m_localizations, &AppLocalizations::controllerChanged, this, &NotificationController::watchController);
    watchController();
    Q_EMIT localizationsChanged();
}

void NotificationController::watchController()
{
    QObject::disconnect(m_localeConnection);
    if (m_localizations && m_localizations->controller())
        m_localeConnection = connect(m_localizations->controller(),
            &LocaleController::localeChanged,
            this,
            &NotificationController::passLocale);
    passLocale();
}

void NotificationController::passLocale()
{
    if (!m_services || !m_localizations)
        return;
    const LocaleController *controller = m_localizations->controller();
    NotificationsState::of(m_services)->setLocale(controller ? controller->locale() : std::nullopt);
}

void NotificationController::start()
{
    run();
}

QCoro::Task<> NotificationController::startPoller()
{
    if (!m_services)
        co_return;
    // Held across the wait: the provider may be invalidated meanwhile.
    const auto p = NotificationsState::of(m_services)->poller();
    if (p)
        co_await p->start();
}

QCoro::Task<> NotificationController::run()
{
    if (m_started)
        co_return;
    m_started = true;
    Q_EMIT startedChanged();
    const auto alive = m_alive;

    const QString mode =
        m_services ? m_services->preferences()->value(QString::fromLatin1(NotifyModeKey)).toString() : QString();
    if (mode.toLower() != QLatin1String("fcm")) {
        co_await startPoller();
        co_return;
    }
    const bool pushRunning = co_await FcmService::startIfPossible();
    if (!*alive)
        co_return;
    if (!pushRunning) {
        co_await startPoller();
        co_return;
    }
    // A list still loading or failed gives no camera topics.
    const QStringList names =
        m_services ? CameraState::of(m_services)->camerasProvider()->loadedNames() : QStringList {};
    co_await FcmService::ensureTopicSubscriptions(names);
}
