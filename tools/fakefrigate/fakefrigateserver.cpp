/*
 * Answers HTTP requests on a local socket the way a Frigate server would, from made-up state held
 * in memory. Each connection has a buffer in m_buffers, which onReadyRead() cuts into
 * FakeRequests; dispatch() records each one and picks the first that applies of a script, the 401
 * for a missing session, a route and a 404. respond() then writes the answer at once, after a
 * delay or not at all. A socket in m_busy has no further requests parsed, which keeps answers in
 * order. Newer scripts and routes are tried first, so the order of installing matters.
 */
#include "fakefrigateserver.h"

#include "configroutes.h"
#include "exploreroutes.h"
#include "exportroutes.h"
#include "talkrelay.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkCookie>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

namespace
{

// Codes not listed get the filler "Status", such as the 202 of the auth routes; clients go by the
// number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

// What the proxy in front of the real server answers without a session.
const QByteArray kUnauthorizedHtml = "<html><head><title>401 Authorization Required</title></head>"
                                     "<body><center><h1>401 Authorization Required</h1></center></body></html>";

} // namespace

// Header names ignore case, and the first of several equal names wins. A missing header gives an
// empty value, so callers cannot tell it from one sent empty.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

// Tells "?key" or "?key=" from a missing key; queryValue() returns an empty string for all of
// these.
bool FakeRequest::hasQuery(const QString &key) const
{
    return std::any_of(query.cbegin(), query.cend(), [&](const auto &p) {
        return p.first == key;
    });
}

// Splits before decoding, so an encoded slash stays inside its segment: for "/api/a%2Fb/x",
// segment(2) is "a/b". Index 0 is the empty text before the leading slash.
QString FakeRequest::segment(int index) const
{
    return QUrl::fromPercentEncoding(rawPath.section(QLatin1Char('/'), index, index).toUtf8());
}

// Decodes each segment but writes slashes inside it as "%2F" again, so a pattern like "[^/]+"
// still sees one segment: "/api/a%2Fb%20c/x" becomes "/api/a%2Fb c/x".
QString FakeRequest::segmentPath() const
{
    QStringList segments = rawPath.split(QLatin1Char('/'));
    for (QString &s : segments)
        s = QUrl::fromPercentEncoding(s.toUtf8()).replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return segments.join(QLatin1Char('/'));
}

QString FakeRequest::queryValue(const QString &key) const
{
    // As the server's framework reads a repeated key: the last one wins.
    for (qsizetype i = query.size() - 1; i >= 0; --i) {
        if (query.at(i).first == key)
            return query.at(i).second;
    }
    return {};
}

QJsonValue FakeRequest::json() const
{
    // The brackets let a bare value through the parser as an array of one: the body 5 is read as
    // [5]. An empty body gives no element and "1,2" gives two, so both come back as Undefined, as
    // does broken JSON; toObject() on that is an empty object.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]");
    return doc.isArray() && doc.array().size() == 1 ? doc.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

QString FakeRequest::cookie(const QString &name) const
{
    for (const QByteArray &part : header("Cookie").split(';')) {
        const QByteArray p = part.trimmed();
        // Splits at the first "=" only, so a value may contain more of them: "a=b=c" gives "b=c".
        // A part without a name is skipped.
        const qsizetype eq = p.indexOf('=');
        if (eq > 0 && p.left(eq) == name.toUtf8())
            return QString::fromUtf8(p.mid(eq + 1));
    }
    return {};
}

FakeResponse FakeResponse::json(const QJsonValue &value, int status)
{
    FakeResponse r;
    r.status = status;
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A plain value travels in an array whose brackets are then cut off: "[5]" has three
        // characters, and the one from position 1 is kept.
        const QByteArray arr = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        r.body = arr.mid(1, arr.size() - 2);
    }
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

// The shared base of html() and bytes(). The body is sent as given, and writeResponse() adds its
// length.
FakeResponse FakeResponse::text(const QByteArray &text, int status, const QByteArray &type)
{
    FakeResponse r;
    r.status = status;
    r.body = text;
    r.headers.append(qMakePair(QByteArray("Content-Type"), type));
    return r;
}

FakeResponse FakeResponse::html(const QByteArray &html, int status)
{
    return text(html, status, "text/html");
}

FakeResponse FakeResponse::bytes(const QByteArray &data, const QByteArray &type, int status)
{
    return text(data, status, type);
}

// Appends without replacing, so a name added twice is sent twice, as several Set-Cookie headers
// need. The returned reference is to this same object, which allows chaining.
FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

// Zero or less means no delay; respond() then writes at once.
FakeResponse &FakeResponse::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

FakeFrigateServer::FakeFrigateServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_cameras({ QStringLiteral("front_door"), QStringLiteral("garage") })
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeFrigateServer::onNewConnection);
    // Each route goes in front of the earlier ones, so where patterns overlap, the installer
    // called later wins. Moving a call can change which handler answers.
    installBuiltInRoutes();
    installApiRoutes();
    installMediaRoutes();
    installExploreRoutes(*this);
    installReviewRoutes();
    installRecordingRoutes();
    installEventDetailRoutes();
    installConfigSetRoute(*this);
    installEventClipRoutes();
    installExportRoutes(this);
    FakeTalkRelay::install(this); // last: later routes win over the one-segment MJPEG path
}

FakeFrigateServer::~FakeFrigateServer()
{
    // Has to happen while the members still exist: a socket that disconnected later would run a
    // handler that uses m_buffers and m_busy.
    close();
}

bool FakeFrigateServer::listen(const QHostAddress &address, quint16 port)
{
    Q_ASSERT(address.isLoopback()); // this server never leaves the machine
    // With port 0 the system picks a free port, which port() and baseUrl() report afterwards.
    return m_server->listen(address, port);
}

void FakeFrigateServer::close()
{
    m_server->close();
    // Works on a copy of the keys, since m_buffers is the record of open sockets and is cleared
    // only after the loop.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *s : sockets) {
        // Comes before abort(), which can emit disconnected; the handler for that would change the
        // containers and schedule the deletion a second time.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    m_buffers.clear();
    m_busy.clear();
}

quint16 FakeFrigateServer::port() const
{
    return m_server->serverPort();
}

QHostAddress FakeFrigateServer::address() const
{
    return m_server->serverAddress();
}

QUrl FakeFrigateServer::baseUrl() const
{
    return { QStringLiteral("http://%1:%2").arg(address().toString()).arg(port()) };
}

// Read at each login, so new credentials count from the next one. Sessions already issued stay
// valid until invalidateSessions() or a logout.
void FakeFrigateServer::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

// Clients keep their cookies, but the tokens are no longer known, so their next guarded request
// gets the 401 while authentication is on.
void FakeFrigateServer::invalidateSessions()
{
    m_sessions.clear();
}

// The token only looks like a JWT: it is a random number in hex, and it counts as valid because it
// is in m_sessions, not because of what it contains.
QByteArray FakeFrigateServer::issueSession()
{
    QByteArray token = "jwt." + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m_sessions.insert(token);
    return token;
}

// The newest script for a path is tried first. `times` counts the answers before it disappears;
// zero or less keeps it until clearScripts(). An empty method fits all methods, and the path must
// equal the decoded path without its query.
void FakeFrigateServer::script(const QByteArray &method, const QString &path, const FakeResponse &response, int times)
{
    m_scripts.prepend({ method.toUpper(), path, response, times });
}

void FakeFrigateServer::clearScripts()
{
    m_scripts.clear();
}

// The pattern has to match the whole path, so "/api/config" does not catch "/api/config/set".
// Putting the route in front lets a test override a built-in one by registering the same pattern.
void FakeFrigateServer::route(const QByteArray &method, const QString &pattern, Handler handler)
{
    m_routes.prepend(
        { method.toUpper(), QRegularExpression(QRegularExpression::anchoredPattern(pattern)), std::move(handler), {} });
}

// Fills the stream handler and leaves the plain one empty; dispatch() checks which is set to
// decide who writes to the socket.
void FakeFrigateServer::streamRoute(const QByteArray &method, const QString &pattern, StreamHandler handler)
{
    m_routes.prepend(
        { method.toUpper(), QRegularExpression(QRegularExpression::anchoredPattern(pattern)), {}, std::move(handler) });
}

// Removes just the newest match, so an older route with the same pattern takes effect again. The
// pattern is compared as text and must be spelled as it was when registered.
void FakeFrigateServer::dropRoute(const QByteArray &method, const QString &pattern)
{
    const QString anchored = QRegularExpression::anchoredPattern(pattern);
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        if (m_routes.at(i).method == method.toUpper() && m_routes.at(i).pattern.pattern() == anchored) {
            m_routes.removeAt(i);
            return;
        }
    }
}

// Configuration, stats and profile read this list on every request and follow at once, while
// exports that are already seeded keep the old cameras.
void FakeFrigateServer::setCameras(const QStringList &cameras)
{
    m_cameras = cameras;
}

// Searches all requests recorded so far, including scripted and refused ones. `path` is the
// decoded path without the query; an empty method fits all, and any other must match the recorded
// one in case too.
QList<FakeRequest> FakeFrigateServer::requestsTo(const QString &path, const QByteArray &method) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : m_requests) {
        if (r.path == path && (method.isEmpty() || r.method == method))
            out << r;
    }
    return out;
}

int FakeFrigateServer::count(const QString &path, const QByteArray &method) const
{
    return static_cast<int>(requestsTo(path, method).size());
}

void FakeFrigateServer::onNewConnection()
{
    // Takes all waiting connections, since several may have come in by the time this slot runs.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The entry also marks the socket as open: onReadyRead() and the delayed answers check for
        // it before they touch the socket.
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            onReadyRead(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_busy.remove(socket);
            socket->deleteLater();
        });
    }
}

// Parses as many complete requests as the buffer holds. It is called for new data and again after
// a delayed answer, when there may be nothing new to read but requests are waiting in the buffer.
void FakeFrigateServer::onReadyRead(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket))
        return;
    m_buffers[socket] += socket->readAll();
    // A handler may drop the connection; then the socket is gone from the buffers.
    while (!m_busy.contains(socket) && m_buffers.contains(socket)) {
        // Fetched anew in each round, because the dispatch before it may have changed m_buffers
        // and left an older reference dangling.
        QByteArray &buffer = m_buffers[socket];
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        FakeRequest request;
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype q = target.indexOf('?');
        request.rawPath = QString::fromUtf8(q < 0 ? target : target.left(q));
        request.rawQuery = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
        // The raw form is kept beside it, as decoding loses the difference between a slash and
        // "%2F", which segment() and segmentPath() need.
        request.path = QUrl::fromPercentEncoding(request.rawPath.toUtf8());
        // Pairs are split before decoding, so an encoded "&" or "=" stays in its value: "a=1%262"
        // gives "1&2". A plus sign is left as it is, and a key without "=" gets an empty value.
        for (const QString &pair : request.rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? pair : pair.left(eq);
            const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
            request.query.append(
                { QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8()) });
        }
        qsizetype contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(name, value));
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // Waits for the rest of the body. With the blank line found at 50 and a length of 10, it
        // takes 64 bytes; until then the buffer is left untouched and parsed from the start again
        // when more arrives.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        request.localPort = socket->localPort();
        // Done before dispatch(), after which `buffer` may no longer be valid. What remains is the
        // start of the next request on the same connection.
        buffer.remove(0, headerEnd + 4 + contentLength);
        dispatch(socket, std::move(request));
    }
}

bool FakeFrigateServer::needsSession(const FakeRequest &request) const
{
    static const QStringList open = { QStringLiteral("/api/login"),
        QStringLiteral("/api/logout"),
        QStringLiteral("/api/auth/first_time_login"),
        QStringLiteral("/login") };
    // The open paths are checked first because most of them also begin with the guarded "/api/".
    // They must match exactly, so "/api/login/x" still needs a session.
    if (!m_authEnabled || open.contains(request.path))
        return false;
    static const QStringList guarded = { QStringLiteral("/api/"),
        QStringLiteral("/vod/"),
        QStringLiteral("/clips/"),
        QStringLiteral("/exports/"),
        QStringLiteral("/live/"),
        QStringLiteral("/auth") };
    // Guarded paths are matched by their beginning, except "/ws", which must match exactly. Other
    // paths, such as "/", go through without a session.
    return std::any_of(guarded.cbegin(), guarded.cend(), [&](const QString &p) {
        return request.path.startsWith(p);
    }) || request.path == QStringLiteral("/ws");
}

// A missing cookie reads as empty and is refused before the lookup.
bool FakeFrigateServer::hasLiveSession(const FakeRequest &request) const
{
    const QString token = request.cookie(QStringLiteral("frigate_token"));
    return !token.isEmpty() && m_sessions.contains(token.toUtf8());
}

void FakeFrigateServer::dispatch(QTcpSocket *socket, FakeRequest request)
{
    // Recorded before anything is decided, so requestsTo() and count() also see requests that end
    // in a 401, a 404 or no answer.
    m_requests.append(request);
    Q_EMIT requestReceived(request);

    // Scripts come before the session check, so a test can script any answer for a guarded path
    // without logging in.
    for (int i = 0; i < m_scripts.size(); ++i) {
        Scripted &s = m_scripts[i];
        if ((s.method.isEmpty() || s.method == request.method) && s.path == request.path) {
            // Copied first, because `s` refers into the list and is gone once removeAt() has run.
            const FakeResponse response = s.response;
            // A script with one answer left drops to 0 and is removed. One that started at 0 fails
            // the first test and stays.
            if (s.remaining > 0 && --s.remaining == 0)
                m_scripts.removeAt(i);
            respond(socket, request, response);
            return;
        }
    }
    if (needsSession(request) && !hasLiveSession(request)) {
        respond(socket, request, FakeResponse::html(kUnauthorizedHtml, 401).withHeader("Location", "/login"));
        return;
    }
    for (const Route &route : std::as_const(m_routes)) {
        // Tries both forms of the path. For "/api/a%2Fb/snapshot" the decoded path has one slash
        // too many for "/api/([^/]+)/snapshot", but segmentPath() keeps "a%2Fb" as one segment and
        // matches.
        if (route.method != request.method
            || !(route.pattern.match(request.path).hasMatch() || route.pattern.match(request.segmentPath()).hasMatch()))
            continue;
        if (route.stream) {
            m_busy.insert(socket); // the stream owns the socket from here on
            route.stream(request, socket);
            return;
        }
        respond(socket, request, route.handler(request));
        return;
    }
    respond(socket,
        request,
        FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } }, 404));
}

// Ends in one of four ways: dropping the connection, staying silent, writing now or writing later.
// The response is taken by value, since a delayed answer outlives the call.
void FakeFrigateServer::respond(QTcpSocket *socket, const FakeRequest &request, FakeResponse response)
{
    // Connections stay open for further requests unless the client asks for "close".
    const bool close = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    if (response.closeWithoutAnswer) {
        socket->abort();
        return;
    }
    if (response.neverAnswer) {
        // Nothing takes the socket out of m_busy again until it disconnects, so later requests on
        // it are left waiting too.
        m_busy.insert(socket);
        return;
    }
    if (response.delayMs <= 0) {
        writeResponse(socket, response, close);
        return;
    }
    // Holds back further requests on this connection while the timer runs; otherwise a later one
    // could be answered first.
    m_busy.insert(socket);
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(response.delayMs, this, [this, guard, response, close] {
        // The guard covers a socket that has been deleted, the lookup one that is closed but still
        // waiting for its deletion.
        if (!guard || !m_buffers.contains(guard.data()))
            return;
        m_busy.remove(guard.data());
        writeResponse(guard.data(), response, close);
        // Handles requests that came in during the delay, for which no new readyRead may follow.
        // The socket must have left m_busy by now, or the loop would not run.
        onReadyRead(guard.data());
    });
}

void FakeFrigateServer::writeResponse(QTcpSocket *socket, const FakeResponse &response, bool close)
{
    // The length is always taken from the body, so handlers need not set it themselves.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Shifting the time lets a test give the server a clock that runs ahead or behind. The C
    // locale keeps day and month names in English, as the HTTP date format demands.
    const QDateTime date = QDateTime::currentDateTimeUtc().addSecs(m_clockOffset.count());
    out +=
        "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1() + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n" + response.body;
    socket->write(out);
    // Closes only after the pending bytes are written; abort() would throw them away.
    if (close)
        socket->disconnectFromHost();
}

// Checks the JSON body against the current credentials. A body that is no JSON object reads as two
// empty strings and fails unless the credentials are empty as well.
FakeResponse FakeFrigateServer::login(const FakeRequest &request)
{
    if (!m_authEnabled)
        return FakeResponse::json(
            QJsonObject { { QStringLiteral("message"), QStringLiteral("Authentication is disabled") } },
            404);
    const QJsonObject body = request.json().toObject();
    if (body.value(QStringLiteral("user")).toString() != m_user
        || body.value(QStringLiteral("password")).toString() != m_password)
        return FakeResponse::json(QJsonObject { { QStringLiteral("message"), QStringLiteral("Login failed") } }, 401);
    // Max-Age is only an instruction to the client. hasLiveSession() does not look at a token's
    // age, so on this side it lasts until it is removed from m_sessions.
    const QByteArray token = issueSession();
    FakeResponse response;
    response.status = 200;
    response.headers.append(qMakePair(QByteArray("Set-Cookie"),
        "frigate_token=" + token + "; HttpOnly; Path=/; SameSite=lax; Max-Age=" + QByteArray::number(m_sessionMaxAge)));
    return response;
}

void FakeFrigateServer::installBuiltInRoutes()
{
    route("POST", QStringLiteral("/api/login"), [this](const FakeRequest &r) {
        return login(r);
    });
    // The web page at "/login" is not a login endpoint on the real server.
    route("GET", QStringLiteral("/login"), [](const FakeRequest &) {
        return FakeResponse::html("<!doctype html><html><body>Frigate</body></html>");
    });
    route("POST", QStringLiteral("/login"), [](const FakeRequest &) {
        return FakeResponse::json(QJsonObject {}, 405);
    });
    route("GET", QStringLiteral("/api/logout"), [this](const FakeRequest &r) {
        // Ends this one session and leaves others alone. The path needs no session, and removing
        // an unknown token does nothing; Max-Age=0 makes the client drop its cookie.
        m_sessions.remove(r.cookie(QStringLiteral("frigate_token")).toUtf8());
        FakeResponse response;
        response.status = 303;
        response.withHeader("Location", "/login").withHeader("Set-Cookie", "frigate_token=; Path=/; Max-Age=0");
        return response;
    });
    // Can say yes without checking, because dispatch() has already turned away requests without a
    // session.
    const auto auth = [](const FakeRequest &) {
        return FakeResponse::text("", 202);
    };
    route("GET", QStringLiteral("/auth"), auth);
    route("GET", QStringLiteral("/api/auth"), auth);
    route("GET", QStringLiteral("/api/profile"), [this](const FakeRequest &) {
        return FakeResponse::json(
            QJsonObject { { QStringLiteral("username"), m_authEnabled ? m_user : QStringLiteral("anonymous") },
                { QStringLiteral("role"), QStringLiteral("admin") },
                { QStringLiteral("allowed_cameras"), QJsonArray::fromStringList(m_cameras) } });
    });
    route("GET", QStringLiteral("/api/version"), [this](const FakeRequest &) {
        return FakeResponse::text(m_version.toUtf8());
    });
    route("GET", QStringLiteral("/api/config"), [this](const FakeRequest &) {
        return FakeResponse::json(config());
    });
    route("GET", QStringLiteral("/api/stats"), [this](const FakeRequest &) {
        return FakeResponse::json(stats());
    });
}

QJsonObject FakeFrigateServer::config() const
{
    // An override replaces the whole answer and is not merged with the generated one. An empty
    // object counts as no override.
    if (!m_configOverride.isEmpty())
        return m_configOverride;
    QJsonObject cameras;
    // A JSON object sorts its keys, so the order of m_cameras survives only in this number: 0 for
    // the first camera, 1 for the second.
    int order = 0;
    for (const QString &name : m_cameras) {
        cameras.insert(name,
            QJsonObject {
                { QStringLiteral("name"), name },
                { QStringLiteral("enabled"), true },
                { QStringLiteral("detect"),
                    QJsonObject { { QStringLiteral("enabled"), true },
                        { QStringLiteral("width"), 1280 },
                        { QStringLiteral("height"), 720 },
                        { QStringLiteral("fps"), 5 } } },
                { QStringLiteral("live"),
                    QJsonObject { { QStringLiteral("streams"), QJsonObject { { QStringLiteral("Main"), name } } },
                        { QStringLiteral("height"), 720 },
                        { QStringLiteral("quality"), 8 } } },
                { QStringLiteral("record"), QJsonObject { { QStringLiteral("enabled"), true } } },
                { QStringLiteral("snapshots"), QJsonObject { { QStringLiteral("enabled"), true } } },
                { QStringLiteral("audio"), QJsonObject { { QStringLiteral("enabled"), false } } },
                { QStringLiteral("objects"),
                    QJsonObject {
                        { QStringLiteral("track"), QJsonArray { QStringLiteral("person"), QStringLiteral("car") } } } },
                { QStringLiteral("ui"),
                    QJsonObject { { QStringLiteral("order"), order++ }, { QStringLiteral("dashboard"), true } } },
            });
    }
    return QJsonObject {
        { QStringLiteral("version"), QStringLiteral("0.17-0") },
        { QStringLiteral("safe_mode"), false },
        { QStringLiteral("mqtt"),
            QJsonObject { { QStringLiteral("enabled"), true },
                { QStringLiteral("host"), QStringLiteral("mqtt") },
                { QStringLiteral("port"), 1883 },
                { QStringLiteral("topic_prefix"), QStringLiteral("frigate") } } },
        { QStringLiteral("auth"),
            QJsonObject { { QStringLiteral("enabled"), m_authEnabled },
                { QStringLiteral("cookie_name"), QStringLiteral("frigate_token") } } },
        { QStringLiteral("birdseye"), QJsonObject { { QStringLiteral("enabled"), m_birdseye } } },
        { QStringLiteral("camera_groups"), QJsonObject {} },
        { QStringLiteral("cameras"), cameras },
    };
}

// Each call moves the figures on a little, so charts get changing values that are still the same
// in every run.
QJsonObject FakeFrigateServer::stats() const
{
    // Counts calls, not time: the first call has n = 0, and every other caller of stats() advances
    // it too.
    const int n = m_statsServed++;
    // Percentages are strings with one decimal, as psutil's figures reach the real answer.
    const auto percent = [](double value) {
        return QString::number(value, 'f', 1);
    };
    // The sine keeps the values in a band: CPU starts at "12.0" and stays between 6 and 18, memory
    // between 38.1 and 42.1.
    QJsonObject usages { { QStringLiteral("frigate.full_system"),
        QJsonObject { { QStringLiteral("cpu"), percent(12.0 + 6.0 * std::sin(n * 0.7)) },
            { QStringLiteral("mem"), percent(40.1 + 2.0 * std::sin(n * 0.3)) } } } };
    QJsonObject cameras;
    int pid = 300;
    for (const QString &name : m_cameras) {
        // Each camera takes three process ids: 301 to 303 for the first, 304 to 306 for the
        // second. The inner loop then adds a usage entry for exactly these.
        const int first = pid + 1;
        cameras.insert(name,
            QJsonObject { { QStringLiteral("camera_fps"), 5.0 },
                { QStringLiteral("process_fps"), 5.0 },
                { QStringLiteral("skipped_fps"), 0.0 },
                { QStringLiteral("detection_fps"), 1.2 },
                { QStringLiteral("detection_enabled"), true },
                { QStringLiteral("pid"), ++pid },
                { QStringLiteral("capture_pid"), ++pid },
                { QStringLiteral("ffmpeg_pid"), ++pid },
                { QStringLiteral("audio_rms"), 0.0 },
                { QStringLiteral("audio_dBFS"), 0.0 } });
        for (int p = first; p <= pid; ++p) {
            // The remainders give processes different base loads: 301 starts from 2.0 for CPU and
            // has 0.8 for memory, while 302 starts from 3.0 and has 0.5.
            usages.insert(QString::number(p),
                QJsonObject { { QStringLiteral("cpu"), percent(1.0 + (p % 3) + std::abs(std::sin(n + p))) },
                    { QStringLiteral("mem"), percent(0.5 + (p % 2) * 0.3) } });
        }
    }
    // This key has to equal the pid given for go2rtc under "processes" below, so that a client can
    // join the two.
    usages.insert(QStringLiteral("60"),
        QJsonObject { { QStringLiteral("cpu"), percent(0.7) }, { QStringLiteral("mem"), percent(0.3) } });
    // The totals fit the parts: two cameras at 5 frames make 10, and used plus free storage stays
    // at the total, as one grows by what the other loses. Uptime grows by 5 seconds a call, so n =
    // 2 gives 86410.
    return QJsonObject {
        { QStringLiteral("cameras"), cameras },
        { QStringLiteral("detectors"),
            QJsonObject { { QStringLiteral("cpu"),
                QJsonObject { { QStringLiteral("inference_speed"), 8.4 + 0.5 * std::sin(n * 0.5) },
                    { QStringLiteral("detection_start"), 0.0 },
                    { QStringLiteral("pid"), 300 } } } } },
        { QStringLiteral("camera_fps"), 5.0 * double(m_cameras.size()) },
        { QStringLiteral("process_fps"), 5.0 * double(m_cameras.size()) },
        { QStringLiteral("skipped_fps"), 0.0 },
        { QStringLiteral("detection_fps"), 1.2 },
        { QStringLiteral("cpu_usages"), usages },
        { QStringLiteral("gpu_usages"),
            QJsonObject { { QStringLiteral("intel-gpu"),
                QJsonObject { { QStringLiteral("vendor"), QStringLiteral("intel") },
                    { QStringLiteral("gpu"), percent(4.5 + std::abs(std::sin(n * 0.4)) * 3) + QLatin1Char('%') },
                    { QStringLiteral("mem"), QStringLiteral("12.0%") } } } } },
        { QStringLiteral("processes"),
            QJsonObject { { QStringLiteral("go2rtc"), QJsonObject { { QStringLiteral("pid"), 60 } } } } },
        { QStringLiteral("service"),
            QJsonObject { { QStringLiteral("uptime"), 86400 + n * 5 },
                { QStringLiteral("version"), m_version },
                { QStringLiteral("latest_version"), m_version.section(QLatin1Char('-'), 0, 0) },
                { QStringLiteral("last_updated"), 1718990000 },
                { QStringLiteral("storage"),
                    QJsonObject { { QStringLiteral("/media/frigate/recordings"),
                                      QJsonObject { { QStringLiteral("total"), 953869.7 },
                                          { QStringLiteral("used"), 120000.0 + n * 2.5 },
                                          { QStringLiteral("free"), 833869.7 - n * 2.5 },
                                          { QStringLiteral("mount_type"), QStringLiteral("ext4") } } },
                        { QStringLiteral("/dev/shm"),
                            QJsonObject { { QStringLiteral("total"), 512.0 },
                                { QStringLiteral("used"), 120.3 },
                                { QStringLiteral("free"), 391.7 },
                                { QStringLiteral("mount_type"), QStringLiteral("tmpfs") } } } } } } },
    };
}
