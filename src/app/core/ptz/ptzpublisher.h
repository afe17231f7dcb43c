#pragma once

#include "ptzsettings.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class MqttClient;

/// Publishes PTZ commands on one lazily made MQTT connection that is reused while the broker
/// settings stay the same (compared by signature before every command, which costs no traffic).
/// Commands go out strictly in the order they were handed in, and none is dropped: each is either
/// published or reported through sendFailed(). UI thread only.
class PtzPublisher : public QObject
{
    Q_OBJECT

public:
    using SettingsReader = std::function<MqttSettings()>;
    using HostRootReader = std::function<QString()>;

    PtzPublisher(QString clientId, SettingsReader readSettings, HostRootReader hostRoot, QObject *parent = nullptr);
    ~PtzPublisher() override;

    /// Queues `command` for `topic` (fixed now) and returns at once.
    void send(const QString &command, const QString &topic);
    /// Disconnects and drops the commands still waiting; later commands are ignored.
    void dispose();
    /// For an owner that goes away: publishes what was handed in so far (with these readers, which
    /// must not point at the owner), then disposes and deletes itself. Takes no more commands.
    void finishThenDispose(SettingsReader readSettings, HostRootReader hostRoot);

    bool sending() const { return !m_queue.isEmpty(); }
    bool isConnected() const;
    QString clientId() const { return m_clientId; }

Q_SIGNALS:
    /// One per command that could not be published: "Exception: " and the reason.
    void sendFailed(const QString &failure);
    void sendingChanged(bool sending);
    /// A command was handed to the connection.
    void published(const QString &topic, const QString &command);

private:
    struct Pending {
        QString topic;
        QString command;
    };

    void pump();
    void onConnectFinished(MqttClient *attempt, const QString &signature, const QString &error);
    void failAllWaiting(const QString &failure);
    void finishFront();

    QString m_clientId;
    SettingsReader m_readSettings;
    HostRootReader m_hostRoot;
    QList<Pending> m_queue; // the front is the command being published
    QPointer<MqttClient> m_client;
    QString m_signature;
    bool m_connecting = false;
    bool m_disposed = false;
    bool m_pumping = false;
    bool m_finishing = false;
};
