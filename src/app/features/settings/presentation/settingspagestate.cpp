#include "settingspagestate.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "serverconfignotifier.h"
#include "settingsrules.h"

#include <QFile>

SettingsPageState::SettingsPageState(QObject *parent)
    : PageState(parent)
{
}

SettingsPageState::~SettingsPageState() = default;

void SettingsPageState::pageReady()
{
    const auto notifier = services() ? services()->serverConfigNotifier() : nullptr;
    if (notifier == m_notifier)
        return;
    if (m_notifier)
        disconnect(m_notifier.get(), nullptr, this, nullptr);
    m_notifier = notifier;
    if (m_notifier)
        connect(m_notifier.get(), &ServerConfigNotifier::stateChanged, this, &SettingsPageState::readConfig);
    readConfig();
}

// The fields follow the stored configuration: at the first value, and again whenever another
// screen saves a different one while this one is open.
void SettingsPageState::readConfig()
{
    if (!m_notifier)
        return;
    const Status before = m_status;
    switch (m_notifier->status()) {
    case ServerConfigNotifier::Status::Loading:
        if (!m_stored)
            m_status = Status::Loading;
        break;
    case ServerConfigNotifier::Status::Error:
        if (!m_stored) {
            m_status = Status::Failed;
            m_configError = m_notifier->errorText();
        }
        break;
    case ServerConfigNotifier::Status::Data:
        if (m_notifier->config() && m_notifier->config() != m_stored) {
            m_stored = m_notifier->config();
            m_fields = HostInput::fieldsFromConfig(*m_stored);
            m_status = Status::Ready;
            Q_EMIT fieldsChanged();
            if (!m_bannerStarted) {
                m_bannerStarted = true;
                loadBanner(false);
            }
        }
        break;
    }
    if (before != m_status || m_status == Status::Failed)
        Q_EMIT configChanged();
}

QString SettingsPageState::displayAddress() const
{
    const auto &a = m_fields.address;
    if (HostInput::parse(a.host).host.isEmpty())
        return {};
    return HostInput::buildBaseUrl(a.mode, a.port, a.host, a.ssl);
}

int SettingsPageState::mqttPort() const
{
    bool ok = false;
    const int port = m_fields.mqttPort.trimmed().toInt(&ok);
    return ok ? port : 1883;
}

QString SettingsPageState::mqttPrefix() const
{
    const QString prefix = m_fields.mqttTopicPrefix.trimmed();
    return prefix.isEmpty() ? QStringLiteral("frigate") : prefix;
}

QString SettingsPageState::uptimeText() const
{
    return m_serverUptimeSec ? SettingsRules::formatUptime(*m_serverUptimeSec) : QString();
}

bool SettingsPageState::classificationSupported() const
{
    return SettingsRules::isClassificationSupported(serverVersion());
}

FrigateServerConfig SettingsPageState::currentConfig() const
{
    return HostInput::buildConfig(m_fields, m_stored.value_or(FrigateServerConfig::builtInDefault()));
}

void SettingsPageState::loadBanner(bool silent)
{
    runBanner(silent);
}

QCoro::Task<> SettingsPageState::runBanner(bool silent)
{
    const LoadTicket ticket = beginLoad();
    if (!silent) {
        m_bannerLoading = true;
        m_bannerError.clear();
        Q_EMIT bannerChanged();
    }
    // A client of its own: the banner must not share or disturb the application's session.
    const auto client = FrigateApiClient::create(currentConfig());
    const ApiStatus login = co_await client->loginIfPossible();
    if (!ticket.current())
        co_return;
    std::optional<ApiResult<QJsonObject>> stats;
    if (login.ok())
        stats = co_await client->getStats(scope());
    if (!ticket.current())
        co_return;
    QString error;
    std::optional<SettingsRules::ServerInfo> info;
    if (!login.ok())
        error = login.error().message;
    else if (!stats->ok())
        error = stats->error().message;
    else
        info = SettingsRules::readServerInfo(stats->value(), &error);
    m_bannerLoading = false;
    if (info) {
        m_serverVersion = info->version;
        m_serverUptimeSec = info->uptimeSec;
        m_bannerError.clear();
    } else {
        m_bannerError = error;
    }
    Q_EMIT bannerChanged();
}

void SettingsPageState::setRestartBlocking(bool blocking)
{
    if (m_restartBlocking == blocking)
        return;
    m_restartBlocking = blocking;
    Q_EMIT restartBlockingChanged();
}

bool SettingsPageState::refresh()
{
    if (m_restartBlocking)
        return false;
    runRefresh();
    return true;
}

QCoro::Task<> SettingsPageState::runRefresh()
{
    const LoadTicket life = lifeTicket();
    co_await runBanner(true);
    if (life.current())
        Q_EMIT refreshFinished();
}

bool SettingsPageState::pageExists(const QString &name)
{
    return QFile::exists(QStringLiteral(":/qt/qml/App/") + name + QStringLiteral(".qml"));
}

SettingsPageState::Lang SettingsPageState::langFromCode(const QString &code)
{
    return static_cast<Lang>(SettingsRules::langFromCode(code));
}

QString SettingsPageState::localeNameOf(Lang lang)
{
    return SettingsRules::localeNameOf(static_cast<SettingsRules::Lang>(lang));
}

QString SettingsPageState::formatBytes(qint64 bytes)
{
    return SettingsRules::formatBytes(bytes);
}
