#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class FrigateApiClient;

/// The rules of the exports list: reading the server's export records (whose keys and value types
/// vary between server versions), the row texts, the filter and the sort, and the addresses of
/// an export's thumbnail and video. Pure functions.
namespace ExportRecords
{
enum class SortMode { Newest, Oldest, NameAsc, NameDesc };

/// `value` as text (absent or null: empty).
QString text(const QJsonObject &record, const QString &key);
/// The records of a list answer: a list, or an object whose "exports" is one; non-objects skipped.
QList<QJsonObject> parseList(const QJsonValue &body);
/// A number's integer part, else the text parsed as a whole decimal number, else 0.
qint64 epochSec(const QJsonValue &value);
/// The first present of date, start_time, end_time, read as epochSec.
qint64 epochOf(const QJsonObject &record);
QString displayName(const QJsonObject &record, const QMap<QString, QString> &overrides);
std::optional<qint64> durationOf(const QJsonObject &record);
QString fmtDuration(qint64 seconds);
QString fmtEpoch(const QJsonValue &value);
QString timeLine(const QJsonObject &record);
/// "<label> <duration>", empty without a duration.
QString metaLine(const QJsonObject &record, const QString &durationLabel);
QList<QJsonObject> filtered(const QList<QJsonObject> &items,
    const QString &camera,
    const QString &query,
    SortMode sort,
    const QMap<QString, QString> &overrides);
/// The distinct trimmed cameras of `items`, sorted; "All" is the caller's.
QStringList cameraOptions(const QList<QJsonObject> &items);

/// A stored thumbnail path as a server address.
QString toHttpThumbPath(const QString &value);
/// The ordered addresses to look for an export's thumbnail at.
QStringList thumbCandidates(const QJsonObject &record);

struct PlaybackCandidate {
    QString url;
    QString label;
    bool operator==(const PlaybackCandidate &) const = default;
};
struct ParsedRange {
    qint64 start = 0;
    qint64 end = 0;
};
std::optional<ParsedRange> parseTimeRange(const QString &text);
QString basename(const QString &text);
QString stripMediaFrigate(const QString &path);
/// `text` made absolute on `base` (a base with a path keeps it); relative when the base is empty.
QString absoluteOn(const QString &base, const QString &text);
/// The ordered, duplicate-free URLs that may play an export.
QList<PlaybackCandidate>
playbackCandidates(const FrigateApiClient *client, const QString &id, const QJsonObject &record);
} // namespace ExportRecords
