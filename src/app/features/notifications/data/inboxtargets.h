#pragma once

#include "notificationinbox.h"
#include "requestscope.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class FrigateApiClient;

/// How an inbox item's payload and texts are read into something to open: plain functions, so
/// the rules can be checked without a page.
namespace InboxTargets
{
/// "event:", "review:" and "camera:" texts become one-entry maps; a JSON object's text its map;
/// anything else an empty map.
QVariantMap parsePayload(const QString &text);
/// The first value whose trimmed text is neither empty nor "null" (any case), trimmed.
std::optional<QString> firstNonEmpty(const QList<QVariant> &values);
/// A camera name read from a notification's title and body, in the text's own letter case.
std::optional<QString> extractCameraName(const QString &text);
/// Server review ids hold both "-" and "." (start time and a suffix).
bool looksLikeRealReviewId(const QString &id);
/// A positive decimal number of seconds, else none.
std::optional<double> reviewLikeTimestamp(const QString &text);
/// Trimmed, lower case, blanks as "_".
QString normalizeCamName(const QString &name);
/// Payload ids reach page paths: only letters, digits and "._:-", and not only dots.
bool isIdLike(const QString &id);

/// The id of the candidate of `target`'s camera nearest to `seconds`; on equal distance the one
/// listed first. `body` is the answer of GET /api/review (an array, or an object holding one).
std::optional<QString> nearestReviewId(const QJsonValue &body, const QString &target, double seconds);

/// How far either side of a notification's time the nearest review item is looked for.
constexpr int kSearchWindowSeconds = 300;
/// What a search of the review items around a time gave: the nearest of the camera, or why the
/// search failed (a refused search is a failure, not a search that found nothing).
struct ReviewSearch {
    std::optional<QString> id;
    std::optional<QString> error;
};
/// GET /api/review for `camera` (normalized) within kSearchWindowSeconds of `seconds`.
QCoro::Task<ReviewSearch> searchNearestReview(std::shared_ptr<FrigateApiClient> client,
    QString camera,
    double seconds,
    RequestScope::Handle scope);

/// The row's time: "HH:mm" on the day of `now`, "M/d HH:mm" otherwise, "" for ts below 1.
QString timeText(qint64 ts, const QDateTime &now);

/// What an item says, read from its payload and texts.
struct Reading {
    std::optional<QString> reviewId;
    std::optional<QString> eventId;
    std::optional<QString> camera;
    std::optional<double> itemSeconds;
};
Reading read(const NotificationInboxItem &item);
} // namespace InboxTargets
