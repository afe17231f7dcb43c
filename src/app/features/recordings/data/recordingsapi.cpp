#include "recordingsapi.h"

#include "apirequests.h"
#include "frigateapiclient.h"
#include "playbackrules.h"

namespace RecordingsApi
{
namespace
{
    // Built outside the coroutine: GCC 12 mishandles temporaries of string literals in its frame.
    HttpRequest eventsRequest(const QString &camera,
        qint64 after,
        qint64 before,
        int limit,
        std::chrono::milliseconds timeLimit,
        RequestScope::Handle scope)
    {
        HttpRequest request = ApiRequests::request(ApiRequests::kGet, QStringLiteral("/api/events"), std::move(scope));
        request.query = { { QStringLiteral("camera"), camera },
            { QStringLiteral("after"), QString::number(after) },
            { QStringLiteral("before"), QString::number(before) },
            { QStringLiteral("limit"), QString::number(limit) } };
        // The long limit belongs to this request alone; the shared connection keeps its own.
        request.timeLimits = HttpRequest::TimeLimits { timeLimit, timeLimit, timeLimit };
        return request;
    }

    ApiResult<QList<QJsonObject>> readEvents(const HttpResponse &response)
    {
        // A refusal or a server error is a failure to show, not an empty list.
        if (!response.isSuccess())
            return ApiError::badResponse(
                QStringLiteral("Events failed (%1): %2")
                    .arg(response.status)
                    .arg(FrigateApiClient::extractServerMessage(response.data, QStringLiteral("no answer"))),
                response.status,
                response.data);
        auto events = PlaybackRules::eventsFromBody(response.data);
        if (!events)
            return ApiError::badResponse(QStringLiteral("Events failed: the answer is not a list of events"),
                response.status,
                response.data);
        return *events;
    }
} // namespace

QCoro::Task<ApiResult<QList<QJsonObject>>> events(std::shared_ptr<FrigateApiClient> client,
    QString camera,
    qint64 after,
    qint64 before,
    int limit,
    std::chrono::milliseconds timeLimit,
    RequestScope::Handle scope)
{
    const HttpResult result =
        co_await client->requestWithAutoLogin(eventsRequest(camera, after, before, limit, timeLimit, std::move(scope)));
    if (!result)
        co_return result.error();
    co_return readEvents(*result);
}
} // namespace RecordingsApi
