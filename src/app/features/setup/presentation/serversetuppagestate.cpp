/*
 * Holds the connection form and turns it into a server configuration. When the page is ready, the
 * form is filled from the stored record and one automatic login is queued. The setters store a
 * value, adjust the fields that depend on it and announce the change through one shared signal.
 * The actions read the form through buildConfig(), which lays it over the stored record.
 */
#include "serversetuppagestate.h"

#include "appservices.h"
#include "serverconfignotifier.h"

#include <QTimer>

ServerSetupPageState::ServerSetupPageState(QObject *parent)
    : PageState(parent)
{
}

ServerSetupPageState::~ServerSetupPageState() = default;

void ServerSetupPageState::pageReady()
{
    // Filling comes first, because the queued login decides by these fields whether it may run.
    prefill();
    // After the first frame, like a person pressing "Login".
    QTimer::singleShot(0, this, &ServerSetupPageState::maybeAutoAuthenticate);
}

void ServerSetupPageState::prefill()
{
    const auto notifier = services() ? services()->serverConfigNotifier() : nullptr;
    if (!notifier || !notifier->lastConfig())
        return;
    const FrigateServerConfig &config = *notifier->lastConfig();
    // The settings screen's reading of a stored record, so both screens show the same fields.
    const HostInput::Form form = HostInput::formFromConfig(config);
    // A record without a host keeps the form's defaults, such as port 5000, but its credentials
    // and HTTPS choices are still taken over below.
    if (!form.host.isEmpty()) {
        m_sslEnabled = form.ssl;
        m_host = form.host;
        m_mode = form.mode;
        m_port = form.port;
    }
    m_preferHttps = config.preferHttps;
    m_allowBadCert = config.allowBadCert;
    m_username = config.username.value_or(QString());
    m_password = config.password.value_or(QString());
    // One stored credential is enough to show authentication as on. The members are written
    // directly, so the view gets one change signal for the whole form.
    m_authEnabled = !m_username.trimmed().isEmpty() || !m_password.trimmed().isEmpty();
    Q_EMIT formChanged();
}

void ServerSetupPageState::maybeAutoAuthenticate()
{
    // The automatic login needs a host, a user name and a password. A return here leaves
    // m_autoAuthTried unset, since nothing was tried.
    if (m_autoAuthTried || m_busy || HostInput::normalize(m_host).isEmpty() || m_username.trimmed().isEmpty()
        || m_password.trimmed().isEmpty())
        return;
    // Set before the login starts, so a failure is not followed by another automatic try.
    m_autoAuthTried = true;
    setAuthEnabled(true);
    loginAndEnter(true);
}

// Derives the port from mode, host and SSL, with the present port as input. It emits nothing; the
// callers announce the change once their other fields are set.
void ServerSetupPageState::syncSuggestedPort()
{
    m_port = HostInput::suggestedPort(m_mode, m_host, m_sslEnabled, m_port);
}

void ServerSetupPageState::setSslEnabled(bool on)
{
    m_sslEnabled = on;
    // Prefer HTTPS follows the SSL switch, though it can be changed on its own afterwards.
    // Accepting a bad certificate does not outlive switching SSL off, so it has to be chosen
    // again.
    m_preferHttps = on;
    if (!on)
        m_allowBadCert = false;
    syncSuggestedPort();
    Q_EMIT formChanged();
}

void ServerSetupPageState::setAuthEnabled(bool on)
{
    if (m_authEnabled == on)
        return;
    m_authEnabled = on;
    // Switching authentication off erases both credentials, and switching it on again does not
    // bring them back.
    if (!on) {
        m_username.clear();
        m_password.clear();
    }
    Q_EMIT formChanged();
}

void ServerSetupPageState::setPreferHttps(bool on)
{
    if (m_preferHttps == on)
        return;
    m_preferHttps = on;
    Q_EMIT formChanged();
}

void ServerSetupPageState::setAllowBadCert(bool on)
{
    if (m_allowBadCert == on)
        return;
    m_allowBadCert = on;
    Q_EMIT formChanged();
}

void ServerSetupPageState::setObscurePassword(bool on)
{
    if (m_obscurePassword == on)
        return;
    m_obscurePassword = on;
    Q_EMIT formChanged();
}

void ServerSetupPageState::setAddressMode(HostInput::Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    syncSuggestedPort();
    Q_EMIT formChanged();
}

void ServerSetupPageState::setHost(const QString &text)
{
    // An unchanged text ends here, so a field bound both ways does not echo its own change. Mode
    // and port stay as they are while the host is typed.
    if (m_host == text)
        return;
    m_host = text;
    Q_EMIT formChanged();
}

void ServerSetupPageState::setPort(const QString &text)
{
    if (m_port == text)
        return;
    m_port = text;
    Q_EMIT formChanged();
}

void ServerSetupPageState::setUsername(const QString &text)
{
    if (m_username == text)
        return;
    m_username = text;
    // Typing credentials turns authentication on; it never turns it off.
    if (!text.trimmed().isEmpty())
        m_authEnabled = true;
    Q_EMIT formChanged();
}

void ServerSetupPageState::setPassword(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    // A password of blanks is stored as typed but does not turn authentication on.
    if (!text.trimmed().isEmpty())
        m_authEnabled = true;
    Q_EMIT formChanged();
}

void ServerSetupPageState::applyFoundHost(const QString &host, int port, bool ssl)
{
    m_sslEnabled = ssl;
    m_host = host;
    m_port = QString::number(port);
    m_mode = HostInput::inferMode(host);
    m_preferHttps = ssl;
    if (!ssl)
        m_allowBadCert = false;
    // Runs after mode, host, SSL and port are set, because all four feed the suggestion.
    syncSuggestedPort();
    Q_EMIT formChanged();
}

FrigateServerConfig ServerSetupPageState::buildConfig() const
{
    // The form never edits MQTT or the media port; a saved server keeps its own, and with SSL on
    // its http base keeps its own port, as on the settings screen.
    const auto notifier = services() ? services()->serverConfigNotifier() : nullptr;
    const std::optional<FrigateServerConfig> earlier = notifier ? notifier->lastConfig() : std::nullopt;
    // Starts from the stored record's fields, or from defaults when there is none, and overwrites
    // what the form edits. Anything not overwritten here keeps its stored value.
    HostInput::Fields fields = earlier ? HostInput::fieldsFromConfig(*earlier) : HostInput::Fields {};
    fields.address = { m_mode, m_sslEnabled, m_host, m_port };
    fields.preferHttps = m_preferHttps;
    fields.allowBadCert = m_allowBadCert;
    // With authentication off the credentials go in empty, so those of the stored record are not
    // carried over.
    fields.username = m_authEnabled ? m_username : QString();
    fields.password = m_authEnabled ? m_password : QString();
    return HostInput::buildConfig(fields, earlier.value_or(FrigateServerConfig {}));
}

bool ServerSetupPageState::preferHttpsForced() const
{
    // True when SSL is on and the user switched Prefer HTTPS off, yet the built configuration
    // prefers it all the same. The configuration is built last, after the two cheap tests.
    return m_sslEnabled && !m_preferHttps && buildConfig().preferHttps;
}

void ServerSetupPageState::setBusy(bool busy)
{
    // Repeating the present state sends no signal.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
