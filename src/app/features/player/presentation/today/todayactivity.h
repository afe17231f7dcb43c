#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QStringList>

#include <functional>

/// What the Today tab of the camera player lists, and the pure rules behind it: the day's
/// boundaries, the requests, the readers of the answers and the thumbnail candidates.
namespace TodayActivity
{
enum class Kind { Events, Alerts, Detections, Motion };

/// Year-month-day with zero padding (2026-03-05).
QString ymd(const QDate &date);
/// A number as it is, a text read as a decimal number; 0 otherwise.
double numValue(const QJsonValue &value);
/// The first of the keys that is present, through numValue; 0 when none is.
double numberOf(const QJsonObject &item, std::initializer_list<const char *> keys);
/// The local midnight that starts `now`'s calendar day, in whole epoch seconds.
qint64 midnightSeconds(const QDateTime &now);

/// Today's events of the answer: objects starting at or after midnight, newest first.
QJsonArray todayEvents(const QJsonArray &answer, qint64 midnight);
/// The query of today's review items, in the server's expected order.
QList<QPair<QString, QString>> reviewQuery(const QString &camera, const QString &severity, const QDateTime &now);
/// The review list of an answer (a list, or an object holding it under "items" or "review"), newest first.
QJsonArray reviewItems(const QJsonValue &body);
/// The motion periods of a history answer, each marked as motion of `camera`, newest first.
QJsonArray motionItems(const QJsonValue &body, const QString &camera);

/// What the candidate rules need of the server's addresses.
struct ThumbContext {
    QStringList hostRoots;
    std::function<QString(const QString &eventId)> eventSnapshotUrlFor;
    std::function<QString(const QString &camera, double seconds)> recordingSnapshotUrlFor;
};
/// The host roots in order with repeats removed, then that of the dummy event snapshot address.
QStringList resolvedHostRoots(const ThumbContext &context);
/// `path` on every root (an absolute http(s) address stands for itself).
QStringList absUrls(const QString &path, const QStringList &roots);
/// The addresses to try for an item's thumbnail, in order, without blanks or repeats.
QStringList thumbCandidates(const QJsonObject &item, Kind kind, const ThumbContext &context);

QString eventIdOf(const QJsonObject &item);
/// What was seen, as a user reads it: the label and sub label, or a review item's objects and sub
/// labels, in order without repeats. Never "detections", which holds event ids.
QStringList labelsOf(const QJsonObject &item);
QString textOf(const QJsonObject &item, std::initializer_list<const char *> keys);
double startTimeOf(const QJsonObject &item);
} // namespace TodayActivity
