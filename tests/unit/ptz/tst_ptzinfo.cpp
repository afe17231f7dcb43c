#include "apptexts.h"
#include "ptzinfo.h"
#include "ptzsettings.h"

#include <QJsonDocument>
#include <QtTest>

/// Reading the server's PTZ information, the broker settings and the topic.
class TestPtzInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFeaturesAndPresets_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("features");
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<bool>("hasPT");
        QTest::addColumn<bool>("hasZ");
        QTest::newRow("list with zoom, presets kept as sent")
            << QByteArray(R"({"features":["pt","zoom"],"presets":["home"," gate "]})") << QStringList { "pt", "zoom" }
            << QStringList { "home", " gate " } << true << true;
        QTest::newRow("object keys, zoom text, null pan, true tilt")
            << QByteArray(R"({"features":{"pt":1},"zoom":"z","pan":null,"tilt":true})")
            << QStringList { "pt", "true", "z" } << QStringList {} << true << true;
        QTest::newRow("duplicates, blanks and order")
            << QByteArray(R"({"features":[" zoom-r ","pt","", "pt"],"move":["pt-r"],"presets":[1,"",true]})")
            << QStringList { "pt", "pt-r", "zoom-r" } << QStringList { "1", "", "true" } << true << false;
        QTest::newRow("missing fields") << QByteArray("{}") << QStringList {} << QStringList {} << false << false;
        QTest::newRow("presets not a list") << QByteArray(R"({"presets":"home","features":"pt"})")
                                            << QStringList { "pt" } << QStringList {} << true << false;
    }
    void readsFeaturesAndPresets()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, features);
        QFETCH(QStringList, presets);
        QFETCH(bool, hasPT);
        QFETCH(bool, hasZ);
        const PtzInfo info = PtzInfo::fromJson(QStringLiteral("Front"), QJsonDocument::fromJson(answer).object());
        QCOMPARE(info.cameraName, QStringLiteral("Front"));
        QCOMPARE(info.features, features);
        QCOMPARE(info.presets, presets);
        QCOMPARE(info.hasPT(), hasPT);
        QCOMPARE(info.hasZ(), hasZ);
    }

    void brokerSettingsAndTopic()
    {
        // No configuration: no host, 1883, no login; the topic prefix "frigate".
        QCOMPARE(PtzSettings::read(std::nullopt), MqttSettings {});
        QCOMPARE(PtzSettings::topic(std::nullopt, QStringLiteral("front")), QStringLiteral("frigate/front/ptz"));

        FrigateServerConfig config;
        config.httpBase = QStringLiteral("http://NVR.local:5000/");
        config.mqttPort = 1884;
        QCOMPARE(PtzSettings::read(config).host, QStringLiteral("nvr.local"));
        config.mqttHost = QStringLiteral(" broker ");
        config.mqttUsername = QStringLiteral("u");
        config.mqttPassword = QStringLiteral("p");
        const MqttSettings s = PtzSettings::read(config);
        QCOMPARE(s.host, QStringLiteral("broker"));
        QCOMPARE(s.port, 1884);
        QCOMPARE(s.signature(), QStringLiteral("broker|1884|u|p"));
        // Letter case of the host does not change the signature; the password does.
        MqttSettings upper = s;
        upper.host = QStringLiteral("BROKER ");
        QCOMPARE(upper.signature(), s.signature());
        upper.password = QStringLiteral("q");
        QVERIFY(upper.signature() != s.signature());

        // The host root is the last fallback; a port outside 1..65535 becomes 1883.
        MqttSettings none;
        none.port = 70000;
        const MqttSettings fallback = PtzSettings::effective(none, QStringLiteral("http://10.0.0.5:5000"));
        QCOMPARE(fallback.host, QStringLiteral("10.0.0.5"));
        QCOMPARE(fallback.port, 1883);
        QCOMPARE(PtzSettings::effective(MqttSettings {}, QString()).host, QString());

        config.mqttTopicPrefix = QStringLiteral("  home  ");
        QCOMPARE(PtzSettings::topic(config, QStringLiteral(" cam ")), QStringLiteral("home/ cam /ptz"));
        config.mqttTopicPrefix = QStringLiteral("   ");
        QCOMPARE(PtzSettings::topic(config, QStringLiteral("cam")), QStringLiteral("frigate/cam/ptz"));

        // Preset names go out as UTF-8.
        QCOMPARE(PtzSettings::payload(QStringLiteral("preset_门口")), QByteArray("preset_\xe9\x97\xa8\xe5\x8f\xa3"));
    }

    // The panel has one Chinese form: Traditional Chinese shows the Simplified texts. Only the
    // page's send failure has a Traditional form of its own.
    void panelTextsHaveOneChineseForm()
    {
        using LocaleRules::TextClass;
        for (const QString &key : AppTexts::keys()) {
            if (!key.startsWith(QLatin1String("ptz.")) || key == QLatin1String("ptz.sendFailed"))
                continue;
            QCOMPARE(AppTexts::text(TextClass::ZhHant, key), AppTexts::text(TextClass::ZhHans, key));
        }
        QCOMPARE(AppTexts::text(TextClass::ZhHant, u"ptz.settings"), QStringLiteral("PTZ 设置"));
        QCOMPARE(AppTexts::text(TextClass::En, u"ptz.hintCont"), QStringLiteral("CONT: Hold to move, release to stop"));
        QCOMPARE(AppTexts::text(TextClass::ZhHant, u"ptz.sendFailed"), QStringLiteral("雲台發送失敗："));
        QCOMPARE(AppTexts::text(TextClass::Zh, u"ptz.sendFailed"), QStringLiteral("云台发送失败："));
    }
};

QTEST_GUILESS_MAIN(TestPtzInfo)
#include "tst_ptzinfo.moc"
