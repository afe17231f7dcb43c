#include "serversetuppagestate.h"

#include "applocalizations.h"
#include "appservices.h"
#include "serverconfignotifier.h"

#include <QTimer>
#include <QUrl>

ServerSetupPageState::ServerSetupPageState(QObject *parent)
    : QObject(parent)
{
}

ServerSetupPageState::~ServerSetupPageState() = default;

QString ServerSetupPageState::t(const char *key) const
{
    return AppLocalizations::text(m_localizations, QStringLiteral("setup.") + QString::fromLatin1(key));
}

void ServerSetupPageState::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    m_localizations = localizations;
    Q_EMIT localizationsChanged();
}

void ServerSetupPageState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void ServerSetupPageState::componentComplete()
{
    prefill();
    // After the first frame, like a person pressing "Login".
    QTimer::singleShot(0, this, &ServerSetupPageState::maybeAutoAuthenticate);
}

void ServerSetupPageState::prefill()
{
    const auto notifier = m_services ? m_services->serverConfigNotifier() : nullptr;
    if (!notifier || !notifier->lastConfig())
        return;
    const FrigateServerConfig &config = *notifier->lastConfig();
    const QString base =
        config.preferHttps && !config.httpsBase.trimmed().isEmpty() ? config.httpsBase : config.httpBase;
    const QUrl url(base.trimmed());
    if (url.isValid() && !url.host().isEmpty()) {
        m_sslEnabled = url.scheme() == QLatin1String("https");
        m_host = url.host();
        m_mode = HostInput::isLikelyIpAddress(m_host) ? HostInput::Mode::Ip : HostInput::Mode::Domain;
        if (url.port() >= 0)
            m_port = QString::number(url.port());
        else if (m_mode == HostInput::Mode::Ip)
            m_port = m_sslEnabled ? QStringLiteral("8971") : QStringLiteral("5000");
        else
            m_port.clear();
    }
    m_preferHttps = config.preferHttps;
    m_allowBadCert = config.allowBadCert;
    m_username = config.username.value_or(QString());
    m_password = config.password.value_or(QString());
    m_authEnabled = !m_username.trimmed().isEmpty() || !m_password.trimmed().isEmpty();
    Q_EMIT formChanged();
}

void ServerSetupPageState::maybeAutoAuthenticate()
{
    if (m_autoAuthTried || m_busy || HostInput::normalize(m_host).isEmpty() || m_username.trimmed().isEmpty()
        || m_password.trimmed().isEmpty())
        return;
    m_autoAuthTried = true;
    setAuthEnabled(true);
    loginAndEnter(true);
}

void ServerSetupPageState::syncSuggestedPort()
{
    m_port = HostInput::suggestedPort(m_mode, m_host, m_sslEnabled, m_port);
}

void ServerSetupPageState::setSslEnabled(bool on)
{
    m_sslEnabled = on;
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
    syncSuggestedPort();
    Q_EMIT formChanged();
}

FrigateServerConfig ServerSetupPageState::buildConfig() const
{
    // The form never edits MQTT or the media port; a saved server keeps its own.
    const auto notifier = m_services ? m_services->serverConfigNotifier() : nullptr;
    FrigateServerConfig config;
    if (notifier && notifier->lastConfig()) {
        const FrigateServerConfig &earlier = *notifier->lastConfig();
        config.mediaPort = earlier.mediaPort;
        config.mqttHost = earlier.mqttHost;
        config.mqttPort = earlier.mqttPort;
        config.mqttUsername = earlier.mqttUsername;
        config.mqttPassword = earlier.mqttPassword;
        config.mqttTopicPrefix = earlier.mqttTopicPrefix;
    }
    config.httpBase = HostInput::buildBaseUrl(m_mode, m_port, m_host, false);
    config.httpsBase = m_sslEnabled ? HostInput::buildBaseUrl(m_mode, m_port, m_host, true) : QString();
    config.preferHttps = m_sslEnabled && m_preferHttps;
    config.allowBadCert = m_sslEnabled && m_allowBadCert;
    const QString user = m_username.trimmed();
    const QString pass = m_password.trimmed();
    config.username = m_authEnabled && !user.isEmpty() ? std::optional<QString>(user) : std::nullopt;
    config.password = m_authEnabled && !pass.isEmpty() ? std::optional<QString>(pass) : std::nullopt;
    return config;
}

void ServerSetupPageState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
