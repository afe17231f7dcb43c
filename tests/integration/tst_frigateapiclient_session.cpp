/*
 * Checks how the API client keeps its session: when it logs in, when it repeats a request after a
 * 401, which addresses may receive its credentials, and how failures are classified. The tests
 * talk over loopback sockets to fake servers whose answers are scripted before the client sends
 * anything. Each test waits for the client's coroutine to finish and then counts the requests that
 * the servers recorded, so the number of logins and retries is as much the subject as the result.
 * Some tests also capture the log, through one global list, to check its wording and to make sure
 * that no secrets appear in it.
 */
#include "fakefrigateserver.h"
#include "faultroutes.h"
#include "frigateapiclient.h"
#include "testworld.h"
#include "waits.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own. It is filled only while a LogCapture exists.
QStringList g_log;
// The message type is dropped; the "[D]" and "[W]" that the tests look for are part of the message
// text.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    g_log << msg;
}

// Captures messages for the length of a scope, so it has to be created before the client does
// anything the test wants to see.
struct LogCapture {
    LogCapture()
    {
        // Lines left by an earlier test are removed before the handler starts to collect.
        g_log.clear();
        m_previous = qInstallMessageHandler(captureLog);
    }
    // Restoring in the destructor also covers a failed QVERIFY, which returns from the test early.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous;
};

// The defaults equal the credentials that init() gives the server. std::nullopt leaves a value
// unset, which the tests distinguish from a blank string.
FrigateServerConfig configFor(const QUrl &base,
    std::optional<QString> user = QStringLiteral("admin"),
    std::optional<QString> password = QStringLiteral("secret"))
{
    FrigateServerConfig c;
    // toString() keeps user info that is part of the URL, and the port 5000 test depends on that.
    c.httpBase = base.toString();
    c.username = std::move(user);
    c.password = std::move(password);
    return c;
}

// Sets nothing but the path, so method, headers and body keep their defaults. The path may also be
// an absolute URL, as noDowngradeForCredentials uses it.
HttpRequest get(const QString &path)
{
    HttpRequest r;
    r.path = path;
    return r;
}

/// A listener whose accept queue is full: new connections stay in SYN_SENT, so the connect phase hangs.
struct HangingListener {
    int fd = -1;
    // Client sockets that occupy the queue for as long as the listener lives. On Linux a backlog
    // of 0 still admits one completed connection, so the first filler takes that place.
    int fillers[2] = { -1, -1 };
    quint16 port = 0;
    HangingListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the kernel choose a free one;
        // getsockname() below reads it back.
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(fd, 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        // The port comes back in network byte order. From here on addr holds the chosen port,
        // which is what the fillers connect to.
        port = ntohs(addr.sin_port);
        for (int &f : fillers) {
            // The filler is made non-blocking before it connects, since a blocking connect to a
            // full queue would stall the constructor itself.
            f = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(f, F_SETFL, O_NONBLOCK);
            ::connect(f, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        }
        // The queue is full once the first filler's handshake has completed.
        pollfd first { fillers[0], POLLOUT, 0 };
        ::poll(&first, 1, 5000);
    }
    ~HangingListener()
    {
        for (int f : fillers)
            ::close(f);
        ::close(fd);
    }
};

} // namespace

// Each test function, and each row of its data, runs between its own init() and cleanup() and so
// sees a server without requests or scripts from before.
class TestFrigateApiClientSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeFrigateServer>();
        // Authentication is on by default here; tests about anonymous access switch it off
        // themselves.
        m_server->setAuthEnabled(true);
        m_server->setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
        QVERIFY(m_server->listen());
    }
    // Runs after the test function has returned, so clients that are local to a test are gone
    // before the server.
    void cleanup() { m_server.reset(); }

    // Ten requests that start without a session must wait for the same login instead of each
    // sending its own.
    void tenConcurrentRequestsShareOneLogin()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        std::vector<QCoro::Task<HttpResult>> tasks;
        // A QCoro task starts running when it is created, so all ten requests are under way before
        // the first one is awaited.
        for (int i = 0; i < 10; ++i)
            tasks.push_back(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        for (auto &task : tasks) {
            // waitFor() spins the event loop, so the other tasks progress while this one is
            // awaited. A task can only be moved, hence the std::move.
            const auto result = QCoro::waitFor(std::move(task));
            QVERIFY(result);
            QCOMPARE(result->status, 200);
        }
        QCOMPARE(m_server->count(QStringLiteral("/api/login"), "POST"), 1);
        // Exactly ten means that no request went out early, got a 401 and had to be repeated.
        QCOMPARE(m_server->count(QStringLiteral("/api/config"), "GET"), 10);
    }

    // A 404 from the first login path means that it does not exist there, so the client must go on
    // to the second.
    void loginFallsBackToSecondPath()
    {
        LogCapture log;
        m_server->script("POST", QStringLiteral("/api/login"), FakeResponse::json(QJsonObject {}, 404));
        // The scripted answer at "/login" needs a token for its cookie, so one is issued here by
        // hand. Having it in a variable also lets the log be searched for it.
        const QByteArray token = m_server->issueSession();
        FakeResponse ok;
        ok.withHeader("Set-Cookie", "frigate_token=" + token + "; HttpOnly; Path=/; Max-Age=600");
        m_server->script("POST", QStringLiteral("/login"), ok);
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        QVERIFY(QCoro::waitFor(client->loginIfPossible()));
        QCOMPARE(m_server->count(QStringLiteral("/api/login"), "POST"), 1);
        QCOMPARE(m_server->count(QStringLiteral("/login"), "POST"), 1);
        // value(0) returns a default request when none was recorded, so a missing login fails the
        // comparison below instead of crashing.
        const auto body = m_server->requestsTo(QStringLiteral("/login")).value(0).json().toObject();
        QCOMPARE(body.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
        // contains() on a string list compares whole entries, so the wording of these lines is
        // fixed to the letter.
        QVERIFY(g_log.contains(QStringLiteral("[D] LOGIN try /api/login status=404")));
        QVERIFY(g_log.contains(QStringLiteral("[W] Login not supported at /api/login (404), trying next...")));
        QVERIFY(g_log.contains(QStringLiteral("[D] LOGIN try /login status=200")));
        QVERIFY(g_log.contains(QStringLiteral("[D] Login success (/login) with frigate_token cookie")));
        // Neither the password nor the session token may appear in any captured line, whatever its
        // level.
        for (const QString &line : std::as_const(g_log)) {
            QVERIFY2(!line.contains(QStringLiteral("secret")) && !line.contains(QString::fromUtf8(token)),
                qPrintable(line));
        }
    }

    // A 200 alone is not a login: without the session cookie both an empty answer and a web page
    // count as failure, and the message still carries the 200.
    void loginWithoutCookieFails()
    {
        m_server->script("POST", QStringLiteral("/api/login"), FakeResponse::text(""));
        m_server->script("POST", QStringLiteral("/login"), FakeResponse::html("<html>login page</html>"));
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        const auto result = QCoro::waitFor(client->loginIfPossible());
        QVERIFY(!result);
        QCOMPARE(result.error().kind, ApiError::Kind::BadResponse);
        QCOMPARE(result.error().message, QStringLiteral("Login failed: 200"));
    }

    // Each row is a run of its own, with a fresh server, for a status by which a login may be
    // refused.
    void wrongPasswordReportsTheRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
        QTest::newRow("400") << 400;
    }
    // Unlike a 404, a refusal ends the search for a login path, and its status is what the caller
    // gets to see.
    void wrongPasswordReportsTheRefusal()
    {
        QFETCH(int, status);
        m_server->script("POST",
            QStringLiteral("/api/login"),
            FakeResponse::json(QJsonObject { { QStringLiteral("message"), QStringLiteral("Login failed") } }, status));
        auto client =
            FrigateApiClient::create(configFor(m_server->baseUrl(), QStringLiteral("admin"), QStringLiteral("nope")));
        const auto result = QCoro::waitFor(client->loginIfPossible());
        QVERIFY(!result);
        // The login endpoint's answer, not the web page's 405 at "/login".
        QCOMPARE(result.error().message, QStringLiteral("Login failed: %1").arg(status));
        // The refusal must be recognised for all three statuses, 400 included.
        QVERIFY(FrigateApiClient::isCredentialsRefusal(result.error()));
        // With status 401, for example, "/api/login" is posted to once and "/login" is never
        // tried.
        QCOMPARE(m_server->count(QStringLiteral("/login"), "POST"), 0);
        // A request still goes out and returns the server's 401: the failed login is only logged.
        const auto response = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(response);
        // A 401 arrives as a result with a status and not as an error, in contrast to the 502 in
        // serverErrorsAreBadResponses.
        QCOMPARE(response->status, 401);
        // Still one post although two calls needed a session: after the refusal by
        // loginIfPossible(), the request does not offer the same credentials again.
        QCOMPARE(m_server->count(QStringLiteral("/api/login"), "POST"), 1);
    }

    // Gives, for each fault, the total of login posts over all calls and the status that the last
    // call must report.
    void loginsPerCallAreBounded_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("loginPosts"); // over all the calls
        QTest::addColumn<int>("status"); // of the last call, 0 for a transport failure
        // Three calls but a single login, because a refused password is not sent again.
        QTest::newRow("wrong password") << "wrong password" << 3 << 1 << 401;
        // The one post is the attempt to recover; the login that set up the session is cleared
        // from the record before counting starts.
        QTest::newRow("password changed under a session") << "changed password" << 1 << 1 << 401;
        QTest::newRow("auth off, credentials set") << "auth off" << 3 << 2 << 200;
        // A 404 at the first path leads to the second, so one walk over the paths uses up both
        // posts and the later calls add none.
        QTest::newRow("login answers 404 on both paths") << "no login" << 3 << 2 << 401;
        // The silent login is given up after its time limit, the second path is not tried, and the
        // request itself still goes out and returns the 401.
        QTest::newRow("stalled login") << "stalled login" << 1 << 1 << 401;
    }
    // Puts the fault in place, empties the record and then makes the calls, so the counts cover
    // the calls alone.
    void loginsPerCallAreBounded()
    {
        QFETCH(QString, fault);
        QFETCH(int, calls);
        QFETCH(int, loginPosts);
        QFETCH(int, status);
        auto config = configFor(m_server->baseUrl());
        // The configuration has to be changed before the client is created from it.
        if (fault == QLatin1String("wrong password"))
            config.password = QStringLiteral("nope");
        auto client = FrigateApiClient::create(config);
        // The short third limit ends the stalled login quickly, while the other two stay generous.
        client->setTimeouts(2000ms, 2000ms, 300ms);
        if (fault == QLatin1String("changed password")) {
            // The login must succeed first. Only then does the server drop the session and change
            // the password, leaving the client with a dead cookie and outdated credentials.
            QVERIFY(QCoro::waitFor(client->loginIfPossible()));
            m_server->invalidateSessions();
            m_server->setCredentials(QStringLiteral("admin"), QStringLiteral("changed"));
        } else if (fault == QLatin1String("auth off")) {
            m_server->setAuthEnabled(false);
        } else if (fault == QLatin1String("no login")) {
            m_server->script("POST", QStringLiteral("/api/login"), FakeResponse::json(QJsonObject {}, 404));
            m_server->script("POST", QStringLiteral("/login"), FakeResponse::json(QJsonObject {}, 404));
        } else if (fault == QLatin1String("stalled login")) {
            FakeResponse silent;
            silent.neverAnswer = true;
            m_server->script("POST", QStringLiteral("/api/login"), silent);
        }
        // Removes the setup login of the changed password case; the scripted answers stay in
        // force.
        m_server->clearRequests();
        HttpResult result;
        for (int i = 0; i < calls; ++i)
            result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        QCOMPARE(result->status, status);
        // Posts to both login paths are added up, so the two 404 answers in "no login" count as 2.
        const int posts =
            m_server->count(QStringLiteral("/api/login"), "POST") + m_server->count(QStringLiteral("/login"), "POST");
        QCOMPARE(posts, loginPosts);
        // No attempt is repeated without a new session to send.
        QCOMPARE(m_server->count(QStringLiteral("/api/config")), calls);
    }

    // A single 401 under a valid session must cost one login and one repeat, and the caller sees
    // only the final 200.
    void a401IsRecoveredByOneLoginAndARetry()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        QVERIFY(QCoro::waitFor(client->loginIfPossible()));
        // The first login is dropped from the record, so the one counted below is the recovery.
        m_server->clearRequests();
        // The last argument limits the script to one use; the repeat then gets the server's
        // regular answer.
        m_server->script("GET", QStringLiteral("/api/config"), FakeResponse::html("denied", 401), 1);
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QCOMPARE(m_server->count(QStringLiteral("/api/login"), "POST"), 1);
        // Two requests: the refused one and its repeat.
        QCOMPARE(m_server->count(QStringLiteral("/api/config"), "GET"), 2);
    }

    void staleSessionCookieIsReplaced()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        QVERIFY(QCoro::waitFor(client->loginIfPossible()));
        // The old token is kept so that the end of the test can show that the jar holds a new one.
        const QString before = client->cookieJar()->valueFor(m_server->baseUrl(), QStringLiteral("frigate_token"));
        m_server->invalidateSessions(); // the server forgets the session; the client still holds its cookie
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/stats"))));
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        // The first login and the one that replaced the dead session make two.
        QCOMPARE(m_server->count(QStringLiteral("/api/login"), "POST"), 2);
        QVERIFY(client->cookieJar()->valueFor(m_server->baseUrl(), QStringLiteral("frigate_token")) != before);
    }

    // The same setup runs with and without permission for certificates that cannot be verified,
    // which decides whether the login over TLS can happen.
    void port5000FallsBackToLoginOn8971_data()
    {
        QTest::addColumn<bool>("allowBadCert");
        QTest::newRow("self-signed allowed") << true;
        QTest::newRow("certificates checked") << false;
    }
    void port5000FallsBackToLoginOn8971()
    {
        // Port 5000 has no login (auth off there) but refuses the request; 8971 logs in over TLS.
        QFETCH(bool, allowBadCert);
        LogCapture log;
        // The real port numbers are needed here, so the servers use a loopback address of their
        // own to lower the chance that the ports are taken.
        const QHostAddress host = privateLoopback(10);
        FakeFrigateServer internal;
        FakeFrigateServer authenticated;
        // Must be listening before the TLS front is built, because the front is given this
        // server's port.
        QVERIFY(authenticated.listen(host, 0));
        FakeTlsFront tls(host, authenticated.port());
        // Ports in use are a matter of the machine and not of the client, so the test is skipped
        // and does not fail.
        if (!internal.listen(host, 5000) || !tls.listen(host, 8971))
            QSKIP("ports 5000/8971 are taken on this loopback address");
        authenticated.setAuthEnabled(true);
        authenticated.setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
        // Accepts only a token that the other server has issued. A 200 therefore proves that the
        // cookie from the login on 8971 was carried back to port 5000.
        internal.route("GET", QStringLiteral("/api/config"), [&](const FakeRequest &r) {
            if (authenticated.hasSession(r.cookie(QStringLiteral("frigate_token")).toUtf8()))
                return FakeResponse::json(QJsonObject { { QStringLiteral("cameras"), QJsonObject {} } });
            return FakeResponse::html("denied", 401);
        });
        // A base typed with user info keeps it out of every log line.
        QUrl base = internal.baseUrl();
        // The user info is planted so that the loop at the end has something to search the log
        // for.
        base.setUserInfo(QStringLiteral("someone:hunter2"));
        auto config = configFor(base);
        config.allowBadCert = allowBadCert;
        auto client = FrigateApiClient::create(config);
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        QCOMPARE(result->status, allowBadCert ? 200 : 401);
        // With the certificate allowed there are two requests, one refused and one repeated after
        // the login. Otherwise the login never reaches the server and the first 401 stands.
        QCOMPARE(internal.count(QStringLiteral("/api/config")), allowBadCert ? 2 : 1);
        QCOMPARE(authenticated.count(QStringLiteral("/api/login"), "POST"), allowBadCert ? 1 : 0);
        if (allowBadCert) {
            // Only the login uses the TLS port; the repeated request goes to port 5000 again and
            // adds no handshake.
            QCOMPARE(tls.handshakes(), 1);
            QVERIFY(g_log.contains(
                QStringLiteral("[D] ALT LOGIN try https://%1:8971/api/login status=200").arg(host.toString())));
        }
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(QStringLiteral("hunter2")) && !line.contains(QStringLiteral("someone")),
                qPrintable(line));
    }

    // The login on 8971 is tied to port 5000, so a server on another port must not cause one even
    // though 8971 is listening on the same host.
    void otherPortsGetNoAlternativeLogin()
    {
        const QHostAddress host = privateLoopback(10);
        FakeFrigateServer internal;
        FakeFrigateServer authenticated;
        QVERIFY(internal.listen(host, 0));
        // The system picks the first port, and if it happened to be 5000 the test would lose its
        // meaning, so that case is skipped too.
        if (internal.port() == 5000 || !authenticated.listen(host, 8971))
            QSKIP("port 8971 is taken on this loopback address");
        internal.script("GET", QStringLiteral("/api/config"), FakeResponse::html("denied", 401));
        auto client = FrigateApiClient::create(configFor(internal.baseUrl()));
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        QCOMPARE(result->status, 401);
        // "/api/login" is not found there, so no login gives a session worth a second attempt.
        QCOMPARE(internal.count(QStringLiteral("/api/config")), 1);
        // The record of the second server must be completely empty: no login and no other request
        // reached it.
        QVERIFY(authenticated.requests().isEmpty());
    }

    // The status of "/auth" decides about the repeat: 401 leaves one request for the
    // configuration, 202 makes it two.
    void userWithoutPasswordRefreshesThroughAuth_data()
    {
        QTest::addColumn<int>("authStatus");
        QTest::addColumn<int>("configRequests");
        QTest::newRow("auth refused: no retry") << 401 << 1;
        QTest::newRow("auth 2xx: one retry") << 202 << 2;
    }
    // With a user name but no password there is nothing to post to a login path, so the client
    // asks "/auth" once instead.
    void userWithoutPasswordRefreshesThroughAuth()
    {
        QFETCH(int, authStatus);
        QFETCH(int, configRequests);
        m_server->script("GET", QStringLiteral("/auth"), FakeResponse::text("", authStatus));
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl(), QStringLiteral("viewer"), std::nullopt));
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        // The final status is 401 in both rows, because "/auth" is scripted without a cookie and
        // no session comes about; only the count of requests tells the rows apart.
        QCOMPARE(result->status, 401);
        QCOMPARE(m_server->count(QStringLiteral("/auth")), 1);
        QCOMPARE(m_server->count(QStringLiteral("/api/config")), configRequests);
        QCOMPARE(m_server->count(QStringLiteral("/api/login")), 0);
    }

    void noUserNameMeansNoLogin()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl(), std::nullopt, std::nullopt));
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        QCOMPARE(result->status, 401);
        // Counts every request the server saw, so it rules out a login, a call to "/auth" and a
        // repeat all at once.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // A basic Authorization header set by the caller must be removed before the request leaves;
    // the session cookie does the work in its place.
    void basicCredentialsStayOffTheApi()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        HttpRequest request = get(QStringLiteral("/api/config"));
        // basicAuthValue() is optional and is dereferenced unchecked, which relies on configFor()
        // having set both user and password.
        request.setHeader("Authorization", client->config().basicAuthValue()->toUtf8());
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(request));
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        const auto sent = m_server->requestsTo(QStringLiteral("/api/config")).value(0);
        QVERIFY(sent.header("Authorization").isEmpty());
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        QVERIFY(!sent.cookie(QStringLiteral("frigate_token")).isEmpty());
    }

    // Headers for media are decided by the host of the URL: the server's own host gets cookie and
    // credentials, others get only Accept.
    void mediaHeadersOnlyForTheServersHost()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        QVERIFY(QCoro::waitFor(client->loginIfPossible()));
        const QString basic = *client->config().basicAuthValue();
        const QString token = client->cookieJar()->valueFor(m_server->baseUrl(), QStringLiteral("frigate_token"));

        // Port 1984 is not the fake server's port; the same host is enough.
        const auto own = client->getAuthHeadersFor(QStringLiteral("http://127.0.0.1:1984/api/front/latest.jpg"));
        QCOMPARE(own.value(QStringLiteral("Authorization")), basic);
        QCOMPARE(own.value(QStringLiteral("Cookie")), QStringLiteral("frigate_token=") + token);
        QCOMPARE(own.value(QStringLiteral("Accept")), QStringLiteral("*/*"));

        // Another host gets neither the cookie nor the credentials, even if the jar holds its cookies.
        client->cookieJar()->setCookiesFromUrl({ QNetworkCookie("other", "x") },
            QUrl(QStringLiteral("http://127.0.0.2/")));
        const auto other = client->getAuthHeadersFor(QStringLiteral("http://127.0.0.2:5000/api/front/latest.jpg"));
        QCOMPARE(other.keys(), QStringList { QStringLiteral("Accept") });
        // A URL that cannot be parsed has no host to compare and is treated like a foreign one.
        const auto garbage = client->getAuthHeadersFor(QStringLiteral("http://[broken"));
        QCOMPARE(garbage.keys(), QStringList { QStringLiteral("Accept") });
    }

    // A password of one space counts as missing and the login is skipped, yet the log says
    // passwordEmpty=false, because the text as such is not empty.
    void loginLinesCarryNoUserName()
    {
        LogCapture log;
        auto client = FrigateApiClient::create(
            configFor(m_server->baseUrl(), QStringLiteral("alice.private"), QStringLiteral(" ")));
        // A skipped login is reported as success, so callers cannot conclude from it that a
        // session exists.
        QVERIFY(QCoro::waitFor(client->loginIfPossible()));
        QVERIFY(g_log.contains(
            QStringLiteral("[W] loginIfPossible skipped: missing username/password in config. userSet=true, "
                           "passwordEmpty=false")));
        for (const QString &line : std::as_const(g_log))
            QVERIFY2(!line.contains(QStringLiteral("alice")), qPrintable(line));
    }

    // When the server is configured with https, a plain http address on the same host must get
    // neither cookie nor credentials.
    void noDowngradeForCredentials()
    {
        auto config = configFor(QUrl(QStringLiteral("https://127.0.0.1:8971")));
        config.httpsBase = config.httpBase;
        config.preferHttps = true;
        auto client = FrigateApiClient::create(config);
        // No server is needed for the first half: the cookie is put into the jar by hand and the
        // headers are only computed.
        client->cookieJar()->setCookiesFromUrl({ QNetworkCookie("frigate_token", "t0k") },
            QUrl(QStringLiteral("https://127.0.0.1:8971/")));
        const auto tls = client->getAuthHeadersFor(QStringLiteral("https://127.0.0.1:8971/api/front/latest.jpg"));
        QCOMPARE(tls.value(QStringLiteral("Cookie")), QStringLiteral("frigate_token=t0k"));
        QVERIFY(tls.contains(QStringLiteral("Authorization")));
        const auto plain = client->getAuthHeadersFor(QStringLiteral("http://127.0.0.1:5000/api/front/latest.jpg"));
        QCOMPARE(plain.keys(), QStringList { QStringLiteral("Accept") });
        // The same rule when asked directly, here for a URL without an explicit port.
        QVERIFY(!client->mayCarryCredentials(QUrl(QStringLiteral("http://127.0.0.1/api/x"))));

        // The connection's own cookie manager holds the same line for an absolute http URL.
        m_server->clearRequests();
        // An absolute URL sends the request to the fake server over http although the client's
        // base is https.
        HttpRequest r = get(m_server->baseUrl().toString() + QStringLiteral("/api/version"));
        // The cookie is now stored for the fake server's own URL, so by the usual cookie rules it
        // would be sent along.
        client->cookieJar()->setCookiesFromUrl({ QNetworkCookie("frigate_token", "t0k") }, m_server->baseUrl());
        // Login::None keeps the client from logging in first. The successful answer also shows
        // that the request arrived, so the empty Cookie header below is not just that of a missing
        // record.
        QVERIFY(QCoro::waitFor(client->send(r, FrigateApiClient::Login::None)));
        QVERIFY(m_server->requestsTo(QStringLiteral("/api/version")).value(0).header("Cookie").isEmpty());
    }

    // A cookie marked secure must be held back from http even when the host fits and the base
    // itself is http.
    void secureCookiesGoOverHttpsOnly()
    {
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        QNetworkCookie secure("frigate_token", "s3cure");
        secure.setSecure(true);
        // Stored under an https URL without a port; the lookup for port 8971 below still finds it,
        // since cookies are not bound to ports.
        client->cookieJar()->setCookiesFromUrl({ secure }, QUrl(QStringLiteral("https://127.0.0.1/")));
        const auto plain = client->getAuthHeadersFor(QStringLiteral("http://127.0.0.1:1984/api/front/latest.jpg"));
        QVERIFY(!plain.value(QStringLiteral("Cookie")).contains(QStringLiteral("s3cure")));
        const auto tls = client->getAuthHeadersFor(QStringLiteral("https://127.0.0.1:8971/api/front/latest.jpg"));
        QCOMPARE(tls.value(QStringLiteral("Cookie")), QStringLiteral("frigate_token=s3cure"));
        // Checks the request actually sent, in addition to the computed headers.
        const auto sent =
            QCoro::waitFor(client->send(get(QStringLiteral("/api/version")), FrigateApiClient::Login::None));
        QVERIFY(sent);
        QVERIFY(m_server->requestsTo(QStringLiteral("/api/version"))
                    .value(0)
                    .cookie(QStringLiteral("frigate_token"))
                    .isEmpty());
    }

    // A media request carries credentials, so a redirect to another host must not be followed.
    void mediaRequestsWithCredentialsStayOnTheServer()
    {
        FakeFrigateServer elsewhere;
        // A different loopback address counts as another host, which is what the redirect needs to
        // lead away.
        QVERIFY(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        const QByteArray target = elsewhere.baseUrl().toString().toUtf8() + "/grab";
        m_server->script("GET",
            QStringLiteral("/api/front/latest.jpg"),
            FakeResponse::text("", 302).withHeader("Location", target));
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        QVERIFY(QCoro::waitFor(client->loginIfPossible()));
        QNetworkAccessManager nam;
        const QString url = m_server->baseUrl().toString() + QStringLiteral("/api/front/latest.jpg");
        // An ordinary network manager sends this request, so whatever stops the redirect must be
        // contained in the request itself.
        const QNetworkRequest request = client->mediaRequest(url);
        QVERIFY(request.hasRawHeader("Authorization"));
        // Declared after the manager and therefore destroyed before it, which keeps the reply from
        // being deleted twice.
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        // The spy may be attached after get(), because finished is emitted later from the event
        // loop.
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        QVERIFY(done.wait(scaledMs(10000)));
        QCOMPARE(m_server->count(QStringLiteral("/api/front/latest.jpg")), 1);
        // No request at all may reach the second server, not even one without credentials.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    // Covers a JSON answer and an image that stop short, and a chunked answer whose connection
    // drops.
    void answersThatEndEarlyAreTransportFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("short JSON") << "/api/config" << false;
        QTest::newRow("dropped chunks") << "/api/config" << true;
        QTest::newRow("short image") << "/api/front_door/latest.jpg" << false;
    }
    // The path selects the beginning of the body, its type and the client call that fetches it.
    void answersThatEndEarlyAreTransportFailures()
    {
        QFETCH(QString, path);
        QFETCH(bool, chunked);
        // Neither the server nor the client deals with a login here, so the cut-off answer is the
        // only thing that can fail.
        m_server->setAuthEnabled(false);
        const QByteArray start = path.endsWith(QLatin1String(".jpg")) ? QByteArray("\xFF\xD8\xFF\xE0 half a frame")
                                                                      : QByteArray("{\"cameras\":{\"front");
        if (chunked)
            FakeFaults::droppedChunks(*m_server, "GET", path, start);
        else
            FakeFaults::cutShort(*m_server,
                "GET",
                path,
                start,
                5000,
                path.endsWith(QLatin1String(".jpg")) ? "image/jpeg" : "application/json");
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl(), std::nullopt, std::nullopt));
        // The two calls return different result types, so each lambda reduces its own to an
        // optional error. An empty optional means that the call succeeded, which is the failure
        // this test looks for.
        const auto result = path.endsWith(QLatin1String(".jpg"))
            ? [&] {
                  const auto r = QCoro::waitFor(client->getLatestFrameBytes(QStringLiteral("front_door")));
                  return r ? std::optional<ApiError>() : std::optional<ApiError>(r.error());
              }()
            : [&] {
                  const auto r = QCoro::waitFor(client->getConfig());
                  return r ? std::optional<ApiError>() : std::optional<ApiError>(r.error());
              }();
        QVERIFY2(result, "a cut-off answer was taken for a whole one");
        // Qt 6.4 now and then ends a chunked reply whose peer hung up mid-stream without an error;
        // then the half body is what fails, as an unreadable answer. Either way nothing half is kept.
        if (chunked && !result->isTransport())
            QVERIFY2(result->message.startsWith(QLatin1String("Config failed: 200, unreadable answer")),
                qPrintable(result->message));
        else
            QVERIFY2(result->isTransport(), qPrintable(result->message));
    }

    // A 502 becomes an error that keeps its status, whereas a 401 is handed back as a result.
    void serverErrorsAreBadResponses()
    {
        m_server->script("GET", QStringLiteral("/api/config"), FakeResponse::html("<html>bad gateway</html>", 502));
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(!result);
        QCOMPARE(result.error().kind, ApiError::Kind::BadResponse);
        QCOMPARE(result.error().httpStatus, 502);
        QCOMPARE(m_server->count(QStringLiteral("/api/login")), 1); // the ensure login only, no recovery
    }

    void oddBodiesArriveAsText_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html with 200") << QByteArray("text/html") << QByteArray("<html>hi</html>");
        QTest::newRow("garbage json") << QByteArray("application/json") << QByteArray("{\"a\":");
        QTest::newRow("truncated list") << QByteArray("application/json") << QByteArray("[1,2");
    }
    // Below the typed operations a body that is not valid JSON is no error: with status 200 it is
    // passed on as text, even if its type claims JSON.
    void oddBodiesArriveAsText()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        m_server->script("GET", QStringLiteral("/api/config"), FakeResponse::text(body, 200, type));
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl()));
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(result);
        // The text must equal the whole body, so for "[1,2" nothing is cut, repaired or parsed in
        // part.
        QCOMPARE(result->data.toString(), QString::fromUtf8(body));
    }

    // The server accepts the request and never answers, so only the limit on receiving can end the
    // call.
    void silentServerHitsTheReceiveLimit()
    {
        FakeResponse silent;
        silent.neverAnswer = true;
        m_server->script("GET", QStringLiteral("/api/config"), silent);
        auto client = FrigateApiClient::create(configFor(m_server->baseUrl(), std::nullopt, std::nullopt));
        // Only the third limit is short, so the kind of error shows which of the limits was hit.
        client->setTimeouts(2000ms, 2000ms, 400ms);
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(!result);
        QCOMPARE(result.error().kind, ApiError::Kind::ReceiveTimeout);
    }

    void hangingConnectHitsTheConnectLimit()
    {
        // Has to stay alive until the call has ended; closing the listening socket would turn the
        // hanging connect into a refused one.
        HangingListener listener;
        auto client = FrigateApiClient::create(
            configFor(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(listener.port)), std::nullopt, std::nullopt));
        // The reverse of the silent server test: the first limit is short and the other two are
        // far longer.
        client->setTimeouts(400ms, 5000ms, 5000ms);
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(!result);
        QCOMPARE(result.error().kind, ApiError::Kind::ConnectTimeout);
    }

    void refusedConnectionIsATransportError()
    {
        // Listening briefly on a port chosen by the system and closing it again gives a port on
        // which nothing answers.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        auto client = FrigateApiClient::create(configFor(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
        const auto login = QCoro::waitFor(client->loginIfPossible());
        QVERIFY(!login);
        QCOMPARE(login.error().kind, ApiError::Kind::Connection);
        // The request fails with the same kind of error as the login before it: with no server
        // there is no 401 to return as a result.
        const auto result = QCoro::waitFor(client->requestWithAutoLogin(get(QStringLiteral("/api/config"))));
        QVERIFY(!result);
        QCOMPARE(result.error().kind, ApiError::Kind::Connection);
    }

private:
    // The main server of each test; tests that need further ones create them as locals, so those
    // are destroyed first.
    std::unique_ptr<FakeFrigateServer> m_server;
};

// An event loop without a GUI is enough for sockets and coroutines. The moc include is needed
// because the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestFrigateApiClientSession)
#include "tst_frigateapiclient_session.moc"
