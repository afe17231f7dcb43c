/*
 * Checks the steps that lead from typed text or a network answer to a server address. Typed text
 * is split into host and port, from which base URLs, an address mode and a suggested port are
 * derived. Found hosts are gathered in a list that stays sorted and free of duplicates. Raw HTTP
 * bytes are judged for whether a Frigate server sent them, first by the answer to a version
 * request and then by the answer to a login attempt with blank credentials. The tests share no
 * state, so their order does not matter.
 */
#include "foundhost.h"
#include "hostinput.h"
#include "versionanswer.h"

#include <QtTest>

using Mode = HostInput::Mode;

class TestSetupParsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Parsing only splits the text. It trims the ends, lowers the host and drops scheme and path,
    // but it does not decide whether host or port can be used.
    void parseHostInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // -1: none
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "   " << -1 << "";
        QTest::newRow("plain ip") << "192.168.1.20" << -1 << "192.168.1.20";
        QTest::newRow("ip with port") << " 192.168.1.20:5000 " << 5000 << "192.168.1.20";
        QTest::newRow("scheme, port, path") << "https://NVR.Example.com:8443/ui/live" << 8443 << "nvr.example.com";
        QTest::newRow("path without scheme") << "nvr.local/api" << -1 << "nvr.local";
        QTest::newRow("ipv6 literal") << "[fe80::1]:5000" << 5000 << "fe80::1";
        // The range is not checked at this stage: 99999 is passed on, and buildBaseUrl is where a
        // port above 65535 gets replaced.
        QTest::newRow("port out of range kept as written") << "10.1.1.1:99999" << 99999 << "10.1.1.1";
        // Inner spaces stay, so the user's text is not silently turned into another host.
        QTest::newRow("spaces inside") << "my nvr" << -1 << "my nvr";
        // A colon without digits means no port, not port 0.
        QTest::newRow("trailing colon") << "host:" << -1 << "host";
        // Three groups must stay as typed and not be expanded into a four-part address.
        QTest::newRow("short numeric host kept") << "1.2.3:81" << 81 << "1.2.3";
        QTest::newRow("scheme only") << "http://" << -1 << "";
    }
    void parseHostInput()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QFETCH(QString, host);
        const auto parsed = HostInput::parse(text);
        QCOMPARE(parsed.host, host);
        QCOMPARE(parsed.port.value_or(-1), port);
    }

    // Each row is built twice from the same input, once without and once with SSL. The two results
    // are independent, so unlike in a full configuration both may carry the same port.
    void buildBaseUrl_data()
    {
        QTest::addColumn<bool>("domain");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("https");
        QTest::newRow("ip, port 8971 on both") << false << "8971"
                                               << "10.0.0.5"
                                               << "http://10.0.0.5:8971"
                                               << "https://10.0.0.5:8971";
        QTest::newRow("ip, empty port: defaults") << false << ""
                                                  << "10.0.0.5"
                                                  << "http://10.0.0.5:5000"
                                                  << "https://10.0.0.5:8971";
        // 70000 is treated like an empty field, and each scheme then takes its own default, 5000
        // or 8971.
        QTest::newRow("ip, invalid port: defaults") << false << "70000"
                                                    << "10.0.0.5"
                                                    << "http://10.0.0.5:5000"
                                                    << "https://10.0.0.5:8971";
        QTest::newRow("domain, no port anywhere") << true << ""
                                                  << "nvr.example.com"
                                                  << "http://nvr.example.com"
                                                  << "https://nvr.example.com";
        // The port in the address beats the 443 of the field for both schemes. The typed https
        // does not matter, since the SSL argument alone picks the scheme.
        QTest::newRow("address port wins") << true << "443"
                                           << "https://nvr.example.com:8443/x"
                                           << "http://nvr.example.com:8443"
                                           << "https://nvr.example.com:8443";
        QTest::newRow("ipv6 gets brackets") << false << ""
                                            << "[::1]"
                                            << "http://[::1]:5000"
                                            << "https://[::1]:8971";
        // Without a host the result is empty, even with a valid port; a URL made of scheme and
        // port would be useless.
        QTest::newRow("no host") << false << "5000"
                                 << "https://"
                                 << ""
                                 << "";
    }
    void buildBaseUrl()
    {
        QFETCH(bool, domain);
        QFETCH(QString, portText);
        QFETCH(QString, address);
        QFETCH(QString, http);
        QFETCH(QString, https);
        const Mode mode = domain ? Mode::Domain : Mode::Ip;
        QCOMPARE(HostInput::buildBaseUrl(mode, portText, address, false), http);
        QCOMPARE(HostInput::buildBaseUrl(mode, portText, address, true), https);
    }

    void modeAndSuggestedPort()
    {
        QCOMPARE(HostInput::inferMode(QStringLiteral("http://192.168.1.300:5000")), Mode::Ip); // groups may exceed 255
        QCOMPARE(HostInput::inferMode(QStringLiteral("[fe80::1]")), Mode::Ip);
        // An IPv4 address needs four groups, so three of them are taken for a name.
        QCOMPARE(HostInput::inferMode(QStringLiteral("1.2.3")), Mode::Domain);
        QCOMPARE(HostInput::inferMode(QStringLiteral("nvr.local")), Mode::Domain);

        // In IP mode the default for the SSL state replaces the "1" passed last: 8971 with SSL,
        // 5000 without. A port inside the address goes before both, as 7000 shows.
        QCOMPARE(HostInput::suggestedPort(Mode::Ip, QStringLiteral("10.0.0.5"), true, QStringLiteral("1")),
            QStringLiteral("8971"));
        QCOMPARE(HostInput::suggestedPort(Mode::Ip, QStringLiteral("10.0.0.5"), false, QString()),
            QStringLiteral("5000"));
        QCOMPARE(HostInput::suggestedPort(Mode::Ip, QStringLiteral("10.0.0.5:7000"), true, QString()),
            QStringLiteral("7000"));
        // Domain mode has no default, so a 5000 that fits IP mode is cleared. A port of the user's
        // own, such as 99, is kept even though the address contains 81.
        QCOMPARE(HostInput::suggestedPort(Mode::Domain, QStringLiteral("nvr.local"), true, QStringLiteral("5000")),
            QString());
        QCOMPARE(HostInput::suggestedPort(Mode::Domain, QStringLiteral("nvr.local:81"), true, QStringLiteral("99")),
            QStringLiteral("99"));
    }

    void foundHostsStaySortedAndUnique()
    {
        QList<FoundHost> list;
        // Passes on the result of insertSorted: true when the entry was added, false when the list
        // already held it.
        const auto add = [&](const char *host, int port) {
            return insertSorted(list, FoundHost { QString::fromLatin1(host), port == 8971, port });
        };
        QVERIFY(add("10.0.0.2", 8971));
        QVERIFY(add("10.0.0.10", 5000));
        QVERIFY(add("10.0.0.2", 5000));
        // The same host and port again is refused, while the same host on another port was
        // accepted just before. The list therefore ends with three entries.
        QVERIFY(!add("10.0.0.2", 8971));
        QStringList order;
        for (const FoundHost &h : list)
            order << h.host + QLatin1Char(':') + QString::number(h.port);
        // Plain character order: ".10" before ".2"; one address by port.
        QCOMPARE(order, QStringList({ "10.0.0.10:5000", "10.0.0.2:5000", "10.0.0.2:8971" }));
    }

    // The closed column says whether the connection has ended. It matters because an unfinished
    // answer is Incomplete only while more bytes can still arrive.
    void versionAnswer_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("verdict");
        const int incomplete = int(VersionAnswer::Verdict::Incomplete);
        const int frigate = int(VersionAnswer::Verdict::Frigate);
        const int other = int(VersionAnswer::Verdict::NotFrigate);
        // The 14 announced bytes are all present, so the verdict is reached without waiting for
        // the close.
        QTest::newRow("text version") << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                                    "Content-Length: 14\r\n\r\n0.17.2-abc1234")
                                      << false << frigate;
        // No length is given, so only the close marks the end of the body. The version may also
        // sit inside a JSON object.
        QTest::newRow("json object, closed")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n{\"version\":\"0.14.1\"}") << true << frigate;
        // Only 4 of the 14 bytes have arrived. Judging "0.17" now would mean reading a cut-off
        // version.
        QTest::newRow("body still coming")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 14\r\n\r\n0.17") << false << incomplete;
        QTest::newRow("headers still coming") << QByteArray("HTTP/1.1 200 OK\r\n") << false << incomplete;
        // Once the connection is closed nothing more can come, so silence is a refusal and not
        // Incomplete.
        QTest::newRow("silence then close") << QByteArray() << true << other;
        const int needsLogin = int(VersionAnswer::Verdict::FrigateNeedsLogin);
        const int askLogin = int(VersionAnswer::Verdict::AskLogin);
        // A bare 401 could come from any server, so it yields AskLogin, not a firm yes. The
        // headers alone decide, while the connection is still open.
        QTest::newRow("login wall") << QByteArray("HTTP/1.1 401 Unauthorized\r\n\r\n") << false << askLogin;
        QTest::newRow("frigate proxy") << QByteArray("HTTP/1.1 401 Unauthorized\r\nLocation: /login\r\n\r\n<html>")
                                       << false << needsLogin;
        // The header name is matched in any case, and only the path of the target counts: host,
        // port and query around /login are ignored.
        QTest::newRow("absolute login") << QByteArray(
            "HTTP/1.1 401 Unauthorized\r\nlocation: https://nvr:8971/login?x=1\r\n\r\n")
                                        << false << needsLogin;
        QTest::newRow("other location") << QByteArray("HTTP/1.1 401 Unauthorized\r\nLocation: /signin\r\n\r\n") << false
                                        << askLogin;
        // The body is complete at 13 bytes but holds no version, so a 200 status alone is not
        // enough.
        QTest::newRow("html page") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n<html></html>") << false
                                   << other;
        QTest::newRow("nginx on the TLS port")
            << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\nThe plain HTTP request was sent to HTTPS port") << true
            << other;
        // Without an HTTP status line the answer is rejected at once, although the connection is
        // still open.
        QTest::newRow("not http at all") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << false << other;
    }
    // Status and body must both fit. A 401 or 422 with the expected JSON shows a login endpoint,
    // whereas HTML under 401 or similar JSON under 404 does not. A 200 is no refusal of the blank
    // login and is rejected too.
    void loginAnswer_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("verdict");
        const int needsLogin = int(VersionAnswer::Verdict::FrigateNeedsLogin);
        const int other = int(VersionAnswer::Verdict::NotFrigate);
        const QByteArray refused = R"({"message":"Login failed"})";
        QTest::newRow("refused") << QByteArray("HTTP/1.1 401 Unauthorized\r\nContent-Length: 26\r\n\r\n") + refused
                                 << needsLogin;
        QTest::newRow("validation") << QByteArray(
            "HTTP/1.1 422 Unprocessable\r\n\r\n{\"detail\":[{\"loc\":[\"body\"]}]}")
                                    << needsLogin;
        QTest::newRow("html 401") << QByteArray("HTTP/1.1 401 Unauthorized\r\n\r\n<html>401</html>") << other;
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n{\"detail\":\"Not Found\"}") << other;
        QTest::newRow("200 json") << QByteArray("HTTP/1.1 200 OK\r\n\r\n{\"message\":\"ok\"}") << other;
    }
    void loginAnswer()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, verdict);
        QCOMPARE(int(VersionAnswer::judgeLogin(raw, true)), verdict);
        // Nothing secret in the question itself.
        const QByteArray request = VersionAnswer::loginRequest(QStringLiteral("10.0.0.2"), 5000);
        // endsWith also makes sure that nothing follows the JSON body, whose user and password are
        // both blank.
        QVERIFY(request.endsWith(R"({"user":"","password":""})"));
        QVERIFY(!request.contains("Authorization"));
        QVERIFY(!request.contains("Cookie"));
    }

    void versionAnswer()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, closed);
        QFETCH(int, verdict);
        QCOMPARE(int(VersionAnswer::judge(raw, closed)), verdict);
    }
};

// No window is needed, so the tests run under a QCoreApplication. The moc output has to follow
// because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestSetupParsers)
#include "tst_setupparsers.moc"
