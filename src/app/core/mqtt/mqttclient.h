#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

struct mosquitto;
struct mosquitto_message;
class QSocketNotifier;
class QTimer;

/// One MQTT connection on libmosquitto, run from the Qt event loop: the socket is watched with
/// QSocketNotifier and the keep-alive work runs on a timer, so no loop thread is involved and every
/// callback arrives on the owner's thread. Each connect() makes a fresh connection; the library's own
/// diagnostic logging stays off. Texts this class reports never hold the password.
class MqttClient : public QObject
{
    Q_OBJECT

public:
    enum class State { Disconnected, Connecting, Connected };
    Q_ENUM(State)

    enum class Protocol { V31, V311 };

    struct Options {
        QString host;
        int port = 1883;
        QString clientId;
        /// Sent only when both are present and not empty.
        std::optional<QString> username;
        std::optional<QString> password;
        int keepAliveSeconds = 20;
        Protocol protocol = Protocol::V31;
        /// Gives up a connection attempt that has no answer by then.
        std::chrono::milliseconds connectLimit { 5000 };
    };

    explicit MqttClient(QObject *parent = nullptr);
    ~MqttClient() override;

    /// Starts connecting; connectFinished() follows once, with an empty text on success (also when
    /// disconnectFromBroker() cancels the attempt, unless the client is deleted first).
    void connectToBroker(const Options &options);
    /// Sends DISCONNECT when connected and closes the socket. Never fails; no signal follows.
    void disconnectFromBroker();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    /// "connected", "connecting" or "disconnected", with the last reason when there is one.
    QString stateText() const;

    /// Hands a message to the connection (QoS 0 is written at once when the socket is free).
    /// Returns an empty text, or why it could not.
    QString publish(const QString &topic, const QByteArray &payload, int qos = 0, bool retain = false);
    QString subscribe(const QString &topic, int qos = 0);

Q_SIGNALS:
    void connectFinished(const QString &error);
    /// The broker or the network ended an established connection.
    void connectionLost(const QString &reason);
    void messageReceived(const QString &topic, const QByteArray &payload);

private:
    static void onConnect(mosquitto *, void *self, int rc);
    static void onDisconnect(mosquitto *, void *self, int rc);
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message);

    void start(const Options &options, const QString &address);
    void watchSocket();
    void updateWriteInterest();
    void loopRead();
    void loopWrite();
    void loopMisc();
    void settleConnect(const QString &error);
    void teardown();
    void afterLoopCall(int rc);
    void failSoon(const QString &error);

    mosquitto *m_mosq = nullptr;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer *m_miscTimer = nullptr;
    QTimer *m_connectTimer = nullptr;
    State m_state = State::Disconnected;
    QString m_lastReason;
    quint64 m_attempt = 0;
};
