/*
 * Sends two requests through the shared FrigateApiClient: a POST that marks one review as viewed,
 * and a GET-like fetch of a video's bytes. Each builds an HttpRequest, moves the caller's scope
 * into it and waits for a single send. The mark folds failures into false, while the fetch turns
 * each kind of unusable answer into an ApiError.
 */
#include "reviewdetailapi.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ReviewDetailApi
{
// The parameters are taken by value because the coroutine's frame must own them while it is
// suspended at co_await; references could outlive the caller's objects.
QCoro::Task<ApiResult<bool>>
markViewed(std::shared_ptr<FrigateApiClient> client, QString reviewId, RequestScope::Handle scope)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/reviews/viewed");
    request.setJson(QJsonObject { { QStringLiteral("ids"), QJsonArray { reviewId } } });
    request.scope = std::move(scope);
    const auto answer = co_await client->send(std::move(request), FrigateApiClient::Login::None);
    co_return answer && answer->status == 200;
}

// The checks run from status to type to length, so the error names the first thing that went
// wrong.
QCoro::Task<ApiResult<QByteArray>>
fetchVideo(std::shared_ptr<FrigateApiClient> client, QString url, RequestScope::Handle scope)
{
    HttpRequest request;
    request.path = url;
    request.responseType = HttpRequest::ResponseType::Bytes;
    request.scope = std::move(scope);
    const auto headers = client->getAuthHeadersFor(url);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // The connection sends the jar's cookie and keeps Basic credentials off its requests.
        if (it.key().compare(QLatin1String("Cookie"), Qt::CaseInsensitive) != 0)
            request.setHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    const auto answer = co_await client->send(std::move(request), FrigateApiClient::Login::None);
    if (!answer)
        co_return answer.error();
    // A redirect, a refusal or an error page is no clip, whatever its length.
    if (!answer->isSuccess())
        co_return ApiError::badResponse(QStringLiteral("HTTP %1").arg(answer->status), answer->status);
    const QByteArray type = answer->header("Content-Type");
    if (!isMediaType(type))
        co_return ApiError::badResponse(QStringLiteral("the answer is not a video (%1)").arg(QString::fromLatin1(type)),
            answer->status);
    if (answer->raw.isEmpty())
        co_return ApiError::badResponse(QStringLiteral("downloaded file is empty"), answer->status);
    co_return answer->raw;
}

bool isMediaType(const QByteArray &contentType)
{
    // Parameters are cut off first: "Video/MP4; codecs=avc1" becomes "video/mp4". An empty header
    // splits into one empty part, so first() has an element and the result is false.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type.startsWith("video/") || type == "application/octet-stream" || type == "application/mp4";
}
} // namespace ReviewDetailApi
