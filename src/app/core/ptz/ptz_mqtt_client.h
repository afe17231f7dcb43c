#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class MqttClient;

/// A connect-and-disconnect MQTT client for trying broker settings (the settings screen's connection
/// test). Independent of the PTZ publisher: each instance makes its own connection.
class PtzMqttClient
{
public:
    PtzMqttClient(QString host,
        int port,
        QString clientId,
        std::optional<QString> username = std::nullopt,
        std::optional<QString> password = std::nullopt);
    ~PtzMqttClient();
    PtzMqttClient(const PtzMqttClient &) = delete;
    PtzMqttClient &operator=(const PtzMqttClient &) = delete;

    /// Connects once; an empty text when connected, else "MQTT connect failed" or the client's error.
    QCoro::Task<QString> connect();
    /// Disconnects when a connection exists. Never fails. Keep the instance until a running
    /// connect() has finished (test() does).
    void dispose();
    bool isConnected() const;
    /// How long one connect() waits for the broker before it fails on its own (5 s by default).
    void setConnectLimit(std::chrono::milliseconds limit) { m_connectLimit = limit; }

    /// The settings screen's test: connects with the entered settings (port 1883 when outside
    /// 1..65535, empty user name or password left out), waits at most `limit`, then disposes.
    /// An empty text means the broker took the connection.
    static QCoro::Task<QString> test(QString host,
        int port,
        QString clientId,
        std::optional<QString> username,
        std::optional<QString> password,
        std::chrono::milliseconds limit = std::chrono::seconds(8));

private:
    QString m_host;
    int m_port;
    QString m_clientId;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    QPointer<MqttClient> m_client;
    bool m_connectPending = false;
    std::chrono::milliseconds m_connectLimit { 5000 };
};
