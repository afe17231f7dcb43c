/*
 * Checks how a server configuration is read from stored JSON, written back and used to build
 * addresses. The conversion table sends one JSON text per row through fromJson and reads a single
 * member back as text, so strings, flags and ports share one table. Further tests pin the error
 * kinds for unusable text, the exact stored form without passwords, the login header and the
 * copying of settings. The last group covers the base address, the rewriting of media URLs onto it
 * and the test for IP-like hosts. Each test builds its own configuration, so no state passes
 * between them.
 */
#include "frigateserverconfig.h"

#include <QJsonDocument>
#include <QtTest>

namespace
{

// Turns the named member into text for the conversion table. An empty optional becomes "<absent>",
// which keeps it apart from a stored empty string. A mistyped name returns "<unknown field>" and
// so fails the comparison instead of matching by accident.
QString field(const FrigateServerConfig &c, const QString &name)
{
    const auto opt = [](const std::optional<QString> &v) {
        return v ? *v : QStringLiteral("<absent>");
    };
    if (name == QLatin1String("httpBase"))
        return c.httpBase;
    if (name == QLatin1String("httpsBase"))
        return c.httpsBase;
    if (name == QLatin1String("preferHttps"))
        return c.preferHttps ? QStringLiteral("true") : QStringLiteral("false");
    if (name == QLatin1String("username"))
        return opt(c.username);
    if (name == QLatin1String("password"))
        return opt(c.password);
    if (name == QLatin1String("mediaPort"))
        return c.mediaPort ? QString::number(*c.mediaPort) : QStringLiteral("<absent>");
    if (name == QLatin1String("mqttPort"))
        return QString::number(c.mqttPort);
    if (name == QLatin1String("mqttHost"))
        return opt(c.mqttHost);
    if (name == QLatin1String("mqttUsername"))
        return opt(c.mqttUsername);
    if (name == QLatin1String("mqttPassword"))
        return opt(c.mqttPassword);
    if (name == QLatin1String("mqttTopicPrefix"))
        return c.mqttTopicPrefix;
    return QStringLiteral("<unknown field>");
}

// Sets the http address alone; the rewrite tests rely on the other members keeping their initial
// values, preferHttps among them.
FrigateServerConfig withBase(const QString &httpBase)
{
    FrigateServerConfig c;
    c.httpBase = httpBase;
    return c;
}

} // namespace

class TestFrigateServerConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row checks one member, so a failure points to a single conversion rule. The rules
    // differ between members that look alike, notably the two ports and the two user names.
    void conversions_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString defHttp = FrigateServerConfig::defaultHttpBase();
        QTest::newRow("empty object: default http base") << "{}"
                                                         << "httpBase" << defHttp;
        QTest::newRow("empty object: default https base") << "{}"
                                                          << "httpsBase" << FrigateServerConfig::defaultHttpsBase();
        QTest::newRow("empty object: mqtt port") << "{}"
                                                 << "mqttPort"
                                                 << "1883";
        QTest::newRow("empty object: prefix") << "{}"
                                              << "mqttTopicPrefix"
                                              << "frigate";
        // A null is treated like a missing key, whereas a value of the wrong type is an error, as
        // the number base in badStoredText_data shows.
        QTest::newRow("null base") << R"({"httpBase":null})"
                                   << "httpBase" << defHttp;
        QTest::newRow("mqttPort text") << R"({"mqttPort":"1884"})"
                                       << "mqttPort"
                                       << "1884";
        // The fraction is cut off, not rounded: rounding 1883.9 would give 1884.
        QTest::newRow("mqttPort fraction") << R"({"mqttPort":1883.9})"
                                           << "mqttPort"
                                           << "1883";
        // Text that is no number falls back to the default port. That differs from a number out of
        // range, which is moved to the nearest limit.
        QTest::newRow("mqttPort garbage") << R"({"mqttPort":"abc"})"
                                          << "mqttPort"
                                          << "1883";
        // The port is held within 1 to 65535, so 0 and -3 both become 1 and 70000 becomes 65535.
        QTest::newRow("mqttPort zero") << R"({"mqttPort":0})"
                                       << "mqttPort"
                                       << "1";
        QTest::newRow("mqttPort negative") << R"({"mqttPort":-3})"
                                           << "mqttPort"
                                           << "1";
        QTest::newRow("mqttPort too big") << R"({"mqttPort":70000})"
                                          << "mqttPort"
                                          << "65535";
        // The media port is optional, so zero and negative values mean that none is set. They are
        // not raised to 1 as the MQTT port is. The upper limit of 65535 applies to both.
        QTest::newRow("mediaPort zero") << R"({"mediaPort":0})"
                                        << "mediaPort"
                                        << "<absent>";
        QTest::newRow("mediaPort negative") << R"({"mediaPort":-5})"
                                            << "mediaPort"
                                            << "<absent>";
        QTest::newRow("mediaPort garbage") << R"({"mediaPort":"abc"})"
                                           << "mediaPort"
                                           << "<absent>";
        QTest::newRow("mediaPort null") << R"({"mediaPort":null})"
                                        << "mediaPort"
                                        << "<absent>";
        QTest::newRow("mediaPort too big") << R"({"mediaPort":70000})"
                                           << "mediaPort"
                                           << "65535";
        QTest::newRow("mediaPort text") << R"({"mediaPort":"8080"})"
                                        << "mediaPort"
                                        << "8080";
        // The prefix is trimmed before the check for emptiness, so two blanks count as no prefix
        // and bring back the default.
        QTest::newRow("blank prefix") << R"({"mqttTopicPrefix":"  "})"
                                      << "mqttTopicPrefix"
                                      << "frigate";
        QTest::newRow("prefix trimmed") << R"({"mqttTopicPrefix":" cams "})"
                                        << "mqttTopicPrefix"
                                        << "cams";
        // The host has no default to return to, so a blank one becomes absent.
        QTest::newRow("blank mqtt host") << R"({"mqttHost":"  "})"
                                         << "mqttHost"
                                         << "<absent>";
        // A number is accepted as text for the MQTT user, while the same kind of value for
        // "username" is rejected with a TypeError.
        QTest::newRow("numeric mqtt user") << R"({"mqttUsername":42})"
                                           << "mqttUsername"
                                           << "42";
        // Passwords are still read from stored text although toJson does not write them, so text
        // that contains one keeps working.
        QTest::newRow("legacy password read") << R"({"password":"pw"})"
                                              << "password"
                                              << "pw";
        QTest::newRow("legacy mqtt password trimmed") << R"({"mqttPassword":" m "})"
                                                      << "mqttPassword"
                                                      << "m";
        // Outer blanks are part of the login name and must survive, unlike those of the MQTT
        // password above.
        QTest::newRow("username untrimmed") << R"({"username":" bob "})"
                                            << "username"
                                            << " bob ";
    }
    void conversions()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QString error;
        const auto config = FrigateServerConfig::fromJson(json, &error);
        // QVERIFY2 leaves the slot when the optional is empty, so the next line never dereferences
        // a failed read. The error text is printed as the reason.
        QVERIFY2(config, qPrintable(error));
        QCOMPARE(field(*config, name), expected);
    }

    void emptyObjectIsTheBuiltInDefault()
    {
        QCOMPARE(*FrigateServerConfig::fromJson(QStringLiteral("{}")), FrigateServerConfig::builtInDefault());
    }

    // Only the start of the message is compared. FormatException stands for text that cannot be
    // parsed, TypeError for valid JSON with the wrong kind of value.
    void badStoredText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("not json") << "{oops"
                                  << "FormatException";
        // An empty text is an error and not a default configuration; it takes "{}" to get the
        // defaults.
        QTest::newRow("blank") << ""
                               << "FormatException";
        QTest::newRow("array") << "[1,2]"
                               << "TypeError";
        QTest::newRow("number base") << R"({"httpBase":5})"
                                     << "TypeError";
        // Flags are not converted from text, although ports are.
        QTest::newRow("text boolean") << R"({"preferHttps":"yes"})"
                                      << "TypeError";
        QTest::newRow("numeric username") << R"({"username":7})"
                                          << "TypeError";
    }
    void badStoredText()
    {
        QFETCH(QString, json);
        QFETCH(QString, errorStart);
        QString error;
        QVERIFY(!FrigateServerConfig::fromJson(json, &error));
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
    }

    // The whole text is compared, so a renamed key, a changed order or a new key breaks this test.
    // Passwords are searched for separately to make a leak show up under its own check.
    void storedFormKeepsKeyOrderAndLeavesPasswordsOut()
    {
        FrigateServerConfig c;
        c.httpBase = QStringLiteral("http://10.1.1.1:5000");
        c.username = QStringLiteral("admin");
        c.password = QStringLiteral("hunter2");
        c.mqttPassword = QStringLiteral("mq");
        c.mediaPort = 8554;
        const QString json = c.toJson();
        QVERIFY(!json.contains(QStringLiteral("hunter2")));
        // The closing quote is part of the search because keys such as mqttHost contain "mq"
        // themselves. With it, just a string ending in "mq" can match.
        QVERIFY(!json.contains(QStringLiteral("mq\"")));
        // The adjacent raw literals join into one line without gaps, and %1 receives the default
        // https base. Absent optionals are written as null instead of being left out, and ports
        // are written as numbers.
        QCOMPARE(json,
            QStringLiteral(R"({"httpBase":"http://10.1.1.1:5000","httpsBase":"%1","preferHttps":false,)"
                           R"("allowBadCert":false,"username":"admin","mediaPort":8554,"mqttHost":null,)"
                           R"("mqttPort":1883,"mqttUsername":null,"mqttTopicPrefix":"frigate"})")
                .arg(FrigateServerConfig::defaultHttpsBase()));
        // The stored text holds no passwords, so they are put back by hand before the comparison.
        // What remains proves that the other members survive the round trip.
        auto back = *FrigateServerConfig::fromJson(json);
        back.password = c.password;
        back.mqttPassword = c.mqttPassword;
        QCOMPARE(back, c);
    }

    void authValues()
    {
        FrigateServerConfig c;
        c.username = QStringLiteral("admin");
        c.password = QStringLiteral(" ");
        QVERIFY(c.hasAuth()); // no trimming here; the login test trims
        c.password = QStringLiteral("p:w");
        // The password contains a colon on purpose. Basic authentication splits at the first
        // colon, so "admin:p:w" still means user admin with password p:w, and the colon needs no
        // escaping.
        QCOMPARE(*c.basicAuthValue(),
            QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("admin:p:w").toBase64()));
        // A user name without a password is not enough for a login, so there is no header value
        // either.
        c.password.reset();
        QVERIFY(!c.hasAuth());
        QVERIFY(!c.basicAuthValue());
    }

    void copyWithKeepsAbsentArguments()
    {
        FrigateServerConfig c;
        c.mqttHost = QStringLiteral("broker");
        c.mqttUsername = QStringLiteral("u");
        c.mediaPort = 1234;
        // The port and the prefix are given on each call. The host and user left out here keep
        // their old values, and the media port is carried over too.
        const auto d = c.copyWith(1884, QStringLiteral("cams"));
        QCOMPARE(d.mqttHost, c.mqttHost);
        QCOMPARE(d.mqttUsername, c.mqttUsername);
        QCOMPARE(d.mqttPort, 1884);
        QCOMPARE(d.mqttTopicPrefix, QStringLiteral("cams"));
        QCOMPARE(d.mediaPort, c.mediaPort);
        // A host that is passed replaces the old "broker".
        QCOMPARE(c.copyWith(1, QStringLiteral("x"), QStringLiteral("other")).mqttHost, QStringLiteral("other"));
    }

    void baseUri()
    {
        FrigateServerConfig c;
        c.preferHttps = true;
        // With preferHttps set, the https base is the one in use. When it is empty there is no
        // URI, and the playback address is an empty text.
        c.httpsBase = QString();
        QVERIFY(!c.baseUri());
        QCOMPARE(c.playbackBaseUrl(), QString());
        // The outer blanks are removed before parsing; they must reach neither the host nor the
        // playback address.
        c.httpsBase = QStringLiteral("  https://nvr.local:8971  ");
        QCOMPARE(c.baseUri()->host(), QStringLiteral("nvr.local"));
        QCOMPARE(c.playbackBaseUrl(), QStringLiteral("https://nvr.local:8971"));
    }

    // A URL is rewritten when it is relative, or when it has the base's host and looks like media.
    // Media is recognised by path, such as /api/ or /vod/, or by file suffix.
    void rewriteForPlayback_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("http://10.0.0.2:5000");
        QTest::newRow("relative latest frame") << base << "/api/front/latest.jpg"
                                               << "http://10.0.0.2:5000/api/front/latest.jpg";
        // The path looks like media, but the host differs from the base, so scheme, host and port
        // all stay.
        QTest::newRow("other host unchanged") << base << "http://cdn.example:80/api/x.jpg"
                                              << "http://cdn.example:80/api/x.jpg";
        QTest::newRow("same host non-media unchanged") << base << "http://10.0.0.2:8971/index.html"
                                                       << "http://10.0.0.2:8971/index.html";
        // Scheme and port come from the base: https on 8971 becomes http on 5000. Path and query
        // are kept, so "?h=1" must still be there.
        QTest::newRow("same host media other port") << base << "https://10.0.0.2:8971/api/front/latest.jpg?h=1"
                                                    << "http://10.0.0.2:5000/api/front/latest.jpg?h=1";
        // The base names no port, so 8971 from the URL remains while the scheme still changes to
        // http. The result mixes both sources.
        QTest::newRow("base without port keeps url port") << "http://10.0.0.2"
                                                          << "https://10.0.0.2:8971/vod/a/index.m3u8"
                                                          << "http://10.0.0.2:8971/vod/a/index.m3u8";
        // The path has no media prefix, so the suffix decides, and upper case counts as well.
        QTest::newRow("media by suffix") << base << "http://10.0.0.2:1/files/clip.MP4"
                                         << "http://10.0.0.2:5000/files/clip.MP4";
        QTest::newRow("user info replaced") << base << "http://u:p@10.0.0.2:1/api/x"
                                            << "http://10.0.0.2:5000/api/x";
        // The %2F in the name must not be decoded on the way. As a plain slash it would split the
        // camera name into two segments and address another path.
        QTest::newRow("an encoded camera name stays one encoded segment")
            << base << "/api/zone%20%3Cb%3EFront%3C%2Fb%3E%20door/latest.jpg"
            << "http://10.0.0.2:5000/api/zone%20%3Cb%3EFront%3C%2Fb%3E%20door/latest.jpg";
        QTest::newRow("empty") << base << "   "
                               << "";
        // Without a base there is nothing to rewrite onto, so the input comes back merely trimmed.
        QTest::newRow("no base") << ""
                                 << " /api/x "
                                 << "/api/x";
    }
    void rewriteForPlayback()
    {
        QFETCH(QString, base);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(withBase(base).rewriteForPlayback(input), expected);
    }

    void isLikelyIpHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("quad") << "192.168.1.2" << true;
        // The check looks at the shape of four number groups and not at their range, so 999
        // passes. It is no validation of an address.
        QTest::newRow("quad over 255") << "999.1.1.1" << true;
        QTest::newRow("ipv6") << "fe80::1" << true;
        QTest::newRow("host name") << "nvr.local" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("three groups") << "10.0.1" << false;
    }
    void isLikelyIpHost()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(FrigateServerConfig::isLikelyIpHost(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestFrigateServerConfig)
#include "tst_frigateserverconfig.moc"
