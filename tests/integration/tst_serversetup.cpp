/*
 * Drives the state object of the server setup page without QML, against a fake Frigate server on
 * the loopback address. A fresh TestWorld, holding the server, the repository and the services, is
 * built before each test function and each data row. A typical test opens a page, fills the form,
 * attaches signal spies and calls an action. The outcome is read from the message and enterShell
 * signals, from the stored configuration and from the server's request counts. A spy has to exist
 * before the event loop delivers the signal it waits for.
 */
#include "apptexts.h"
#include "keychaincredentialstore.h"
#include "serverconfignotifier.h"
#include "serversetuppagestate.h"
#include "testworld.h"
#include "waits.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{

// A message handler is a plain function without a context argument of its own, so the captured
// lines are kept in a global.
QStringList g_log;
// The handler that captureLog replaced. Messages are passed on to it, so they still reach the
// normal output, and the login test puts it back.
QtMessageHandler g_previous = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    g_log << msg;
    g_previous(type, context, msg);
}

} // namespace

// As no world is shared, request counts start from zero in every function and a server saved by
// one is not seen by the next.
class TestServerSetup : public QObject
{
    Q_OBJECT

private:
    // Built afresh in init() for every test function: the helpers below read it.
    std::unique_ptr<TestWorld> m_world;

    // Does the QML engine's part: properties first, then classBegin and componentComplete. With a
    // server saved beforehand this also sets off the automatic login, and callers attach their
    // spies after the return, so its result has to come later than this call. QTest::qVerify is
    // called directly because QVERIFY returns without a value, which does not compile in a
    // function that returns a page.
    std::unique_ptr<ServerSetupPageState> openPage()
    {
        auto page = std::make_unique<ServerSetupPageState>();
        page->setServices(&m_world->services());
        page->classBegin();
        page->componentComplete();
        // Past the first frame: the automatic login has decided.
        QTest::qVerify(runQueuedWork(), "runQueuedWork()", "", __FILE__, __LINE__);
        return page;
    }
    // The port is read from the running server, so the world must be listening already. A
    // non-empty password turns authentication on, as typing does; with both credentials empty it
    // stays off.
    void fillForm(ServerSetupPageState &page, const QString &user, const QString &password)
    {
        page.setHost(QStringLiteral("127.0.0.1"));
        page.setPort(QString::number(m_world->server.port()));
        page.setUsername(user);
        page.setPassword(password);
    }
    // A failing QVERIFY leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    void saveServer(const FrigateServerConfig &config)
    {
        QVERIFY(QCoro::waitFor(m_world->services().serverConfigNotifier()->save(config)));
    }
    // Reads the repository and not the notifier, so the checks see what was written, not what a
    // running service holds. A load that yields nothing becomes an empty optional, whatever the
    // cause.
    std::optional<FrigateServerConfig> stored() const
    {
        auto loaded = QCoro::waitFor(m_world->repository()->loadServer());
        return loaded ? std::optional(*loaded) : std::nullopt;
    }
    // Only builds the configuration; saveServer() stores it. The password is the caller's, so that
    // a test can make the automatic login succeed or fail.
    FrigateServerConfig savedServer(const QString &password) const
    {
        FrigateServerConfig c;
        c.httpBase = m_world->server.baseUrl().toString();
        c.httpsBase.clear();
        c.username = QStringLiteral("admin");
        c.password = password;
        return c;
    }
    /// The message the page shows next.
    static QString nextMessage(QSignalSpy &spy, int timeoutMs = 5000)
    {
        // The message may have come before this call, and wait() notices only signals emitted from
        // now on, so the spy is looked at first. Taking the entry out lets repeated calls step
        // through the messages in order. A timeout gives an empty string, which then fails the
        // caller's comparison.
        if (spy.isEmpty() && !spy.wait(scaledMs(timeoutMs)))
            return {};
        return spy.takeFirst().at(0).toString();
    }

private Q_SLOTS:
    void init()
    {
        m_world = std::make_unique<TestWorld>();
        m_world->withLogin();
        // The successful import counts these two cameras in its message.
        m_world->server.setCameras({ QStringLiteral("front"), QStringLiteral("back") });
        QVERIFY(m_world->listen());
        QTRY_VERIFY(!m_world->services().serverConfigNotifier()->loading());
    }
    // Runs after the test function's locals are destroyed, so no page is left holding a pointer to
    // the services that go away here.
    void cleanup() { m_world.reset(); }

    void formSwitchesAndPortSuggestions()
    {
        auto page = openPage();
        QCOMPARE(page->port(), QStringLiteral("5000"));
        page->setHost(QStringLiteral("10.0.0.5"));
        page->setAllowBadCert(true); // stays off the record until SSL is on
        // Brings two more changes with it: Prefer HTTPS goes on, and the default port moves from
        // 5000 to 8971.
        page->setSslEnabled(true);
        QVERIFY(page->preferHttps());
        QCOMPARE(page->port(), QStringLiteral("8971"));
        page->setAllowBadCert(true);
        auto config = page->buildConfig();
        // The settings screen's rule: http keeps its own port, never the TLS one.
        QCOMPARE(config.httpBase, QStringLiteral("http://10.0.0.5:5000"));
        QCOMPARE(config.httpsBase, QStringLiteral("https://10.0.0.5:8971"));
        QVERIFY(config.preferHttps && config.allowBadCert);
        // A login with SSL on goes over https, whatever Prefer HTTPS says.
        page->setPreferHttps(false);
        QVERIFY(!page->buildConfig().preferHttps);
        page->setUsername(QStringLiteral("admin"));
        // The spaces matter: the password is kept exactly as typed, while the login test shows "
        // admin " being stored as "admin".
        page->setPassword(QStringLiteral(" secret "));
        QVERIFY(page->preferHttpsForced());
        QVERIFY(page->buildConfig().preferHttps);
        QCOMPARE(page->buildConfig().password, std::optional<QString>(QStringLiteral(" secret ")));
        page->setAuthEnabled(false);
        // Set again so that the check after SSL goes off sees the switch being cleared, not one
        // that was off already.
        page->setPreferHttps(true);

        page->setSslEnabled(false);
        QVERIFY(!page->preferHttps() && !page->allowBadCert());
        QCOMPARE(page->port(), QStringLiteral("5000"));
        QVERIFY(page->buildConfig().httpsBase.isEmpty());

        // Domain mode empties the port field. Leaving it takes the port out of the typed host, so
        // "nvr.example.com:8443" gives 8443.
        page->setDomainMode(true);
        QCOMPARE(page->port(), QString());
        page->setHost(QStringLiteral("nvr.example.com:8443"));
        page->setDomainMode(false);
        QCOMPARE(page->port(), QStringLiteral("8443"));

        // Typing credentials turns authentication on; turning it off empties both.
        QVERIFY(!page->authEnabled());
        page->setPassword(QStringLiteral("pw"));
        QVERIFY(page->authEnabled());
        page->setUsername(QStringLiteral("user"));
        page->setAuthEnabled(false);
        QVERIFY(page->username().isEmpty() && page->password().isEmpty());
        QVERIFY(!page->buildConfig().username && !page->buildConfig().password);

        // A discovered server sets SSL, address, port and mode; credentials stay.
        page->setUsername(QStringLiteral("keep"));
        // Turned on first, so that applyFoundHost has a mode to switch off.
        page->setDomainMode(true);
        page->applyFoundHost(QStringLiteral("127.0.0.9"), 8971, true);
        QVERIFY(page->sslEnabled() && page->preferHttps() && !page->domainMode());
        QCOMPARE(page->host(), QStringLiteral("127.0.0.9"));
        QCOMPARE(page->port(), QStringLiteral("8971"));
        QCOMPARE(page->username(), QStringLiteral("keep"));
    }

    void testConnectionReportsWithoutStoring()
    {
        auto page = openPage();
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        // No host has been entered yet, so this attempt ends at the form's own check.
        page->testConnection();
        QCOMPARE(nextMessage(messages), QStringLiteral("Please enter the server address first"));

        fillForm(*page, QStringLiteral("admin"), QStringLiteral("secret"));
        page->testConnection();
        QCOMPARE(nextMessage(messages), QStringLiteral("✅ Connection successful"));

        page->setPassword(QStringLiteral("wrong"));
        page->testConnection();
        QCOMPARE(nextMessage(messages),
            QStringLiteral("❌ Connection failed: The server refused the user name or password."));

        // The test used a jar of its own and stored nothing.
        QVERIFY(!stored());
        const auto jar = m_world->services().frigateCookieJarProvider()->value().value_or(nullptr);
        QVERIFY(jar->allCookies().isEmpty());
    }

    void testConnectionEndsWhenTheServerNeverAnswers()
    {
        // With authentication off and no credentials, the outcome hangs on /api/stats, the request
        // scripted never to be answered.
        m_world->server.setAuthEnabled(false);
        m_world->server.script("GET", QStringLiteral("/api/stats"), FakeResponse { .neverAnswer = true });
        auto page = openPage();
        fillForm(*page, {}, {});
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        page->testConnection();
        // Waits longer than the usual five seconds, because the message comes only when the
        // request's own time limit has run out.
        QCOMPARE(nextMessage(messages, 15000), QStringLiteral("❌ Connection failed: Request timed out"));
    }

    void importSavesOnlyWithCameras()
    {
        auto page = openPage();
        fillForm(*page, QStringLiteral("admin"), QStringLiteral("secret"));
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        QSignalSpy shell(page.get(), &ServerSetupPageState::enterShell);

        // A well-formed answer without cameras counts as a failure, and nothing may be stored.
        m_world->server.setConfig(QJsonObject { { QStringLiteral("cameras"), QJsonObject {} } });
        page->importCameras();
        QCOMPARE(nextMessage(messages),
            QStringLiteral("❌ Import failed: Exception: Camera configuration was not found "
                           "(/api/config cameras is empty)"));
        QVERIFY(!stored());

        // An empty object takes the override away: the server reports the cameras set in init()
        // again.
        m_world->server.setConfig({});
        page->importCameras();
        QCOMPARE(nextMessage(messages), QStringLiteral("✅ Imported camera configuration from Frigate (2 cameras)"));
        const auto saved = stored();
        QVERIFY(saved);
        QCOMPARE(saved->httpBase, QStringLiteral("http://127.0.0.1:%1").arg(m_world->server.port()));
        QCOMPARE(saved->password, QStringLiteral("secret"));
        QCOMPARE(shell.count(), 0); // the import does not navigate
        // Unlike login(), the import leaves the shared cookie jar empty.
        QVERIFY(m_world->services().frigateCookieJarProvider()->value().value_or(nullptr)->allCookies().isEmpty());
    }

    // This suite runs without a D-Bus session: the system keyring's store finds no secret service.
    void loginWithoutKeyringSaysThePasswordIsForThisRunOnly()
    {
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        // This changes the whole process, so it also holds for the test functions that run later.
        qunsetenv("DISPLAY"); // no D-Bus autolaunch either
        // A second world is needed because init() has already brought up the services of the
        // first. Here the credential store is set before services() is first called.
        m_world = std::make_unique<TestWorld>();
        m_world->otherStore = std::make_shared<KeychainCredentialStore>(QStringLiteral("quorvel-nvr-test"));
        m_world->withLogin();
        QVERIFY(m_world->listen());
        QTRY_VERIFY(!m_world->services().serverConfigNotifier()->loading());
        auto page = openPage();
        fillForm(*page, QStringLiteral("admin"), QStringLiteral("secret"));
        QSignalSpy shell(page.get(), &ServerSetupPageState::enterShell);
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        page->login();
        // The absent keyring does not stop the login: the shell opens and the message comes as
        // well.
        QVERIFY(shell.wait(scaledMs(5000)));
        QCOMPARE(nextMessage(messages), AppTexts::text(LocaleRules::TextClass::En, u"setup.noKeyring"));
        QVERIFY(m_world->services().apiClient());
        // The running client has the password in memory, while the text written to storage must
        // not contain it.
        QCOMPARE(m_world->services().apiClient()->config().password, QStringLiteral("secret"));
        QVERIFY(!m_world->storedText().contains(QStringLiteral("secret")));
    }

    void loginSavesAndEntersTheShell()
    {
        g_log.clear();
        // From here on log lines are gathered, so that the loop at the end can search them for the
        // password and the session token.
        g_previous = qInstallMessageHandler(captureLog);
        auto page = openPage();
        fillForm(*page, QStringLiteral(" admin "), QStringLiteral("secret"));
        QSignalSpy shell(page.get(), &ServerSetupPageState::enterShell);
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        page->login();
        // login() must set busy before it returns; that is what makes the second call have no
        // effect. The single POST counted below confirms it.
        QVERIFY(page->busy());
        page->login(); // ignored while busy
        QVERIFY(shell.wait(scaledMs(5000)));
        // The capture ends here, so lines logged by the later getStats() call are not searched.
        qInstallMessageHandler(g_previous);
        QCOMPARE(shell.count(), 1);
        QVERIFY(messages.isEmpty());
        QVERIFY(!page->busy());
        QCOMPARE(m_world->server.count(QStringLiteral("/api/login"), "POST"), 1);

        const auto saved = stored();
        QVERIFY(saved);
        QCOMPARE(saved->httpBase, QStringLiteral("http://127.0.0.1:%1").arg(m_world->server.port()));
        QCOMPARE(saved->username, QStringLiteral("admin"));
        // The session is in the shared jar, and the application's client now runs on the saved server.
        const auto jar = m_world->services().frigateCookieJarProvider()->value().value_or(nullptr);
        const QString token = jar->valueFor(m_world->server.baseUrl(), QStringLiteral("frigate_token"));
        // Asks the server itself, so a cookie that merely exists is not enough: it must name a
        // session the server knows.
        QVERIFY(m_world->server.hasSession(token.toUtf8()));
        const auto client = m_world->services().apiClient();
        QVERIFY(client);
        QCOMPARE(client->config().httpBase, saved->httpBase);
        // This request has to run on the session already in the jar. A client that logged in again
        // would raise the POST count checked next to 2.
        QVERIFY(QCoro::waitFor(client->getStats()));
        QCOMPARE(m_world->server.count(QStringLiteral("/api/login"), "POST"), 1);

        for (const QString &line : std::as_const(g_log)) {
            QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
            QVERIFY2(!line.contains(token), qPrintable(line));
        }
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // Blanks count as empty: two spaces for the address here, one space for the user in the
        // next row.
        QTest::newRow("empty address") << "  "
                                       << "admin"
                                       << "secret"
                                       << "Please enter IP address / domain";
        QTest::newRow("no user") << "127.0.0.1"
                                 << " "
                                 << "secret"
                                 << "Please enter username";
        QTest::newRow("no password") << "127.0.0.1"
                                     << "admin"
                                     << ""
                                     << "Please enter password";
        QTest::newRow("wrong password") << "127.0.0.1"
                                        << "admin"
                                        << "nope"
                                        << "The server refused the user name or password.";
        // The server still demands a login, but without credentials none is attempted, so the
        // refusal comes from the stats request as a 401.
        QTest::newRow("auth off: stats refused") << "127.0.0.1"
                                                 << ""
                                                 << ""
                                                 << "Stats failed: 401";
        QTest::newRow("spaces in the address") << "my nvr"
                                               << "admin"
                                               << "secret"
                                               << "Invalid server address";
        // 99999 is above 65535, the highest TCP port, so the address is turned down as invalid.
        QTest::newRow("port out of range") << "127.0.0.1:99999"
                                           << "admin"
                                           << "secret"
                                           << "Invalid server address";
        // The brackets keep the colons of ::1 apart from the port behind them. "Connection
        // refused" in place of "Invalid server address" shows that the address was accepted and
        // tried.
        QTest::newRow("ipv6 literal") << "[::1]:1"
                                      << "admin"
                                      << "secret"
                                      << "Connection refused";
    }
    void loginFailures()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        auto page = openPage();
        fillForm(*page, user, password);
        // Replaces the loopback host that fillForm() has just set.
        page->setHost(host);
        if (QTest::currentDataTag() == QByteArrayLiteral("no user"))
            page->setAuthEnabled(true);
        QSignalSpy shell(page.get(), &ServerSetupPageState::enterShell);
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        page->login();
        const QString shown = nextMessage(messages, 10000);
        // nextMessage() returns an empty string on a timeout; checked first, so that silence is
        // not reported as a wrong text.
        QVERIFY2(!shown.isEmpty(), "no message");
        QCOMPARE(shown, expected);
        // The import's failure text carries this prefix; a login failure must show the bare
        // reason.
        QVERIFY(!shown.startsWith(QStringLiteral("Exception: ")));
        QCOMPARE(shell.count(), 0);
        QVERIFY(!page->busy());
        QVERIFY(!stored());
        QCOMPARE(page->host(), host); // the form keeps what was typed
        // Only the "auth off" row gets here: the "no user" row has a blank user but also a
        // password.
        if (user.trimmed().isEmpty() && password.isEmpty())
            QCOMPARE(m_world->server.count(QStringLiteral("/api/login")), 0); // no credentials sent
    }

    void reloginKeepsMqttSettings()
    {
        // None of the MQTT values or the media port is entered on the page in this test, so they
        // survive only if the login carries them over from the stored configuration.
        FrigateServerConfig earlier = savedServer(QStringLiteral("old"));
        earlier.mqttHost = QStringLiteral("broker.lan");
        earlier.mqttPort = 1884;
        earlier.mqttUsername = QStringLiteral("mq");
        earlier.mqttPassword = QStringLiteral("mqtt-pass");
        earlier.mqttTopicPrefix = QStringLiteral("nvr");
        earlier.mediaPort = 8554;
        saveServer(earlier);

        // Changed after the save, so the stored password is now out of date.
        m_world->server.setCredentials(QStringLiteral("admin"), QStringLiteral("new"));
        auto page = openPage();
        QSignalSpy messages(page.get(), &ServerSetupPageState::message);
        QVERIFY(messages.wait(scaledMs(5000))); // the automatic login with the old password fails
        // The page has filled its form from the stored server, splitting the base address into
        // host and port.
        QCOMPARE(page->host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(page->port(), QString::number(m_world->server.port()));
        page->setPassword(QStringLiteral("new"));
        QSignalSpy shell(page.get(), &ServerSetupPageState::enterShell);
        page->login();
        QVERIFY(shell.wait(scaledMs(5000)));

        const auto saved = stored();
        QVERIFY(saved);
        QCOMPARE(saved->password, QStringLiteral("new"));
        QCOMPARE(saved->mqttHost, QStringLiteral("broker.lan"));
        QCOMPARE(saved->mqttPort, 1884);
        QCOMPARE(saved->mqttUsername, QStringLiteral("mq"));
        QCOMPARE(saved->mqttPassword, QStringLiteral("mqtt-pass"));
        QCOMPARE(saved->mqttTopicPrefix, QStringLiteral("nvr"));
        QCOMPARE(saved->mediaPort, 8554);
    }

    void automaticLoginRunsOnce()
    {
        saveServer(savedServer(QStringLiteral("wrong")));
        auto failing = openPage();
        QSignalSpy messages(failing.get(), &ServerSetupPageState::message);
        QVERIFY(messages.wait(scaledMs(5000)));
        QCOMPARE(messages.takeFirst().at(0).toString(),
            QStringLiteral("Auto authentication failed. Please verify the server address, port, and account "
                           "password.\nThe server refused the user name or password."));
        // Watches for a while for a second POST, since a single look at the count could come
        // before a retry. The exact count after it shows that one attempt was made.
        QVERIFY(staysFalse(
            [&] {
                return m_world->server.count(QStringLiteral("/api/login"), "POST") > 1;
            },
            scaledMs(300)));
        QCOMPARE(m_world->server.count(QStringLiteral("/api/login"), "POST"), 1); // never tried again
        // Destroyed before the right password is saved, so the login that follows can only come
        // from the new page.
        failing.reset();

        saveServer(savedServer(QStringLiteral("secret")));
        auto page = openPage();
        QSignalSpy shell(page.get(), &ServerSetupPageState::enterShell);
        QVERIFY(shell.wait(scaledMs(5000))); // nobody pressed anything
        QVERIFY(page->authEnabled());
    }

    void closingThePageMidLoginStillSaves()
    {
        // The delay of 300 ms holds the stats answer back, which leaves time to destroy the page
        // while its login is still waiting.
        m_world->server.script("GET",
            QStringLiteral("/api/stats"),
            FakeResponse::json(m_world->server.stats()).withDelay(300));
        auto page = openPage();
        fillForm(*page, QStringLiteral("admin"), QStringLiteral("secret"));
        page->login();
        // Once this request is counted, the login is known to be under way and not merely queued.
        QTRY_COMPARE(m_world->server.count(QStringLiteral("/api/stats")), 1);
        page.reset();
        // No page is left to send a signal, so the repository is polled for the result.
        QTRY_VERIFY(stored().has_value());
        // Lets the notifier finish its work before cleanup() destroys the world.
        QTRY_VERIFY(!m_world->services().serverConfigNotifier()->loading());
    }
};

// No window is created, so an application object without GUI support is enough and the suite needs
// no display.
QTEST_GUILESS_MAIN(TestServerSetup)
#include "tst_serversetup.moc"
