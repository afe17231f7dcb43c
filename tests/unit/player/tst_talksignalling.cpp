#include "talksignalling.h"

#include <QtTest>

/// The relay signalling that needs no socket: the proposed stream, the addresses and their order,
/// and the message form.
class TestTalkSignalling : public QObject
{
    Q_OBJECT

    static QStringList texts(const QList<QUrl> &urls)
    {
        QStringList out;
        for (const QUrl &u : urls)
            out << u.toString(QUrl::FullyEncoded);
        return out;
    }

private Q_SLOTS:
    void proposesTheTalkStream_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected"); // empty = no proposal

        const QStringList plain { QStringLiteral("front_door"), QStringLiteral("front_door_twoway") };
        QTest::newRow("twoway beats the base") << plain << "front_door"
                                               << "front_door_twoway";
        QTest::newRow("order of suffixes")
            << QStringList { QStringLiteral("door_talk"), QStringLiteral("door_2way"), QStringLiteral("door_two_way") }
            << "door"
            << "door_two_way";
        QTest::newRow("letter case, as listed")
            << QStringList { QStringLiteral("FRONT_DOOR_TALK"), QStringLiteral("garage") } << "front_door"
            << "FRONT_DOOR_TALK";
        QTest::newRow("base alone") << QStringList { QStringLiteral("Yard") } << "yard"
                                    << "Yard";
        QTest::newRow("nothing matches") << QStringList { QStringLiteral("garage_twoway") } << "yard"
                                         << "";
        QTest::newRow("no base") << plain << "  "
                                 << "";
        QTest::newRow("a prefix is no match") << QStringList { QStringLiteral("front_door_twoway2") } << "front_door"
                                              << "";
    }
    void proposesTheTalkStream()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const auto pick = TalkSignalling::pickStreamName(names, base);
        QCOMPARE(pick.value_or(QString()), expected);
    }

    void fallbackName()
    {
        QCOMPARE(TalkSignalling::fallbackStreamName(QStringLiteral(" front "), QStringLiteral("Front")),
            QStringLiteral("front"));
        QCOMPARE(TalkSignalling::fallbackStreamName(QStringLiteral("  "), QStringLiteral(" Porch ")),
            QStringLiteral("Porch"));
    }

    void addressOrder_data()
    {
        QTest::addColumn<QString>("httpBase");
        QTest::addColumn<QString>("httpsBase");
        QTest::addColumn<bool>("preferHttps");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("IPv4 over http: relay port first") << "http://192.168.1.20:5000"
                                                          << "" << false
                                                          << QStringList { "ws://192.168.1.20:1984/api/ws?src=door",
                                                                 "ws://192.168.1.20:5000/api/go2rtc/ws?src=door",
                                                                 "ws://192.168.1.20:5000/api/ws?src=door" };
        QTest::newRow("https name") << ""
                                    << "https://nvr.example.com:8971" << true
                                    << QStringList { "wss://nvr.example.com:8971/api/go2rtc/ws?src=door",
                                           "wss://nvr.example.com:8971/api/ws?src=door",
                                           "wss://nvr.example.com:1984/api/ws?src=door" };
        QTest::newRow(".local over http is local") << "http://frigate.local:5000"
                                                   << "" << false
                                                   << QStringList { "ws://frigate.local:1984/api/ws?src=door",
                                                          "ws://frigate.local:5000/api/go2rtc/ws?src=door",
                                                          "ws://frigate.local:5000/api/ws?src=door" };
        QTest::newRow("IPv4 over https keeps the server first")
            << ""
            << "https://10.0.0.5:8971" << true
            << QStringList { "wss://10.0.0.5:8971/api/go2rtc/ws?src=door",
                   "wss://10.0.0.5:8971/api/ws?src=door",
                   "wss://10.0.0.5:1984/api/ws?src=door" };
        QTest::newRow("no base") << ""
                                 << "" << false << QStringList { "ws://127.0.0.1:1984/api/ws?src=door" };
        QTest::newRow("path prefix and no port") << "http://nvr.example.com/nvr/"
                                                 << "" << false
                                                 << QStringList { "ws://nvr.example.com/nvr/api/go2rtc/ws?src=door",
                                                        "ws://nvr.example.com/nvr/api/ws?src=door",
                                                        "ws://nvr.example.com:1984/api/ws?src=door" };
        QTest::newRow("relay port itself: repeats removed")
            << "http://10.0.0.5:1984"
            << "" << false
            << QStringList { "ws://10.0.0.5:1984/api/ws?src=door", "ws://10.0.0.5:1984/api/go2rtc/ws?src=door" };
    }
    void addressOrder()
    {
        QFETCH(QString, httpBase);
        QFETCH(QString, httpsBase);
        QFETCH(bool, preferHttps);
        QFETCH(QStringList, expected);
        FrigateServerConfig config;
        config.httpBase = httpBase;
        config.httpsBase = httpsBase;
        config.preferHttps = preferHttps;
        QCOMPARE(texts(TalkSignalling::webSocketUris(config, QStringLiteral("door"))), expected);
    }

    void addressesCarryNoUserInformation()
    {
        FrigateServerConfig config;
        config.httpBase = QStringLiteral("http://admin:secret@10.0.0.5:5000");
        for (const QUrl &u : TalkSignalling::webSocketUris(config, QStringLiteral("door")))
            QVERIFY2(!TalkSignalling::displayAddress(u).contains(QLatin1String("secret")), qPrintable(u.toString()));
    }

    void joinsPaths()
    {
        QCOMPARE(TalkSignalling::joinWsPath(QStringLiteral("/nvr/"), QStringLiteral("/api/go2rtc/ws")),
            QStringLiteral("/nvr/api/go2rtc/ws"));
        QCOMPARE(TalkSignalling::joinWsPath(QStringLiteral("/"), QStringLiteral("api/ws")), QStringLiteral("/api/ws"));
        QCOMPARE(TalkSignalling::joinWsPath(QString(), QStringLiteral("//api/ws")), QStringLiteral("/api/ws"));
    }

    void messages()
    {
        QCOMPARE(TalkSignalling::encode(QStringLiteral("webrtc/offer"), QStringLiteral("v=0\r\n")),
            QByteArray(R"({"type":"webrtc/offer","value":"v=0\r\n"})"));
        bool invalid = false;
        QVERIFY(!TalkSignalling::decode("}{", &invalid));
        QVERIFY(invalid);
        QVERIFY(!TalkSignalling::decode("[1]", &invalid));
        QVERIFY(!invalid);
        const auto m = TalkSignalling::decode(R"({"value":"candidate:1 1 UDP 1 127.0.0.1 9 typ host"})");
        QVERIFY(m);
        QCOMPARE(m->type, QString());
        QVERIFY(m->value.startsWith(QLatin1String("candidate:")));
    }
};

QTEST_GUILESS_MAIN(TestTalkSignalling)
#include "tst_talksignalling.moc"
