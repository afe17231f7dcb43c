#include "todayapi.h"

#include "apirequests.h"
#include "frigateapiclient.h"
#include "pathsegment.h"

namespace TodayApi
{
namespace
{
    // The answer's body when it is a success holding a list; `wrapped` also takes an object with
    // the list under "items" or "review".
    ApiResult<QJsonValue> listBody(const HttpResult &result, bool wrapped)
    {
        if (!result)
            return result.error();
        if (!result->isSuccess())
            return ApiError::badResponse(QString::number(result->status), result->status, result->data);
        // Nor is a portal's page or a broken body a day without items.
        const QJsonValue &body = result->data;
        const bool readable = body.isArray()
            || (wrapped
                && (body.toObject().value(QLatin1String("items")).isArray()
                    || body.toObject().value(QLatin1String("review")).isArray()));
        if (!readable)
            return ApiError::badResponse(
                QStringLiteral("unreadable answer from the server (HTTP %1)").arg(result->status),
                result->status);
        return body;
    }

    // Outside the coroutine: GCC 12 mishandles brace lists of string literals in coroutine frames.
    HttpRequest motionRequest(const QString &segment, const QString &day, RequestScope::Handle scope)
    {
        HttpRequest request = ApiRequests::request(ApiRequests::kGet,
            QStringLiteral("/api/") + segment + QStringLiteral("/histories"),
            scope);
        request.query = { { QStringLiteral("date"), day },
            { QStringLiteral("require_motion"), QStringLiteral("true") } };
        return request;
    }
} // namespace

QCoro::Task<ApiResult<QJsonValue>>
review(std::shared_ptr<FrigateApiClient> client, QList<QPair<QString, QString>> query, RequestScope::Handle scope)
{
    HttpRequest request = ApiRequests::request(ApiRequests::kGet, QStringLiteral("/api/review"), scope);
    request.query = std::move(query);
    const HttpResult result = co_await client->requestWithAutoLogin(std::move(request));
    co_return listBody(result, true);
}

QCoro::Task<ApiResult<QJsonValue>>
motion(std::shared_ptr<FrigateApiClient> client, QString camera, QString day, RequestScope::Handle scope)
{
    const auto segment = PathSegment::encode(camera);
    if (!segment)
        co_return ApiRequests::invalidId({ camera });
    HttpRequest request = motionRequest(*segment, day, scope);
    const HttpResult result = co_await client->requestWithAutoLogin(std::move(request));
    co_return listBody(result, false);
}
} // namespace TodayApi
