#include "reviewloader.h"

#include "apibodyreaders.h"
#include "apirequests.h"
#include "pathsegment.h"

#include <QCoroFuture>
#include <QtConcurrent>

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
    QCoro::Task<ApiResult<QJsonValue>>
    fetchEvents(std::shared_ptr<FrigateApiClient> client, ReviewQuery query, int limit, RequestScope::Handle scope)
    {
        const auto answer =
            co_await get(client, QStringLiteral("/api/events"), ReviewRules::eventsQuery(query, limit), scope);
        if (!answer)
            co_return answer.error();
        if (auto failed = failureOf(*answer, QStringLiteral("Events"), isList))
            co_return *failed;
        co_return bodyOf(*answer);
    }

    QCoro::Task<ApiResult<QJsonValue>> fetchReviewOnce(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        int limit,
        bool reviewed,
        RequestScope::Handle scope)
    {
        const auto answer = co_await get(client,
            QStringLiteral("/api/review"),
            ReviewRules::reviewQuery(query, limit, reviewed),
            scope);
        if (!answer)
            co_return answer.error();
        if (auto failed = failureOf(*answer, QStringLiteral("Review"), isReviewList))
            co_return *failed;
        co_return bodyOf(*answer);
    }

    QCoro::Task<ApiResult<QList<QJsonValue>>>
    fetchReview(std::shared_ptr<FrigateApiClient> client, ReviewQuery query, int limit, RequestScope::Handle scope)
    {
        if (!query.showReviewed) {
            auto unreviewed = co_await fetchReviewOnce(client, query, limit, false, scope);
            if (!unreviewed)
                co_return unreviewed.error();
            co_return QList<QJsonValue> { std::move(*unreviewed) };
        }
        auto unreviewedTask = fetchReviewOnce(client, query, limit, false, scope);
        auto reviewedTask = fetchReviewOnce(client, query, limit, true, scope);
        auto unreviewed = co_await unreviewedTask;
        auto reviewed = co_await reviewedTask;
        if (!unreviewed)
            co_return unreviewed.error();
        if (!reviewed)
            co_return reviewed.error();
        co_return QList<QJsonValue> { std::move(*unreviewed), std::move(*reviewed) };
    }

    QCoro::Task<ApiResult<QList<QPair<QString, QJsonValue>>>> fetchMotion(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        QStringList cameras,
        RequestScope::Handle scope)
    {
        QList<QPair<QString, QJsonValue>> perCamera;
        if (cameras.isEmpty())
            co_return perCamera;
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
            perCamera.append({ cameras[i], bodyOf(*answer) });
        }
        if (failure)
            co_return *failure;
        co_return perCamera;
    }
} // namespace

Reading startReading(Answers answers)
{
    // One reader per worker: a reader shares texts and hours between the answers it reads, and
    // is not shared between threads.
    Reading reading;
    reading.events = QtConcurrent::run([body = std::move(answers.events)] {
        return ReviewReader().events(body);
    });
    reading.reviews = QtConcurrent::run([bodies = std::move(answers.reviews)] {
        ReviewReader reader;
        QList<ReviewItem> unreviewed = bodies.isEmpty() ? QList<ReviewItem> {} : reader.reviews(bodies.first());
        if (bodies.size() < 2)
            return unreviewed;
        return ReviewRules::mergeReviewAnswers(std::move(unreviewed), reader.reviews(bodies.at(1)));
    });
    reading.motion = QtConcurrent::run([bodies = std::move(answers.motion), limit = answers.motionLimit] {
        if (bodies.isEmpty())
            return QList<ReviewItem> {};
        ReviewReader reader;
        QList<QList<ReviewItem>> perCamera;
        perCamera.reserve(bodies.size());
        for (const auto &[camera, body] : bodies)
            perCamera << reader.motion(body, camera);
        return ReviewRules::mergeMotion(std::move(perCamera), limit);
    });
    return reading;
}

QCoro::Task<Lists> read(Answers answers)
{
    Reading reading = startReading(std::move(answers));
    Lists lists;
    lists.events = co_await reading.events;
    lists.reviews = co_await reading.reviews;
    lists.motion = co_await reading.motion;
    co_return lists;
}

QCoro::Task<ApiResult<Lists>> load(std::shared_ptr<FrigateApiClient> client,
    ReviewQuery query,
    QStringList motionCameras,
    Limits limits,
    RequestScope::Handle scope)
{
    auto eventsTask = fetchEvents(client, query, limits.events, scope);
    auto reviewTask = fetchReview(client, query, limits.review, scope);
    auto motionTask = fetchMotion(client, query, motionCameras, scope);
    auto events = co_await eventsTask;
    auto reviews = co_await reviewTask;
    auto motion = co_await motionTask;
    if (!events)
        co_return events.error();
    if (!reviews)
        co_return reviews.error();
    if (!motion)
        co_return motion.error();
    // A named value: GCC 12 destroyed a braced temporary inside the co_await twice.
    Answers answers { std::move(*events), std::move(*reviews), std::move(*motion), limits.motion };
    co_return co_await read(std::move(answers));
}
} // namespace ReviewLoader
