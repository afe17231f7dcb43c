#pragma once

#include "apierror.h"
#include "frigateapiclient.h"
#include "requestscope.h"
#include "reviewitem.h"

#include <QCoroTask>
#include <QFuture>

#include <memory>

/// The review list's three requests, with the client's session rules (a 401 logs in again once and
/// repeats the request). 404-style answers give no items; a refusal (401, 403) and a 2xx answer
/// that is not a list fail with a short text and the status, like a transport failure.
namespace ReviewLoader
{
struct Limits {
    int events;
    int review;
    int motion;
};
/// The first pass shows early; the second fills the day.
inline constexpr Limits kQuick { 160, 160, 300 };
inline constexpr Limits kFull { 800, 800, 1200 };

struct Lists {
    QList<ReviewItem> events;
    QList<ReviewItem> reviews;
    QList<ReviewItem> motion;
};

/// One load's answers as they came, before their bodies are decoded and read.
struct Answers {
    HttpResult events;
    QList<HttpResult> reviews; // the unreviewed answer, then the reviewed one when it was asked for
    ApiResult<QList<QPair<QString, HttpResult>>> motion; // by camera, in the cameras' order
    int motionLimit = 0;
};

/// The answers being decoded and read, each kind on a worker of its own.
struct Reading {
    QFuture<ApiResult<QList<ReviewItem>>> events;
    QFuture<ApiResult<QList<ReviewItem>>> reviews;
    QFuture<ApiResult<QList<ReviewItem>>> motion;
};
/// Starts decoding, reading and merging the answers on the thread pool: a busy day is thousands of
/// objects, and the UI thread is left only the page's rebuild.
Reading startReading(Answers answers);
/// The same, awaited; the first failure in the order of the answers (events, review, motion)
/// fails the load.
QCoro::Task<ApiResult<Lists>> read(Answers answers);

/// All three at once; only once all have ended are the answers read, and any failure fails the
/// load.
QCoro::Task<ApiResult<Lists>> load(std::shared_ptr<FrigateApiClient> client,
    ReviewQuery query,
    QStringList motionCameras,
    Limits limits,
    RequestScope::Handle scope);

/// Wakes the session up (a login when it has gone); its answer does not matter.
HttpRequest wakeRequest();
/// Deletes an item of the events or review list (review items by the server's bulk delete);
/// nothing when an event's id cannot be a path segment.
std::optional<HttpRequest> deleteRequest(const ReviewItem &item);
/// The request of servers without the bulk delete, when `answer` to the first says it has none
/// (404, 405); nothing otherwise.
std::optional<HttpRequest> olderDeleteRequest(const ReviewItem &item, const HttpResponse &answer);
/// Whether `answer` to a delete means the item is gone from the server.
bool deleteDone(const ReviewItem &item, const HttpResponse &answer);

/// The refusal of an answer, or nothing when its body may be read.
std::optional<ApiError> refusal(const HttpResponse &response, const QString &what);
/// The refusal, or a 2xx body that `readable` does not accept; nothing otherwise.
std::optional<ApiError>
failureOf(const HttpResponse &response, const QString &what, bool (*readable)(const QJsonValue &));
} // namespace ReviewLoader
