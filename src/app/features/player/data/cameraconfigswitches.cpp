/*
 * Reads and changes a camera's switches over HTTP. read() and putConfigSet() build their address
 * from hostRoot() and hand it to send(), which logs in, runs exchange() once, or twice after a
 * renewed session, and decodes the answer; read() then picks the switches out with parse() and
 * readBool(). Nothing is kept between calls: client, scope and texts travel as arguments. A failed
 * request ends as an empty optional or false. send() checks the scope after each wait, so a
 * cancelled caller gets neither a result nor a log line.
 */
#include "cameraconfigswitches.h"

#include "frigateapiclient.h"
#include "hostroot.h"
#include "log.h"
#include "timelimit.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

namespace CameraConfigSwitches
{
namespace
{
    // Milliseconds without a transferred byte, not a cap on the whole request.
    constexpr int kTransferLimitMs = 12000;
}

// The JSON type decides first and only the rest is compared as text. Null and undefined leave that
// text empty and so end at the fallback.
bool readBool(const QJsonValue &value, bool fallback)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isArray() || value.isObject())
        text = QString::fromUtf8(value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    text = text.trimmed().toLower();
    // The whole word has to match: " Yes " becomes "yes" and is true, while "on" matches neither
    // list and gives the fallback.
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no"))
        return false;
    return fallback;
}

std::optional<Switches> parse(const QJsonValue &config, const QString &camera)
{
    const QJsonValue cameras = config.toObject().value(QStringLiteral("cameras"));
    if (!cameras.isObject())
        return std::nullopt;
    const QJsonValue entry = cameras.toObject().value(camera);
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    // toObject() turns a missing or wrongly typed section into an empty object, so the lookup
    // cannot fail and such a section counts as on. With only {"record":{"enabled":false}} the
    // result is detect on, snapshots on, record off.
    const auto enabled = [&](const char *section) {
        return readBool(object.value(QLatin1String(section)).toObject().value(QStringLiteral("enabled")), true);
    };
    // The order must follow the fields of Switches; all three are bool, so a swap would still
    // compile.
    return Switches { enabled("detect"), enabled("snapshots"), enabled("record") };
}

// For camera "front", section "record" and false this gives
// {"cameras":{"front":{"record":{"enabled":false}}}}: only the changed value, with nothing else of
// the configuration in it.
QJsonObject changeBody(const QString &camera, const QString &section, bool enabled)
{
    return QJsonObject { { QStringLiteral("cameras"),
        QJsonObject {
            { camera, QJsonObject { { section, QJsonObject { { QStringLiteral("enabled"), enabled } } } } } } } };
}

// The snapshot address is asked for only to take its root; no request is made with it.
QString hostRoot(const FrigateApiClient &client)
{
    QString root = hostRootOf(client.eventSnapshotUrl(QStringLiteral("0")));
    if (root.isEmpty())
        Log::w(lcCamera, QStringLiteral("inferHostRoot failed: no host in the server address"));
    return root;
}

namespace
{
    struct Exchange {
        // Stays 0 when no HTTP answer arrived, which send() uses to tell a broken connection from
        // a refusal.
        int status = 0;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        QByteArray cookie; // the session the request carried
    };

    /// One request on a connection of its own, closed once the request ends.
    QCoro::Task<Exchange> exchange(std::shared_ptr<FrigateApiClient> client,
        QByteArray method,
        QUrl url,
        std::optional<QByteArray> jsonBody,
        RequestScope::Handle scope)
    {
        // Deleted later, never here: the coroutine resumes inside the reply's own `finished`.
        auto *manager = new QNetworkAccessManager();
        QNetworkRequest request(url);
        // A redirect comes back with its own 3xx status, which send() then treats as a failure.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The switches must show the server's present state, so no cached answer will do.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setTransferTimeout(TimeLimit::stretchedMs(kTransferLimitMs));
        const auto headers = client->getAuthHeadersFor(url.toString());
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
        // Set after the client's headers, so it replaces an Accept header among them.
        request.setRawHeader("Accept", "application/json");
        QByteArray payload;
        if (jsonBody) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            payload = *jsonBody;
        }
        // Any method other than "PUT" goes out as a GET, without the payload.
        QNetworkReply *reply = method == "PUT" ? manager->put(request, payload) : manager->get(request);
        scope.track(reply);
        const bool anyCertificate = url.scheme() == QLatin1String("https") && client->config().allowBadCert;
        // Certificate errors can only be waived while this signal is being delivered, so the
        // handler has to be in place before the coroutine waits.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, anyCertificate](const QList<QSslError> &) {
            if (anyCertificate)
                reply->ignoreSslErrors();
        });
        // A reply that has already finished would not signal again, and waiting for it would never
        // end.
        if (!reply->isFinished())
            co_await qCoro(reply, &QNetworkReply::finished);
        Exchange out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.error = reply->error();
        out.errorText = reply->errorString();
        // The cookie this request was sent with, which may differ from the client's current one by
        // the time a 401 is handled.
        out.cookie = request.rawHeader("Cookie");
        // The connection ends with the request, once the reply has finished emitting.
        manager->deleteLater();
        co_return out;
    }
} // namespace

// The arguments are taken by value because the coroutine still needs them after the caller's own
// variables may be gone.
QCoro::Task<std::optional<QJsonValue>> send(std::shared_ptr<FrigateApiClient> client,
    QByteArray method,
    QUrl url,
    std::optional<QByteArray> jsonBody,
    RequestScope::Handle scope)
{
    co_await client->ensureLoggedIn();
    if (scope.cancelled())
        co_return std::nullopt;
    // The address goes into the log, so user name and password are cut out of it.
    const QString label = QString::fromLatin1(method) + QLatin1Char(' ') + url.toString(QUrl::RemoveUserInfo);
    Exchange answer = co_await exchange(client, method, url, jsonBody, scope);
    if (scope.cancelled())
        co_return std::nullopt;
    // A session the server ended: the one shared recovery login, then the request once more.
    if (answer.status == 401) {
        const bool renewed = co_await client->recoverSession(answer.cookie);
        if (scope.cancelled())
            co_return std::nullopt;
        // There is one repeat at most: a second 401, like a login that was not renewed, falls
        // through to the status check below.
        if (renewed) {
            answer = co_await exchange(client, method, url, jsonBody, scope);
            if (scope.cancelled())
                co_return std::nullopt;
        }
    }
    if (answer.status == 0) {
        if (answer.error == QNetworkReply::OperationCanceledError || answer.error == QNetworkReply::TimeoutError)
            Log::w(lcCamera, label + QStringLiteral(" timeout"));
        else
            Log::w(lcCamera, label + QStringLiteral(" exception: ") + answer.errorText);
        co_return std::nullopt;
    }
    if (answer.status < 200 || answer.status > 299) {
        // The status alone: a refusal's body is often a whole error page.
        Log::w(lcCamera, label + QStringLiteral(" failed: ") + QString::number(answer.status));
        co_return std::nullopt;
    }
    // An empty text is not valid JSON, yet a change answered without content has succeeded and
    // must not come back as none.
    if (answer.body.trimmed().isEmpty())
        co_return QJsonValue(QJsonObject {});
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Log::w(lcCamera, label + QStringLiteral(" exception: ") + parseError.errorString());
        co_return std::nullopt;
    }
    co_return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QCoro::Task<std::optional<Switches>>
read(std::shared_ptr<FrigateApiClient> client, QString camera, RequestScope::Handle scope)
{
    const QString root = hostRoot(*client);
    if (root.isEmpty())
        co_return std::nullopt;
    const auto answer =
        co_await send(client, "GET", QUrl(root + QStringLiteral("/api/config")), std::nullopt, std::move(scope));
    if (!answer)
        co_return std::nullopt;
    const auto switches = parse(*answer, camera);
    // Logged here because send() reports only its own failures, and this answer was a good one.
    if (!switches)
        Log::w(lcCamera,
            QStringLiteral("refreshRuntimeSwitches failed: no camera %1 in the configuration").arg(camera));
    co_return switches;
}

// The wrapper is joined as text because a QJsonObject sorts its keys by name and would put
// config_data first. What the server answers is not looked at, only that send() returned
// something.
QCoro::Task<bool> putConfigSet(std::shared_ptr<FrigateApiClient> client, QJsonObject change, RequestScope::Handle scope)
{
    const QString root = hostRoot(*client);
    if (root.isEmpty())
        co_return false;
    // Key order as the server's own editor sends it.
    const QByteArray body = QByteArrayLiteral("{\"requires_restart\":0,\"update_topic\":null,\"config_data\":")
        + QJsonDocument(change).toJson(QJsonDocument::Compact) + QByteArrayLiteral("}");
    const auto answer =
        co_await send(client, "PUT", QUrl(root + QStringLiteral("/api/config/set")), body, std::move(scope));
    co_return answer.has_value();
}
} // namespace CameraConfigSwitches
