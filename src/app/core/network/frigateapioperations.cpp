// Events, review items, configuration, status, system, recordings and exports.
#include "apibodyreaders.h"
#include "apirequests.h"
#include "frigateapiclient.h"

using namespace ApiRequests;

namespace
{

QStringList trimmedNonEmpty(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids) {
        if (const QString t = id.trimmed(); !t.isEmpty())
            out << t;
    }
    return out;
}

bool isHtmlPage(const HttpResponse &response)
{
    if (response.header("Content-Type").toLower().contains("text/html"))
        return true;
    const QByteArray head = response.raw.left(64).trimmed().toLower();
    return head.startsWith("<!doctype html") || head.startsWith("<html");
}

} // namespace

QCoro::Task<ApiResult<QJsonArray>>
FrigateApiClient::searchEvents(QString after, int limit, std::optional<QStringList> cameras, RequestScope::Handle scope)
{
    const QString noBefore;
    co_return co_await searchEventsBetween(after, noBefore, limit, cameras, scope);
}

QCoro::Task<ApiResult<QJsonArray>> FrigateApiClient::searchEventsBetween(QString after,
    QString before,
    int limit,
    std::optional<QStringList> cameras,
    RequestScope::Handle scope)
{
    auto self = shared_from_this();
    const QString cameraValue = cameras && !cameras->isEmpty() ? cameras->join(QLatin1Char(',')) : QString();
    struct Form {
        QString path;
        bool camerasFirst;
    };
    // Older servers know only "/api/events", and either camera key.
    const Form forms[] = { { QStringLiteral("/api/events/search"), true },
        { QStringLiteral("/api/events/search"), false },
        { QStringLiteral("/api/events"), false } };
    int lastStatus = 0;
    QJsonValue lastBody;
    for (const Form &form : forms) {
        HttpRequest r = request(kGet, form.path, scope);
        r.query.append({ QStringLiteral("limit"), QString::number(limit) });
        if (!cameraValue.isEmpty()) {
            const QString first = form.camerasFirst ? QStringLiteral("cameras") : QStringLiteral("camera");
            const QString second = form.camerasFirst ? QStringLiteral("camera") : QStringLiteral("cameras");
            r.query.append({ first, cameraValue });
            r.query.append({ second, cameraValue });
        }
        if (!after.isEmpty())
            r.query.append({ QStringLiteral("after"), after });
        if (!before.isEmpty())
            r.query.append({ QStringLiteral("before"), before });
        auto result = co_await requestWithAutoLogin(std::move(r));
        if (!result)
            co_return result.error();
        const int status = result->status;
        if (status == 200) {
            auto list = ApiBodyReaders::asJsonList(result->data,
                { QStringLiteral("events"), QStringLiteral("results"), QStringLiteral("data") });
            if (!list) // a portal's or a proxy's page is not an empty list of events
                co_return ApiBodyReaders::unexpectedBody(QStringLiteral("Events search failed: "),
                    status,
                    result->data);
            co_return *list;
        }
        if (status != 400 && status != 404 && status != 405 && status != 422)
            co_return badResponse(QStringLiteral("Events search failed: "), *result);
        lastStatus = status;
        lastBody = result->data;
    }
    co_return ApiError::badResponse(QStringLiteral("Events search failed: %1").arg(lastStatus), lastStatus, lastBody);
}

QCoro::Task<ApiResult<QJsonArray>> FrigateApiClient::getReview(RequestScope::Handle scope)
{
    const QString noTime;
    co_return co_await getReviewBetween(noTime, noTime, 50, scope);
}

QCoro::Task<ApiResult<QJsonArray>>
FrigateApiClient::getReviewBetween(QString after, QString before, int limit, RequestScope::Handle scope)
{
    HttpRequest r = request(kGet, QStringLiteral("/api/review"), scope);
    r.query.append({ QStringLiteral("limit"), QString::number(limit) });
    if (!after.isEmpty())
        r.query.append({ QStringLiteral("after"), after });
    if (!before.isEmpty())
        r.query.append({ QStringLiteral("before"), before });
    auto result = co_await expect(shared_from_this(), std::move(r), kOk, QStringLiteral("Review failed: "));
    if (!result)
        co_return result.error();
    auto list = ApiBodyReaders::asJsonList(result->data,
        { QStringLiteral("review"), QStringLiteral("items"), QStringLiteral("results"), QStringLiteral("data") });
    if (!list)
        co_return ApiBodyReaders::unexpectedBody(QStringLiteral("Review failed: "), result->status, result->data);
    co_return *list;
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getReviewItem(QString reviewId, RequestScope::Handle scope)
{
    const auto p = path(QStringLiteral("/api/review/%1"), { reviewId });
    if (!p)
        co_return invalidId({ reviewId });
    auto result =
        co_await expect(shared_from_this(), request(kGet, *p, scope), kOk, QStringLiteral("Review item failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::asJsonMap(result->data);
}

QCoro::Task<ApiStatus> FrigateApiClient::setReviewsViewed(QStringList reviewIds, RequestScope::Handle scope)
{
    const QStringList ids = trimmedNonEmpty(reviewIds);
    if (ids.isEmpty())
        co_return Done {};
    const QJsonObject body { { QStringLiteral("ids"), QJsonArray::fromStringList(ids) } };
    auto result = co_await expect(shared_from_this(),
        jsonRequest(kPost, QStringLiteral("/api/reviews/viewed"), body, scope),
        kOk,
        QStringLiteral("Set reviews viewed failed: "));
    if (!result)
        co_return result.error();
    co_return Done {};
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getEvent(QString eventId, RequestScope::Handle scope)
{
    const auto p = path(QStringLiteral("/api/events/%1"), { eventId });
    if (!p)
        co_return invalidId({ eventId });
    auto result = co_await expect(shared_from_this(), request(kGet, *p, scope), kOk, QStringLiteral("Event failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::asJsonMap(result->data);
}

QCoro::Task<ApiResult<QString>>
FrigateApiClient::createManualEvent(QString cameraName, QString label, QString subLabel, RequestScope::Handle scope)
{
    const QString camera = cameraName.trimmed();
    const QString what = label.trimmed();
    if (camera.isEmpty())
        co_return ApiError::apiException(QStringLiteral("createManualEvent: cameraName is empty"));
    if (what.isEmpty())
        co_return ApiError::apiException(QStringLiteral("createManualEvent: label is empty"));
    const auto p = path(QStringLiteral("/api/events/%1/%2/create"), { camera, what });
    if (!p)
        co_return invalidId({ camera, what });
    QJsonObject body { { QStringLiteral("include_recording"), true },
        { QStringLiteral("source_type"), QStringLiteral("api") } };
    if (const QString sub = subLabel.trimmed(); !sub.isEmpty())
        body.insert(QStringLiteral("sub_label"), sub);
    auto result = co_await expect(shared_from_this(),
        jsonRequest(kPost, *p, body, scope),
        kCreated,
        QStringLiteral("createManualEvent failed: "));
    if (!result)
        co_return result.error();
    const QString id = ApiBodyReaders::manualEventId(result->data);
    if (id.isEmpty())
        co_return ApiError::apiException(QStringLiteral("createManualEvent: missing event id: ")
            + ApiBodyReaders::excerpt(ApiBodyReaders::bodyText(result->data)));
    co_return id;
}

QCoro::Task<ApiStatus> FrigateApiClient::endManualEvent(QString eventId, RequestScope::Handle scope)
{
    if (eventId.trimmed().isEmpty())
        co_return Done {};
    const auto p = path(QStringLiteral("/api/events/%1/end"), { eventId });
    if (!p)
        co_return invalidId({ eventId });
    auto result = co_await expect(shared_from_this(),
        jsonRequest(kPut, *p, QJsonObject(), scope),
        kNoContent,
        QStringLiteral("endManualEvent failed: "));
    if (!result)
        co_return result.error();
    co_return Done {};
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getConfig(RequestScope::Handle scope)
{
    auto answer = co_await getConfigWithRaw(std::move(scope));
    if (!answer)
        co_return answer.error();
    co_return std::move(answer->object);
}

QCoro::Task<ApiResult<JsonObjectAnswer>> FrigateApiClient::getConfigWithRaw(RequestScope::Handle scope)
{
    auto result = co_await expect(shared_from_this(),
        request(kGet, QStringLiteral("/api/config"), scope),
        kOk,
        QStringLiteral("Config failed: "));
    if (!result)
        co_return result.error();
    auto object = ApiBodyReaders::asJsonMap(result->data);
    if (!object) // shown to users: no bytes of the page or garbage it was
        co_return ApiBodyReaders::unexpectedBody(QStringLiteral("Config failed: "), result->status, result->data);
    co_return JsonObjectAnswer { std::move(*object), std::move(result->raw) };
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getStats(RequestScope::Handle scope)
{
    auto result = co_await expect(shared_from_this(),
        request(kGet, QStringLiteral("/api/stats"), scope),
        kOk,
        QStringLiteral("Stats failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::asJsonMap(result->data);
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getStatsCameras(RequestScope::Handle scope)
{
    auto result = co_await requestWithAutoLogin(request(kGet, QStringLiteral("/api/stats"), scope));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::statsCameras(result->data);
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getVersion(RequestScope::Handle scope)
{
    auto result = co_await expect(shared_from_this(),
        request(kGet, QStringLiteral("/api/version"), scope),
        kOk,
        QStringLiteral("Version failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::versionObject(result->data);
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getRecordingsStorage(RequestScope::Handle scope)
{
    auto result = co_await expect(shared_from_this(),
        request(kGet, QStringLiteral("/api/recordings/storage"), scope),
        kOk,
        QStringLiteral("recordings/storage failed: "));
    if (!result)
        co_return result.error();
    if (!result->data.isObject())
        co_return ApiBodyReaders::unexpectedBody(QStringLiteral("recordings/storage failed: "),
            result->status,
            result->data);
    co_return result->data.toObject();
}

QCoro::Task<ApiResult<QJsonValue>> FrigateApiClient::getLog(QString service, RequestScope::Handle scope)
{
    const auto p = path(QStringLiteral("/api/logs/%1"), { service });
    if (!p)
        co_return invalidId({ service });
    auto result = co_await requestWithAutoLogin(request(kGet, *p, scope));
    if (!result)
        co_return result.error();
    // A refusal or a proxy's error page is not the log.
    if (!result->isSuccess() || isHtmlPage(*result))
        co_return badResponse(QStringLiteral("Log failed: "), *result);
    co_return result->data;
}

QCoro::Task<ApiResult<QByteArray>> FrigateApiClient::getLogBody(QString service, RequestScope::Handle scope)
{
    const auto p = path(QStringLiteral("/api/logs/%1"), { service });
    if (!p)
        co_return invalidId({ service });
    HttpRequest r = request(kGet, *p, scope);
    r.responseType = HttpRequest::ResponseType::Bytes;
    auto result = co_await requestWithAutoLogin(std::move(r));
    if (!result)
        co_return result.error();
    if (!result->isSuccess() || isHtmlPage(*result))
        co_return badResponse(QStringLiteral("Log failed: "), *result);
    co_return result->raw;
}

QCoro::Task<ApiStatus> FrigateApiClient::restartSystem(RequestScope::Handle scope)
{
    auto result = co_await expect(shared_from_this(),
        request(kPost, QStringLiteral("/api/restart"), scope),
        kNoContent,
        QStringLiteral("Restart failed: "));
    if (!result)
        co_return result.error();
    co_return Done {};
}

QCoro::Task<ApiStatus> FrigateApiClient::updateFcmTokens(QString token, QString username, RequestScope::Handle scope)
{
    const QJsonObject body { { QStringLiteral("username"), username },
        { QStringLiteral("fcm_token"), token },
        { QStringLiteral("replace_existing"), true } };
    auto result = co_await expect(shared_from_this(),
        jsonRequest(kPost, QStringLiteral("/api/users/update_fcm_tokens"), body, scope),
        kDone,
        QStringLiteral("Update FCM token failed: "));
    if (!result)
        co_return result.error();
    co_return Done {};
}

QCoro::Task<ApiResult<QStringList>> FrigateApiClient::getGo2RtcStreamNames(RequestScope::Handle scope)
{
    auto result = co_await requestWithAutoLogin(request(kGet, QStringLiteral("/api/go2rtc/streams"), scope));
    if (!result)
        co_return result.error();
    if (!result->isSuccess())
        co_return asApiException(QStringLiteral("Get go2rtc streams"),
            *result,
            QStringLiteral("Unable to read go2rtc streams"));
    if (!result->data.isObject() && !result->data.isArray())
        co_return ApiBodyReaders::unexpectedBody(QStringLiteral("Get go2rtc streams failed: "),
            result->status,
            result->data);
    co_return ApiBodyReaders::streamNames(result->data);
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getPtzInfo(QString cameraName, RequestScope::Handle scope)
{
    const QString camera = cameraName.trimmed();
    if (camera.isEmpty())
        co_return ApiError::apiException(QStringLiteral("getPtzInfo: cameraName is empty"));
    const auto p = path(QStringLiteral("/api/%1/ptz/info"), { camera });
    if (!p)
        co_return invalidId({ camera });
    auto result =
        co_await expect(shared_from_this(), request(kGet, *p, scope), kOk, QStringLiteral("PTZ info failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::asJsonMap(result->data);
}

QCoro::Task<ApiResult<QJsonArray>>
FrigateApiClient::getRecordings(QString cameraName, qint64 after, qint64 before, RequestScope::Handle scope)
{
    if (cameraName.isEmpty())
        co_return QJsonArray {};
    const auto p = path(QStringLiteral("/api/%1/recordings"), { cameraName });
    if (!p)
        co_return invalidId({ cameraName });
    HttpRequest r = request(kGet, *p, scope);
    r.query = { { QStringLiteral("after"), QString::number(after) },
        { QStringLiteral("before"), QString::number(before) },
        { QStringLiteral("end"), QString::number(before) } };
    auto result = co_await expect(shared_from_this(), std::move(r), kOk, QStringLiteral("Recordings failed: "));
    if (!result)
        co_return result.error();
    co_return ApiBodyReaders::asJsonList(result->data,
        { QStringLiteral("recordings"), QStringLiteral("results"), QStringLiteral("data") });
}

QCoro::Task<ApiResult<QByteArray>> FrigateApiClient::getLatestFrameBytes(QString cameraName, RequestScope::Handle scope)
{
    const auto p = path(QStringLiteral("/api/%1/latest.jpg"), { cameraName });
    if (!p)
        co_return invalidId({ cameraName });
    HttpRequest r = request(kGet, *p, scope);
    r.query = { { QStringLiteral("h"), QStringLiteral("1080") } };
    r.responseType = HttpRequest::ResponseType::Bytes;
    auto result = co_await expect(shared_from_this(), std::move(r), kOk, QStringLiteral("Bytes failed: "));
    if (!result)
        co_return result.error();
    if (!ApiBodyReaders::looksLikeImage(result->raw))
        co_return ApiBodyReaders::unexpectedBody(QStringLiteral("Bytes failed: "),
            result->status,
            QString::fromUtf8(result->raw));
    co_return result->raw;
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::startRecordingExport(QString cameraName,
    qint64 startEpoch,
    qint64 endEpoch,
    std::optional<QString> name,
    QString playback,
    QString source,
    RequestScope::Handle scope)
{
    const QString camera = cameraName.trimmed();
    if (camera.isEmpty())
        co_return ApiError::apiException(QStringLiteral("startRecordingExport: camera is empty"));
    if (startEpoch >= endEpoch)
        co_return ApiError::apiException(
            QStringLiteral("startRecordingExport: endEpoch must be greater than startEpoch"));
    const auto p = path(QStringLiteral("/api/export/%1/start/%2/end/%3"),
        { camera, QString::number(startEpoch), QString::number(endEpoch) });
    if (!p)
        co_return invalidId({ camera });
    const QString play = playback.trimmed();
    const QString from = source.trimmed();
    QJsonObject body { { QStringLiteral("playback"), play.isEmpty() ? QStringLiteral("realtime") : play },
        { QStringLiteral("source"), from.isEmpty() ? QStringLiteral("recordings") : from } };
    if (name && !name->trimmed().isEmpty())
        body.insert(QStringLiteral("name"), name->trimmed());
    auto result = co_await requestWithAutoLogin(jsonRequest(kPost, *p, body, scope));
    if (!result)
        co_return result.error();
    if (result->status != 200 && result->status != 201)
        co_return asApiException(QStringLiteral("startRecordingExport"),
            *result,
            QStringLiteral("Start export failed"));
    if (result->data.isObject())
        co_return result->data.toObject();
    co_return QJsonObject { { QStringLiteral("success"), true },
        { QStringLiteral("raw"), result->data.isUndefined() ? QJsonValue() : result->data } };
}

QCoro::Task<ApiResult<QJsonObject>> FrigateApiClient::getExport(QString exportId, RequestScope::Handle scope)
{
    const QString id = exportId.trimmed();
    if (id.isEmpty())
        co_return ApiError::apiException(QStringLiteral("getExport: exportId is empty"));
    const auto p = path(QStringLiteral("/api/exports/%1"), { id });
    if (!p)
        co_return invalidId({ id });
    auto result = co_await requestWithAutoLogin(request(kGet, *p, scope));
    if (!result)
        co_return result.error();
    if (result->status != 200)
        co_return asApiException(QStringLiteral("getExport"), *result, QStringLiteral("Get export failed"));
    if (!result->data.isObject())
        co_return ApiError::apiException(QStringLiteral("getExport: invalid response: ")
            + ApiBodyReaders::excerpt(ApiBodyReaders::bodyText(result->data)));
    co_return result->data.toObject();
}
