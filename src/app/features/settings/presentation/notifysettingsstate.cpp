/*
 * Keeps the notification cards' values in step with the preferences, and has the shell's
 * controller apply what changed. A change is written to the preferences first, then copied to the
 * members and announced, and last passed to apply(), whose outcome may correct the token and the
 * enabled switch. Token work runs beside this: a token is fetched or deleted through the push
 * service, stored, and sent to the server with the settings screen's configuration. The coroutines
 * take a life ticket before waiting and check it before they touch members again. The controller
 * can appear late or be replaced, so watchRuntime() is called before it is used.
 */
#include "notifysettingsstate.h"

#include "fcmservice.h"
#include "localnotifications.h"
#include "log.h"
#include "notificationsstate.h"
#include "preferences.h"
#include "timelimit.h"

#include <QClipboard>
#include <QGuiApplication>

namespace
{
constexpr std::chrono::milliseconds kTokenFetchLimit { 12000 };
constexpr std::chrono::milliseconds kDeleteLimit { 8000 };

// Returns a value so that the time limit around it has a result to give: true when the deletion
// ended, nothing when time ran out.
QCoro::Task<bool> deleteTokenAndStop(FcmService *push)
{
    co_await push->deleteTokenAndStop();
    co_return true;
}

// "Token" and "no token" as the cards tell them apart.
std::optional<QString> nonEmpty(const QString &text)
{
    // A token made of spaces counts as none, and surrounding spaces are dropped from a real one.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

NotifySettingsState::NotifySettingsState(QObject *parent)
    : PageState(parent)
{
}

NotifySettingsState::~NotifySettingsState() = default;

void NotifySettingsState::setSettings(SettingsPageState *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
}

// The controller is watched before the values are read, so a token it announces from then on
// reaches the card.
void NotifySettingsState::pageReady()
{
    watchRuntime();
    load();
}

NotificationController *NotifySettingsState::runtime() const
{
    return services() ? NotificationsState::of(services())->runtime() : nullptr;
}

// The shell's controller starts after its first frame, maybe after this screen: it is looked for
// again before each use.
void NotifySettingsState::watchRuntime()
{
    NotificationController *current = runtime();
    if (current == m_watched)
        return;
    // Without this, a replaced controller that still lives would go on changing this screen's
    // token.
    if (m_watched)
        m_watched->disconnect(this);
    m_watched = current;
    if (current) {
        connect(current, &NotificationController::transportChanged, this, &NotifySettingsState::runtimeChanged);
        connect(current, &NotificationController::tokenChanged, this, [this](const QString &token) {
            setToken(nonEmpty(token));
        });
    }
    // Emitted also when the controller has gone, because pushUnavailable() then turns false.
    Q_EMIT runtimeChanged();
}

bool NotifySettingsState::pushUnavailable() const
{
    // Reads the controller already watched and does not look for a new one, so the answer changes
    // together with runtimeChanged().
    return m_watched && m_mode == Mode::Fcm && m_watched->pushUnavailable();
}

void NotifySettingsState::setToken(const std::optional<QString> &token)
{
    if (m_token == token)
        return;
    m_token = token;
    Q_EMIT valuesChanged();
}

void NotifySettingsState::load()
{
    runLoad();
}

QCoro::Task<> NotifySettingsState::runLoad()
{
    if (!services())
        co_return;
    watchRuntime();
    Preferences *prefs = services()->preferences();
    // Any stored mode that does not read as push is shown as local.
    m_mode = NotifyPrefs::modeFrom(prefs->value(QString::fromLatin1(NotifyPrefs::kMode)).toString()) == NotifyMode::Fcm
        ? Mode::Fcm
        : Mode::Local;
    // The token is assigned directly, not through setToken(), so the whole reload is announced by
    // one valuesChanged().
    const QVariant stored = prefs->value(QString::fromLatin1(FcmService::TokenKey));
    m_token = stored.isValid() ? std::optional<QString>(stored.toString()) : std::nullopt;
    m_values = NotifyPrefs::load(prefs);
    m_loading = false;
    Q_EMIT valuesChanged();
    Q_EMIT runtimeChanged();
    // A known token is sent again at each load in push mode, silently: nobody asked for it, so
    // neither success nor failure is shown.
    if (m_mode == Mode::Fcm && nonEmpty(token()))
        runSync(true);
}

QCoro::Task<NotificationController::Outcome> NotifySettingsState::apply()
{
    watchRuntime();
    // A guarded local pointer, since the controller belongs to the shell. With no controller the
    // empty outcome is returned and the preferences just written stay as they are.
    QPointer<NotificationController> controller = m_watched;
    if (!controller)
        co_return NotificationController::Outcome {};
    const auto life = lifeTicket();
    const auto outcome = co_await controller->applyRuntime();
    // The outcome is still returned once the screen has gone, but callers must check their own
    // ticket before using members.
    if (!life.current())
        co_return outcome;
    if (outcome.token)
        setToken(outcome.token);
    // Push that cannot run turns the poller's notifications on in its place.
    const bool enabled = NotifyPrefs::load(services() ? services()->preferences() : nullptr).enabled;
    // The preference is read back because applying may have changed it. If push mode stored false
    // and the poller had to step in, the switch turns on here without a user's tap.
    if (enabled != m_values.enabled) {
        m_values.enabled = enabled;
        Q_EMIT valuesChanged();
    }
    if (outcome.pushUnavailable)
        Q_EMIT failure(textFor("notifySettings.pushUnavailable"));
    co_return outcome;
}

void NotifySettingsState::saveMode(Mode mode)
{
    runSaveMode(mode);
}

QCoro::Task<> NotifySettingsState::runSaveMode(Mode mode)
{
    if (!services())
        co_return;
    const auto life = lifeTicket();
    // The local switch follows the mode: choosing local stores true, choosing push stores false,
    // whatever it was before.
    const bool local = mode == Mode::Local;
    services()->preferences()->setValue(QString::fromLatin1(NotifyPrefs::kMode),
        NotifyPrefs::modeText(local ? NotifyMode::Local : NotifyMode::Fcm));
    NotifyPrefs::setBool(services()->preferences(), NotifyPrefs::kEnabled, local);
    m_mode = mode;
    m_values.enabled = local;
    // Announced before the wait, so the cards show the new mode at once instead of after the
    // controller has finished.
    Q_EMIT valuesChanged();
    Q_EMIT runtimeChanged();
    const auto outcome = co_await apply();
    if (!life.current())
        co_return;
    // Permission is asked for after local mode has been applied, and a refusal does not undo the
    // saved mode.
    if (local) {
        co_await LocalNotifications::requestPermission();
        co_return;
    }
    // A token the apply read has been registered by the controller already.
    if (!outcome.token && nonEmpty(token()))
        runSync(true);
}

void NotifySettingsState::setEnabled(bool on)
{
    runEnable(on);
}

QCoro::Task<> NotifySettingsState::runEnable(bool on)
{
    const auto life = lifeTicket();
    // The switch is stored and applied before permission is asked for, so a refusal leaves it on.
    // Turning it off asks nothing.
    co_await runSaveLocal(Change::of(&Change::enabled, on));
    if (on && life.current())
        co_await LocalNotifications::requestPermission();
}

void NotifySettingsState::setEvents(bool on)
{
    runSaveLocal(Change::of(&Change::events, on));
}

void NotifySettingsState::setAlerts(bool on)
{
    runSaveLocal(Change::of(&Change::alerts, on));
}

void NotifySettingsState::setDetections(bool on)
{
    runSaveLocal(Change::of(&Change::detections, on));
}

void NotifySettingsState::setIntervalSec(int seconds)
{
    runSaveLocal(Change::of(&Change::intervalSec, seconds));
}

// Writes just the fields that are set in the change, so two quick taps on different switches do
// not overwrite each other with old values. The change is taken by value because the callers pass
// a temporary that is gone before this coroutine ends.
QCoro::Task<> NotifySettingsState::runSaveLocal(Change change)
{
    Preferences *prefs = services() ? services()->preferences() : nullptr;
    if (change.enabled) {
        NotifyPrefs::setBool(prefs, NotifyPrefs::kEnabled, *change.enabled);
        m_values.enabled = *change.enabled;
    }
    if (change.events) {
        NotifyPrefs::setBool(prefs, NotifyPrefs::kEvents, *change.events);
        m_values.events = *change.events;
    }
    if (change.alerts) {
        NotifyPrefs::setBool(prefs, NotifyPrefs::kAlerts, *change.alerts);
        m_values.alerts = *change.alerts;
    }
    if (change.detections) {
        NotifyPrefs::setBool(prefs, NotifyPrefs::kDetections, *change.detections);
        m_values.detections = *change.detections;
    }
    if (change.intervalSec) {
        NotifyPrefs::setInt(prefs, NotifyPrefs::kIntervalSec, *change.intervalSec);
        m_values.intervalSec = *change.intervalSec;
    }
    // The new values are shown before applying; apply() may then correct the enabled switch.
    Q_EMIT valuesChanged();
    co_await apply();
}

void NotifySettingsState::requestPermission()
{
    runPermission();
}

QCoro::Task<> NotifySettingsState::runPermission()
{
    const auto life = lifeTicket();
    // Unlike the mode and enabled switches, this request reports the answer to the user either
    // way.
    const bool granted = co_await LocalNotifications::requestPermission();
    if (!life.current())
        co_return;
    if (granted)
        showMessage(textFor("notifySettings.permissionGranted"));
    else
        Q_EMIT failure(textFor("notifySettings.permissionRefused"));
}

void NotifySettingsState::sendTest()
{
    runTest();
}

QCoro::Task<> NotifySettingsState::runTest()
{
    const auto life = lifeTicket();
    const bool granted = co_await LocalNotifications::requestPermission();
    if (!life.current())
        co_return;
    // A refusal ends the test with a message, since the test notification would otherwise be
    // missing without explanation.
    if (!granted) {
        Q_EMIT failure(textFor("notifySettings.permissionRefused"));
        co_return;
    }
    co_await LocalNotifications::show(textFor("notifySettings.testTitle"),
        textFor("notifySettings.testBody"),
        QStringLiteral("other"));
}

void NotifySettingsState::copyToken()
{
    // The trimmed token just decides whether there is something to copy; the clipboard gets the
    // token as it is held.
    const auto token = nonEmpty(this->token());
    if (!token)
        return;
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_token.value_or(QString()));
    showMessage(textFor("notifySettings.tokenCopied"));
}

void NotifySettingsState::refreshToken()
{
    runRefresh();
}

QCoro::Task<> NotifySettingsState::runRefresh()
{
    const auto life = lifeTicket();
    if (!services())
        co_return;
    const QPointer<FcmService> push = NotificationsState::of(services())->push();
    // The guarded pointer is checked after this wait because the push service may be gone by then.
    const auto fetched = co_await TimeLimit::run(push->getToken(true), TimeLimit::stretched(kTokenFetchLimit));
    if (!life.current() || !push)
        co_return;
    // The refresh starts the push service; in local mode the poller alone keeps running.
    if (m_mode == Mode::Local && push->isStarted()) {
        co_await push->stop();
        if (!life.current())
            co_return;
    }
    // Two layers are unwrapped: the outer is empty on a timeout, the inner when the service gave
    // no token. Both, like a blank token, end as the same failure.
    const auto token = nonEmpty(fetched.value_or(std::nullopt).value_or(QString()));
    if (!token) {
        Q_EMIT failure(textFor("notifySettings.tokenFetchFailed"));
        co_return;
    }
    if (!services())
        co_return;
    // The token is stored only now that it is known to be usable, so a failed refresh keeps the
    // old one in the preferences and on the card.
    services()->preferences()->setValue(QString::fromLatin1(FcmService::TokenKey), *token);
    setToken(token);
    // In local mode runSync() returns at once, so just the refresh message appears. In push mode
    // the result of the sync is reported first and the refresh message follows, even when the sync
    // failed.
    co_await runSync(false);
    if (life.current())
        showMessage(textFor("notifySettings.tokenRefreshed"));
}

QCoro::Task<> NotifySettingsState::runSync(bool silent)
{
    const auto token = nonEmpty(this->token());
    // Sending needs push mode, a token and a settings screen, as the server to register with comes
    // from that screen's configuration. Lacking one of them, it returns without a message.
    if (m_mode != Mode::Fcm || !token || !m_settings)
        co_return;
    const auto life = lifeTicket();
    const auto sync = co_await NotificationController::sendToken(m_settings->currentConfig(), *token);
    // Silence applies to failures too, so a background sync leaves no trace on the page.
    if (silent || !life.current())
        co_return;
    switch (sync.result) {
    case NotificationController::TokenSync::Result::Done:
        showMessage(textFor("notifySettings.synced"));
        break;
    case NotificationController::TokenSync::Result::TimedOut:
        Q_EMIT failure(textFor("notifySettings.syncTimeout"));
        break;
    case NotificationController::TokenSync::Result::Failed:
        Q_EMIT failure(textFor("notifySettings.syncFailed") + sync.error);
        break;
    }
}

void NotifySettingsState::syncToken()
{
    runSyncAction();
}

QCoro::Task<> NotifySettingsState::runSyncAction()
{
    if (m_mode != Mode::Fcm) {
        showMessage(textFor("notifySettings.switchToFcm"));
        co_return;
    }
    // The refresh ends with a sync of its own, so a missing token needs no second call here.
    if (!nonEmpty(token()))
        co_await runRefresh();
    else
        co_await runSync(false);
}

void NotifySettingsState::resetFirebase()
{
    runReset();
}

QCoro::Task<> NotifySettingsState::runReset()
{
    const auto life = lifeTicket();
    // Held apart from this object, because the stored keys are to be removed even if the screen
    // closes during the deletion.
    QPointer<AppServices> services = this->services();
    if (!services)
        co_return;
    // A timeout is logged and the reset carries on, so an unreachable push service does not keep
    // the local keys in place.
    if (!co_await TimeLimit::run(deleteTokenAndStop(NotificationsState::of(services)->push()),
            TimeLimit::stretched(kDeleteLimit)))
        Log::w(lcNotify, QStringLiteral("FCM deleteToken timeout"));
    if (!services)
        co_return;
    Preferences *prefs = services->preferences();
    for (const char *key :
        { "firebase.projectId", "firebase.apiKey", "firebase.appId", "firebase.senderId", FcmService::TokenKey })
        prefs->removeValue(QString::fromLatin1(key));
    // From here on members are touched, so a closed screen ends the work with the preferences
    // already cleared.
    if (!life.current())
        co_return;
    setToken(std::nullopt);
    showMessage(textFor("notifySettings.resetDone"));
    // With push gone the poller takes over at once rather than at the next start.
    watchRuntime();
    QPointer<NotificationController> controller = m_watched;
    // Local mode has no push to replace, so the reset ends here for it.
    if (m_mode != Mode::Fcm || !controller)
        co_return;
    co_await controller->fallBackToPoller();
    if (!life.current())
        co_return;
    // Falling back may change the stored switch, so it is read again for the card.
    m_values.enabled = NotifyPrefs::load(services ? services->preferences() : nullptr).enabled;
    Q_EMIT valuesChanged();
}
