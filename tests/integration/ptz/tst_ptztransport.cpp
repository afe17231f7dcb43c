/*
 * Tests the path of PTZ commands below the user interface, from the publisher through the MQTT
 * client to a real mosquitto. Most tests start a broker of their own, build a Rig around its
 * settings, send commands and then look in three places: the publisher's signals, a subscriber's
 * payloads and the broker's log. The log is what proves how many connections were made and with
 * which options. Two tests leave the publisher aside and use the client's subscription and the
 * settings screen's connection test directly.
 */
#include "mosquittobroker.h"
#include "mqttclient.h"
#include "ptz_mqtt_client.h"
#include "ptzpublisher.h"
#include "ptzsettings.h"

#include <QCoroTask>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace
{
// Global because a Qt message handler is a plain function and can't carry state. The test that
// uses it clears it first.
QStringList g_logLines;
// captureLog calls this on each message, so it must be set whenever captureLog is installed.
QtMessageHandler g_previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Recorded first and then passed on, so the messages still show up in the test output.
    g_logLines << text;
    g_previousHandler(type, context, text);
}

const QString kTopic = QStringLiteral("frigate/front_door/ptz");

// Reads the port at the time of the call, so start the broker first. Without a login the user name
// and password stay unset, which is not the same as empty ones.
MqttSettings brokerSettings(const MosquittoBroker &broker, bool withLogin = true)
{
    MqttSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port();
    if (withLogin) {
        s.username = QString::fromLatin1(MosquittoBroker::kUser);
        s.password = QString::fromLatin1(MosquittoBroker::kPassword);
    }
    return s;
}

/// A publisher whose settings the test edits between commands.
struct Rig {
    // Read anew through the callback given to the publisher, so an edit here takes effect without
    // rebuilding anything. It stands before publisher, so it is built earlier and destroyed later
    // than the object that reads it.
    MqttSettings settings;
    QStringList failures;
    PtzPublisher publisher;
    // The default client id is made on each call, so two rigs get different ids. The callbacks
    // hold this object's address, so a Rig has to stay where it was built.
    explicit Rig(MqttSettings s, QString clientId = PtzSettings::uniqueClientId())
        : settings(std::move(s))
        , publisher(
              std::move(clientId),
              [this] {
                  return settings;
              },
              [] {
                  return QString();
              })
    {
        // Failures are collected from the first command on, since the connection is made before
        // anything can be sent.
        QObject::connect(&publisher, &PtzPublisher::sendFailed, &publisher, [this](const QString &f) {
            failures << f;
        });
    }
    void send(const QStringList &commands)
    {
        // Only issues the commands and does not wait for them. The whole list goes out before the
        // test's event loop runs again.
        for (const QString &c : commands)
            publisher.send(c, kTopic);
    }
};
} // namespace

// Within each test the broker is declared before the objects that connect to it, so they are
// destroyed first. A fresh broker also means an empty log, so connection counts start from zero.
class TestPtzTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A missing broker is a failure and not a skip, and as it happens in initTestCase no other
        // test runs.
        if (MosquittoBroker::binary().isEmpty())
            QFAIL("mosquitto is not installed (scripts/setup)");
    }

    // MQTT 3.1 with keep-alive 20 and a clean session; commands queued behind the connect, a move
    // and its speed issued together and two STOPs all arrive in issue order.
    void connectsAsMqtt31AndKeepsIssueOrder()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttSubscriber sub;
        // The wildcard catches every topic below frigate/, so a command sent to a wrong topic
        // there would be seen as well.
        QVERIFY(sub.start(broker, QStringLiteral("frigate/#")));

        Rig rig(brokerSettings(broker));
        QVERIFY(rig.publisher.clientId().startsWith(QStringLiteral("veveziz_iva_ptz_")));
        // 23 characters is the limit that MQTT 3.1 sets for a client id. The prefix takes 16 of
        // them, which leaves at most 7 for the part that differs.
        QVERIFY(rig.publisher.clientId().size() <= 23);
        // Created before the first send, so that it also catches the change to true.
        QSignalSpy sending(&rig.publisher, &PtzPublisher::sendingChanged);
        // All issued before the connection exists: they wait behind it.
        rig.send({ QStringLiteral("MOVE_LEFT"),
            QStringLiteral("SPEED_60"),
            QStringLiteral("STOP"),
            QStringLiteral("STOP") });
        // Already true when send returns, before anything has been connected.
        QVERIFY(rig.publisher.sending());
        QTRY_COMPARE(sub.payloads().size(), 4);
        QCOMPARE(sub.payloads(), (QList<QByteArray> { "MOVE_LEFT", "SPEED_60", "STOP", "STOP" }));
        QCOMPARE(sub.lines().first(), QByteArray("frigate/front_door/ptz MOVE_LEFT"));
        QVERIFY(rig.failures.isEmpty());
        QTRY_VERIFY(!rig.publisher.sending());
        // Only the first and last changes are fixed: true when work begins, false when it is done.
        QCOMPARE(sending.first().first().toBool(), true);
        QCOMPARE(sending.last().first().toBool(), false);

        const auto lines = broker.connections(rig.publisher.clientId().toUtf8());
        QCOMPARE(lines.size(), 1);
        // In mosquitto's log p1 stands for MQTT 3.1, c1 for a clean session and k20 for the
        // keep-alive in seconds, followed by the user name.
        QVERIFY2(lines.first().contains("(p1, c1, k20, u'frigate')"), lines.first().constData());
        // The connection is reused for later commands.
        rig.send({ QStringLiteral("preset_门口") });
        QTRY_COMPARE(sub.payloads().size(), 5);
        // A name outside ASCII has to arrive as UTF-8: 7 bytes for "preset_" and 3 for each of the
        // two characters, 13 in all.
        QCOMPARE(sub.payloads().last(), QStringLiteral("门口").toUtf8().prepend("preset_"));
        QCOMPARE(broker.connections(rig.publisher.clientId().toUtf8()).size(), 1);
        // The password never reaches our log lines or the broker's.
        QVERIFY(!broker.log().contains(MosquittoBroker::kPassword));
    }

    // A new password reconnects at the next command; a change of host letter case does not.
    void reconnectsOnlyWhenTheSignatureChanges()
    {
        g_logLines.clear();
        g_previousHandler = qInstallMessageHandler(captureLog);
        // Puts the old handler back even when a failed check returns early. It is declared before
        // the broker and the rig, so what they log while being destroyed still goes through
        // captureLog.
        auto restore = qScopeGuard([] {
            qInstallMessageHandler(g_previousHandler);
        });
        MosquittoBroker broker;
        QVERIFY(broker.start());
        Rig rig(brokerSettings(broker));
        // A host name instead of the numeric address, because the test needs letters whose case
        // can change.
        rig.settings.host = QStringLiteral("localhost");
        const QByteArray id = rig.publisher.clientId().toUtf8();
        QSignalSpy published(&rig.publisher, &PtzPublisher::published);

        rig.send({ QStringLiteral("STOP") });
        QTRY_COMPARE(published.size(), 1);
        // Differs in letter case and by a trailing blank. The connection count stays at 1, so
        // neither counts as a change.
        rig.settings.host = QStringLiteral("LocalHost ");
        rig.send({ QStringLiteral("STOP") });
        QTRY_COMPARE(published.size(), 2);
        QCOMPARE(broker.connections(id).size(), 1);

        rig.settings.password = QStringLiteral("changed");
        rig.send({ QStringLiteral("STOP") });
        // The third command is the one that fails: failures goes to 1 while published stays at 2,
        // so it did not slip out over the old connection.
        QTRY_COMPARE(rig.failures.size(), 1);
        QVERIFY2(rig.failures.first().startsWith(QStringLiteral("Exception: MQTT not connected: ")),
            qPrintable(rig.failures.first()));
        // Cut short so that it matches both "not authorised" and "not authorized".
        QVERIFY2(rig.failures.first().contains(QStringLiteral("not authori")), qPrintable(rig.failures.first()));
        QVERIFY(!rig.failures.first().contains(QStringLiteral("changed")));
        QCOMPARE(published.size(), 2);

        rig.settings.password = QString::fromLatin1(MosquittoBroker::kPassword);
        rig.send({ QStringLiteral("STOP") });
        // The refusal leaves no lasting state behind: with the right password back, the next
        // command connects and goes out.
        QTRY_COMPARE(published.size(), 3);
        // The refused login is not a connection: the first one and the one with the restored password.
        QCOMPARE(broker.connections(id).size(), 2);
        // Our log told of the refusal, and never with a password.
        QVERIFY(!g_logLines.isEmpty());
        for (const QString &line : std::as_const(g_logLines)) {
            QVERIFY2(!line.contains(QStringLiteral("changed")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String(MosquittoBroker::kPassword)), qPrintable(line));
        }
    }

    // A user name without a password connects without credentials.
    void userWithoutPasswordConnectsAnonymously()
    {
        // The broker has to accept clients without a login here, or the connection would be
        // refused whatever the publisher sent.
        MosquittoBroker broker(/*allowAnonymous*/ true);
        QVERIFY(broker.start());
        MqttSettings settings = brokerSettings(broker);
        // Unset rather than empty, while the user name stays in place.
        settings.password = std::nullopt;
        Rig rig(settings);
        QSignalSpy published(&rig.publisher, &PtzPublisher::published);
        rig.send({ QStringLiteral("STOP") });
        QTRY_COMPARE(published.size(), 1);
        QVERIFY(rig.failures.isEmpty());
        const auto lines = broker.connections(rig.publisher.clientId().toUtf8());
        QCOMPARE(lines.size(), 1);
        // The broker logs a user name only if the client gave one, so its absence shows that the
        // name was left out along with the password.
        QVERIFY2(!lines.first().contains("u'frigate'"), lines.first().constData());
    }

    // Two running instances keep their own connections: neither takes over the other's.
    void twoInstancesStayConnectedSideBySide()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        Rig first(brokerSettings(broker));
        Rig second(brokerSettings(broker));
        // This is what the whole test rests on: a broker drops the older of two clients that share
        // an id.
        QVERIFY(first.publisher.clientId() != second.publisher.clientId());
        QSignalSpy firstPublished(&first.publisher, &PtzPublisher::published);
        QSignalSpy secondPublished(&second.publisher, &PtzPublisher::published);
        first.send({ QStringLiteral("STOP") });
        // Waits until the first is connected and has published, so that a takeover by the second
        // would hit a live connection.
        QTRY_COMPARE(firstPublished.size(), 1);
        second.send({ QStringLiteral("STOP") });
        QTRY_COMPARE(secondPublished.size(), 1);
        // The broker would have closed the first had the ids been equal; it still serves both.
        first.send({ QStringLiteral("STOP") });
        QTRY_COMPARE(firstPublished.size(), 2);
        QVERIFY(first.publisher.isConnected());
        QVERIFY(second.publisher.isConnected());
        // Still one connection after its second command, so the first was never dropped and
        // quietly renewed.
        QCOMPARE(broker.connections(first.publisher.clientId().toUtf8()).size(), 1);
        QVERIFY(!broker.log().contains("already connected"));
    }

    // Broker down, wrong credentials, no host: every command reports its own failure and none waits.
    void failuresAreReportedPerCommand_data()
    {
        // Names the case that the test sets up. The other column is a part of the message, looked
        // for with contains.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("broker down") << "down"
                                     << "Exception: MQTT not connected: ";
        QTest::newRow("wrong password") << "password"
                                        << "not authori";
        QTest::newRow("no host") << "nohost"
                                 << "Exception: MQTT host empty";
    }
    void failuresAreReportedPerCommand()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        MosquittoBroker broker;
        // Started in the "down" case too, so that the settings hold a port that was in use and now
        // has nobody listening.
        QVERIFY(broker.start());
        MqttSettings settings = brokerSettings(broker);
        if (situation == QLatin1String("down"))
            broker.stop();
        else if (situation == QLatin1String("password"))
            settings.password = QStringLiteral("wrong");
        else
            settings.host.clear();
        Rig rig(settings);
        rig.send({ QStringLiteral("MOVE_UP"), QStringLiteral("SPEED_60"), QStringLiteral("STOP") });
        // One failure for each of the three commands, although they were issued together and share
        // one connection attempt or error.
        QTRY_COMPARE(rig.failures.size(), 3);
        for (const QString &f : std::as_const(rig.failures))
            QVERIFY2(f.contains(expected), qPrintable(f));
        // Checked without a further wait: once the last failure is in, nothing may still be
        // pending.
        QVERIFY(!rig.publisher.sending());
        // A later press tries again and reports again.
        rig.send({ QStringLiteral("STOP") });
        // 3 + 1 = 4, so an earlier failure neither blocks nor swallows a later command.
        QTRY_COMPARE(rig.failures.size(), 4);
    }

    // The broker restarts while a move is held: the next command connects again and goes out.
    void brokerRestartMidHold()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        Rig rig(brokerSettings(broker));
        QSignalSpy published(&rig.publisher, &PtzPublisher::published);
        rig.send({ QStringLiteral("MOVE_LEFT"), QStringLiteral("SPEED_60") });
        QTRY_COMPARE(published.size(), 2);

        broker.stop();
        // The publisher must have noticed the loss first. A STOP sent before that could go into
        // the dead connection.
        QTRY_VERIFY(!rig.publisher.isConnected());
        // The rig's settings are not touched, so the broker has to come back on the same port for
        // the next command to reach it.
        QVERIFY(broker.start());
        // Subscribed only after the restart, so it sees what is sent from now on. The single STOP
        // shows that the earlier move and speed are not sent again.
        MqttSubscriber sub;
        QVERIFY(sub.start(broker, kTopic));
        rig.send({ QStringLiteral("STOP") });
        QTRY_COMPARE(sub.payloads(), (QList<QByteArray> { "STOP" }));
        QVERIFY(rig.failures.isEmpty());
    }

    // Disposing drops waiting commands and closes the connection; a connect that completes later is closed.
    void disposeWhileConnecting()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        Rig rig(brokerSettings(broker));
        QSignalSpy published(&rig.publisher, &PtzPublisher::published);
        rig.send({ QStringLiteral("STOP") });
        // Called right after send with no event loop turn between them, so the command is still
        // waiting for its connection.
        rig.publisher.dispose();
        const QByteArray id = rig.publisher.clientId().toUtf8();
        // The late connection is closed at once: the broker logs its DISCONNECT or a closed socket.
        QTRY_VERIFY(broker.log().contains("Client " + id + " disconnected")
            || broker.log().contains("Client " + id + " closed"));
        // Checked after the broker has logged the end of this client. The connection did reach the
        // broker, and the waiting STOP was still not sent over it.
        QCOMPARE(published.size(), 0);
        QVERIFY(!rig.publisher.isConnected());
    }

    // The client also subscribes (the notification poller's use): a message published by another
    // client arrives with its topic and bytes.
    void clientSubscribesAndReceives()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        MqttClient client;
        // Both spies exist before connecting, so no early signal is missed.
        QSignalSpy finished(&client, &MqttClient::connectFinished);
        QSignalSpy received(&client, &MqttClient::messageReceived);
        MqttClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = broker.port();
        options.clientId = PtzSettings::uniqueClientId(QStringLiteral("test_events"));
        options.username = QString::fromLatin1(MosquittoBroker::kUser);
        options.password = QString::fromLatin1(MosquittoBroker::kPassword);
        client.connectToBroker(options);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), QString());
        QCOMPARE(client.subscribe(QStringLiteral("frigate/events")), QString());
        // The subscription holds only once the broker has answered it. A message published earlier
        // would not be delivered, as it is not a retained one.
        QTRY_VERIFY(broker.log().contains("Sending SUBACK to " + options.clientId.toUtf8()));

        QProcess pub;
        // Published by a separate program, so the message really passes through the broker from
        // another client.
        pub.start(QStringLiteral("mosquitto_pub"),
            { QStringLiteral("-h"),
                QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"),
                QString::number(broker.port()),
                QStringLiteral("-u"),
                QLatin1String(MosquittoBroker::kUser),
                QStringLiteral("-P"),
                QLatin1String(MosquittoBroker::kPassword),
                QStringLiteral("-t"),
                QStringLiteral("frigate/events"),
                QStringLiteral("-m"),
                QStringLiteral("{\"type\":\"new\"}") });
        // Blocks without running the event loop, so the message is picked up during the wait on
        // the next line.
        QVERIFY(pub.waitForFinished(10000));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().at(0).toString(), QStringLiteral("frigate/events"));
        QCOMPARE(received.first().at(1).toByteArray(), QByteArray(R"({"type":"new"})"));

        // The broker going away is reported once; the client is then disconnected.
        QSignalSpy lost(&client, &MqttClient::connectionLost);
        broker.stop();
        // One signal for one loss, however the socket reports its end.
        QTRY_COMPARE(lost.size(), 1);
        QVERIFY(!client.isConnected());
        // Publishing while disconnected returns an error text at once instead of keeping the
        // message for later.
        QVERIFY(!client.publish(QStringLiteral("x"), "y").isEmpty());
    }

    // The settings screen's connection test.
    void settingsTestClient()
    {
        MosquittoBroker broker;
        QVERIFY(broker.start());
        // The host, user name and password carry stray blanks, and the login still works, so they
        // are trimmed before use. The result is an error text, empty on success.
        const QString ok = QCoro::waitFor(PtzMqttClient::test(QStringLiteral(" 127.0.0.1 "),
            broker.port(),
            QStringLiteral("veveziz_iva_settings_test"),
            QStringLiteral("frigate "),
            QStringLiteral(" s3cret")));
        QVERIFY2(ok.isEmpty(), qPrintable(ok));
        const QString refused = QCoro::waitFor(PtzMqttClient::test(QStringLiteral("127.0.0.1"),
            broker.port(),
            QStringLiteral("veveziz_iva_settings_test"),
            QStringLiteral("frigate"),
            QStringLiteral("nope")));
        // The same broker and user as before with only the password wrong, so the refusal is due
        // to the password.
        QVERIFY2(refused.contains(QStringLiteral("not authori")), qPrintable(refused));
        broker.stop();
        // With no login given and nobody listening, the test must still come back with an answer
        // and not hang.
        const QString down = QCoro::waitFor(PtzMqttClient::test(QStringLiteral("127.0.0.1"),
            broker.port(),
            QStringLiteral("veveziz_iva_settings_test"),
            std::nullopt,
            std::nullopt));
        // Asks only for some text, as its wording is not part of the check.
        QVERIFY(!down.isEmpty());
    }
};

// No windows are involved, so a core application with its event loop is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestPtzTransport)
#include "tst_ptztransport.moc"
