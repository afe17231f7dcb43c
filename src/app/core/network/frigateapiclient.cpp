#include "frigateapiclient.h"

#include "jsonvalues.h"
#include "log.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

namespace
{

const QString kTokenCookie = QStringLiteral("frigate_token");
const QStringList kLoginPaths = { QStringLiteral("/api/login"), QStringLiteral("/login") };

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
    base.setPort(8971);
    return base;
}

QCoro::Task<ApiStatus> FrigateApiClient::loginIfPossible()
{
    auto self = shared_from_this();
    if (blank(m_config.username) || blank(m_config.password)) {
        const QString user =
            m_config.username ? QLatin1Char('"') + *m_config.username + QLatin1Char('"') : QStringLiteral("null");
        const bool passwordEmpty = !m_config.password || m_config.password->isEmpty();
        Log::w(lcNetwork, QStringLiteral("loginIfPossible skipped: missing username/password in config. username=") + user
            + QStringLiteral(", passwordEmpty=") + (passwordEmpty ? QStringLiteral("true") : QStringLiteral("false")));
        co_return Done {};
    }
    if (hasJwtCookie())
        co_return Done {};

    int lastStatus = 0;
    for (const QString &path : kLoginPaths) {
        auto result = co_await m_connection->send(loginRequest(path, m_config));
        if (!result)
            co_return result.error();
        const int status = result->status;
        lastStatus = status;
        Log::d(lcNetwork, QStringLiteral("LOGIN try %1 status=%2").arg(path).arg(status));
        if (status == 200) {
            if (hasJwtCookie()) {
                Log::d(lcNetwork, QStringLiteral("Login success (%1) with frigate_token cookie").arg(path));
                co_return Done {};
            }
            Log::w(lcNetwork, QStringLiteral("Login got 200 but NO frigate_token cookie. try next path..."));
        } else if (status == 401) {
            Log::w(lcNetwork, QStringLiteral("Login unauthorized at %1 (401).").arg(path));
        } else if (status == 404 || status == 405) {
            Log::w(lcNetwork, QStringLiteral("Login not supported at %1 (%2), trying next...").arg(path).arg(status));
        } else {
            Log::w(lcNetwork, QStringLiteral("Login failed at %1 (%2).").arg(path).arg(status));
        }
    }
    co_return ApiError::badResponse(QStringLiteral("Login failed: %1").arg(lastStatus), lastStatus);
}

QCoro::Task<> FrigateApiClient::ensureLoggedIn()
{
    auto self = shared_from_this();
    if (!hasLoginCreds() || hasJwtCookie())
        co_return;
    co_await runSingleFlight(Gate::Ensure, {});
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

QCoro::Task<> FrigateApiClient::runSingleFlight(Gate gate, QByteArray staleCookieHeader)
{
    auto self = shared_from_this();
    PendingGate &slot = gateSlot(gate);
    if (slot.future) {
        QFuture<void> joined = *slot.future; // join the login already under way
        co_await joined;
        co_return;
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    slot.future = promise->future();
    const quint64 mine = ++slot.generation;
    co_await gateWork(gate, std::move(staleCookieHeader));
    promise->finish();
    if (slot.generation == mine)
        slot.future.reset();
}

QCoro::Task<> FrigateApiClient::gateWork(Gate gate, QByteArray staleCookieHeader)
{
    auto self = shared_from_this();
    switch (gate) {
    case Gate::Ensure: {
        if (hasJwtCookie())
            co_return; // another login finished meanwhile
        const auto result = co_await loginIfPossible();
        if (!result)
            Log::w(lcNetwork, QStringLiteral("ensureLoggedIn failed: ") + result.error().toString());
        co_return;
    }
    case Gate::Recovery: {
        // The server refused the session this request carried: drop that cookie, or the login
        // below would see it and never replace it. A newer cookie from another login stays.
        const QUrl base(m_config.preferredBase());
        const QByteArray sent = cookieValueIn(staleCookieHeader, kTokenCookie.toUtf8());
        const QString held = m_jar->valueFor(base, kTokenCookie);
        if (!held.isEmpty() && (sent.isEmpty() || held.toUtf8() == sent))
            m_jar->removeFor(base, kTokenCookie);
        const auto result = co_await loginIfPossible();
        if (!result)
            Log::w(lcNetwork, QStringLiteral("loginIfPossible failed: ") + result.error().toString());
        co_return;
    }
    case Gate::AltPort:
        co_await loginIfPossibleOnAltPort();
        co_return;
    }
}

QCoro::Task<> FrigateApiClient::loginIfPossibleOnAltPort()
{
    auto self = shared_from_this();
    const auto alt = altAuthBaseUri();
    if (!alt || hasJwtCookie())
        co_return;
    auto connection = makeConnection(*alt);
    const QString altText = alt->toString();
    for (const QString &path : kLoginPaths) {
        auto result = co_await connection->send(loginRequest(path, m_config));
        if (!result) {
            Log::w(lcNetwork, QStringLiteral("login on :8971 failed: ") + result.error().toString());
            co_return;
        }
        Log::d(lcNetwork, QStringLiteral("ALT LOGIN try %1%2 status=%3").arg(altText, path).arg(result->status));
        if (result->status == 200 && hasJwtCookie()) {
            Log::d(lcNetwork, QStringLiteral("Login success on :8971 (%1)").arg(path));
            co_return;
        }
    }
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

QCoro::Task<HttpResult> FrigateApiClient::attempt(HttpRequest request)
{
    auto self = shared_from_this();
    co_await ensureLoggedIn();
    if (request.scope.cancelled())
        co_return ApiError { ApiError::Kind::Cancelled, 0, QStringLiteral("Request cancelled"), {} };
    co_return co_await m_connection->send(std::move(request));
}

QCoro::Task<HttpResult> FrigateApiClient::requestWithAutoLogin(HttpRequest request)
{
    auto self = shared_from_this();
    request.setHeader("Accept", "application/json");

    auto first = co_await attempt(request);
    if (!first || first->status != 401)
        co_return first;
    Log::w(lcNetwork, QStringLiteral("401 on %1 %2, trying login recovery...")
               .arg(QString::fromLatin1(request.method), request.path));

    if (hasLoginCreds()) {
        co_await runSingleFlight(Gate::Recovery, first->requestCookieHeader);
        auto second = co_await attempt(request);
        if (!second || second->status != 401)
            co_return second;
        co_await runSingleFlight(Gate::AltPort, {});
        co_return co_await attempt(request);
    }
    if (hasUser()) {
        if (co_await authRefresh())
            co_return co_await attempt(request);
    }
    co_return first;
}

QMap<QString, QString> FrigateApiClient::getAuthHeadersFor(const QString &url) const
{
    QMap<QString, QString> headers;
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    const auto base = m_config.baseUri();
    // Credentials and session cookies belong to the configured server alone.
    const bool ownHost = target.isValid() && !target.host().isEmpty() && base
        && target.host().compare(base->host(), Qt::CaseInsensitive) == 0;
    if (ownHost) {
        QList<QNetworkCookie> cookies = m_jar->cookiesForUrl(target);
        for (const QNetworkCookie &c : m_jar->cookiesForUrl(*base)) {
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

QString FrigateApiClient::extractServerMessage(const QJsonValue &body, const QString &fallback)
{
    if (body.isUndefined() || body.isNull())
        return fallback;
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        for (const char *key : { "message", "error", "detail", "msg", "description" }) {
            const QString text = JsonValues::textForm(object.value(QLatin1String(key))).trimmed();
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
    ApiError error = ApiError::apiException(QStringLiteral("%1 failed (%2): %3")
                                                .arg(operation)
                                                .arg(response.status)
                                                .arg(extractServerMessage(response.data, fallback)));
    error.httpStatus = response.status;
    error.responseData = response.data;
    return error;
}
