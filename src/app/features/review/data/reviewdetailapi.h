#pragma once

#include "apierror.h"
#include "frigateapiclient.h"
#include "requestscope.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

/// The review detail's own requests. Both are sent once (`FrigateApiClient::Login::None`) with the
/// session the client holds: a refused mark is the item's answer for this page, and a video carries
/// the player's credentials.
namespace ReviewDetailApi
{
/// True when the server took the mark (200), false for any other answer or failure.
QCoro::Task<ApiResult<bool>>
markViewed(std::shared_ptr<FrigateApiClient> client, QString reviewId, RequestScope::Handle scope);
/// The bytes of a video at `url`; a redirect, a refusal, an error page, another type or an empty
/// body fails.
QCoro::Task<ApiResult<QByteArray>>
fetchVideo(std::shared_ptr<FrigateApiClient> client, QString url, RequestScope::Handle scope);
/// Whether an answer's type is a video file.
bool isMediaType(const QByteArray &contentType);
} // namespace ReviewDetailApi
