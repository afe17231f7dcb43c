#pragma once

#include "apierror.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class FrigateApiClient;

/// The exports endpoints the list uses. Each has the paths servers of several versions answer on,
/// tried in order while one cannot be reached (an answer, even a refusal, ends the walk). Every
/// request goes with the client's login rules (a refused session is renewed and the request sent
/// again) on the caller's scope. Ids go into paths through PathSegment.
namespace ExportsApi
{
/// The failure of an id that cannot stand in a path ("", "." and ".."); none for any other.
std::optional<ApiError> checkId(const QString &id);

/// "/api/exports", then "/exports". A refusal (401, 403), a portal's page or a broken body fails;
/// another answer is read as the list (a 404 with an object is an empty one).
QCoro::Task<ApiResult<QList<QJsonObject>>> list(std::shared_ptr<FrigateApiClient> client, RequestScope::Handle scope);
/// DELETE "/api/export/<id>", then "/api/exports/<id>", then "/export/<id>". A 404 is done too:
/// the server no longer has it, which is what was asked.
QCoro::Task<ApiStatus> remove(std::shared_ptr<FrigateApiClient> client, QString id, RequestScope::Handle scope);
/// PATCH "/api/export/<id>/rename", then "/export/<id>/rename", with {"name": name}.
QCoro::Task<ApiStatus>
rename(std::shared_ptr<FrigateApiClient> client, QString id, QString name, RequestScope::Handle scope);
} // namespace ExportsApi
