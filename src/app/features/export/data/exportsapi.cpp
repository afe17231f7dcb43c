/*
 * Each call walks its paths in order and settles on the first one that gets an HTTP response. A
 * failure to get one is kept and the next path is tried, so when no path answers the caller
 * receives the failure of the last attempt. Calls that take an id encode it first and send nothing
 * when it cannot stand in a path. The client and the texts are taken by value, so the coroutine
 * frame owns them across every await.
 */
#include "exportsapi.h"

#include "apibodyreaders.h"
#include "apirequests.h"
#include "exportrecords.h"
#include "frigateapiclient.h"
#include "pathsegment.h"

namespace ExportsApi
{
namespace
{
    // Named, and the lists built outside the coroutines: GCC 12 mishandles temporaries of string
    // literals in their frames.
    const QByteArray kDelete = QByteArrayLiteral("DELETE");
    const QByteArray kPatch = QByteArrayLiteral("PATCH");

    QStringList listPaths()
    {
        return { QStringLiteral("/api/exports"), QStringLiteral("/exports") };
    }
    // The segment is joined in as it is, so it must already be encoded. "abc" gives
    // "/api/export/abc" first.
    QStringList removePaths(const QString &segment)
    {
        return { QStringLiteral("/api/export/") + segment,
            QStringLiteral("/api/exports/") + segment,
            QStringLiteral("/export/") + segment };
    }
    QStringList renamePaths(const QString &segment)
    {
        return { QStringLiteral("/api/export/") + segment + QStringLiteral("/rename"),
            QStringLiteral("/export/") + segment + QStringLiteral("/rename") };
    }
    // Turns an answer the caller does not accept into an error. The status is put into words as
    // well, so 500 passes on "HTTP 500".
    ApiError refusal(const char *operation, const HttpResponse &response)
    {
        return FrigateApiClient::asApiException(QLatin1String(operation),
            response,
            QStringLiteral("HTTP %1").arg(response.status));
    }
} // namespace

// Uses the same encoder as remove() and rename(), so an id that passes here is not turned down by
// them.
std::optional<ApiError> checkId(const QString &id)
{
    if (PathSegment::encode(id))
        return std::nullopt;
    return ApiRequests::invalidId({ id });
}

QCoro::Task<ApiResult<QList<QJsonObject>>> list(std::shared_ptr<FrigateApiClient> client, RequestScope::Handle scope)
{
    // This text would only come back from an empty path list, because every failed attempt
    // overwrites it.
    ApiError failure = ApiError::apiException(QStringLiteral("no path to try"));
    for (const QString &path : listPaths()) {
        HttpRequest request = ApiRequests::request(ApiRequests::kGet, path, scope);
        // The request is moved away here, which is why each turn of the loop builds a new one.
        const HttpResult result = co_await client->requestWithAutoLogin(std::move(request));
        if (!result) {
            failure = result.error();
            continue;
        }
        const QJsonValue &body = result->data;
        // Tested before the shape of the body, since a refusal may carry a JSON object that would
        // otherwise be read as a list without entries.
        if (result->status == 401 || result->status == 403)
            co_return ApiError::badResponse(QStringLiteral("Exports refused: HTTP %1").arg(result->status),
                result->status);
        // A portal's page or a broken body is not an empty list.
        if (result->isSuccess() && !body.isArray() && !body.toObject().value(QStringLiteral("exports")).isArray())
            co_return ApiBodyReaders::unreadableAnswer(QStringLiteral("Exports"), result->status);
        co_return ExportRecords::parseList(body);
    }
    co_return failure;
}

QCoro::Task<ApiStatus> remove(std::shared_ptr<FrigateApiClient> client, QString id, RequestScope::Handle scope)
{
    const auto segment = PathSegment::encode(id);
    if (!segment)
        co_return ApiRequests::invalidId({ id });
    ApiError failure = ApiError::apiException(QStringLiteral("no path to try"));
    for (const QString &path : removePaths(*segment)) {
        HttpRequest request = ApiRequests::request(kDelete, path, scope);
        const HttpResult result = co_await client->requestWithAutoLogin(std::move(request));
        if (!result) {
            failure = result.error();
            continue;
        }
        if (result->isSuccess() || result->status == 404)
            co_return Done {};
        co_return refusal("deleteExport", *result);
    }
    co_return failure;
}

QCoro::Task<ApiStatus>
rename(std::shared_ptr<FrigateApiClient> client, QString id, QString name, RequestScope::Handle scope)
{
    const auto segment = PathSegment::encode(id);
    if (!segment)
        co_return ApiRequests::invalidId({ id });
    // Built once, as every path is sent the same body.
    const QJsonObject body { { QStringLiteral("name"), name } };
    ApiError failure = ApiError::apiException(QStringLiteral("no path to try"));
    for (const QString &path : renamePaths(*segment)) {
        HttpRequest request = ApiRequests::jsonRequest(kPatch, path, body, scope);
        const HttpResult result = co_await client->requestWithAutoLogin(std::move(request));
        if (!result) {
            failure = result.error();
            continue;
        }
        // Unlike in remove(), a 404 is a failure here: the new name has not been stored.
        if (result->isSuccess())
            co_return Done {};
        co_return refusal("renameExport", *result);
    }
    co_return failure;
}
} // namespace ExportsApi
