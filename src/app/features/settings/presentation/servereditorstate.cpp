/*
 * Holds the server sheet's form and turns it into a stored connection. The base class calls
 * loadFields at each opening, the setters then alter the copies and emit formChanged, and
 * buildConfig derives a configuration from them on demand. Test and Import share runCheck, which
 * logs in and reads the stats, while Save relies on refusal alone. Import and Save leave their
 * configuration in m_pending and ask for the sheet to close; closed(true) then hands it to
 * runFollowUp, which stores it before anything is rebuilt.
 */
#include "servereditorstate.h"

#include "frigateapiclient.h"
#include "log.h"
#include "notificationsstate.h"
#include "serverconfignotifier.h"
#include "settingspagestate.h"
#include "timelimit.h"

namespace
{

const QString kTimeout = QStringLiteral("timeout");

// The stored record the fields were read from: what they do not show (the media port, the http
// base's own port) is kept from it.
FrigateServerConfig storedConfig(AppServices *services)
{
    const auto notifier = services ? services->serverConfigNotifier() : nullptr;
    if (notifier && notifier->lastConfig())
        return *notifier->lastConfig();
    return FrigateServerConfig::builtInDefault();
}

// Turns the outcome into a plain true, so that an empty result from TimeLimit::run can only mean
// the limit passed. The outcome itself is dropped.
QCoro::Task<bool> applied(QCoro::Task<NotificationController::Outcome> apply)
{
    co_await std::move(apply);
    co_return true;
}

} // namespace

QCoro::Task<> restartNotificationRuntime(QPointer<AppServices> services, std::chrono::milliseconds limit)
{
    if (!services)
        co_return;
    // The shell's controller applies the mode again on the new connection; none runs without it.
    QPointer<NotificationController> runtime = NotificationsState::of(services)->runtime();
    if (!runtime)
        co_return;
    if (!co_await TimeLimit::run(applied(runtime->applyRuntime()), limit))
        Log::w(lcNotify, QStringLiteral("[NotifyRuntime] restart timeout"));
}

ServerEditorState::ServerEditorState(QObject *parent)
    : SettingsEditorState(parent)
{
}

ServerEditorState::~ServerEditorState() = default;

void ServerEditorState::loadFields(const HostInput::Fields &fields)
{
    m_ssl = fields.address.ssl;
    m_mode = fields.address.mode;
    m_preferHttps = fields.preferHttps;
    m_allowBadCert = fields.allowBadCert;
    m_host = fields.address.host.trimmed();
    m_port = fields.address.port.trimmed();
    // Only IP mode fills an empty port: 8971 with SSL on, 5000 with it off. In domain mode the
    // field stays empty.
    if (m_port.isEmpty() && m_mode == HostInput::Mode::Ip)
        m_port = m_ssl ? QStringLiteral("8971") : QStringLiteral("5000");
    m_username = fields.username;
    m_password = fields.password;
    // The switch is not stored. Either a name or a password that is more than blanks turns it on.
    m_enableAuth = !m_username.trimmed().isEmpty() || !m_password.trimmed().isEmpty();
    m_obscurePassword = true;
    m_pending.reset();
}

void ServerEditorState::change()
{
    Q_EMIT formChanged();
}

// A port written in the host text wins in IP mode. Otherwise `force` decides: after a host edit
// (false) a typed 1234 stays, after a mode or SSL change (true) it gives way to the suggestion, or
// to an empty field in domain mode.
void ServerEditorState::syncSuggestedPort(bool force)
{
    const auto explicitPort = HostInput::parse(m_host).port;
    if (m_mode == HostInput::Mode::Ip) {
        if (explicitPort)
            m_port = QString::number(*explicitPort);
        else if (force || m_port.trimmed().isEmpty())
            m_port = m_ssl ? QStringLiteral("8971") : QStringLiteral("5000");
    } else if (force && !explicitPort) {
        m_port.clear();
    }
}

void ServerEditorState::setSslEnabled(bool on)
{
    if (!editable())
        return;
    m_ssl = on;
    m_preferHttps = on;
    // The exception for bad certificates does not outlive SSL: turning SSL on again starts with it
    // off.
    if (!on)
        m_allowBadCert = false;
    syncSuggestedPort(true);
    change();
}

void ServerEditorState::setDomainMode(bool on)
{
    if (!editable())
        return;
    m_mode = on ? HostInput::Mode::Domain : HostInput::Mode::Ip;
    syncSuggestedPort(true);
    change();
}

void ServerEditorState::setPreferHttps(bool on)
{
    if (!editable())
        return;
    m_preferHttps = on;
    change();
}

// Compares the built configuration with the switch, so it is true only where building turned https
// on by itself. False while the host is empty.
bool ServerEditorState::preferHttpsForced() const
{
    const auto config = buildConfig();
    return config && config->preferHttps && !m_preferHttps;
}

void ServerEditorState::setAllowBadCert(bool on)
{
    if (!editable())
        return;
    m_allowBadCert = on;
    change();
}

void ServerEditorState::setEnableAuth(bool on)
{
    if (!editable())
        return;
    m_enableAuth = on;
    change();
}

void ServerEditorState::setObscurePassword(bool on)
{
    // The eye stays usable while a test runs.
    if (!open())
        return;
    m_obscurePassword = on;
    change();
}

QString ServerEditorState::previewUrl() const
{
    if (HostInput::normalize(m_host).isEmpty())
        return {};
    return HostInput::buildBaseUrl(m_mode, m_port, m_host, m_ssl);
}

std::optional<FrigateServerConfig> ServerEditorState::buildConfig() const
{
    if (HostInput::normalize(m_host).isEmpty())
        return std::nullopt;
    // The settings screen's MQTT values, not this sheet's business, go along unchanged.
    HostInput::Fields fields = settings() ? settings()->fields() : HostInput::Fields {};
    fields.address = { m_mode, m_ssl, m_host, m_port };
    fields.preferHttps = m_preferHttps;
    fields.allowBadCert = m_allowBadCert;
    // With the switch off the typed name and password stay in the members, so turning it on again
    // brings them back.
    fields.username = m_enableAuth ? m_username : QString();
    fields.password = m_enableAuth ? m_password : QString();
    return HostInput::buildConfig(fields, storedConfig(services()));
}

QString ServerEditorState::refusal() const
{
    const auto config = buildConfig();
    if (!config)
        return t("enterHost");
    // A number out of range in the port field would otherwise turn silently into the default.
    const QString port = m_port.trimmed();
    bool numeric = false;
    port.toLongLong(&numeric);
    // 70000 reads as a number but is no valid port, so it is refused here. An empty field is not
    // numeric and passes.
    if (numeric && !HostInput::portValueOrNull(port))
        return t("invalidPort");
    if (!HostInput::isUsableBaseUrl(config->httpBase)
        || (!config->httpsBase.isEmpty() && !HostInput::isUsableBaseUrl(config->httpsBase)))
        return t("invalidAddress");
    return {};
}

void ServerEditorState::test()
{
    if (!editable())
        return;
    runCheck(false);
}

void ServerEditorState::importServer()
{
    if (!editable())
        return;
    runCheck(true);
}

QCoro::Task<> ServerEditorState::runCheck(bool thenSave)
{
    // Both are taken before the first co_await, to be compared once the answers are in.
    const auto life = lifeTicket();
    const quint64 opening = this->opening();
    const QString prefix = thenSave ? t("importFailed") : t("testFailed");
    setFlags(true, false);
    showResult({});
    const QString refused = refusal();
    const auto config = buildConfig();
    if (!refused.isEmpty() || !config) {
        showResult(prefix + QStringLiteral("Exception: ") + refused, true);
        setFlags(false, false);
        co_return;
    }
    // A client of its own with a jar of its own: the check never touches the shared session.
    const auto client = FrigateApiClient::create(*config);
    QString failure;
    // The limit applies to each step separately: with 8000 ms unstretched, login and stats
    // together may take up to 16 seconds.
    const auto stepLimit = TimeLimit::stretched(kStepLimit);
    const auto login = co_await TimeLimit::run(client->loginIfPossible(), stepLimit);
    if (!login) {
        failure = kTimeout;
    } else if (!login->ok()) {
        failure = login->error().message;
    } else {
        const auto stats = co_await TimeLimit::run(client->getStats(), stepLimit);
        if (!stats)
            failure = kTimeout;
        else if (!stats->ok())
            failure = stats->error().message;
    }
    // Must come before any member is touched: during the waits the object may have gone, or the
    // sheet may have been closed and opened again.
    if (!stillOpen(life, opening))
        co_return;
    if (!failure.isEmpty()) {
        showResult(prefix + failure, true);
        setFlags(false, false);
        co_return;
    }
    if (!thenSave) {
        showResult(t("testOk"));
        setFlags(false, false);
        co_return;
    }
    // Keeps the configuration that was checked, built before the waits, not one read anew from the
    // fields. It and the saved mark must be in place before closeRequested, because closed() reads
    // both.
    m_pending = *config;
    setSaved();
    setFlags(false, false);
    Q_EMIT closeRequested();
}

void ServerEditorState::save()
{
    if (!editable())
        return;
    // There is no co_await in here, so the saving flag is raised and lowered within this one call.
    setFlags(false, true);
    showResult({});
    // Nothing is sent to the server: the address is only checked by the rules Test goes by.
    const QString refused = refusal();
    const auto config = buildConfig();
    if (!refused.isEmpty() || !config) {
        showResult(refused, true);
        setFlags(false, false);
        return;
    }
    m_pending = *config;
    setSaved();
    setFlags(false, false);
    Q_EMIT closeRequested();
}

void ServerEditorState::closed(bool accepted)
{
    // Lets only the first call of an opening through, so the follow-up cannot run twice.
    if (!endOpening())
        return;
    if (accepted && saved() && m_pending && settings())
        runFollowUp(*m_pending);
    // The follow-up took its own copy by value, so this is harmless even while it is still
    // waiting.
    m_pending.reset();
}

QCoro::Task<> ServerEditorState::runFollowUp(FrigateServerConfig config)
{
    const auto life = lifeTicket();
    QPointer<AppServices> services = this->services();
    const auto notifier = services ? services->serverConfigNotifier() : nullptr;
    if (!notifier)
        co_return;
    const ApiStatus stored = co_await notifier->save(std::move(config));
    if (!life.current() || !services)
        co_return;
    if (!stored.ok()) {
        // The sheet is closed by now and showResult would drop the text, hence showMessage. The
        // providers are left as they were, since nothing new was stored.
        showMessage(textFor("settingsEditor.saveFailed") + stored.error().message);
        Q_EMIT followUpFinished();
        co_return;
    }
    // The settings fields follow the stored record by themselves; the server's providers, the
    // notifications and the banner follow here.
    services->invalidateAfterServerEdit();
    // Has to follow the invalidation, or the mode would be applied on the old connection.
    co_await restartNotificationRuntime(services, kRuntimeLimit);
    if (!life.current())
        co_return;
    if (settings())
        settings()->loadBanner(true);
    Q_EMIT followUpFinished();
}
