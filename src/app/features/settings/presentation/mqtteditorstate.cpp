/*
 * Runs the MQTT sheet's test and save as coroutines that report back into the sheet. Both take a
 * life ticket and the number of the current opening before they wait, and drop their result if the
 * sheet has since been closed or opened anew. A test makes one connection with the typed values
 * and stores nothing. A save builds a full record, stores it, marks the sheet saved and asks it to
 * close; closed() then relies on that mark to restart the notification runtime after a short
 * delay.
 */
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

// Blank text becomes no value, so the record and the client can tell "not given" from an empty
// string.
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

// The shared pointer is taken by value so that the client lives as long as this coroutine, even if
// the caller stops waiting at its time limit.
QCoro::Task<QString> connectOnce(std::shared_ptr<PtzMqttClient> client)
{
    co_return co_await client->connect();
}

// "" once stored; "timeout" when the store took longer than its limit; else the store's failure.
QCoro::Task<QString> store(std::shared_ptr<ServerConfigNotifier> notifier, FrigateServerConfig config)
{
    Log::d(lcState, QStringLiteral("[MQTT Save] start"));
    // This 5 second limit lies inside runSave()'s 8 second one, so a slow store normally ends
    // here; both report "timeout".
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
    : SettingsEditorState(parent)
{
}

MqttEditorState::~MqttEditorState() = default;

// Host, port and prefix are trimmed, but user name and password keep their spaces while edited. An
// empty port or prefix is filled with its default, so the sheet shows the value that will be used.
void MqttEditorState::loadFields(const HostInput::Fields &fields)
{
    m_host = fields.mqttHost.trimmed();
    m_port = fields.mqttPort.trimmed();
    if (m_port.isEmpty())
        m_port = QStringLiteral("1883");
    m_username = fields.mqttUsername;
    m_password = fields.mqttPassword;
    m_prefix = fields.mqttTopicPrefix.trimmed();
    if (m_prefix.isEmpty())
        m_prefix = QStringLiteral("frigate");
}

void MqttEditorState::setPrefix(const QString &text)
{
    if (!editable() || m_prefix == text)
        return;
    m_prefix = text;
    Q_EMIT formChanged();
}

void MqttEditorState::test()
{
    if (!editable())
        return;
    runTest();
}

QCoro::Task<> MqttEditorState::runTest()
{
    // The ticket covers destruction of this object; the opening number covers a sheet that was
    // closed and opened again while the object lived on.
    const auto life = lifeTicket();
    const quint64 opening = this->opening();
    setFlags(true, false);
    showResult({});
    QString host = m_host.trimmed();
    // A blank host field falls back to the host inferred from the configured server. Without
    // either, the test ends before any client is made.
    if (host.isEmpty() && settings())
        host = HostInput::inferServerHost(settings()->currentConfig());
    if (host.isEmpty()) {
        showResult(t("mqttTestFailed") + QStringLiteral("Exception: ") + t("mqttNoHost"), true);
        setFlags(false, false);
        co_return;
    }
    // The test falls back to 1883 for a port out of range, so 70000 connects to 1883;
    // buildConfig() gives no record for the same text.
    int port = portOrDefault(m_port);
    if (port < 1 || port > 65535)
        port = 1883;
    // 64 random bits are written as exactly 16 hex digits with leading zeros: 0xab gives
    // 00000000000000ab.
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
    if (!stillOpen(life, opening))
        co_return;
    // No value means the limit ran out, a non-empty string is the connection's error, and an empty
    // string is success.
    if (!error)
        showResult(t("mqttTestTimeout"), true);
    else if (!error->isEmpty())
        showResult(t("mqttTestFailed") + QStringLiteral("Exception: ") + *error, true);
    else
        showResult(t("mqttTestOk"));
    setFlags(false, false);
}

std::optional<FrigateServerConfig> MqttEditorState::buildConfig() const
{
    // Text that is no number counts as 1883 and passes; a number such as 0 or 70000 yields no
    // record.
    const int port = portOrDefault(m_port);
    if (port < 1 || port > 65535)
        return std::nullopt;
    // Only the MQTT values change: the server part stays as stored, its ports and media port too.
    const auto notifier = services() ? services()->serverConfigNotifier() : nullptr;
    // The notifier's last record is preferred, then the settings screen's configuration, then the
    // built-in default.
    FrigateServerConfig config = notifier && notifier->lastConfig()
        ? *notifier->lastConfig()
        : (settings() ? settings()->currentConfig() : FrigateServerConfig::builtInDefault());
    // A blank host is stored as none rather than as the inferred host, so it keeps following the
    // server.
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
    if (!editable())
        return;
    const auto config = buildConfig();
    if (!config) {
        // Said in the sheet: a message of the screen would show behind it.
        showResult(t("mqttInvalidPort"), true);
        return;
    }
    runSave(*config);
}

QCoro::Task<> MqttEditorState::runSave(FrigateServerConfig config)
{
    const auto life = lifeTicket();
    const quint64 opening = this->opening();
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
    // A sheet closed in the meantime gets neither message nor close request, although the record
    // may have been stored.
    if (!stillOpen(life, opening))
        co_return;
    setFlags(false, false);
    if (!failure.isEmpty()) {
        Log::w(lcState, QStringLiteral("[MQTT Save] failed: ") + failure);
        showResult(textFor("settingsEditor.saveFailed") + failure, true);
        co_return;
    }
    Log::d(lcState, QStringLiteral("[MQTT Save] config saved"));
    // The mark must be set before the close request, because closed() reads saved() to decide on
    // the restart.
    setSaved();
    Q_EMIT closeRequested();
}

void MqttEditorState::closed(bool accepted)
{
    // Stops here when endOpening() reports no opening to end, so one opening does not schedule two
    // restarts.
    if (!endOpening())
        return;
    // The screen's MQTT fields follow the stored record by themselves.
    if (accepted && saved() && settings())
        runRuntimeRestart();
}

QCoro::Task<> MqttEditorState::runRuntimeRestart()
{
    // The restart goes on even if this object is destroyed during the delay, so the services are
    // held in a local guarded pointer and the ticket is consulted just before the signal.
    const auto life = lifeTicket();
    QPointer<AppServices> services = this->services();
    co_await QCoro::sleepFor(kRuntimeDelay);
    Log::d(lcState, QStringLiteral("[MQTT Save] background runtime restart begin"));
    co_await restartNotificationRuntime(services, kRuntimeLimit);
    Log::d(lcState, QStringLiteral("[MQTT Save] background runtime restart done"));
    if (life.current())
        Q_EMIT runtimeRestarted();
}
