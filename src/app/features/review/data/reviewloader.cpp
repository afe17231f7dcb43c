#include "reviewloader.h"

#include "apibodyreaders.h"
#include "apirequests.h"
#include "pathsegment.h"

#include <vector>

namespace ReviewLoader
{
namespace
{
    QCoro::Task<HttpResult>
    get(std::shared_ptr<FrigateApiClient> client, QString path, QueryPairs query, RequestScope::Handle scope)
    {
        HttpRequest request;
        request.path = std::move(path);
        request.query = std::move(query);
        request.scope = std::move(scope);
        co_return co_await client->requestWithAutoLogin(std::move(request));
    }

    bool isList(const QJsonValue &body)
    {
        return body.isArray();
    }
    bool isReviewList(const QJsonValue &body)
    {
        return body.isArray() || body.toObject().value(QStringLiteral("review")).isArray();
    }

    /// Only a 2xx body is read; other answers below 500 (not found, bad query) give nothing.
    QJsonValue bodyOf(const HttpResponse &response)
    {
        return response.isSuccess() ? response.data : QJsonValue();
    }
} // namespace

HttpRequest wakeRequest()
{
    HttpRequest request;
    request.path = QStringLiteral("/api/version");
    return request;
}

std::optional<HttpRequest> deleteRequest(const ReviewItem &item)
{
    const auto id = PathSegment::encode(item.id);
    if (!id)
        return std::nullopt;
    HttpRequest request;
    request.method = "DELETE";
    request.path =
        (item.source == ReviewSource::Review ? QStringLiteral("/api/review/") : QStringLiteral("/api/events/")) + *id;
    return request;
}

std::optional<ApiError> refusal(const HttpResponse &response, const QString &what)
{
    if (response.status == 401 || response.status == 403)
        return ApiError::badResponse(QStringLiteral("%1 refused: HTTP %2").arg(what).arg(response.status),
            response.status,
            response.data);
    return std::nullopt;
}

std::optional<ApiError>
failureOf(const HttpResponse &response, const QString &what, bool (*readable)(const QJsonValue &))
{
    if (auto refused = refusal(response, what))
        return refused;
    // A portal's page or a broken body is not an empty day.
    if (response.isSuccess() && !readable(response.data))
        return ApiBodyReaders::unreadableAnswer(what, response.status);
    return std::nullopt;
}

namespace
{
    using Reader = std::shared_ptr<ReviewReader>;

    QCoro::Task<ApiResult<QList<ReviewItem>>> fetchEvents(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        int limit,
        RequestScope::Handle scope,
        Reader reader)
    {
        const auto answer =
            co_await get(client, QStringLiteral("/api/events"), ReviewRules::eventsQuery(query, limit), scope);
        if (!answer)
            co_return answer.error();
        if (auto failed = failureOf(*answer, QStringLiteral("Events"), isList))
            co_return *failed;
        co_return reader->events(bodyOf(*answer));
    }

    QCoro::Task<ApiResult<QList<ReviewItem>>> fetchReviewOnce(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        int limit,
        bool reviewed,
        RequestScope::Handle scope,
        Reader reader)
    {
        const auto answer = co_await get(client,
            QStringLiteral("/api/review"),
            ReviewRules::reviewQuery(query, limit, reviewed),
            scope);
        if (!answer)
            co_return answer.error();
        if (auto failed = failureOf(*answer, QStringLiteral("Review"), isReviewList))
            co_return *failed;
        co_return reader->reviews(bodyOf(*answer));
    }

    QCoro::Task<ApiResult<QList<ReviewItem>>> fetchReview(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        int limit,
        RequestScope::Handle scope,
        Reader reader)
    {
        if (!query.showReviewed)
            co_return co_await fetchReviewOnce(client, query, limit, false, scope, reader);
        auto unreviewedTask = fetchReviewOnce(client, query, limit, false, scope, reader);
        auto reviewedTask = fetchReviewOnce(client, query, limit, true, scope, reader);
        auto unreviewed = co_await unreviewedTask;
        auto reviewed = co_await reviewedTask;
        if (!unreviewed)
            co_return unreviewed.error();
        if (!reviewed)
            co_return reviewed.error();
        co_return ReviewRules::mergeReviewAnswers(std::move(*unreviewed), std::move(*reviewed));
    }

    QCoro::Task<ApiResult<QList<ReviewItem>>> fetchMotion(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        QStringList cameras,
        int limit,
        RequestScope::Handle scope,
        Reader reader)
    {
        if (cameras.isEmpty())
            co_return QList<ReviewItem> {};
        const QueryPairs pairs = ReviewRules::motionQuery(query);
        std::vector<QCoro::Task<HttpResult>> pending;
        pending.reserve(cameras.size());
        for (const QString &camera : cameras) {
            const auto name = PathSegment::encode(camera);
            if (!name)
                co_return ApiRequests::invalidId({ camera });
            pending.push_back(
                get(client, QStringLiteral("/api/") + *name + QStringLiteral("/histories"), pairs, scope));
        }
        QList<QList<ReviewItem>> perCamera;
        std::optional<ApiError> failure;
        for (qsizetype i = 0; i < cameras.size(); ++i) {
            const auto answer = co_await pending[static_cast<size_t>(i)];
            if (failure)
                continue;
            if (!answer) {
                failure = answer.error();
                continue;
            }
            if (auto failed = failureOf(*answer, QStringLiteral("Motion"), isList)) {
                failure = failed;
                continue;
            }
            perCamera << reader->motion(bodyOf(*answer), cameras[i]);
        }
        if (failure)
            co_return *failure;
        co_return ReviewRules::mergeMotion(std::move(perCamera), limit);
    }
} // namespace

QCoro::Task<ApiResult<Lists>> load(std::shared_ptr<FrigateApiClient> client,
    ReviewQuery query,
    QStringList motionCameras,
    Limits limits,
    RequestScope::Handle scope)
{
    // The answers share their cameras, labels and hours.
    auto reader = std::make_shared<ReviewReader>();
    auto eventsTask = fetchEvents(client, query, limits.events, scope, reader);
    auto reviewTask = fetchReview(client, query, limits.review, scope, reader);
    auto motionTask = fetchMotion(client, query, motionCameras, limits.motion, scope, reader);
    auto events = co_await eventsTask;
    auto reviews = co_await reviewTask;
    auto motion = co_await motionTask;
    for (const auto *result : { &events, &reviews, &motion }) {
        if (!*result)
            co_return result->error();
    }
    co_return Lists { std::move(*events), std::move(*reviews), std::move(*motion) };
}
} // namespace ReviewLoader
