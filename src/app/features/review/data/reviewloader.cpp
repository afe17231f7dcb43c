/*
 * Fetches a day's events, review items and motion history from the server, turns the answers into
 * item lists off the UI thread, and builds the requests that delete an item. load() starts the
 * three fetches together, gathers their raw answers and passes them to read(), which awaits the
 * three workers of startReading(). Each worker sends its answers through readableBody(), where
 * decoding comes first and failureOf() second, then through a ReviewReader. For a delete, the
 * answer to deleteRequest() goes to olderDeleteRequest(), which may give a second request, and
 * deleteDone() judges the result.
 */
#include "reviewloader.h"

#include "apibodyreaders.h"
#include "apirequests.h"
#include "pathsegment.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent>

#include <vector>

namespace ReviewLoader
{
namespace
{
    // Parameters are taken by value because the coroutine outlives the caller's expression: its
    // frame must own the path, query and scope while the request is under way.
    QCoro::Task<HttpResult>
    get(std::shared_ptr<FrigateApiClient> client, QString path, QueryPairs query, RequestScope::Handle scope)
    {
        HttpRequest request;
        request.path = std::move(path);
        request.query = std::move(query);
        request.scope = std::move(scope);
        // The body is decoded where it is read, off the UI thread.
        request.responseType = HttpRequest::ResponseType::Bytes;
        co_return co_await client->requestWithAutoLogin(std::move(request));
    }

    bool isList(const QJsonValue &body)
    {
        return body.isArray();
    }
    // toObject() gives an empty object for text, numbers and null, so those fail the test without
    // a type check of their own. `{"review": []}` passes as an empty list, `{"message": "x"}` does
    // not.
    bool isReviewList(const QJsonValue &body)
    {
        return body.isArray() || body.toObject().value(QStringLiteral("review")).isArray();
    }

    /// Only a 2xx body is read; other answers below 500 (not found, bad query) give nothing.
    QJsonValue bodyOf(const HttpResponse &response)
    {
        return response.isSuccess() ? response.data : QJsonValue();
    }

    // `collection` must end in a slash, as the encoded id is appended directly. An id that cannot
    // be encoded gives no request, so nothing is sent to the bare collection path.
    std::optional<HttpRequest> deleteAt(const QString &collection, const QString &id)
    {
        const auto segment = PathSegment::encode(id);
        if (!segment)
            return std::nullopt;
        HttpRequest request;
        request.method = "DELETE";
        request.path = collection + *segment;
        return request;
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
    if (item.source == ReviewSource::Review) {
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/api/reviews/delete");
        request.setJson(QJsonObject { { QStringLiteral("ids"), QJsonArray { item.id } } });
        return request;
    }
    return deleteAt(QStringLiteral("/api/events/"), item.id);
}

std::optional<HttpRequest> olderDeleteRequest(const ReviewItem &item, const HttpResponse &answer)
{
    // Both tests must hold: a 403 or 500 to a review delete gives nothing, since such a status
    // does not say that the bulk path is absent.
    if (item.source != ReviewSource::Review || (answer.status != 404 && answer.status != 405))
        return std::nullopt;
    return deleteAt(QStringLiteral("/api/review/"), item.id);
}

bool deleteDone(const ReviewItem &item, const HttpResponse &answer)
{
    // An event the server no longer has is gone; a review delete counts only once it is confirmed.
    return answer.isSuccess() || (item.source != ReviewSource::Review && answer.status == 404);
}

std::optional<ApiError> refusal(const HttpResponse &response, const QString &what)
{
    if (response.status == 401 || response.status == 403)
        return ApiError::badResponse(QStringLiteral("%1 refused: HTTP %2").arg(what).arg(response.status),
            response.status,
            response.data);
    return std::nullopt;
}

// `readable` is asked about 2xx bodies alone. A 404 whose body is a web page therefore passes here
// as no failure, and bodyOf() later drops that body.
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
    QCoro::Task<HttpResult>
    fetchEvents(std::shared_ptr<FrigateApiClient> client, ReviewQuery query, int limit, RequestScope::Handle scope)
    {
        co_return co_await get(client, QStringLiteral("/api/events"), ReviewRules::eventsQuery(query, limit), scope);
    }

    QCoro::Task<HttpResult> fetchReviewOnce(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        int limit,
        bool reviewed,
        RequestScope::Handle scope)
    {
        co_return co_await get(client,
            QStringLiteral("/api/review"),
            ReviewRules::reviewQuery(query, limit, reviewed),
            scope);
    }

    QCoro::Task<QList<HttpResult>>
    fetchReview(std::shared_ptr<FrigateApiClient> client, ReviewQuery query, int limit, RequestScope::Handle scope)
    {
        // No co_await inside a braced list: GCC 12 does not compile it.
        QList<HttpResult> answers;
        // A QCoro task runs as soon as it is called, so with showReviewed set both requests are
        // under way before the first await. The order of the awaits fixes the order of the list,
        // whichever answer comes first, and mergeReviewAnswers() depends on it.
        auto unreviewedTask = fetchReviewOnce(client, query, limit, false, scope);
        if (!query.showReviewed) {
            answers.append(co_await unreviewedTask);
            co_return answers;
        }
        auto reviewedTask = fetchReviewOnce(client, query, limit, true, scope);
        answers.append(co_await unreviewedTask);
        answers.append(co_await reviewedTask);
        co_return answers;
    }

    QCoro::Task<ApiResult<QList<QPair<QString, HttpResult>>>> fetchMotion(std::shared_ptr<FrigateApiClient> client,
        ReviewQuery query,
        QStringList cameras,
        RequestScope::Handle scope)
    {
        QList<QPair<QString, HttpResult>> perCamera;
        if (cameras.isEmpty())
            co_return perCamera;
        const QueryPairs pairs = ReviewRules::motionQuery(query);
        std::vector<QCoro::Task<HttpResult>> pending;
        pending.reserve(cameras.size());
        for (const QString &camera : cameras) {
            // One camera name that cannot be a path segment fails the motion answer as a whole,
            // not just that camera's part of it.
            const auto name = PathSegment::encode(camera);
            if (!name)
                co_return ApiRequests::invalidId({ camera });
            pending.push_back(
                get(client, QStringLiteral("/api/") + *name + QStringLiteral("/histories"), pairs, scope));
        }
        perCamera.reserve(cameras.size());
        // Awaited by index, so each answer is paired with its own camera even when a later
        // camera's request ends first.
        for (qsizetype i = 0; i < cameras.size(); ++i) {
            HttpResult answer = co_await pending[static_cast<size_t>(i)];
            perCamera.append({ cameras[i], std::move(answer) });
        }
        co_return perCamera;
    }

    /// The answer's body decoded, or why it cannot be read: its transport failure, a refusal, or a
    /// 2xx body that `readable` does not accept. Other answers below 500 give an undefined body.
    ApiResult<QJsonValue> readableBody(HttpResult answer, const QString &what, bool (*readable)(const QJsonValue &))
    {
        if (!answer)
            return answer.error();
        HttpResponse &response = *answer;
        // The request asked for raw bytes, so `data` is filled here, on the worker. This must come
        // before failureOf(), whose `readable` test looks at `data`. `answer` is this function's
        // own copy, so the caller's stays as it came.
        response.data = decodeBody(response.raw, response.header("Content-Type"), HttpRequest::ResponseType::Json);
        if (auto failed = failureOf(response, what, readable))
            return *failed;
        return bodyOf(response);
    }
} // namespace

Reading startReading(Answers answers)
{
    // One reader per worker: a reader shares texts and hours between the answers it reads, and
    // is not shared between threads. Each kind fails with the first of its answers that fails.
    Reading reading;
    reading.events = QtConcurrent::run([answer = std::move(answers.events)]() -> ApiResult<QList<ReviewItem>> {
        auto body = readableBody(answer, QStringLiteral("Events"), isList);
        if (!body)
            return body.error();
        return ReviewReader().events(*body);
    });
    reading.reviews = QtConcurrent::run([answers = std::move(answers.reviews)]() -> ApiResult<QList<ReviewItem>> {
        ReviewReader reader;
        QList<QList<ReviewItem>> lists;
        for (const HttpResult &answer : answers) {
            auto body = readableBody(answer, QStringLiteral("Review"), isReviewList);
            if (!body)
                return body.error();
            lists << reader.reviews(*body);
        }
        if (lists.size() < 2)
            return lists.isEmpty() ? QList<ReviewItem> {} : std::move(lists.first());
        return ReviewRules::mergeReviewAnswers(std::move(lists.first()), std::move(lists[1]));
    });
    // The limit can be read after the move because only the `motion` member has been moved from.
    reading.motion = QtConcurrent::run(
        [answers = std::move(answers.motion), limit = answers.motionLimit]() -> ApiResult<QList<ReviewItem>> {
            if (!answers)
                return answers.error();
            ReviewReader reader;
            QList<QList<ReviewItem>> perCamera;
            perCamera.reserve(answers->size());
            // A camera answered with 404 adds an empty list and the others still count; a refusal
            // or an unreadable 2xx body from one camera fails the whole kind.
            for (const auto &[camera, answer] : *answers) {
                auto body = readableBody(answer, QStringLiteral("Motion"), isList);
                if (!body)
                    return body.error();
                perCamera << reader.motion(*body, camera);
            }
            if (perCamera.isEmpty())
                return QList<ReviewItem> {};
            return ReviewRules::mergeMotion(std::move(perCamera), limit);
        });
    return reading;
}

QCoro::Task<ApiResult<Lists>> read(Answers answers)
{
    Reading reading = startReading(std::move(answers));
    // All three are awaited before any is tested, so the error reported follows the fixed order
    // below and not which worker ended first.
    auto events = co_await reading.events;
    auto reviews = co_await reading.reviews;
    auto motion = co_await reading.motion;
    if (!events)
        co_return events.error();
    if (!reviews)
        co_return reviews.error();
    if (!motion)
        co_return motion.error();
    co_return Lists { std::move(*events), std::move(*reviews), std::move(*motion) };
}

QCoro::Task<ApiResult<Lists>> load(std::shared_ptr<FrigateApiClient> client,
    ReviewQuery query,
    QStringList motionCameras,
    Limits limits,
    RequestScope::Handle scope)
{
    // The three calls start their requests at once and are awaited below, so the wait is about
    // that of the slowest, not the sum.
    auto eventsTask = fetchEvents(client, query, limits.events, scope);
    auto reviewTask = fetchReview(client, query, limits.review, scope);
    auto motionTask = fetchMotion(client, query, motionCameras, scope);
    // Filled member by member: GCC 12 destroyed a braced temporary inside a co_await twice.
    Answers answers;
    answers.events = co_await eventsTask;
    answers.reviews = co_await reviewTask;
    answers.motion = co_await motionTask;
    // The motion query is built without a limit, so the limit goes along to cut the merged list:
    // 300 items over all cameras with kQuick, not 300 for each.
    answers.motionLimit = limits.motion;
    co_return co_await read(std::move(answers));
}
} // namespace ReviewLoader
