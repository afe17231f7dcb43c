#pragma once

#include "reviewsource.h"
#include "reviewtype.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <optional>

/// One entry of the review list: the facts the list reads from the server's object, read once when
/// the answer arrives. Equal texts (cameras, label lists) are shared between the items of an
/// answer. Only a review item keeps its object (shared with the answer, not copied): the picture
/// paths it names are read from it when its cover is built.
struct ReviewItem {
    ReviewSource source = ReviewSource::Events;
    QString id;
    QString camera;
    std::optional<double> start; // epoch seconds with fractions
    qint64 orderKey = 0; // milliseconds since the epoch, 0 without a start
    int localHour = -1; // of the start, local time
    qint64 hourStartMs = 0; // the start of that local hour
    ReviewType::Value inferredType = ReviewType::Events;
    bool reviewed = false;
    QStringList labels; // sorted, without repeats
    QStringList lowerLabels;
    QJsonValue startValue; // "start_time", else "start", as sent
    // What the cover addresses are built from: the start as they read it ("start_time" whenever
    // the key is there) and, for review items, the object whose picture paths they add.
    std::optional<double> coverStart;
    QJsonObject pictureSource;
    int motionGroupCount = 0; // on a motion hour's representative: its camera's segments that hour

    /// Reads the facts of `object`.
    static ReviewItem from(const QJsonObject &object, ReviewSource source);
    /// As the server would mark it.
    void markReviewed();
    /// The start as sent, as text ("" when neither key is there).
    QString startText() const;
};

/// Reads answers into items; not shared between threads (the loader has one per kind of answer).
/// Equal texts (cameras, labels, label lists) are shared between all the items it reads, and the
/// local time's offset is worked out once per hour.
class ReviewReader
{
public:
    QList<ReviewItem> events(const QJsonValue &body);
    /// A list, or an object with the list under "review".
    QList<ReviewItem> reviews(const QJsonValue &body);
    /// A motion entry carries no camera, label or type: they come from its request. Its "start"
    /// is its "start_time" when that is there.
    QList<ReviewItem> motion(const QJsonValue &body, const QString &camera);
    ReviewItem item(const QJsonObject &object, ReviewSource source) { return read(object, source, nullptr); }

private:
    /// `motionCamera`, trimmed and shared, for a motion entry.
    ReviewItem read(const QJsonObject &object, ReviewSource source, const QString *motionCamera);
    QList<ReviewItem> readAll(const QJsonArray &array, ReviewSource source, const QString *motionCamera);
    /// The local time's offset from UTC at `ms`. A local-time conversion asks the system's time
    /// zone each time (a file system call), so it is done at both ends of each hour of UTC
    /// instead; an hour whose ends differ holds a clock change and is converted item by item.
    qint64 localOffsetMs(qint64 ms);
    QString shared(const QString &text);
    QHash<QStringList, QStringList>::const_iterator sharedLabels(const QVarLengthArray<QString, 4> &texts);

    QSet<QString> m_texts;
    QHash<QStringList, QStringList> m_labels; // each list with its lower-case form
    QHash<qint64, std::optional<qint64>> m_offsets; // by hour of UTC; none across a change
};

/// The user's query: a calendar day, an optional time window, cameras and labels.
struct ReviewQuery {
    QDate day;
    std::optional<QTime> from;
    std::optional<QTime> to;
    QStringList cameras; // in selection order, no repeats
    QStringList labels;
    bool showReviewed = false;
};

/// The range a query asks for: local times, and the whole seconds sent to the server.
struct ReviewRange {
    QDateTime start;
    QDateTime endExclusive;
    qint64 after = 0;
    qint64 before = 0;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

/// One hour of the Motion tab: at most six representatives, newest first.
struct MotionHourGroup {
    QDateTime hour;
    QList<ReviewItem> items;
    int totalSegments = 0;
    int cameraCount = 0;
};

/// One hour of the other tabs, its items newest first.
struct ReviewHourGroup {
    int hour = 0;
    QList<ReviewItem> items;
};

using ReviewItemRefs = QList<const ReviewItem *>;

using QueryPairs = QList<QPair<QString, QString>>;

/// The pure rules of the review list: tolerant readers, the range, the queries, the merges, tab
/// membership and the texts of times.
namespace ReviewRules
{
inline constexpr int kMaxMotionTiles = 6;

/// Any JSON value as trimmed text: numbers without a trailing ".0", objects and lists as JSON.
QString textOf(const QJsonValue &value);
/// A JSON number only; text that looks like one does not count.
std::optional<double> numberOf(const QJsonValue &value);
std::optional<double> startOf(const QJsonObject &object);
QDateTime fromEpochSeconds(double seconds);
qint64 toEpochSeconds(const QDateTime &dateTime);

ReviewType::Value inferReviewType(const QJsonObject &object);
bool isReviewed(const QJsonObject &object, ReviewSource source);
QStringList labelsOf(const QJsonObject &object, ReviewSource source);
/// The picture paths a review item names for itself and in its data.
QStringList picturesOf(const QJsonObject &object);

/// Local midnight of the day (or the from-time) to the next local midnight (or the to-time plus a
/// minute). Calendar days: a day with a clock change is 23 or 25 hours long.
ReviewRange rangeFor(const ReviewQuery &query);
/// A window whose end is not after its start.
bool windowIsBackwards(const QTime &from, const QTime &to);

QueryPairs eventsQuery(const ReviewQuery &query, int limit);
QueryPairs reviewQuery(const ReviewQuery &query, int limit, bool reviewed);
QueryPairs motionQuery(const ReviewQuery &query);

/// Answers as items, each read on its own; a body of another shape gives none.
QList<ReviewItem> parseEvents(const QJsonValue &body);
QList<ReviewItem> parseReview(const QJsonValue &body);
QList<ReviewItem> parseMotion(const QJsonValue &body, const QString &camera);
/// The unreviewed answer, then the reviewed one, by trimmed id: one entry per id in its first
/// place with the later content; items without an id are dropped.
QList<ReviewItem> mergeReviewAnswers(QList<ReviewItem> unreviewed, QList<ReviewItem> reviewed);
/// Per-camera lists in camera order, keyed by id or "camera@start"; newest first, cut to `limit`.
QList<ReviewItem> mergeMotion(QList<QList<ReviewItem>> perCamera, int limit);

bool timeMatches(const ReviewItem &item, const ReviewRange &range);
bool cameraMatches(const ReviewItem &item, const ReviewQuery &query);
bool labelMatches(const ReviewItem &item, const ReviewQuery &query);
bool matchTab(const ReviewItem &item, ReviewType::Value type, const ReviewQuery &query, const ReviewRange &range);
/// The matching items, newest first.
QList<ReviewItem>
itemsForTab(const QList<ReviewItem> &items, ReviewType::Value type, const ReviewQuery &query, const ReviewRange &range);

/// The same without copies: the matching items of `items`, newest first.
ReviewItemRefs
refsForTab(const QList<ReviewItem> &items, ReviewType::Value type, const ReviewQuery &query, const ReviewRange &range);

/// Items grouped by their local hour, latest hour first, order kept inside each hour.
QList<ReviewHourGroup> hourGroups(const QList<ReviewItem> &newestFirst);
/// The same by hour of day (index 0-23), without copies.
std::array<ReviewItemRefs, 24> hourBuckets(const ReviewItemRefs &newestFirst);
QList<MotionHourGroup> motionHourGroups(const QList<ReviewItem> &motionItems);
QList<MotionHourGroup> motionHourGroups(const ReviewItemRefs &motionItems);
QList<int> motionHourCounts(const ReviewItemRefs &motionItems);
QList<int> motionHourCounts(const QList<ReviewItem> &motionItems);

QString formatItemTime(const std::optional<double> &start);
QString fmtHourHeader(int hour);
QString fmtTime(const QTime &time);
/// "Mar 29, 2026" in every language.
QString dayText(const QDate &day);
} // namespace ReviewRules
