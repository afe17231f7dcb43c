/*
 * Sends queued commands over one MQTT connection and reports results by signal. send() appends to
 * the queue and starts pump(), which publishes from the front while the connection is up and
 * matches the current settings. Otherwise pump() starts an attempt and returns, and
 * onConnectFinished() either resumes it or fails the whole queue. m_pumping and m_connecting keep
 * a second loop or attempt from starting, and m_finishing lets the queue run out before the object
 * deletes itself.
 */
#include "ptzpublisher.h"

#include "log.h"
#include "mqttclient.h"

PtzPublisher::PtzPublisher(QString clientId, SettingsReader readSettings, HostRootReader hostRoot, QObject *parent)
    : QObject(parent)
    , m_clientId(std::move(clientId))
    , m_readSettings(std::move(readSettings))
    , m_hostRoot(std::move(hostRoot))
{
}

PtzPublisher::~PtzPublisher()
{
    dispose();
}

bool PtzPublisher::isConnected() const
{
    return m_client && m_client->isConnected();
}

void PtzPublisher::send(const QString &command, const QString &topic)
{
    if (m_disposed || m_finishing)
        return;
    const bool wasIdle = m_queue.isEmpty();
    m_queue.append({ topic, command });
    if (wasIdle)
        Q_EMIT sendingChanged(true);
    pump();
}

// Runs once, since the destructor calls it again after finishFront() may have done so. An attempt
// still under way is not in m_client yet; onConnectFinished() closes that one.
void PtzPublisher::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_queue.clear();
    if (m_client) {
        m_client->disconnectFromBroker();
        m_client->deleteLater();
    }
    m_client = nullptr;
    m_signature.clear();
}

void PtzPublisher::finishThenDispose(SettingsReader readSettings, HostRootReader hostRoot)
{
    m_readSettings = std::move(readSettings);
    m_hostRoot = std::move(hostRoot);
    m_finishing = true;
    // With nothing queued, no finishFront() call would follow to end the object, so it ends here.
    if (m_queue.isEmpty()) {
        dispose();
        deleteLater();
    }
}

// Removes the entry before its result is signalled, so sending() is already right in the slots.
// deleteLater() only schedules the deletion, which lets the callers still emit the last command's
// result afterwards.
void PtzPublisher::finishFront()
{
    m_queue.removeFirst();
    if (!m_queue.isEmpty())
        return;
    Q_EMIT sendingChanged(false);
    if (m_finishing) {
        dispose();
        deleteLater();
    }
}

void PtzPublisher::failAllWaiting(const QString &failure)
{
    // The attempt these commands waited for has failed: each reports it, none waits for another one.
    while (!m_queue.isEmpty()) {
        finishFront();
        Q_EMIT sendFailed(failure);
        if (m_disposed)
            return;
    }
}

void PtzPublisher::pump()
{
    // A slot that calls send() during the loop ends up here; its command is already queued and the
    // running loop takes it.
    if (m_pumping || m_connecting || m_disposed)
        return;
    m_pumping = true;
    while (!m_queue.isEmpty() && !m_disposed) {
        // Read anew for every command, so a settings change takes effect from the next one.
        const MqttSettings settings = PtzSettings::effective(m_readSettings(), m_hostRoot ? m_hostRoot() : QString());
        const QString signature = settings.signature();

        if (m_client && m_client->isConnected() && m_signature == signature) {
            // A copy, because finishFront() removes the entry while its topic and command are
            // still needed.
            const Pending next = m_queue.first();
            const QString error = m_client->publish(next.topic, PtzSettings::payload(next.command));
            finishFront();
            if (error.isEmpty())
                Q_EMIT published(next.topic, next.command);
            else
                Q_EMIT sendFailed(QStringLiteral("Exception: MQTT not connected: ") + error);
            continue;
        }

        // Settings changed or the connection is gone: close it and connect anew.
        if (m_client) {
            m_client->disconnectFromBroker();
            m_client->deleteLater();
            m_client = nullptr;
            m_signature.clear();
        }
        if (settings.host.isEmpty()) {
            finishFront();
            Q_EMIT sendFailed(QStringLiteral("Exception: MQTT host empty"));
            continue;
        }

        // The queue is left as it is: the front command goes out when onConnectFinished() calls
        // pump() again.
        m_connecting = true;
        auto *attempt = new MqttClient(this);
        connect(attempt, &MqttClient::connectFinished, this, [this, attempt, signature](const QString &error) {
            onConnectFinished(attempt, signature, error);
        });
        MqttClient::Options options;
        options.host = settings.host;
        options.port = settings.port;
        options.clientId = m_clientId;
        if (settings.username)
            options.username = settings.username->trimmed();
        // The password as stored: edge blanks may be part of it.
        if (settings.password)
            options.password = *settings.password;
        attempt->connectToBroker(options);
        break;
    }
    m_pumping = false;
}

void PtzPublisher::onConnectFinished(MqttClient *attempt, const QString &signature, const QString &error)
{
    m_connecting = false;
    if (m_disposed) {
        // A connection that completes after dispose is closed at once.
        attempt->disconnectFromBroker();
        attempt->deleteLater();
        return;
    }
    if (!error.isEmpty()) {
        Log::w(lcNetwork, QStringLiteral("PTZ broker connection failed: ") + error);
        // Deferred deletion keeps the attempt alive for stateText() below. m_client stays null, so
        // the next send() starts a new attempt.
        attempt->deleteLater();
        failAllWaiting(QStringLiteral("Exception: MQTT not connected: ") + attempt->stateText());
        return;
    }
    m_client = attempt;
    m_signature = signature;
    pump();
}
