#include "frigateapiclient.h"

#include "apibodyreaders.h"
#include "httpconnection.h"
#include "jsonvalues.h"
#include "log.h"
#include "timelimit.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPromise>
#include <QTimeZone>

namespace
{

const QString kTokenCookie = QStringLiteral("frigate_token");
const QStringList kLoginPaths = { QStringLiteral("/api/login"), QStringLiteral("/login") };
const QList<int> kRefusedStatuses = { 400, 401, 403 };
constexpr int kMaxLoginsPerCall = 2;
constexpr std::chrono::milliseconds kRefusedPause { 60000 };

/// A URL for a log line: never the user info a stored base may carry, nor a query.
QString safeUrlText(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

/// A request path for a log line: an absolute URL loses its user info and query.
QString safePathText(const QString &path)
{
    const QUrl url(path);
    if (!url.scheme().isEmpty())
        return safeUrlText(url);
    return path.section(QLatin1Char('?'), 0, 0);
}

bool blank(const std::optional<QString> &v)
{
    return !v || v->trimmed().isEmpty();
}

QByteArray cookieValueIn(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &part : header.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.startsWith(name + '='))
            return p.mid(name.size() + 1);
    }
    return {};
}

HttpRequest loginRequest(const QString &path, const FrigateServerConfig &config)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    // Sent exactly as stored: the server compares the raw strings.
    request.setJson(QJsonObject { { QStringLiteral("user"), config.username.value_or(QString()) },
        { QStringLiteral("password"), config.password.value_or(QString()) } });
    request.setHeader("Accept", "application/json");
    request.responseType = HttpRequest::ResponseType::Plain;
    return request;
}

} // namespace

std::shared_ptr<FrigateApiClient> FrigateApiClient::create(FrigateServerConfig config,
    std::shared_ptr<FrigateCookieJar> cookieJar)
{
    return std::shared_ptr<FrigateApiClient>(new FrigateApiClient(std::move(config), std::move(cookieJar)));
}

FrigateApiClient::FrigateApiClient(FrigateServerConfig config, std::shared_ptr<FrigateCookieJar> cookieJar)
    : m_config(std::move(config))
    , m_jar(cookieJar ? std::move(cookieJar) : std::make_shared<FrigateCookieJar>())
    , m_timeouts { TimeLimit::stretched(HttpConnection::kConnectTimeout),
        TimeLimit::stretched(HttpConnection::kSendTimeout),
        TimeLimit::stretched(HttpConnection::kReceiveTimeout) }
{
    m_connection = makeConnection(QUrl(m_config.preferredBase()));
}

FrigateApiClient::~FrigateApiClient() = default;

std::shared_ptr<HttpConnection> FrigateApiClient::makeConnection(const QUrl &base) const
{
    const bool acceptAny = base.scheme() == QLatin1String("https") && m_config.allowBadCert;
    auto connection = std::make_shared<HttpConnection>(base, m_jar, acceptAny);
    connection->setTimeouts(m_timeouts[0], m_timeouts[1], m_timeouts[2]);
    return connection;
}

void FrigateApiClient::setTimeouts(std::chrono::milliseconds connect,
    std::chrono::milliseconds send,
    std::chrono::milliseconds receive)
{
    m_timeouts[0] = connect;
    m_timeouts[1] = send;
    m_timeouts[2] = receive;
    m_connection->setTimeouts(connect, send, receive);
}

bool FrigateApiClient::hasLoginCreds() const
{
    return !blank(m_config.username) && !blank(m_config.password);
}

bool FrigateApiClient::hasUser() const
{
    return !blank(m_config.username);
}

bool FrigateApiClient::hasJwtCookie() const
{
    const QUrl base(m_config.preferredBase());
    if (!base.isValid() || base.host().isEmpty())
        return false;
    return !m_jar->valueFor(base, kTokenCookie).isEmpty();
}

std::optional<QUrl> FrigateApiClient::altAuthBaseUri() const
{
    if (!hasLoginCreds())
        return std::nullopt;
    QUrl base(m_config.preferredBase());
    if (!base.isValid() || base.port() != 5000)
        return std::nullopt;
    // 8971 is the server's TLS port: a login there only ever works over https.
    base.setScheme(QStringLiteral("https"));
    base.setPort(8971);
    return base;
}

bool FrigateApiClient::isCredentialsRefusal(const ApiError &error)
{
    return error.kind == ApiError::Kind::BadResponse && error.message.startsWith(QLatin1String("Login failed: "))
        && kRefusedStatuses.contains(error.httpStatus);
}

QCoro::Task<FrigateApiClient::LoginRun> FrigateApiClient::runLogin(std::shared_ptr<HttpConnection> connection,
    bool alternative)
{
    auto self = shared_from_this();
    const QString where = alternative ? safeUrlText(connection->baseUrl()) : QString();
    int lastStatus = 0;
    bool allUnsupported = true;
    for (const QString &path : kLoginPaths) {
        auto result = co_await connection->send(loginRequest(path, m_config));
        if (!result)
            co_return LoginRun { LoginOutcome::Failed, result.error() };
        const int status = result->status;
        lastStatus = status;
        Log::d(lcNetwork,
            QStringLiteral("%1 try %2%3 status=%4")
                .arg(alternative ? QStringLiteral("ALT LOGIN") : QStringLiteral("LOGIN"), where, path)
                .arg(status));
        if (status == 200 && hasJwtCookie()) {
            if (alternative)
                Log::d(lcNetwork, QStringLiteral("Login success on :8971 (%1)").arg(path));
            else
                Log::d(lcNetwork, QStringLiteral("Login success (%1) with frigate_token cookie").arg(path));
            co_return LoginRun { LoginOutcome::LoggedIn, Done {} };
        }
        if (status != 404 && status != 405)
            allUnsupported = false;
        if (status == 200) {
            Log::w(lcNetwork, QStringLiteral("Login got 200 but NO frigate_token cookie. try next path..."));
        } else if (kRefusedStatuses.contains(status)) {
            // The login endpoint itself refused the credentials: another path would only count
            // one more failed login against the user.
            Log::w(lcNetwork, QStringLiteral("Login unauthorized at %1 (%2).").arg(path).arg(status));
            m_refusedPause.setRemainingTime(kRefusedPause);
            co_return LoginRun { LoginOutcome::Refused,
                ApiError::badResponse(QStringLiteral("Login failed: %1").arg(status), status, result->data) };
        } else if (status == 404 || status == 405) {
            Log::w(lcNetwork, QStringLiteral("Login not supported at %1 (%2), trying next...").arg(path).arg(status));
        } else {
            Log::w(lcNetwork, QStringLiteral("Login failed at %1 (%2).").arg(path).arg(status));
        }
    }
    co_return LoginRun { allUnsupported ? LoginOutcome::NotSupported : LoginOutcome::Failed,
        ApiError::badResponse(QStringLiteral("Login failed: %1").arg(lastStatus), lastStatus) };
}

QCoro::Task<ApiStatus> FrigateApiClient::loginIfPossible()
{
    auto self = shared_from_this();
    if (blank(m_config.username) || blank(m_config.password)) {
        const bool userSet = !blank(m_config.username);
        const bool passwordEmpty = !m_config.password || m_config.password->isEmpty();
        Log::w(lcNetwork,
            QStringLiteral("loginIfPossible skipped: missing username/password in config. userSet=")
                + (userSet ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", passwordEmpty=")
                + (passwordEmpty ? QStringLiteral("true") : QStringLiteral("false")));
        co_return Done {};
    }
    if (hasJwtCookie())
        co_return Done {};
    if (m_noLoginStatus)
        co_return ApiError::badResponse(QStringLiteral("Login failed: %1").arg(*m_noLoginStatus), *m_noLoginStatus);
    const LoginRun run = co_await runLogin(m_connection, false);
    if (run.outcome == LoginOutcome::NotSupported) {
        m_noLoginStatus = run.status.error().httpStatus;
        Log::w(lcNetwork,
            QStringLiteral("No login on this server: automatic logins stop until the configuration changes"));
    }
    co_return run.status;
}

QCoro::Task<FrigateApiClient::LoginOutcome> FrigateApiClient::login()
{
    auto self = shared_from_this();
    if (hasJwtCookie())
        co_return LoginOutcome::NothingToDo;
    const auto result = co_await loginIfPossible();
    if (result)
        co_return hasJwtCookie() ? LoginOutcome::LoggedIn : LoginOutcome::NothingToDo;
    if (m_noLoginStatus)
        co_return LoginOutcome::NotSupported;
    if (isCredentialsRefusal(result.error()))
        co_return LoginOutcome::Refused;
    co_return LoginOutcome::Failed;
}

bool FrigateApiClient::mayLogIn(const CallLogins &call) const
{
    return hasLoginCreds() && !call.blocked && call.count < kMaxLoginsPerCall && m_refusedPause.hasExpired();
}

void FrigateApiClient::noteOutcome(CallLogins &call, LoginOutcome outcome) const
{
    ++call.count;
    // A refusal or a login that never answered is not tried again by the same call; a server
    // without a login on this address may still have one on its TLS port.
    if (outcome == LoginOutcome::Refused || outcome == LoginOutcome::Failed)
        call.blocked = true;
}

QCoro::Task<> FrigateApiClient::ensureLoggedIn()
{
    auto self = shared_from_this();
    co_await ensureFor(std::make_shared<CallLogins>());
}

QCoro::Task<> FrigateApiClient::ensureFor(std::shared_ptr<CallLogins> call)
{
    auto self = shared_from_this();
    if (!hasLoginCreds() || hasJwtCookie() || m_noLoginStatus || !mayLogIn(*call))
        co_return;
    noteOutcome(*call, co_await runSingleFlight(Gate::Ensure, {}));
}

FrigateApiClient::PendingGate &FrigateApiClient::gateSlot(Gate gate)
{
    switch (gate) {
    case Gate::Ensure:
        return m_ensureLogin;
    case Gate::Recovery:
        return m_loginRecovery;
    case Gate::AltPort:
        break;
    }
    return m_altLoginRecovery;
}

QCoro::Task<FrigateApiClient::LoginOutcome> FrigateApiClient::runSingleFlight(Gate gate, QByteArray staleCookieHeader)
{
    auto self = shared_from_this();
    PendingGate &slot = gateSlot(gate);
    if (slot.future) {
        // Join the login already under way and share its outcome.
        QFuture<void> joined = *slot.future;
        const auto outcome = slot.outcome;
        co_await joined;
        co_return *outcome;
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    slot.future = promise->future();
    slot.outcome = std::make_shared<LoginOutcome>(LoginOutcome::Failed);
    const auto outcome = slot.outcome;
    const quint64 mine = ++slot.generation;
    *outcome = co_await gateWork(gate, std::move(staleCookieHeader));
    promise->finish();
    if (slot.generation == mine) {
        slot.future.reset();
        slot.outcome.reset();
    }
    co_return *outcome;
}

QCoro::Task<FrigateApiClient::LoginOutcome> FrigateApiClient::gateWork(Gate gate, QByteArray staleCookieHeader)
{
    auto self = shared_from_this();
    switch (gate) {
    case Gate::Ensure: {
        if (hasJwtCookie())
            co_return LoginOutcome::NothingToDo; // another login finished meanwhile
        const auto outcome = co_await login();
        if (outcome != LoginOutcome::LoggedIn && outcome != LoginOutcome::NothingToDo)
            Log::w(lcNetwork, QStringLiteral("ensureLoggedIn failed"));
        co_return outcome;
    }
    case Gate::Recovery: {
        // The server refused the session this request carried: drop that cookie, or the login
        // below would see it and never replace it. A newer cookie from another login stays.
        const QUrl base(m_config.preferredBase());
        const QByteArray sent = cookieValueIn(staleCookieHeader, kTokenCookie.toUtf8());
        const QString held = m_jar->valueFor(base, kTokenCookie);
        if (!held.isEmpty() && (sent.isEmpty() || held.toUtf8() == sent))
            m_jar->removeFor(base, kTokenCookie);
        const auto outcome = co_await login();
        if (outcome != LoginOutcome::LoggedIn && outcome != LoginOutcome::NothingToDo)
            Log::w(lcNetwork, QStringLiteral("loginIfPossible failed"));
        co_return outcome;
    }
    case Gate::AltPort:
        co_return co_await loginIfPossibleOnAltPort();
    }
    co_return LoginOutcome::Failed;
}

QCoro::Task<FrigateApiClient::LoginOutcome> FrigateApiClient::loginIfPossibleOnAltPort()
{
    auto self = shared_from_this();
    const auto alt = altAuthBaseUri();
    if (!alt || hasJwtCookie())
        co_return LoginOutcome::NothingToDo;
    const LoginRun run = co_await runLogin(makeConnection(*alt), true);
    if (!run.status)
        Log::w(lcNetwork, QStringLiteral("login on :8971 failed: ") + run.status.error().toString());
    co_return run.outcome;
}

QCoro::Task<bool> FrigateApiClient::authRefresh()
{
    auto self = shared_from_this();
    HttpRequest request;
    request.path = QStringLiteral("/auth");
    request.setHeader("Accept", "application/json");
    const auto result = co_await m_connection->send(request);
    if (!result) {
        Log::w(lcNetwork, QStringLiteral("Frigate /auth refresh error: ") + result.error().toString());
        co_return false;
    }
    if (result->isSuccess()) {
        Log::d(lcNetwork, QStringLiteral("Frigate /auth refresh success (%1)").arg(result->status));
        co_return true;
    }
    Log::w(lcNetwork, QStringLiteral("Frigate /auth refresh failed (%1)").arg(result->status));
    co_return false;
}

QCoro::Task<HttpResult> FrigateApiClient::attempt(HttpRequest request, std::shared_ptr<CallLogins> call)
{
    auto self = shared_from_this();
    co_await ensureFor(call);
    if (request.scope.cancelled())
        co_return ApiError { ApiError::Kind::Cancelled, 0, QStringLiteral("Request cancelled"), {} };
    auto result = co_await m_connection->send(std::move(request));
    if (result) {
        // "Sun, 06 Nov 1994 08:49:37 GMT", the one form servers send today.
        const QByteArray date = result->header("Date").trimmed();
        QDateTime at =
            QLocale::c().toDateTime(QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        if (at.isValid()) {
            at.setTimeZone(QTimeZone::utc());
            m_serverClockOffsetMs = at.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
        }
    }
    co_return result;
}

std::optional<qint64> FrigateApiClient::serverClockOffsetMs() const
{
    return m_serverClockOffsetMs;
}

QCoro::Task<HttpResult> FrigateApiClient::requestWithAutoLogin(HttpRequest request)
{
    auto self = shared_from_this();
    request.setHeader("Accept", "application/json");
    auto call = std::make_shared<CallLogins>();

    auto last = co_await attempt(request, call);
    if (!last || last->status != 401)
        co_return last;
    Log::w(lcNetwork,
        QStringLiteral("401 on %1 %2, trying login recovery...")
            .arg(QString::fromLatin1(request.method), safePathText(request.path)));

    if (hasLoginCreds()) {
        // Each further attempt is sent only when a login gave a session to send.
        if (!m_noLoginStatus && mayLogIn(*call)) {
            const auto outcome = co_await runSingleFlight(Gate::Recovery, last->requestCookieHeader);
            noteOutcome(*call, outcome);
            if (hasJwtCookie()) {
                last = co_await attempt(request, call);
                if (!last || last->status != 401)
                    co_return last;
            }
        }
        if (altAuthBaseUri() && mayLogIn(*call)) {
            const auto outcome = co_await runSingleFlight(Gate::AltPort, {});
            noteOutcome(*call, outcome);
            if (outcome == LoginOutcome::LoggedIn)
                last = co_await attempt(request, call);
        }
        co_return last;
    }
    if (hasUser()) {
        if (co_await authRefresh())
            co_return co_await attempt(request, call);
    }
    co_return last;
}

QCoro::Task<HttpResult> FrigateApiClient::send(HttpRequest request, Login login)
{
    if (login == Login::Automatic)
        co_return co_await requestWithAutoLogin(std::move(request));
    const auto connection = m_connection;
    co_return co_await connection->send(std::move(request));
}

QUrl FrigateApiClient::baseUrl() const
{
    return m_connection->baseUrl();
}

QUrl FrigateApiClient::resolve(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    return m_connection->resolve(path, query);
}

QCoro::Task<bool> FrigateApiClient::recoverSession(QByteArray rejectedCookieHeader)
{
    auto self = shared_from_this();
    const auto call = std::make_shared<CallLogins>();
    if (!hasLoginCreds() || m_noLoginStatus || !mayLogIn(*call))
        co_return false;
    noteOutcome(*call, co_await runSingleFlight(Gate::Recovery, rejectedCookieHeader));
    if (!hasJwtCookie() && altAuthBaseUri() && mayLogIn(*call))
        noteOutcome(*call, co_await runSingleFlight(Gate::AltPort, {}));
    const QString held = m_jar->valueFor(QUrl(m_config.preferredBase()), kTokenCookie);
    co_return !held.isEmpty() && held.toUtf8() != cookieValueIn(rejectedCookieHeader, kTokenCookie.toUtf8());
}

bool FrigateApiClient::mayCarryCredentials(const QUrl &url) const
{
    const auto base = m_config.baseUri();
    if (!base || !url.isValid() || url.host().isEmpty())
        return false;
    if (url.host().compare(base->host(), Qt::CaseInsensitive) != 0)
        return false;
    const QString scheme = url.scheme().toLower();
    const QString baseScheme = base->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return baseScheme != QLatin1String("https") || scheme == QLatin1String("https");
}

QMap<QString, QString> FrigateApiClient::getAuthHeadersFor(const QString &url) const
{
    QMap<QString, QString> headers;
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    const auto base = m_config.baseUri();
    // Credentials and session cookies belong to the configured server alone.
    if (mayCarryCredentials(target)) {
        // The jar leaves Secure cookies off plain http by itself.
        QList<QNetworkCookie> cookies = m_jar->cookiesForUrl(target);
        QUrl sameScheme = *base;
        sameScheme.setScheme(target.scheme());
        for (const QNetworkCookie &c : m_jar->cookiesForUrl(sameScheme)) {
            const bool known = std::any_of(cookies.cbegin(), cookies.cend(), [&](const QNetworkCookie &k) {
                return k.name() == c.name();
            });
            if (!known)
                cookies << c;
        }
        QStringList parts;
        for (const QNetworkCookie &c : cookies)
            parts << QString::fromUtf8(c.name() + '=' + c.value());
        if (!parts.isEmpty())
            headers.insert(QStringLiteral("Cookie"), parts.join(QStringLiteral("; ")));
        if (const auto basic = m_config.basicAuthValue(); basic && !basic->isEmpty())
            headers.insert(QStringLiteral("Authorization"), *basic);
    }
    if (!headers.contains(QStringLiteral("Accept")))
        headers.insert(QStringLiteral("Accept"), QStringLiteral("*/*"));
    return headers;
}

QNetworkRequest FrigateApiClient::mediaRequest(const QString &url) const
{
    QNetworkRequest request { QUrl(url.trimmed()) };
    bool credentials = false;
    const auto headers = getAuthHeadersFor(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.value().trimmed().isEmpty())
            continue;
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        credentials = credentials || it.key() != QLatin1String("Accept");
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        credentials ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QString FrigateApiClient::extractServerMessage(const QJsonValue &body, const QString &fallback)
{
    if (body.isUndefined() || body.isNull())
        return fallback;
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        for (const char *key : { "message", "error", "detail", "msg", "description" }) {
            QString text = JsonValues::textForm(object.value(QLatin1String(key))).trimmed();
            if (!text.isEmpty())
                return text;
        }
        return JsonValues::compact(body);
    }
    if (body.isArray())
        return body.toArray().isEmpty() ? fallback : JsonValues::compact(body);
    const QString text = JsonValues::textForm(body).trimmed();
    return text.isEmpty() ? fallback : text;
}

ApiError
FrigateApiClient::asApiException(const QString &operation, const HttpResponse &response, const QString &fallback)
{
    ApiError error =
        ApiError::apiException(QStringLiteral("%1 failed (%2): %3")
                                   .arg(operation)
                                   .arg(response.status)
                                   .arg(ApiBodyReaders::excerpt(extractServerMessage(response.data, fallback))));
    error.httpStatus = response.status;
    error.responseData = response.data;
    return error;
}
