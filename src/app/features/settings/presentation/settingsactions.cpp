#include "settingsactions.h"

#include "appservices.h"
#include "cachefolders.h"
#include "camerastate.h"
#include "exportcaches.h"
#include "exportspagestate.h"
#include "fcmservice.h"
#include "frigateapiclient.h"
#include "imagecache.h"
#include "localnotifications.h"
#include "log.h"
#include "notificationsstate.h"
#include "notifyprefs.h"
#include "preferences.h"
#include "serverconfignotifier.h"
#include "settingspagestate.h"
#include "settingsrules.h"
#include "timelimit.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <array>

namespace
{
// Preferences of the account that logout removes beside the notification settings and the stored
// server. The language and the theme are the user's and stay.
constexpr std::array kAccountKeys { "exports.name_overrides",
    "exports.account",
    "firebase.fcmToken",
    "notify.mode",
    "firebase.projectId",
    "firebase.apiKey",
    "firebase.appId",
    "firebase.senderId" };

int seconds(std::chrono::milliseconds ms)
{
    return static_cast<int>((ms.count() + 999) / 1000);
}
} // namespace

SettingsActions::SettingsActions(QObject *parent)
    : QObject(parent)
{
    m_countdown.setTimerType(Qt::PreciseTimer);
    connect(&m_countdown, &QTimer::timeout, this, &SettingsActions::tick);
    m_cacheTimer.setInterval(kCacheRefreshMs);
    connect(&m_cacheTimer, &QTimer::timeout, this, [this] {
        if (!m_clearingCache)
            loadCacheSize(true);
    });
}

SettingsActions::~SettingsActions()
{
    *m_alive = false;
}

void SettingsActions::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    startIfReady();
}

void SettingsActions::setSettings(SettingsPageState *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
    startIfReady();
}

void SettingsActions::startIfReady()
{
    if (m_started || !m_services || !m_settings)
        return;
    m_started = true;
    loadCacheSize(false);
    m_cacheTimer.start();
}

QStringList SettingsActions::cacheFolders(AppServices *services)
{
    QStringList out { ExportPlaybackWarmup::location() };
    if (services)
        out.prepend(ImageCache::of(services)->location(ImageCache::Exports));
    return out;
}

// Restart.

void SettingsActions::restart()
{
    runRestart();
}

QCoro::Task<> SettingsActions::runRestart()
{
    if (!m_settings || m_restarting || m_restartBlocking)
        co_return;
    const auto alive = m_alive;
    const Timing timing = m_timing;
    m_restarting = true;
    Q_EMIT restartChanged();
    // A client of its own: the restart must not share or disturb the application's session.
    const auto client = FrigateApiClient::create(m_settings->currentConfig());
    QString failure;
    int timedOutSec = 0;
    auto loginTask = client->loginIfPossible();
    const auto login = co_await TimeLimit::run(std::move(loginTask), timing.login);
    if (!*alive)
        co_return;
    if (!login) {
        timedOutSec = seconds(timing.login);
    } else if (!login->ok()) {
        failure = login->error().message;
    } else {
        auto restartTask = client->restartSystem();
        const auto sent = co_await TimeLimit::run(std::move(restartTask), timing.request);
        if (!*alive)
            co_return;
        if (!sent)
            timedOutSec = seconds(timing.request);
        else if (!sent->ok())
            failure = sent->error().message;
    }
    // Only a server that said yes is restarting: silence or a refusal leaves the screen usable.
    if (failure.isEmpty() && timedOutSec == 0)
        startCountdown();
    else
        Q_EMIT restartFailed(failure, timedOutSec);
    m_restarting = false;
    Q_EMIT restartChanged();
}

void SettingsActions::startCountdown()
{
    m_countdown.stop();
    m_restartBlocking = true;
    m_restartRemaining = kCountdownSeconds;
    if (m_settings)
        m_settings->setRestartBlocking(true);
    Q_EMIT restartChanged();
    m_countdown.start(m_timing.tick);
}

void SettingsActions::tick()
{
    if (m_restartRemaining > 1) {
        --m_restartRemaining;
        Q_EMIT restartChanged();
        return;
    }
    endCountdown();
}

void SettingsActions::endCountdown()
{
    m_countdown.stop();
    if (!m_restartBlocking)
        return;
    m_restartBlocking = false;
    m_restartRemaining = 0;
    if (m_settings)
        m_settings->setRestartBlocking(false);
    Q_EMIT restartChanged();
}

// The export cache.

QString SettingsActions::cacheText() const
{
    return m_cacheLoading ? QStringLiteral("…") : SettingsRules::formatBytes(m_cacheBytes);
}

void SettingsActions::loadCacheSize(bool silent)
{
    runCacheSize(silent);
}

QCoro::Task<> SettingsActions::runCacheSize(bool silent)
{
    const auto alive = m_alive;
    if (!silent && !m_cacheLoading) {
        m_cacheLoading = true;
        Q_EMIT cacheChanged();
    }
    // The overrides text counts by its length, as stored.
    const qint64 overrides = m_services
        ? m_services->preferences()->value(QLatin1String(ExportsPageState::kOverridesKey.name)).toString().size()
        : 0;
    const QStringList folders = cacheFolders(m_services);
    // A cache of many videos takes a while to walk: not on the UI thread.
    QFuture<qint64> walked = QtConcurrent::run(&CacheFolders::totalBytes, folders);
    const qint64 files = co_await walked;
    if (!*alive)
        co_return;
    m_cacheBytes = files + overrides;
    m_cacheLoading = false;
    Q_EMIT cacheChanged();
}

void SettingsActions::clearCache()
{
    runClearCache();
}

QCoro::Task<> SettingsActions::runClearCache()
{
    if (m_clearingCache)
        co_return;
    const auto alive = m_alive;
    m_clearingCache = true;
    Q_EMIT cacheChanged();
    const QStringList folders = cacheFolders(m_services);
    QFuture<QString> emptied = QtConcurrent::run([folders] {
        for (const QString &folder : folders) {
            QString failure = CacheFolders::recreateEmpty(folder);
            if (!failure.isEmpty())
                return failure;
        }
        return QString();
    });
    const QString failure = co_await emptied;
    if (!*alive)
        co_return;
    if (failure.isEmpty()) {
        if (m_services)
            m_services->preferences()->remove(ExportsPageState::kOverridesKey);
        co_await runCacheSize(false);
        if (!*alive)
            co_return;
    } else {
        Q_EMIT clearFailed(failure);
    }
    m_clearingCache = false;
    Q_EMIT cacheChanged();
}

// Logout.

void SettingsActions::logout()
{
    runLogout();
}

QCoro::Task<> SettingsActions::runLogout()
{
    if (m_loggingOut)
        co_return;
    const auto alive = m_alive;
    m_loggingOut = true;
    Q_EMIT loggingOutChanged();
    endCountdown();
    m_cacheTimer.stop();
    co_await logoutCleanup(m_services);
    if (!*alive)
        co_return;
    m_loggingOut = false;
    Q_EMIT loggingOutChanged();
    Q_EMIT loggedOut();
}

QCoro::Task<> SettingsActions::logoutCleanup(QPointer<AppServices> services)
{
    if (!services)
        co_return;
    // Nothing of the notification runtime may reach the old server once this has begun.
    auto *notifications = NotificationsState::of(services);
    if (notifications->frigateNotifyPollerProvider()->isBuilt()) {
        if (const auto poller = notifications->poller())
            poller->stop();
    }
    co_await LocalNotifications::clearAll();
    if (services)
        co_await NotificationsState::of(services)->push()->stop();
    NotifyPrefs::clearAll(services ? services->preferences() : nullptr);
    // The caches below are the services' own: gone with them.
    if (!services)
        co_return;

    // The exports' list and pictures in memory, then their folders on disk (not created again).
    // The user's own saved files (a downloads folder of theirs included) are not caches and stay.
    ExportsPageState::clearAccountData(services);
    // The cameras' last stills and the explorer's covers belong to the old account too; the
    // covers' folder goes with them (a later cover makes it again).
    CameraState::of(services)->frames().clear();
    const QString covers = ImageCache::of(services)->location(ImageCache::Covers);
    const QStringList folders = cacheFolders(services);
    QFuture<void> removed = QtConcurrent::run([folders, covers] {
        for (const QString &folder : folders) {
            const QString failure = CacheFolders::remove(folder);
            if (!failure.isEmpty())
                Log::w(lcFiles, QStringLiteral("logout: ") + failure);
        }
        const QString failure = covers.isEmpty() ? QString() : CacheFolders::remove(covers);
        if (!failure.isEmpty())
            Log::w(lcFiles, QStringLiteral("logout: ") + failure);
    });
    co_await removed;
    if (!services)
        co_return;
    for (const char *key : kAccountKeys)
        services->preferences()->removeValue(QLatin1String(key));

    if (const auto jar = services->frigateCookieJarProvider()->value(); jar && *jar)
        (*jar)->setAllCookies({});
    // The stored server and its keyring entries.
    const auto notifier = services->serverConfigNotifier();
    if (notifier)
        co_await notifier->clear();
    if (services)
        services->invalidateAfterLogout();
}
