#include "splashpagestate.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "log.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"
#include "timelimit.h"

SplashPageState::SplashPageState(QObject *parent)
    : PageState(parent)
    , m_requestLimit(TimeLimit::stretched(RequestLimit))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(AnimationTime);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        decide();
    });
}

void SplashPageState::start()
{
    if (m_timer.isActive())
        return;
    m_timer.start();
    // The configuration starts loading when first asked for: asked now, the credential store's
    // first answer (which may wait for the keyring to start) comes during the animation, and the
    // reload of the decision finds it ready.
    if (auto *services = this->services()) {
        if (const auto repository = services->settingsRepository(); repository && repository->hasSavedServer())
            services->serverConfigNotifier();
    }
}

QCoro::Task<> SplashPageState::decide()
{
    const auto alive = lifeTicket();
    auto *services = this->services();
    if (!services)
        co_return;
    const auto repository = services->settingsRepository();
    if (!repository || !repository->hasSavedServer()) {
        Q_EMIT showSetup();
        co_return;
    }

    // A failed reload ends in the configuration's error state, which the client read below reports.
    if (const auto notifier = services->serverConfigNotifier())
        co_await notifier->reload();
    if (!alive.current())
        co_return;

    const auto client = apiClient();
    if (!client) {
        Log::w(lcShell, QStringLiteral("[Splash] no client: ") + noServerText());
        Q_EMIT showSetup();
        co_return;
    }
    const auto login = co_await TimeLimit::run(client->loginIfPossible(), m_requestLimit);
    if (!alive.current())
        co_return;
    if (!login || !*login) {
        Log::w(lcShell,
            QStringLiteral("[Splash] login: ") + (login ? login->error().toString() : QStringLiteral("time limit")));
        Q_EMIT showSetup();
        co_return;
    }
    const auto stats = co_await TimeLimit::run(call(&FrigateApiClient::getStats), m_requestLimit);
    if (!alive.current())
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
