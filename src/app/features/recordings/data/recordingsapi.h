#pragma once

#include "apierror.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

class FrigateApiClient;

/// The recordings screen's own request: one camera's events of a range, with time limits of its
/// own (a long range can take the server a while) that leave the shared connection's alone. Sent
/// with the client's login rules on the caller's scope.
namespace RecordingsApi
{
/// GET "/api/events" for `camera` between `after` and `before` (epoch seconds), at most `limit`,
/// with `timeLimit` for each phase. A refusal, a server error or a body that is not a list of
/// events fails.
QCoro::Task<ApiResult<QList<QJsonObject>>> events(std::shared_ptr<FrigateApiClient> client,
    QString camera,
    qint64 after,
    qint64 before,
    int limit,
    std::chrono::milliseconds timeLimit,
    RequestScope::Handle scope);
} // namespace RecordingsApi
