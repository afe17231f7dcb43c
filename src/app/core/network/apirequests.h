#pragma once

#include "apierror.h"
#include "httpconnection.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class FrigateApiClient;

/// The small steps every server operation is made of: building a request with identifiers in
/// their own path segments, and checking the answer's status against the accepted ones.
namespace ApiRequests
{
// Named, so no array temporary lands in a coroutine frame (GCC 12 rejects that).
inline const QByteArray kGet = QByteArrayLiteral("GET");
inline const QByteArray kPost = QByteArrayLiteral("POST");
inline const QByteArray kPut = QByteArrayLiteral("PUT");
inline const QList<int> kOk = { 200 };
inline const QList<int> kCreated = { 200, 201 };
inline const QList<int> kNoContent = { 200, 204 };
inline const QList<int> kDone = { 200, 201, 204 };

/// `pattern` with %1, %2... replaced by the `ids`, each encoded as one path segment (PathSegment);
/// nothing when one of them is refused.
std::optional<QString> path(const QString &pattern, const QStringList &ids);
/// The failure of an id that cannot stand in a path.
ApiError invalidId(const QStringList &ids);

HttpRequest request(const QByteArray &method, const QString &path, RequestScope::Handle scope);
HttpRequest
jsonRequest(const QByteArray &method, const QString &path, const QJsonValue &body, RequestScope::Handle scope);

/// "<label><status>" as the HTTP bad-response error.
ApiError badResponse(const QString &label, const HttpResponse &response);

/// Sends with the session; a status outside `accepted` fails with `label` and the status.
QCoro::Task<ApiResult<HttpResponse>>
expect(std::shared_ptr<FrigateApiClient> client, HttpRequest request, QList<int> accepted, QString label);
/// As expect(), but a 422 to the first request sends `retry` once, whose status alone decides.
QCoro::Task<ApiStatus> expectWithRetry(std::shared_ptr<FrigateApiClient> client,
    HttpRequest request,
    std::optional<HttpRequest> retry,
    QList<int> accepted,
    QString label);
} // namespace ApiRequests
