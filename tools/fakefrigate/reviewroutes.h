#pragma once

#include <QDate>
#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>

/// Answers for the review list in the server's shapes: motion history per camera, and a busy day
/// of events, review items and motion for measurements.
namespace FakeReviewDay
{
/// Motion segments of one camera from `after` to `before`, one every `everySeconds`.
QJsonArray motionFor(const QString &camera, double after, double before, int everySeconds);

struct Day {
    QJsonArray events;
    QJsonArray reviews;
    QMap<QString, QJsonArray> motion; // camera -> segments
};
/// About `total` items over the local day, a third from each source, spread over the cameras.
Day busyDay(const QDate &day, const QStringList &cameras, int total);
} // namespace FakeReviewDay
