#include "apirequests.h"

#include "frigateapiclient.h"
#include "pathsegment.h"

namespace ApiRequests
{

std::optional<QString> path(const QString &pattern, const QStringList &ids)
{
    QStringList encoded;
    for (const QString &id : ids) {
        const auto e = PathSegment::encode(id);
        if (!e)
            return std::nullopt;
        encoded << *e;
    }
    // One pass, so a "%2F" inside an inserted id is never taken for a placeholder.
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const int n = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() : -1;
        if (c == QLatin1Char('%') && n >= 1 && n <= encoded.size()) {
            out += encoded.at(n - 1);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

ApiError invalidId(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (!PathSegment::encode(id))
            return ApiError::apiException(QStringLiteral("Invalid path segment: \"%1\"").arg(id));
    }
    return ApiError::apiException(QStringLiteral("Invalid path segment"));
}

HttpRequest request(const QByteArray &method, const QString &path, RequestScope::Handle scope)
{
    HttpRequest r;
    r.method = method;
    r.path = path;
    r.scope = std::move(scope);
    return r;
}

HttpRequest
jsonRequest(const QByteArray &method, const QString &path, const QJsonValue &body, RequestScope::Handle scope)
{
    HttpRequest r = request(method, path, std::move(scope));
    r.setJson(body);
    return r;
}

ApiError badResponse(const QString &label, const HttpResponse &response)
{
    return ApiError::badResponse(label + QString::number(response.status), response.status, response.data);
}

QCoro::Task<ApiResult<HttpResponse>>
expect(std::shared_ptr<FrigateApiClient> client, HttpRequest request, QList<int> accepted, QString label)
{
    auto result = co_await client->requestWithAutoLogin(std::move(request));
    if (result && !accepted.contains(result->status))
        co_return badResponse(label, *result);
    co_return result;
}

QCoro::Task<ApiStatus> expectWithRetry(std::shared_ptr<FrigateApiClient> client,
    HttpRequest request,
    std::optional<HttpRequest> retry,
    QList<int> accepted,
    QString label)
{
    auto result = co_await client->requestWithAutoLogin(std::move(request));
    if (result && result->status == 422 && retry)
        result = co_await client->requestWithAutoLogin(std::move(*retry));
    if (!result)
        co_return result.error();
    if (!accepted.contains(result->status))
        co_return badResponse(label, *result);
    co_return Done {};
}

} // namespace ApiRequests
