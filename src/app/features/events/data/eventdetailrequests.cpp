/*
 * Builds the requests for reading and editing an event and provides two ways to send them. The
 * builders only fill in a request, which the caller then passes to sendNoCache() together with a
 * scope. That function turns a refused status into an error, whereas fetchPicture() hands back the
 * client's result as it is, so its callers must check the status themselves.
 */
#include "eventdetailrequests.h"

#include <QJsonObject>

namespace EventDetailRequests
{
namespace
{
    const QByteArray kNoCache = QByteArrayLiteral("no-cache");
    const QByteArray kPlainText = QByteArrayLiteral("text/plain; charset=utf-8");

    HttpRequest jsonPost(const QString &path, const QByteArray &method, const QJsonObject &body)
    {
        HttpRequest request;
        request.method = method;
        request.path = path;
        request.setJson(body);
        return request;
    }

    HttpRequest textPost(const QString &path, const QString &text)
    {
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.body = text.toUtf8();
        request.contentType = kPlainText;
        return request;
    }
} // namespace

HttpRequest event(const QString &path)
{
    HttpRequest request;
    request.path = path;
    return request;
}

HttpRequest descriptionJson(const QString &path, const QString &value)
{
    return jsonPost(path, "POST", QJsonObject { { QStringLiteral("description"), value } });
}

HttpRequest descriptionText(const QString &path, const QString &value)
{
    return textPost(path, value);
}

// The JSON forms carry `value` and the last form carries `text`, so the caller must keep the two
// in agreement. For "Bob" the bodies are {"subLabel":"Bob"}, {"sub_label":"Bob"} and plain Bob.
QList<HttpRequest> subLabelForms(const QString &path, const QJsonValue &value, const QString &text)
{
    return { jsonPost(path, "POST", QJsonObject { { QStringLiteral("subLabel"), value } }),
        jsonPost(path, "POST", QJsonObject { { QStringLiteral("sub_label"), value } }),
        textPost(path, text) };
}

HttpRequest falsePositive(const QString &path)
{
    return jsonPost(path, "PUT", QJsonObject { { QStringLiteral("false_positive"), true } });
}

HttpRequest submitToPlus(const QString &path)
{
    return jsonPost(path, "POST", QJsonObject { { QStringLiteral("include_annotation"), 1 } });
}

// The arguments are taken by value because the coroutine may outlive the caller's own variables
// while it waits for the answer.
QCoro::Task<HttpResult>
sendNoCache(std::shared_ptr<FrigateApiClient> client, HttpRequest request, RequestScope::Handle scope)
{
    request.setHeader("Cache-Control", kNoCache);
    request.scope = std::move(scope);
    auto result = co_await client->send(std::move(request), FrigateApiClient::Login::Automatic);
    if (!result)
        co_return result.error();
    // An answer with a refused status still arrives as a result. A 404 becomes an error reading
    // "HTTP 404" whose body is passed on as one JSON string, unparsed even if the server sent
    // JSON.
    if (!result->isSuccess()) {
        co_return ApiError::badResponse(QStringLiteral("HTTP %1").arg(result->status),
            result->status,
            QJsonValue(QString::fromUtf8(result->raw)));
    }
    co_return result;
}

QCoro::Task<HttpResult>
fetchPicture(std::shared_ptr<FrigateApiClient> client, QString url, QByteArray accept, RequestScope::Handle scope)
{
    HttpRequest request;
    request.path = url;
    request.responseType = HttpRequest::ResponseType::Bytes;
    request.scope = std::move(scope);
    // The headers depend on the address, so they are requested for the resolved URL, while the
    // request keeps `url` as it was given.
    const auto headers = client->getAuthHeadersFor(client->resolve(url).toString());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setHeader(it.key().toLatin1(), it.value().toUtf8());
    // This has to follow the loop, or a player's "Accept" header would take the place of the
    // caller's.
    if (!accept.isEmpty())
        request.setHeader("Accept", accept);
    request.setHeader("Cache-Control", kNoCache);
    co_return co_await client->send(std::move(request), FrigateApiClient::Login::None);
}
} // namespace EventDetailRequests
