#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

/// The recordings screen's rules as plain functions of their inputs and a given "now": parsing the
/// server's answers, the order of media sources, and the day, cursor and window arithmetic of the
/// timeline. Days are local calendar days (a day with a clock change is 23 or 25 hours long).
namespace PlaybackRules
{
/// One row of hourly recordings: the local hour and the span of its segments in epoch seconds.
struct HourItem {
    QDateTime hour;
    qint64 start = 0;
    qint64 end = 0;
    int count = 0;
};

struct Range {
    QDateTime start;
    QDateTime end;
    bool operator==(const Range &other) const = default;
};

/// A bar of the timeline, as fractions of its width.
struct Segment {
    double start = 0;
    double end = 0;
};

enum class SourceMode { Auto, Recordings, Preview };
enum class Candidate { Clip, Preview };

constexpr int kEventsLimit = 120;
constexpr int kChunkLimit = 50;
constexpr int kChunkSeconds = 1800;
constexpr int kMaxEvents = 200;
constexpr qint64 kAutoClipMaxSeconds = 3600;

qint64 epochSec(const QDateTime &t);
/// A number truncated, or a text that is a whole decimal number.
std::optional<qint64> wholeNumber(const QJsonValue &value);
/// A number, or a text that is a decimal number.
std::optional<double> decimalNumber(const QJsonValue &value);

/// Segments grouped by the local hour of their start, oldest hour first; elements without a whole
/// start and end are left out.
QList<HourItem> hoursFromRecordings(const QJsonArray &answer);
/// The events of an answer body: a list, or an object's "events" list; objects only.
std::optional<QList<QJsonObject>> eventsFromBody(const QJsonValue &body);
/// Chunked results: de-duplicated by id (later replaces earlier in place, no id dropped), newest
/// first, at most kMaxEvents.
QList<QJsonObject> mergeChunks(const QList<QJsonObject> &collected);
bool isTimeoutText(const QString &text);
/// The chunk ranges of a whole range.
QList<QPair<qint64, qint64>> chunks(qint64 start, qint64 end);

QList<Candidate> candidateOrder(SourceMode mode, qint64 lengthSeconds);

QDateTime dayStart(const QDateTime &t);
QDateTime nextDayStart(const QDateTime &dayStart);
Range yesterday(const QDateTime &now);
/// The local day of `day` from its midnight to its end or to now, whichever is earlier.
Range fullDay(const QDateTime &day, const QDateTime &now);
/// The played range around the cursor, `window` seconds long, clamped to the cursor's day and to now.
Range cursorPlayback(const QDateTime &cursor, int windowSeconds, const QDateTime &now);
/// The minute-detail window of `zoomSeconds` around the cursor, clamped to its day and to now.
Range detailWindow(const QDateTime &cursor, int zoomSeconds, const QDateTime &now);
/// The cursor for fraction `f` of the day timeline; never after now.
QDateTime cursorForDayFraction(const QDateTime &dayStart, double f, const QDateTime &now);
/// The cursor for fraction `f` of a window; none for an empty window.
std::optional<QDateTime> cursorForWindowFraction(const Range &window, double f, const QDateTime &now);
/// Where `t` sits in the window, 0..1.
double fractionIn(const Range &window, const QDateTime &t);

/// One bar per hour row, cut to the window.
QList<Segment> segments(const QList<HourItem> &hours, const Range &window);
/// One mark per event whose start lies in the window.
QList<double> markers(const QList<QJsonObject> &events, const Range &window);

/// Where each local hour of the day starts, as fractions of the day from its midnight to the next
/// (both ends included): 25 ticks on most days, 24 on a 23-hour day, 26 on a 25-hour day.
QList<double> hourTicks(const QDateTime &dayStart);
/// Where local 12:00 of the day sits, 0..1.
double noonFraction(const QDateTime &dayStart);

/// "HH:mm - HH:mm" on one date, else "MM-dd HH:mm - MM-dd HH:mm".
QString rangeLabel(const QDateTime &start, const QDateTime &end);
} // namespace PlaybackRules
