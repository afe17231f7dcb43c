#pragma once

#include "apierror.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class FrigateApiClient;

/// The endpoints of the camera player's Today tab beyond the client's own operations. Each is sent
/// once, with the client's login rules (a refused session is renewed and the request sent again),
/// on the caller's scope. A refusal or a server-side failure fails with its status, and so does an
/// answer that holds no list: never an empty day.
namespace TodayApi
{
/// "/api/review" with `query`; the answer is a list, or an object holding one under "items" or
/// "review".
QCoro::Task<ApiResult<QJsonValue>>
review(std::shared_ptr<FrigateApiClient> client, QList<QPair<QString, QString>> query, RequestScope::Handle scope);
/// "/api/<camera>/histories?date=<day>&require_motion=true" (`day` as yyyy-MM-dd); the answer is a
/// list. Fails at once when the camera's name cannot stand in a path.
QCoro::Task<ApiResult<QJsonValue>>
motion(std::shared_ptr<FrigateApiClient> client, QString camera, QString day, RequestScope::Handle scope);
} // namespace TodayApi
