/*
 * Runs one MQTT connection at a time on libmosquitto from the Qt event loop. connectToBroker()
 * finds an address and start() creates the library client; socket notifiers and a one-second timer
 * then call the library's loop functions, which in turn run the static callbacks. m_state decides
 * how each result is treated, and signals are queued so that no receiver runs inside a library
 * call. m_attempt numbers the attempts, so that a late result of an older one is dropped.
 */
#include "mqttclient.h"

#include "mosquittoapi.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace
{
// Only called while a client exists, so after start() has loaded the library.
const MosquittoApi &api()
{
    return *MosquittoApi::get();
}

QString errorText(int rc)
{
    // This code says only that a system call failed; the cause itself is in errno.
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(api().strerror(rc));
}
} // namespace

MqttClient::MqttClient(QObject *parent)
    : QObject(parent)
{
}

MqttClient::~MqttClient()
{
    disconnectFromBroker();
}

QString MqttClient::stateText() const
{
    switch (m_state) {
    case State::Connected:
        return QStringLiteral("connected");
    case State::Connecting:
        return QStringLiteral("connecting");
    case State::Disconnected:
        break;
    }
    return m_lastReason.isEmpty() ? QStringLiteral("disconnected")
                                  : QStringLiteral("disconnected (%1)").arg(m_lastReason);
}

void MqttClient::connectToBroker(const Options &options)
{
    // The old timers, notifiers and library client must go before new ones take over their
    // members. Raising m_attempt next makes a lookup still pending from an earlier call return
    // early.
    teardown();
    const quint64 attempt = ++m_attempt;
    m_lastReason.clear();
    m_state = State::Connecting;
    // The limit covers the name lookup as well as the broker's answer.
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_state == State::Connecting) {
            settleConnect(QStringLiteral("connection timed out"));
            teardown();
        }
    });
    m_connectTimer->start(options.connectLimit);

    // The library resolves names with a blocking call: look the name up here without blocking
    // the event loop, and hand it an address.
    QHostAddress literal;
    // A numeric address needs no lookup. An empty host skips it too and is passed on as it is.
    if (literal.setAddress(options.host.trimmed()) || options.host.trimmed().isEmpty()) {
        start(options, options.host.trimmed());
        return;
    }
    QHostInfo::lookupHost(options.host.trimmed(), this, [this, attempt, options](const QHostInfo &info) {
        // Both checks are needed: a timeout leaves m_attempt unchanged and only moves m_state out
        // of Connecting, while a new connectToBroker() sets Connecting again under another number.
        if (attempt != m_attempt || m_state != State::Connecting)
            return;
        const auto addresses = info.addresses();
        if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
            failSoon(info.errorString().isEmpty() ? QStringLiteral("host not found") : info.errorString());
            return;
        }
        // IPv4 first: brokers usually listen there, as the library's own resolver tries it first.
        QHostAddress chosen = addresses.first();
        for (const QHostAddress &address : addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = address;
                break;
            }
        }
        start(options, chosen.toString());
    });
}

void MqttClient::start(const Options &options, const QString &address)
{
    if (!MosquittoApi::get()) {
        failSoon(QStringLiteral("cannot load the MQTT library"));
        return;
    }
    const QByteArray id = options.clientId.toUtf8();
    // A null id lets the library generate one, which it allows only with the clean session
    // requested here. The last argument comes back as self in the callbacks.
    m_mosq = api().create(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!m_mosq) {
        failSoon(QStringLiteral("cannot create an MQTT client"));
        return;
    }
    api().intOption(m_mosq,
        MOSQ_OPT_PROTOCOL_VERSION,
        options.protocol == Protocol::V31 ? MQTT_PROTOCOL_V31 : MQTT_PROTOCOL_V311);
    if (options.username && options.password && !options.username->isEmpty() && !options.password->isEmpty())
        api().usernamePwSet(m_mosq, options.username->toUtf8().constData(), options.password->toUtf8().constData());
    api().connectCallbackSet(m_mosq, &MqttClient::onConnect);
    api().disconnectCallbackSet(m_mosq, &MqttClient::onDisconnect);
    api().messageCallbackSet(m_mosq, &MqttClient::onMessage);

    // Success means only that the attempt is under way; the broker's answer arrives later through
    // onConnect().
    const int rc = api().connectAsync(m_mosq, address.toUtf8().constData(), options.port, options.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        failSoon(errorText(rc));
        return;
    }
    watchSocket();
}

// m_state stays Connecting until the queued call runs. If the connect timer fires first,
// settleConnect() ignores this second outcome and the repeated teardown() finds nothing left to
// release.
void MqttClient::failSoon(const QString &error)
{
    // Reported from the event loop so that every caller sees the same asynchronous order.
    const quint64 attempt = m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, error] {
            if (attempt != m_attempt)
                return;
            settleConnect(error);
            teardown();
        },
        Qt::QueuedConnection);
}

void MqttClient::watchSocket()
{
    const int fd = api().socket(m_mosq);
    // Without a descriptor there is nothing to watch, and the connect timer ends the attempt.
    if (fd < 0)
        return;
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MqttClient::loopRead);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MqttClient::loopWrite);
    updateWriteInterest();
    // Keep-alive pings and the broker's silence are checked here.
    m_miscTimer = new QTimer(this);
    connect(m_miscTimer, &QTimer::timeout, this, &MqttClient::loopMisc);
    m_miscTimer->start(1000);
}

// A socket is writable nearly all the time, so a write notifier left enabled would keep waking the
// event loop. It is on only while the library has data waiting, and is set again after calls that
// may change that.
void MqttClient::updateWriteInterest()
{
    if (m_writeNotifier && m_mosq)
        m_writeNotifier->setEnabled(api().wantWrite(m_mosq));
}

void MqttClient::loopRead()
{
    // Callbacks run inside the library call, so m_state may already be different when
    // afterLoopCall() examines it.
    if (m_mosq)
        afterLoopCall(api().loopRead(m_mosq, 1));
}

void MqttClient::loopWrite()
{
    if (m_mosq)
        afterLoopCall(api().loopWrite(m_mosq, 1));
}

void MqttClient::loopMisc()
{
    if (m_mosq)
        afterLoopCall(api().loopMisc(m_mosq));
}

// Finishes a lost connection once the library has returned. Either a callback has already set
// Disconnected, or an error code arrives while the state is still live and is recorded here. Both
// cases reach teardown(), which destroys m_mosq and therefore must not run from within a callback.
void MqttClient::afterLoopCall(int rc)
{
    if (!m_mosq)
        return;
    if (rc != MOSQ_ERR_SUCCESS && m_state != State::Disconnected) {
        // The library closed the socket without telling through its callback.
        const QString reason = errorText(rc);
        if (m_state == State::Connecting) {
            settleConnect(reason);
        } else {
            m_state = State::Disconnected;
            m_lastReason = reason;
            // Queued so that teardown() below is done before a receiver hears of the loss and
            // perhaps reconnects.
            QMetaObject::invokeMethod(
                this,
                [this, reason] {
                    Q_EMIT connectionLost(reason);
                },
                Qt::QueuedConnection);
        }
    }
    if (m_state == State::Disconnected) {
        teardown();
        return;
    }
    updateWriteInterest();
}

void MqttClient::onConnect(mosquitto *, void *self, int rc)
{
    auto *client = static_cast<MqttClient *>(self);
    if (client->m_state != State::Connecting)
        return;
    // Here rc is the broker's connect answer, not a library error code, hence connackString()
    // instead of errorText(). After a refusal, afterLoopCall() does the teardown.
    if (rc == 0)
        client->settleConnect(QString());
    else
        client->settleConnect(QString::fromUtf8(api().connackString(rc)));
}

// Only records the end and queues the signal, since the library is still using m_mosq while this
// runs; afterLoopCall() releases it afterwards.
void MqttClient::onDisconnect(mosquitto *, void *self, int rc)
{
    auto *client = static_cast<MqttClient *>(self);
    // libmosquitto has closed the descriptor already: stop watching it before the loop polls again.
    if (client->m_readNotifier)
        client->m_readNotifier->setEnabled(false);
    if (client->m_writeNotifier)
        client->m_writeNotifier->setEnabled(false);
    const QString reason = rc == 0 ? QStringLiteral("closed") : errorText(rc);
    if (client->m_state == State::Connecting) {
        client->settleConnect(reason);
    } else if (client->m_state == State::Connected) {
        client->m_state = State::Disconnected;
        client->m_lastReason = reason;
        QMetaObject::invokeMethod(
            client,
            [client, reason] {
                Q_EMIT client->connectionLost(reason);
            },
            Qt::QueuedConnection);
    }
}

void MqttClient::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *client = static_cast<MqttClient *>(self);
    // The message belongs to the library and is valid only during the callback, so topic and
    // payload are copied before the signal is queued.
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    QMetaObject::invokeMethod(
        client,
        [client, topic, payload] {
            Q_EMIT client->messageReceived(topic, payload);
        },
        Qt::QueuedConnection);
}

// Settles an attempt once: the first outcome moves m_state out of Connecting and later ones return
// at the check. It leaves m_mosq alone because it can run inside a library callback, so the
// teardown is left to others.
void MqttClient::settleConnect(const QString &error)
{
    if (m_state != State::Connecting)
        return;
    if (m_connectTimer)
        m_connectTimer->stop();
    if (error.isEmpty()) {
        m_state = State::Connected;
    } else {
        m_state = State::Disconnected;
        m_lastReason = error;
        if (m_readNotifier)
            m_readNotifier->setEnabled(false);
        if (m_writeNotifier)
            m_writeNotifier->setEnabled(false);
    }
    // Emitted from the event loop: a receiver may publish, reconnect or delete this client.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            Q_EMIT connectFinished(error);
        },
        Qt::QueuedConnection);
}

void MqttClient::disconnectFromBroker()
{
    if (m_mosq && m_state == State::Connected)
        api().disconnect(m_mosq); // written at once: no loop thread holds the socket
    // Has to come before m_state is overwritten, since settleConnect() acts only while Connecting
    // and the caller is still owed connectFinished().
    if (m_state == State::Connecting)
        settleConnect(QStringLiteral("disconnected"));
    m_state = State::Disconnected;
    ++m_attempt;
    teardown();
}

// Releases everything tied to the connection but leaves m_state to the callers. The Qt objects go
// through deleteLater() because this may run in a slot of one of them, such as loopRead() called
// by the read notifier. Clearing the pointers makes a repeated call harmless.
void MqttClient::teardown()
{
    for (QSocketNotifier *notifier : { m_readNotifier, m_writeNotifier }) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    for (QTimer *timer : { m_miscTimer, m_connectTimer }) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
    m_miscTimer = nullptr;
    m_connectTimer = nullptr;
    if (m_mosq) {
        api().destroy(m_mosq);
        m_mosq = nullptr;
    }
}

QString MqttClient::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!m_mosq || m_state != State::Connected)
        return stateText();
    const int rc = api().publish(m_mosq,
        nullptr,
        topic.toUtf8().constData(),
        static_cast<int>(payload.size()),
        payload.constData(),
        qos,
        retain);
    // If the socket could not take everything, this enables the write notifier so that loopWrite()
    // sends the rest.
    updateWriteInterest();
    return rc == MOSQ_ERR_SUCCESS ? QString() : errorText(rc);
}

// An empty result means the request was handed over, not that the broker granted it. As start()
// asks for a clean session, subscriptions must be made again after each new connection.
QString MqttClient::subscribe(const QString &topic, int qos)
{
    if (!m_mosq || m_state != State::Connected)
        return stateText();
    const int rc = api().subscribe(m_mosq, nullptr, topic.toUtf8().constData(), qos);
    updateWriteInterest();
    return rc == MOSQ_ERR_SUCCESS ? QString() : errorText(rc);
}
