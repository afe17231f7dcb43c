/*
 * Opens a single MQTT connection to try out broker settings and reports the result as text, empty
 * on success. connect() creates a fresh MqttClient and suspends until it answers, while dispose()
 * may run during that wait. The two share m_client and m_connectPending to settle which of them
 * deletes the client. test() wraps both with cleaned-up input and an overall time limit.
 */
#include "ptz_mqtt_client.h"

#include "mqttclient.h"
#include "timelimit.h"

#include <QCoroSignal>

#include <memory>

PtzMqttClient::PtzMqttClient(QString host,
    int port,
    QString clientId,
    std::optional<QString> username,
    std::optional<QString> password)
    : m_host(std::move(host))
    , m_port(port)
    , m_clientId(std::move(clientId))
    , m_username(std::move(username))
    , m_password(std::move(password))
{
}

PtzMqttClient::~PtzMqttClient()
{
    dispose();
}

bool PtzMqttClient::isConnected() const
{
    return m_client && m_client->isConnected();
}

QCoro::Task<QString> PtzMqttClient::connect()
{
    if (isConnected())
        co_return QString();
    // Clears away a client left from an earlier attempt that failed or lost its connection, so
    // that each attempt starts with a new one.
    dispose();
    auto *client = new MqttClient;
    m_client = client;
    // Tells dispose() that this coroutine still uses the client and will delete it.
    m_connectPending = true;
    MqttClient::Options options;
    options.host = m_host;
    options.port = m_port;
    options.clientId = m_clientId;
    options.connectLimit = m_connectLimit;
    // Credentials only when both are there; otherwise an anonymous attempt.
    if (m_username && m_password) {
        options.username = m_username;
        options.password = m_password;
    }
    client->connectToBroker(options);
    // Always answered: by the broker, the client's own time limit or dispose().
    const QString error = co_await qCoro(client, &MqttClient::connectFinished);
    m_connectPending = false;
    // dispose() may have run during the wait, so an empty error alone is not enough: the client
    // must still be the current one and still be connected.
    const bool ok = error.isEmpty() && m_client == client && client->isConnected();
    // The client was given up during the wait, and dispose() left its deletion to this point. A
    // failed client that is still current stays in m_client until the next connect() or dispose().
    if (m_client != client) {
        client->disconnectFromBroker();
        client->deleteLater();
    }
    if (ok)
        co_return QString();
    co_return error.isEmpty() ? QStringLiteral("MQTT connect failed") : error;
}

void PtzMqttClient::dispose()
{
    if (!m_client)
        return;
    m_client->disconnectFromBroker();
    // A pending connect() still waits on the client's answer and deletes it itself.
    if (!m_connectPending)
        m_client->deleteLater();
    m_client = nullptr;
}

QCoro::Task<QString> PtzMqttClient::test(QString host,
    int port,
    QString clientId,
    std::optional<QString> username,
    std::optional<QString> password,
    std::chrono::milliseconds limit)
{
    // For example, 0 and 70000 both become 1883, while 65535 is kept.
    if (port < 1 || port > 65535)
        port = 1883;
    // Blank text becomes "none". As connect() sends credentials only in pairs, a user name with a
    // blank password leads to an anonymous attempt.
    auto trimmedOrNone = [](const std::optional<QString> &text) -> std::optional<QString> {
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        return text->trimmed();
    };
    // Shared with the connect task, which may outlive this wait when the limit passes first.
    auto client = std::make_shared<PtzMqttClient>(host.trimmed(),
        port,
        std::move(clientId),
        trimmedOrNone(username),
        trimmedOrNone(password));
    // The pointer is passed as a parameter, not captured: parameters are stored in the coroutine's
    // frame, whereas captures would vanish with the temporary lambda object.
    auto attempt = [](std::shared_ptr<PtzMqttClient> c) -> QCoro::Task<QString> {
        co_return co_await c->connect();
    };
    const std::optional<QString> result = co_await TimeLimit::run(attempt(client), limit);
    // Runs on both outcomes: it closes a connection that succeeded, or gives up an attempt that is
    // still waiting after the limit.
    client->dispose();
    if (!result)
        co_return QStringLiteral("MQTT connect failed: no answer within %1 s").arg(limit.count() / 1000);
    co_return *result;
}
