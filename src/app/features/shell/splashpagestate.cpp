#include "splashpagestate.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "log.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"
#include "timelimit.h"

SplashPageState::SplashPageState(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(AnimationTime);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        decide();
    });
}

SplashPageState::~SplashPageState()
{
    *m_alive = false;
}

void SplashPageState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void SplashPageState::start()
{
    if (!m_timer.isActive())
        m_timer.start();
}

QCoro::Task<> SplashPageState::decide()
{
    const auto alive = m_alive;
    if (!m_services)
        co_return;
    const auto repository = m_services->settingsRepository();
    if (!repository || !repository->hasSavedServer()) {
        Q_EMIT showSetup();
        co_return;
    }

    // A failed reload ends in the configuration's error state, which the client read below reports.
    if (const auto notifier = m_services->serverConfigNotifier())
        co_await notifier->reload();
    if (!*alive)
        co_return;

    const auto client = m_services->apiClient();
    if (!client) {
        Log::w(lcShell, QStringLiteral("[Splash] no client: ") + m_services->frigateApiProvider()->errorText());
        Q_EMIT showSetup();
        co_return;
    }
    const auto login = co_await TimeLimit::run(client->loginIfPossible(), m_requestLimit);
    if (!*alive)
        co_return;
    if (!login || !*login) {
        Log::w(lcShell,
            QStringLiteral("[Splash] login: ") + (login ? login->error().toString() : QStringLiteral("time limit")));
        Q_EMIT showSetup();
        co_return;
    }
    const auto stats = co_await TimeLimit::run(client->getStats(), m_requestLimit);
    if (!*alive)
        co_return;
    if (!stats || !*stats) {
        Log::w(lcShell,
            QStringLiteral("[Splash] statistics: ")
                + (stats ? stats->error().toString() : QStringLiteral("time limit")));
        Q_EMIT showSetup();
        co_return;
    }
    Q_EMIT showHome();
}
