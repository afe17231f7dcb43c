#include "mqtteditorstate.h"

#include "hostinput.h"
#include "log.h"
#include "ptz_mqtt_client.h"
#include "serverconfignotifier.h"
#include "servereditorstate.h"
#include "settingspagestate.h"
#include "timelimit.h"

#include <QCoroTimer>
#include <QRandomGenerator>

const QString MqttEditorState::kClientIdPrefix = QStringLiteral("veveziz_iva_settings_test_");

namespace
{

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Passwords go to the broker and the store exactly as typed; a blank one is none.
std::optional<QString> secretOrNone(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The trimmed text as a number; 1883 when it is none.
int portOrDefault(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 1883;
}

QCoro::Task<QString> connectOnce(std::shared_ptr<PtzMqttClient> client)
{
    co_return co_await client->connect();
}

// "" once stored; "timeout" when the store took longer than its limit; else the store's failure.
QCoro::Task<QString> store(std::shared_ptr<ServerConfigNotifier> notifier, FrigateServerConfig config)
{
    Log::d(lcState, QStringLiteral("[MQTT Save] start"));
    const auto stored = co_await TimeLimit::run(notifier->save(std::move(config)), MqttEditorState::kStoreLimit);
    if (!stored)
        co_return QStringLiteral("timeout");
    if (!stored->ok())
        co_return stored->error().message;
    Log::d(lcState, QStringLiteral("[MQTT Save] config saved"));
    co_return QString();
}

} // namespace

MqttEditorState::MqttEditorState(QObject *parent)
    : PageState(parent)
{
    m_resultTimer.setSingleShot(true);
    m_resultTimer.setInterval(kResultLife);
    connect(&m_resultTimer, &QTimer::timeout, this, [this] {
        if (!open())
            return;
        m_resultText.clear();
        Q_EMIT resultTextChanged();
    });
}

MqttEditorState::~MqttEditorState() = default;

void MqttEditorState::setSettings(SettingsPageState *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
}

void MqttEditorState::begin()
{
    ++m_opening;
    m_disposed = false;
    m_resultTimer.stop();
    const HostInput::Fields fields = m_settings ? m_settings->fields() : HostInput::Fields {};
    m_host = fields.mqttHost.trimmed();
    m_port = fields.mqttPort.trimmed();
    if (m_port.isEmpty())
        m_port = QStringLiteral("1883");
    m_username = fields.mqttUsername;
    m_password = fields.mqttPassword;
    m_prefix = fields.mqttTopicPrefix.trimmed();
    if (m_prefix.isEmpty())
        m_prefix = QStringLiteral("frigate");
    m_testing = false;
    m_saving = false;
    m_saved = false;
    m_resultText.clear();
    Q_EMIT formChanged();
    Q_EMIT busyChanged();
    Q_EMIT resultTextChanged();
}

void MqttEditorState::setHost(const QString &text)
{
    if (!open() || busy() || m_host == text)
        return;
    m_host = text;
    Q_EMIT formChanged();
}

void MqttEditorState::setPort(const QString &text)
{
    if (!open() || busy() || m_port == text)
        return;
    m_port = text;
    Q_EMIT formChanged();
}

void MqttEditorState::setUsername(const QString &text)
{
    if (!open() || busy() || m_username == text)
        return;
    m_username = text;
    Q_EMIT formChanged();
}

void MqttEditorState::setPassword(const QString &text)
{
    if (!open() || busy() || m_password == text)
        return;
    m_password = text;
    Q_EMIT formChanged();
}

void MqttEditorState::setPrefix(const QString &text)
{
    if (!open() || busy() || m_prefix == text)
        return;
    m_prefix = text;
    Q_EMIT formChanged();
}

void MqttEditorState::setFlags(bool testing, bool saving)
{
    if (m_testing == testing && m_saving == saving)
        return;
    m_testing = testing;
    m_saving = saving;
    Q_EMIT busyChanged();
}

void MqttEditorState::showResult(const QString &text)
{
    m_resultTimer.stop();
    if (!open())
        return;
    m_resultText = text;
    Q_EMIT resultTextChanged();
    m_resultTimer.start();
}

void MqttEditorState::test()
{
    if (!open() || busy())
        return;
    runTest();
}

QCoro::Task<> MqttEditorState::runTest()
{
    const auto life = lifeTicket();
    const quint64 opening = m_opening;
    setFlags(true, false);
    showResult({});
    QString host = m_host.trimmed();
    if (host.isEmpty() && m_settings)
        host = HostInput::inferServerHost(m_settings->currentConfig());
    if (host.isEmpty()) {
        showResult(t("mqttTestFailed") + QStringLiteral("Exception: ") + t("mqttNoHost"));
        setFlags(false, false);
        co_return;
    }
    int port = portOrDefault(m_port);
    if (port < 1 || port > 65535)
        port = 1883;
    const QString clientId =
        kClientIdPrefix + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
    // Credentials go only as a pair; a user name alone connects anonymously.
    auto client =
        std::make_shared<PtzMqttClient>(host, port, clientId, trimmedOrNone(m_username), secretOrNone(m_password));
    // The sheet's own limit decides; the client's would otherwise end the attempt first.
    client->setConnectLimit(kTestLimit + std::chrono::seconds(2));
    const auto error = co_await TimeLimit::run(connectOnce(client), kTestLimit);
    // Whatever the outcome, the test's connection ends here (a pending attempt is cancelled).
    client->dispose();
    if (!life.current() || opening != m_opening || !open())
        co_return;
    if (!error)
        showResult(t("mqttTestTimeout"));
    else if (!error->isEmpty())
        showResult(t("mqttTestFailed") + QStringLiteral("Exception: ") + *error);
    else
        showResult(t("mqttTestOk"));
    setFlags(false, false);
}

std::optional<FrigateServerConfig> MqttEditorState::buildConfig() const
{
    const int port = portOrDefault(m_port);
    if (port < 1 || port > 65535)
        return std::nullopt;
    // Only the MQTT values change: the server part stays as stored, its ports and media port too.
    const auto notifier = services() ? services()->serverConfigNotifier() : nullptr;
    FrigateServerConfig config = notifier && notifier->lastConfig()
        ? *notifier->lastConfig()
        : (m_settings ? m_settings->currentConfig() : FrigateServerConfig::builtInDefault());
    config.mqttHost = trimmedOrNone(m_host);
    config.mqttPort = port;
    config.mqttUsername = trimmedOrNone(m_username);
    config.mqttPassword = secretOrNone(m_password);
    const QString prefix = m_prefix.trimmed();
    config.mqttTopicPrefix = prefix.isEmpty() ? QStringLiteral("frigate") : prefix;
    return config;
}

void MqttEditorState::save()
{
    if (!open() || busy())
        return;
    const auto config = buildConfig();
    if (!config) {
        showMessage(t("mqttInvalidPort"));
        return;
    }
    runSave(*config);
}

QCoro::Task<> MqttEditorState::runSave(FrigateServerConfig config)
{
    const auto life = lifeTicket();
    const quint64 opening = m_opening;
    setFlags(false, true);
    showResult({});
    Log::d(lcState, QStringLiteral("[MQTT Save] doSave begin"));
    const auto notifier = services() ? services()->serverConfigNotifier() : nullptr;
    QString failure;
    if (!notifier) {
        failure = noServerText();
    } else {
        const auto outcome = co_await TimeLimit::run(store(notifier, std::move(config)), kSaveLimit);
        failure = outcome ? *outcome : QStringLiteral("timeout");
    }
    if (!life.current() || opening != m_opening || !open())
        co_return;
    setFlags(false, false);
    if (!failure.isEmpty()) {
        Log::w(lcState, QStringLiteral("[MQTT Save] failed: ") + failure);
        showResult(textFor("settingsEditor.saveFailed") + failure);
        co_return;
    }
    Log::d(lcState, QStringLiteral("[MQTT Save] config saved"));
    m_saved = true;
    Q_EMIT closeRequested();
}

void MqttEditorState::closed(bool accepted)
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_resultTimer.stop();
    // The screen's MQTT fields follow the stored record by themselves.
    if (accepted && m_saved && m_settings)
        runRuntimeRestart();
}

QCoro::Task<> MqttEditorState::runRuntimeRestart()
{
    const auto life = lifeTicket();
    QPointer<AppServices> services = this->services();
    co_await QCoro::sleepFor(kRuntimeDelay);
    Log::d(lcState, QStringLiteral("[MQTT Save] background runtime restart begin"));
    co_await restartNotificationRuntime(services, kRuntimeLimit);
    Log::d(lcState, QStringLiteral("[MQTT Save] background runtime restart done"));
    if (life.current())
        Q_EMIT runtimeRestarted();
}
