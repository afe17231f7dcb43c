// The settings screen's rules: the address fields to a configuration and back, and the small
// formats and gates of the screen and its banner.
#include "hostinput.h"
#include "settingsrules.h"

#include <QJsonDocument>
#include <QtTest>

using Mode = HostInput::Mode;

namespace
{

// Both certificate flags start out true, so when a built configuration holds false, buildConfig
// must have cleared it. Tests that need another starting value overwrite the flag after the call.
// The login and MQTT fields keep their defaults.
HostInput::Fields fields(Mode mode, bool ssl, const QString &host, const QString &port)
{
    HostInput::Fields f;
    f.address = { mode, ssl, host, port };
    f.preferHttps = true;
    f.allowBadCert = true;
    return f;
}

// Only the two base URLs are set; preferHttps and the rest keep the defaults of
// FrigateServerConfig. The readBack rows that speak of http being preferred rely on that default,
// while a test that needs a certain preference assigns it itself.
FrigateServerConfig stored(const QString &http, const QString &https = {})
{
    FrigateServerConfig c;
    c.httpBase = http;
    c.httpsBase = https;
    return c;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, where there is one. The class holds no members, so the tests share no state and may
// run alone or in any order.
class TestSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // storedHttp is the http base of the configuration being replaced; http and https are the
    // bases expected afterwards. With SSL off the port field belongs to the http base, with SSL on
    // it belongs to the https base and the http port has to come from elsewhere.
    void configFromFields_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("storedHttp");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("https");
        const int ip = int(Mode::Ip);
        const int domain = int(Mode::Domain);
        // An empty port in IP mode falls back to 5000 for http. With SSL off the https base must
        // stay empty, not merely unused.
        QTest::newRow("ip, plain") << ip << false << "10.0.0.5"
                                   << ""
                                   << ""
                                   << "http://10.0.0.5:5000"
                                   << "";
        // SSL on fills both bases, each with its own default: 8971 for https and 5000 for http.
        QTest::newRow("ip, ssl, empty port") << ip << true << "10.0.0.5"
                                             << ""
                                             << ""
                                             << "http://10.0.0.5:5000"
                                             << "https://10.0.0.5:8971";
        // A port typed into the host is the more specific entry, so 8080 is used and the 5000 in
        // the port field is ignored.
        QTest::newRow("host's own port beats the field") << ip << false << "10.0.0.5:8080"
                                                         << "5000"
                                                         << ""
                                                         << "http://10.0.0.5:8080"
                                                         << "";
        // 8443 from the host replaces 443 and goes to the https base only. The http base carries
        // no port, because domain mode adds no default of its own.
        QTest::newRow("host's own port beats the field, domain") << domain << true << "nvr.example.com:8443"
                                                                 << "443"
                                                                 << ""
                                                                 << "http://nvr.example.com"
                                                                 << "https://nvr.example.com:8443";
        // The typed https scheme is dropped because SSL is off, giving http on port 9000. The host
        // is lowered to nvr.example.com and the path /ui does not reach the base.
        QTest::newRow("typed URL keeps host and port; the switch decides the scheme")
            << domain << false << "https://NVR.example.com:9000/ui"
            << ""
            << ""
            << "http://nvr.example.com:9000"
            << "";
        // Text that is no number is not an error: "abc" gives the same result as an empty field,
        // port 5000.
        QTest::newRow("invalid port counts as empty, ip") << ip << false << "10.0.0.5"
                                                          << "abc"
                                                          << ""
                                                          << "http://10.0.0.5:5000"
                                                          << "";
        // 70000 lies above 65535 and is discarded. Domain mode has no default to put in its place,
        // so the https base ends without a port.
        QTest::newRow("port out of range counts as empty, domain") << domain << true << "nvr.example.com"
                                                                   << "70000"
                                                                   << ""
                                                                   << "http://nvr.example.com"
                                                                   << "https://nvr.example.com";
        QTest::newRow("http keeps its own port for the same host") << ip << true << "10.0.0.5"
                                                                   << "8971"
                                                                   << "http://10.0.0.5:5001"
                                                                   << "http://10.0.0.5:5001"
                                                                   << "https://10.0.0.5:8971";
        QTest::newRow("another host gets the plain default") << ip << true << "10.0.0.6"
                                                             << "8971"
                                                             << "http://10.0.0.5:5001"
                                                             << "http://10.0.0.6:5000"
                                                             << "https://10.0.0.6:8971";
        // The host matches, but the stored http port equals the new https port 8971. One port
        // cannot serve both bases, so the stored one is given up for 5000.
        QTest::newRow("http never takes the TLS port it shared before") << ip << true << "10.0.0.5"
                                                                        << "8971"
                                                                        << "http://10.0.0.5:8971"
                                                                        << "http://10.0.0.5:5000"
                                                                        << "https://10.0.0.5:8971";
        // Here https takes 5000, which is also the last choice for http. With no port left the
        // http base is empty rather than a second URL on the same port.
        QTest::newRow("https on the plain default leaves no http base") << ip << true << "10.0.0.5"
                                                                        << "5000"
                                                                        << ""
                                                                        << ""
                                                                        << "https://10.0.0.5:5000";
        // A domain's http base without a port means port 80. Since https occupies 80 explicitly,
        // that base would collide too and is left empty.
        QTest::newRow("https on port 80 of a domain leaves no http base") << domain << true << "nvr.example.com"
                                                                          << "80"
                                                                          << ""
                                                                          << ""
                                                                          << "https://nvr.example.com:80";
        // The colons of a bare IPv6 literal must not be read as a port separator: "fe80::1" stays
        // whole, and the brackets that a URL needs are added.
        QTest::newRow("ipv6 bracketed") << ip << true << "fe80::1"
                                        << ""
                                        << ""
                                        << "http://[fe80::1]:5000"
                                        << "https://[fe80::1]:8971";
        // Brackets typed by the user mark where the address ends, so 5002 can be told apart from
        // it. They must not be doubled in the result.
        QTest::newRow("ipv6 with brackets and port") << ip << false << "[fe80::1]:5002"
                                                     << ""
                                                     << ""
                                                     << "http://[fe80::1]:5002"
                                                     << "";
        // A host of spaces counts as none. Both bases are then empty, even though the port 5000 is
        // valid and SSL is on.
        QTest::newRow("empty host") << ip << true << "  "
                                    << "5000"
                                    << ""
                                    << ""
                                    << "";
    }
    void configFromFields()
    {
        QFETCH(int, mode);
        QFETCH(bool, ssl);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, storedHttp);
        QFETCH(QString, http);
        QFETCH(QString, https);
        // The second argument stands for the configuration saved before; buildConfig may take the
        // http port from it, as the rows with a storedHttp show.
        const auto config = HostInput::buildConfig(fields(Mode(mode), ssl, host, port), stored(storedHttp));
        QCOMPARE(config.httpBase, http);
        QCOMPARE(config.httpsBase, https);
        // The certificate flags mean nothing without SSL.
        QCOMPARE(config.preferHttps, ssl);
        QCOMPARE(config.allowBadCert, ssl);
    }

    // This is the way back, from two base URLs to what the form shows. The mode is not stored and
    // has to be inferred from the host, and a usable https base is what switches SSL on.
    void readBack_data()
    {
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("https");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        const int ip = int(Mode::Ip);
        const int domain = int(Mode::Domain);
        // For an IP address a missing https port shows as 8971, not as the 443 that the scheme
        // itself implies.
        QTest::newRow("https without port") << "http://10.0.0.5:5000"
                                            << "https://10.0.0.5" << ip << true << "10.0.0.5"
                                            << "8971";
        // An explicit 443 must be told apart from a missing port. If it were dropped as the
        // scheme's default, the field would show 8971 and the next save would change the address.
        QTest::newRow("https 443 stays 443") << ""
                                             << "https://10.0.0.5:443" << ip << true << "10.0.0.5"
                                             << "443";
        // The same holds for http: a written 80 must not turn into 5000.
        QTest::newRow("http 80 stays 80") << "http://10.0.0.5:80"
                                          << "" << ip << false << "10.0.0.5"
                                          << "80";
        // A domain has no assumed port, so the field stays empty instead of showing 80.
        QTest::newRow("domain without port") << "http://nvr.example.com"
                                             << "" << domain << false << "nvr.example.com"
                                             << "";
        // Four groups of digits are enough to select IP mode; their range is not checked.
        QTest::newRow("999.1.2.3 counts as an IP") << "http://999.1.2.3:5000"
                                                   << "" << ip << false << "999.1.2.3"
                                                   << "5000";
        // Brackets belong to the URL, so the host field shows the bare literal.
        QTest::newRow("ipv6") << "http://[fe80::1]:5000"
                              << "" << ip << false << "fe80::1"
                              << "5000";
        QTest::newRow("http preferred: the host of the http base")
            << "http://10.0.0.5:5000"
            << "https://127.0.0.1:8971" << ip << true << "10.0.0.5"
            << "8971";
        // Hosts are compared without regard to case: NVR.example.com and nvr.example.com are one
        // host, so the https port 8443 is shown.
        QTest::newRow("http preferred, https of the same host keeps its port")
            << "http://nvr.example.com"
            << "https://NVR.example.com:8443" << domain << true << "nvr.example.com"
            << "8443";
        // An empty configuration opens the form in IP mode, without SSL and with 5000 already
        // filled in.
        QTest::newRow("nothing stored") << ""
                                        << "" << ip << false << ""
                                        << "5000";
        // A scheme without a host and a blank string count as nothing stored. In particular the
        // blank https base must not switch SSL on.
        QTest::newRow("nothing parseable") << "http://"
                                           << " " << ip << false << ""
                                           << "5000";
    }
    void readBack()
    {
        QFETCH(QString, http);
        QFETCH(QString, https);
        QFETCH(int, mode);
        QFETCH(bool, ssl);
        QFETCH(QString, host);
        QFETCH(QString, port);
        const HostInput::Form form = HostInput::formFromConfig(stored(http, https));
        QCOMPARE(int(form.mode), mode);
        QCOMPARE(form.ssl, ssl);
        QCOMPARE(form.host, host);
        QCOMPARE(form.port, port);
    }

    // What the fields build reads back to the same fields, whatever the port.
    void roundTrip()
    {
        // Both SSL states, three kinds of host and five ports are combined: the scheme defaults
        // 443 and 80, the limits 1 and 65535, and 8971. A telling case is a domain with SSL on
        // port 80: its http base comes out empty, so the form has to be recovered from the https
        // base alone.
        for (const bool ssl : { false, true }) {
            for (const QString &host :
                { QStringLiteral("10.0.0.5"), QStringLiteral("nvr.example.com"), QStringLiteral("fe80::1") }) {
                for (const QString &port : { QStringLiteral("443"),
                         QStringLiteral("80"),
                         QStringLiteral("1"),
                         QStringLiteral("65535"),
                         QStringLiteral("8971") }) {
                    // A URL does not record the mode, so reading back can only infer it from the
                    // host. Starting from any other mode would make the comparison fail for a
                    // reason unrelated to the port.
                    const Mode mode = HostInput::isLikelyIpAddress(host) ? Mode::Ip : Mode::Domain;
                    const auto config = HostInput::buildConfig(fields(mode, ssl, host, port), {});
                    const auto back = HostInput::formFromConfig(config);
                    // The loops run inside one test and have no row names, so this text tells
                    // which combination failed.
                    const QString what = host + ":" + port + (ssl ? " ssl" : "");
                    // The parentheses around the braced Form are required: the preprocessor would
                    // otherwise take its commas for separators between macro arguments.
                    QVERIFY2(back == (HostInput::Form { mode, ssl, host, port }), qPrintable(what));
                }
            }
        }
    }

    void keepsWhatTheFieldsDoNotShow()
    {
        FrigateServerConfig old = stored(QStringLiteral("http://10.0.0.5:5000"));
        old.mediaPort = 8554;
        auto f = HostInput::fieldsFromConfig(old);
        f.address.host = QStringLiteral("10.0.0.9");
        QCOMPARE(HostInput::buildConfig(f, old).mediaPort, std::optional<int>(8554));
    }

    // Blank text is treated by kind: an optional value such as the MQTT host becomes nullopt
    // rather than an empty string, while the topic prefix falls back to "frigate". The user name
    // is trimmed, so "  admin " is stored as "admin".
    void mqttAndLoginFields()
    {
        auto f = fields(Mode::Ip, false, QStringLiteral("10.0.0.5"), {});
        f.username = QStringLiteral("  admin ");
        f.password = QStringLiteral("   ");
        f.mqttHost = QStringLiteral(" ");
        f.mqttTopicPrefix = QStringLiteral("  ");
        // The three values cover a port below the range, one above 65535 and one that is no
        // number; each yields 1883. The other fields must not be affected by a bad port.
        for (const QString &bad : { QStringLiteral("0"), QStringLiteral("70000"), QStringLiteral("abc") }) {
            f.mqttPort = bad;
            const auto config = HostInput::buildConfig(f, {});
            QCOMPARE(config.mqttPort, 1883);
            QCOMPARE(config.mqttTopicPrefix, QStringLiteral("frigate"));
            QCOMPARE(config.mqttHost, std::nullopt);
            QCOMPARE(config.username, std::optional<QString>(QStringLiteral("admin")));
            QCOMPARE(config.password, std::nullopt);
        }
        // Surrounding spaces do not make a port invalid: " 1884 " is read as 1884 instead of
        // falling back to 1883.
        f.mqttPort = QStringLiteral(" 1884 ");
        QCOMPARE(HostInput::buildConfig(f, {}).mqttPort, 1884);
    }

    // Without a host there are no bases, and the answer is an empty string. Otherwise the host is
    // taken from the configuration in lower case, so "NVR.lan" gives "nvr.lan".
    void inferServerHost()
    {
        QCOMPARE(HostInput::inferServerHost(HostInput::buildConfig(fields(Mode::Ip, false, {}, {}), {})), QString());
        const auto config = HostInput::buildConfig(fields(Mode::Domain, true, QStringLiteral("NVR.lan"), {}), {});
        QCOMPARE(HostInput::inferServerHost(config), QStringLiteral("nvr.lan"));
    }

    // The fields of a stored record describe the address its client asks, so the banner and the
    // other clients built from the fields reach the same server as the application.
    void fieldsAskTheAddressTheRecordUses_data()
    {
        // The preference is a column here because it decides which of the two bases the record
        // uses.
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("https");
        QTest::addColumn<bool>("preferHttps");
        QTest::newRow("http preferred, a stale https base elsewhere") << "http://10.0.0.5:5000"
                                                                      << "https://127.0.0.1:8971" << false;
        // The form has one port field, which holds the https port 8971. The http port 5001 can
        // therefore only come back through the record passed along with the fields.
        QTest::newRow("http preferred, same host") << "http://10.0.0.5:5001"
                                                   << "https://10.0.0.5:8971" << false;
        QTest::newRow("http preferred, a domain") << "http://nvr.example.com"
                                                  << "https://nvr.example.com" << false;
        QTest::newRow("https preferred") << "http://10.0.0.5:5000"
                                         << "https://10.0.0.5:8443" << true;
        // Rebuilding may add an http base that the record lacked, but with https preferred the
        // address in use stays the one on 8443.
        QTest::newRow("https only") << ""
                                    << "https://nvr.example.com:8443" << true;
        QTest::newRow("plain only") << "http://[fe80::1]:5000"
                                    << "" << false;
    }
    void fieldsAskTheAddressTheRecordUses()
    {
        QFETCH(QString, http);
        QFETCH(QString, https);
        QFETCH(bool, preferHttps);
        FrigateServerConfig record = stored(http, https);
        record.preferHttps = preferHttps;
        // The record is used twice: it is the source of the fields and also the earlier
        // configuration from which hidden values are kept.
        const auto rebuilt = HostInput::buildConfig(HostInput::fieldsFromConfig(record), record);
        // Only the preferred base is compared. The other one may change, as a stale https base
        // does when it takes over the host of the http base.
        QCOMPARE(rebuilt.preferredBase(), record.preferredBase());
        QCOMPARE(rebuilt.preferHttps, record.preferHttps);
    }

    // With SSL on a login makes https preferred; passwords stay as typed, a blank one is none.
    void credentialsAndPasswords()
    {
        auto f = fields(Mode::Ip, true, QStringLiteral("10.0.0.5"), {});
        // Overrides the true set by the helper, so that a later true can come only from the login.
        f.preferHttps = false;
        QVERIFY(!HostInput::buildConfig(f, {}).preferHttps);
        QVERIFY(!HostInput::preferHttpsForced(f, {}));
        // A user name alone is not a login; the preference stays off until a password joins it.
        f.username = QStringLiteral("admin");
        QVERIFY(!HostInput::buildConfig(f, {}).preferHttps);
        // Spaces can be part of a password, so neither the inner nor the outer ones are removed,
        // unlike those of the user name.
        f.password = QStringLiteral(" pa ss ");
        f.mqttPassword = QStringLiteral(" m q ");
        const auto config = HostInput::buildConfig(f, {});
        QVERIFY(config.preferHttps);
        // preferHttpsForced has to agree with what buildConfig does: false before the login is
        // complete, true afterwards.
        QVERIFY(HostInput::preferHttpsForced(f, {}));
        QCOMPARE(config.password, std::optional<QString>(QStringLiteral(" pa ss ")));
        QCOMPARE(config.mqttPassword, std::optional<QString>(QStringLiteral(" m q ")));
        // Without SSL there is no https to prefer.
        f.address.ssl = false;
        QVERIFY(!HostInput::buildConfig(f, {}).preferHttps);
    }

    // Spaces around the text are ignored and any group size is accepted. Empty text is not an IP
    // address, even though an empty configuration reads back in IP mode.
    void ipDetection()
    {
        QVERIFY(HostInput::isLikelyIpAddress(QStringLiteral("fe80::1")));
        QVERIFY(HostInput::isLikelyIpAddress(QStringLiteral("999.1.2.3")));
        QVERIFY(HostInput::isLikelyIpAddress(QStringLiteral(" 10.0.0.5 ")));
        QVERIFY(!HostInput::isLikelyIpAddress(QStringLiteral("nvr.example.com")));
        QVERIFY(!HostInput::isLikelyIpAddress(QString()));
    }

    // Seconds are cut off, not rounded: 3599 stays at 59m. Once a larger unit appears, the smaller
    // ones are written even when zero. 90061 is 86400 + 3600 + 60 + 1, hence 1d 1h 1m.
    void uptime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0m";
        QTest::newRow("59 s") << qint64(59) << "0m";
        QTest::newRow("an hour less a second") << qint64(3599) << "59m";
        QTest::newRow("an hour") << qint64(3600) << "1h 0m";
        QTest::newRow("a day") << qint64(86400) << "1d 0h 0m";
        QTest::newRow("1d 1h 1m 1s") << qint64(90061) << "1d 1h 1m";
    }
    void uptime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SettingsRules::formatUptime(seconds), text);
    }

    void classificationGate()
    {
        // 0.17.1 is the lowest version accepted, and a suffix after a dash does not matter. The
        // numbers are compared from the left, so 1.0.0 passes although its last part is 0.
        for (const char *yes : { "0.17.1", "0.17.1-abc123", "0.18.0", "1.0.0", "0.17.2" })
            QVERIFY2(SettingsRules::isClassificationSupported(QString::fromLatin1(yes)), yes);
        // Three numeric parts are needed: "0.17" and "0.17.x" are refused instead of having the
        // last part guessed. Unreadable text closes the gate as well.
        for (const char *no : { "0.17.0", "0.16.5", "0.17", "0.17.x", "", "   ", "dev" })
            QVERIFY2(!SettingsRules::isClassificationSupported(QString::fromLatin1(no)), no);
    }

    void serverInfo_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("version"); // "<none>": absent
        QTest::addColumn<qint64>("uptime"); // -1: absent
        // A fractional uptime is cut to whole seconds, so 4000.9 becomes 4000.
        QTest::newRow("full") << QByteArray(R"({"service":{"version":"0.17.1-x","uptime":4000.9}})") << true
                              << "0.17.1-x" << qint64(4000);
        // The uptime may also arrive as a string, as long as it holds a whole number.
        QTest::newRow("uptime as integer text")
            << QByteArray(R"({"service":{"version":"0.16.0","uptime":"42"}})") << true << "0.16.0" << qint64(42);
        // An unusable uptime makes only that value absent; the read as a whole still succeeds. The
        // missing version is handled the same way.
        QTest::newRow("uptime not a number")
            << QByteArray(R"({"service":{"uptime":"4.5"}})") << true << "<none>" << qint64(-1);
        QTest::newRow("no uptime") << QByteArray(R"({"service":{"version":"0.17.1"}})") << true << "0.17.1"
                                   << qint64(-1);
        // A missing service object is an answer without details, whereas one of the wrong type, as
        // in the next row, is a failure.
        QTest::newRow("no service") << QByteArray(R"({"cpu_usages":{}})") << true << "<none>" << qint64(-1);
        QTest::newRow("service not an object") << QByteArray(R"({"service":[1]})") << false << "<none>" << qint64(-1);
    }
    void serverInfo()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, version);
        QFETCH(qint64, uptime);
        QString error;
        const auto info = SettingsRules::readServerInfo(QJsonDocument::fromJson(json).object(), &error);
        QCOMPARE(info.has_value(), ok);
        // The error text is set exactly when no value is returned, so callers may rely on either
        // sign.
        QCOMPARE(error.isEmpty(), ok);
        // A failed read has nothing to inspect; dereferencing the empty optional below would be
        // undefined.
        if (!info)
            return;
        QCOMPARE(info->version.value_or(QStringLiteral("<none>")), version);
        QCOMPARE(info->uptimeSec.value_or(-1), uptime);
        if (info->uptimeSec && *info->uptimeSec == 4000)
            QCOMPARE(SettingsRules::formatUptime(*info->uptimeSec), QStringLiteral("1h 6m"));
    }

    // Units step by 1024. A scaled value below ten gets one decimal (1536 / 1024 gives 1.5K), and
    // 10K shows none; plain bytes have no decimal. The qint64 casts are needed because Qt Test
    // requires the row data to match the column type.
    void bytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0B";
        QTest::newRow("1023") << qint64(1023) << "1023B";
        QTest::newRow("1024") << qint64(1024) << "1.0K";
        QTest::newRow("1.5K") << qint64(1536) << "1.5K";
        QTest::newRow("10K") << qint64(10 * 1024) << "10K";
        QTest::newRow("1M") << qint64(1024 * 1024) << "1.0M";
        QTest::newRow("1.5G") << qint64(1536) * 1024 * 1024 << "1.5G";
    }
    void bytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SettingsRules::formatBytes(bytes), text);
    }

    // A bare "zh" selects ZhHans, and both the underscore and the hyphen form are accepted for
    // ZhHant. Unknown codes, the word "system" and an empty string all end at System, so a bad
    // stored code cannot select a wrong language.
    void languageCodes()
    {
        using L = SettingsRules::Lang;
        QCOMPARE(SettingsRules::langFromCode(QStringLiteral("zh")), L::ZhHans);
        QCOMPARE(SettingsRules::langFromCode(QStringLiteral("zh-Hans")), L::ZhHans);
        QCOMPARE(SettingsRules::langFromCode(QStringLiteral("zh_Hant")), L::ZhHant);
        QCOMPARE(SettingsRules::langFromCode(QStringLiteral("zh-Hant")), L::ZhHant);
        QCOMPARE(SettingsRules::langFromCode(QStringLiteral("en")), L::En);
        for (const QString &other : { QStringLiteral("fr"), QStringLiteral("system"), QString() })
            QCOMPARE(SettingsRules::langFromCode(other), L::System);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
