/*
 * Sends one HTTP request as a coroutine and returns either a response or an ApiError. send()
 * prepares headers, address and cookies, starts the request with a PhaseWatchdog attached and
 * waits for the reply. It then judges the outcome in a fixed order: cancelled scope, expired phase
 * limit, answer cut short, HTTP status, network error. The order matters because aborting a reply
 * also leaves a network error on it, which by itself does not tell who aborted. The cookie jar
 * carries the session from one request to the next.
 */
#include "httpconnection.h"

#include "medianetwork.h"
#include "timelimit.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

namespace
{

// A QObject must not be deleted directly while one of its own signals is being delivered, which
// can be the case when send() resumes after its wait. Deletion is therefore left to the event
// loop.
struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

// The first match wins, and names are compared without regard to case, as HTTP requires. An absent
// header and an empty one both give an empty result.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

/// Times the three phases of one reply; lives as the reply's child so it dies with it.
class PhaseWatchdog : public QObject
{
public:
    PhaseWatchdog(QNetworkReply *reply,
        std::chrono::milliseconds connect,
        std::chrono::milliseconds send,
        std::chrono::milliseconds receive)
        : QObject(reply)
        , m_reply(reply)
    {
        m_timer.setSingleShot(true);
        // Qt's default coarse timers may be off by about five percent.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect_(reply, connect, send, receive);
    }

    // Empty unless a limit ran out. send() reads it after the wait to tell the watchdog's own
    // abort from other failures.
    std::optional<ApiError::Kind> fired;

private:
    // Starting a running timer restarts it, so one timer serves all phases and entering a phase
    // ends the limit of the one before.
    void arm(ApiError::Kind phase, std::chrono::milliseconds limit)
    {
        m_phase = phase;
        m_limit = limit;
        m_timer.start(limit);
    }

    void connect_(QNetworkReply *reply,
        std::chrono::milliseconds connectLimit,
        std::chrono::milliseconds sendLimit,
        std::chrono::milliseconds receiveLimit)
    {
        // A reused keep-alive socket never reports "started connecting"; then only send and
        // receive are timed, and the transfer timeout set on the request is the backstop.
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, this, [=, this] {
            arm(ApiError::Kind::ConnectTimeout, connectLimit);
        });
        // Begins the send phase after connecting, or when nothing is being timed yet, as on a
        // reused socket. A send timer that is already running is left alone, so the limit covers
        // the whole upload and progress does not extend it.
        auto startSend = [=, this] {
            if (m_phase == ApiError::Kind::ConnectTimeout || !m_timer.isActive())
                arm(ApiError::Kind::SendTimeout, sendLimit);
        };
        QObject::connect(reply, &QNetworkReply::encrypted, this, startSend);
        // A report of zero bytes does not show that sending has begun, and a late report must not
        // pull the phase back once receiving is timed.
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, [=, this](qint64 sent, qint64) {
            if (sent > 0 && m_phase != ApiError::Kind::ReceiveTimeout)
                startSend();
        });
        QObject::connect(reply, &QNetworkReply::requestSent, this, [=, this] {
            arm(ApiError::Kind::ReceiveTimeout, receiveLimit);
        });
        // Headers and each piece of the body restart the receive limit. It bounds the silence
        // between pieces and not the whole download, so a long but steady answer is not aborted.
        auto progress = [=, this] {
            if (m_phase == ApiError::Kind::ReceiveTimeout)
                arm(ApiError::Kind::ReceiveTimeout, receiveLimit);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, progress);
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, progress);
        // A reply that has finished must not be marked as timed out while it waits for deletion.
        QObject::connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // This has to be set before abort(), because abort() emits finished and send() may
            // resume and read `fired` at that point.
            fired = m_phase;
            m_reply->abort();
        });
    }

    QNetworkReply *m_reply;
    QTimer m_timer;
    // Unknown means that no phase has begun, so incoming data does not start the receive limit
    // before the request is sent.
    ApiError::Kind m_phase = ApiError::Kind::Unknown;
    std::chrono::milliseconds m_limit { 0 };
};

QString phaseMessage(ApiError::Kind kind, std::chrono::milliseconds limit, const QUrl &url)
{
    const char *what = kind == ApiError::Kind::ConnectTimeout ? "Connection timed out"
        : kind == ApiError::Kind::SendTimeout                 ? "Sending timed out"
                                                              : "Receiving timed out";
    // User info and query are left out so that a password or token in the address does not end up
    // in the message.
    return QStringLiteral("%1 after %2 ms (%3)")
        .arg(QLatin1String(what))
        .arg(limit.count())
        .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
}

// Classifies replies that ended without an HTTP status; send() handles answers that have one
// before it calls this.
ApiError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return ApiError::Kind::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return ApiError::Kind::BadCertificate;
    case QNetworkReply::TimeoutError:
        return ApiError::Kind::ReceiveTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProtocolFailure:
        return ApiError::Kind::Connection;
    default:
        return ApiError::Kind::Unknown;
    }
}

// Commas and colons stay readable, while characters such as "&", "=" and "+" are encoded and
// cannot split the query. "front,back door" becomes "front,back%20door".
QByteArray encodeQueryPart(const QString &s)
{
    return QUrl::toPercentEncoding(s, ",:");
}

} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

// Earlier entries are removed in whatever case they were written, so the name occurs once
// afterwards.
void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    removeHeader(name);
    headers.append({ name, value });
}

void HttpRequest::removeHeader(const QByteArray &name)
{
    headers.removeIf([&](const auto &h) {
        return h.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void HttpRequest::setJson(const QJsonValue &value)
{
    if (value.isObject())
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument holds only objects and arrays, so a scalar is written inside an array and
        // the brackets are cut off: "[true]" has six characters, of which the middle four remain.
        const QByteArray arr = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
        body = arr.mid(1, arr.size() - 2);
    }
    contentType = "application/json";
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

QJsonValue decodeBody(const QByteArray &raw, const QByteArray &contentType, HttpRequest::ResponseType type)
{
    // Undefined tells the caller that there is no decoded value; the bytes themselves are in
    // HttpResponse::raw.
    if (type == HttpRequest::ResponseType::Bytes || raw.isEmpty())
        return { QJsonValue::Undefined };
    const QString text = QString::fromUtf8(raw);
    if (type == HttpRequest::ResponseType::Plain || !contentType.toLower().contains("json"))
        return text;
    QJsonParseError error {};
    // A top-level scalar is valid JSON too; wrap it so QJsonDocument accepts it.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + raw + "]", &error);
    // Broken JSON is handed on as text instead of failing the request. The size test catches a
    // body such as "1,2", which becomes a valid array of two only through the added brackets.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return text;
    return doc.array().at(0);
}

// A given jar is shared with its other holders, so they see the same session; without one the
// connection gets a jar of its own.
HttpConnection::HttpConnection(QUrl baseUrl, std::shared_ptr<FrigateCookieJar> jar, bool acceptAnyCertificate)
    : m_baseUrl(std::move(baseUrl))
    , m_jar(jar ? std::move(jar) : std::make_shared<FrigateCookieJar>())
    , m_acceptAnyCertificate(acceptAnyCertificate)
    , m_nam(std::make_unique<QNetworkAccessManager>())
    , m_connectTimeout(TimeLimit::stretched(kConnectTimeout))
    , m_sendTimeout(TimeLimit::stretched(kSendTimeout))
    , m_receiveTimeout(TimeLimit::stretched(kReceiveTimeout))
{
    // Redirects are not followed: a 3xx answer comes back to the caller as an ordinary response.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpConnection::~HttpConnection() = default;

// The values are used as given, without the stretching that the constructor applies. Requests
// already under way keep the limits they started with.
void HttpConnection::setTimeouts(std::chrono::milliseconds connect,
    std::chrono::milliseconds send,
    std::chrono::milliseconds receive)
{
    m_connectTimeout = connect;
    m_sendTimeout = send;
    m_receiveTimeout = receive;
}

QUrl HttpConnection::resolve(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QUrl url;
    const QUrl asGiven(path, QUrl::TolerantMode);
    // A path with a scheme of its own is a complete address and bypasses the base.
    if (!asGiven.scheme().isEmpty()) {
        url = asGiven;
    } else {
        QString base = m_baseUrl.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::FullyEncoded);
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        url = QUrl(base + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path), QUrl::TolerantMode);
    }
    if (!query.isEmpty()) {
        // A query already present in the path is kept, and the new pairs are appended to it.
        QByteArray q = url.query(QUrl::FullyEncoded).toUtf8();
        for (const auto &[key, value] : query) {
            if (!q.isEmpty())
                q += '&';
            q += encodeQueryPart(key) + '=' + encodeQueryPart(value);
        }
        url.setQuery(QString::fromUtf8(q), QUrl::StrictMode);
    }
    return url;
}

// The request is taken by value because a reference could dangle once the coroutine is suspended.
// The connection must be owned by a shared_ptr, or shared_from_this() throws.
QCoro::Task<HttpResult> HttpConnection::send(HttpRequest request)
{
    auto self = shared_from_this(); // the connection outlives its requests
    const RequestScope::Handle scope = request.scope;
    if (scope.cancelled())
        co_return ApiError { ApiError::Kind::Cancelled, 0, QStringLiteral("Request cancelled"), {} };

    // Request hook: Basic credentials go only on media requests, never on the API connection.
    if (request.header("Authorization").startsWith("Basic "))
        request.removeHeader("Authorization");
    if (request.header("Accept").isEmpty())
        request.setHeader("Accept", "application/json");

    const QUrl url = resolve(request.path, request.query);
    if (!url.isValid() || url.host().isEmpty())
        co_return ApiError { ApiError::Kind::Connection, 0, QStringLiteral("Invalid server address"), {} };
    QNetworkRequest nr(url);
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt neither adds nor stores cookies itself; both are done below through the jar. Otherwise
    // the manager's own jar would come into play as well.
    nr.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    nr.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const auto connectLimit = request.timeLimits ? request.timeLimits->connect : m_connectTimeout;
    const auto sendLimit = request.timeLimits ? request.timeLimits->send : m_sendTimeout;
    const auto receiveLimit = request.timeLimits ? request.timeLimits->receive : m_receiveTimeout;
    // As the sum of the limits this is at least as long as each single phase: 5, 10 and 15 seconds
    // give 30.
    nr.setTransferTimeout(static_cast<int>((connectLimit + sendLimit + receiveLimit).count()));

    // Cookie manager: cookies already named by the caller first, then the jar's.
    QList<QByteArray> cookieParts;
    if (const QByteArray given = request.header("Cookie"); !given.isEmpty())
        cookieParts << given;
    // A session held for an https server never travels over plain http (the jar already keeps
    // Secure cookies to https).
    const bool downgrade = m_baseUrl.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    // The schemes can differ because resolve() accepts a complete address in place of a path.
    if (!downgrade) {
        for (const QNetworkCookie &c : m_jar->cookiesForUrl(url))
            cookieParts << c.name() + '=' + c.value();
    }
    // The caller's cookies are already in the merged list. Left in place, the header would
    // overwrite that list in the loop below.
    request.removeHeader("Cookie");
    const QByteArray cookieHeader = cookieParts.join("; ");
    if (!cookieHeader.isEmpty())
        nr.setRawHeader("Cookie", cookieHeader);
    for (const auto &[name, value] : request.headers)
        nr.setRawHeader(name, value);
    // Set after the loop, so it replaces a Content-Type given among the headers.
    if (!request.contentType.isEmpty())
        nr.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);

    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    // An empty body that is present is still sent as a body; only an absent one leaves it out.
    if (request.body)
        reply.reset(m_nam->sendCustomRequest(nr, request.method, *request.body));
    else
        reply.reset(m_nam->sendCustomRequest(nr, request.method));

    // The handler must be connected before the wait, since certificate errors are reported during
    // the handshake.
    if (m_acceptAnyCertificate && url.scheme() == QLatin1String("https")) {
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [r = reply.get()](const auto &errors) {
            r->ignoreSslErrors(errors); // the user allowed this server's certificate, whatever it is
        });
    }
    // The reply owns the watchdog and lives until this coroutine ends, so the pointer is still
    // valid after the wait.
    auto *watchdog = new PhaseWatchdog(reply.get(), connectLimit, sendLimit, receiveLimit);
    scope.track(reply.get());

    co_await reply.get();

    // Checked first, so a request cancelled during the wait reports that even if a full answer
    // arrived, and its cookies are not stored.
    if (scope.cancelled())
        co_return ApiError { ApiError::Kind::Cancelled, 0, QStringLiteral("Request cancelled"), {} };
    if (watchdog->fired) {
        const auto kind = *watchdog->fired;
        const auto limit = kind == ApiError::Kind::ConnectTimeout ? connectLimit
            : kind == ApiError::Kind::SendTimeout                 ? sendLimit
                                                                  : receiveLimit;
        co_return ApiError { kind, 0, phaseMessage(kind, limit, url), {} };
    }

    // The status is present once the server's response headers have been read; it separates an
    // answer from a failure to get one.
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HttpResponse response;
    response.url = url;
    response.method = request.method;
    response.requestCookieHeader = cookieHeader;
    // An answer that ended early (fewer bytes than announced, a dropped chunked stream) is a
    // transport failure, not a short body.
    const auto networkError = reply->error();
    // readAll() empties the reply, so the bytes are kept for both the length check and the
    // response.
    const QByteArray raw = statusAttr.isValid() ? reply->readAll() : QByteArray();
    // This relies on the order of Qt's error values: connection errors lie below the proxy errors,
    // while those made from an HTTP status lie above. A complete 404 answer is therefore not taken
    // for a broken one.
    const bool cutShort = statusAttr.isValid()
        && ((networkError > QNetworkReply::NoError && networkError < QNetworkReply::ProxyConnectionRefusedError)
            || networkError == QNetworkReply::ProtocolFailure || MediaNetwork::endedEarly(reply.get(), raw.size()));
    if (cutShort) {
        co_return ApiError { ApiError::Kind::Connection,
            0,
            QStringLiteral("The answer ended early (%1): %2")
                .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery),
                    networkError == QNetworkReply::NoError ? QStringLiteral("%1 of %2 bytes")
                                                                 .arg(raw.size())
                                                                 .arg(MediaNetwork::announcedLength(reply.get()))
                                                           : reply->errorString()),
            {} };
    }
    if (statusAttr.isValid()) {
        // Cookies of every answer are kept, error answers included.
        const auto cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        if (!cookies.isEmpty())
            m_jar->setCookiesFromUrl(cookies, url);
        response.status = statusAttr.toInt();
        response.raw = raw;
        response.headers = reply->rawHeaderPairs();
        response.data = decodeBody(response.raw, response.header("Content-Type"), request.responseType);
        // Client errors count as responses, so callers have to look at the status themselves: 404
        // is returned as a response, 500 as an error carrying the decoded body.
        if (response.status >= 200 && response.status <= 499)
            co_return response;
        co_return ApiError::badResponse(QStringLiteral("Bad response: %1").arg(response.status),
            response.status,
            response.data);
    }

    const auto kind = kindOf(reply->error());
    // The caller's cancellation and the watchdog are ruled out by now. What remains is the
    // transfer timeout, which Qt can report as a cancelled operation.
    co_return ApiError { kind == ApiError::Kind::Cancelled ? ApiError::Kind::ReceiveTimeout : kind,
        0,
        reply->errorString(),
        {} };
}
