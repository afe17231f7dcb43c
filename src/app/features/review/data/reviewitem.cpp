#include "reviewitem.h"

#include "mediapaths.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace ReviewType
{
QString name(Value type)
{
    static constexpr std::array<const char *, 4> names { "events", "alerts", "detections", "motion" };
    return QStringLiteral("ReviewType.") + QLatin1String(names.at(fromInt(type)));
}

QString labelKey(Value type)
{
    static constexpr std::array<const char *, 4> keys { "review.tabEvents",
        "review.tabAlerts",
        "review.tabDetections",
        "review.tabMotion" };
    return QLatin1String(keys.at(fromInt(type)));
}

Value fromInt(int value)
{
    return value >= Events && value <= Motion ? static_cast<Value>(value) : Events;
}
} // namespace ReviewType

namespace
{
const QString kMotion = QStringLiteral("motion");

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<ReviewType::Value> typeFromText(const QString &lower)
{
    if (lower.contains(QLatin1String("alert")))
        return ReviewType::Alerts;
    if (lower.contains(QLatin1String("detect")))
        return ReviewType::Detections;
    if (lower.contains(QLatin1String("motion")))
        return ReviewType::Motion;
    return std::nullopt;
}

QString severityOrType(const QJsonObject &object)
{
    QJsonValue value = object.value(QStringLiteral("severity"));
    if (isAbsent(value))
        value = object.value(QStringLiteral("type"));
    return isAbsent(value) ? QString() : ReviewRules::textOf(value).toLower();
}

void collectLabels(const QJsonObject &object, QStringList &out, bool ownLabel = true)
{
    // Not "detections" (the ids of the item's events) nor "type" (an event's kind of data, such as
    // "object"): neither names what was seen.
    for (const char *key : { "label", "sub_label" }) {
        if (!ownLabel && key[0] == 'l')
            continue;
        const QJsonValue value = object.value(QLatin1String(key));
        if (!isAbsent(value))
            out << ReviewRules::textOf(value);
    }
    const QJsonValue objects = object.value(QStringLiteral("objects"));
    if (objects.isArray()) {
        for (const QJsonValue element : objects.toArray()) {
            if (!isAbsent(element))
                out << ReviewRules::textOf(element);
        }
    }
}

QStringList labelsWith(const QJsonObject &object, ReviewSource source, bool ownLabel)
{
    QStringList all;
    if (source == ReviewSource::Motion)
        all << kMotion;
    collectLabels(object, all, ownLabel);
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isObject())
        collectLabels(data.toObject(), all);
    all.removeAll(QString());
    all.sort();
    all.removeDuplicates();
    return all;
}

/// Reads the items of one answer. A day has thousands of items but a few cameras and label
/// lists: equal ones share one copy.
class ItemReader
{
public:
    /// A motion entry carries no camera, label or type: they come from its request. Its "start"
    /// is its "start_time" when that is there.
    ReviewItem read(const QJsonObject &object, ReviewSource source, const QString *motionCamera = nullptr)
    {
        ReviewItem item;
        item.source = source;
        item.id = ReviewRules::textOf(object.value(QLatin1String("id")));
        item.camera =
            shared(motionCamera ? motionCamera->trimmed() : ReviewRules::textOf(object.value(QLatin1String("camera"))));
        const QJsonValue startTime = object.value(QLatin1String("start_time"));
        const QJsonValue start = object.value(QLatin1String("start"));
        item.startValue = isAbsent(startTime) ? start : startTime;
        if (motionCamera)
            item.start = ReviewRules::numberOf(item.startValue);
        else if (const auto first = ReviewRules::numberOf(startTime))
            item.start = first;
        else
            item.start = ReviewRules::numberOf(start);
        item.coverStart = ReviewRules::numberOf(startTime.isUndefined() ? start : startTime);
        item.orderKey = item.start ? std::llround(*item.start * 1000.0) : 0;
        // A start beyond any calendar (a garbage number) has no local hour: its sums would overflow.
        if (item.start && item.orderKey > -kFarMs && item.orderKey < kFarMs) {
            // Worked out once per item and load; every grouping reads these.
            const qint64 local = item.orderKey + localOffsetMs(item.orderKey);
            item.localHour = static_cast<int>(floorMod(local, kDayMs) / kHourMs);
            item.hourStartMs = item.orderKey - floorMod(local, kHourMs);
        }
        item.inferredType = motionCamera && isAbsent(object.value(QLatin1String("severity")))
            ? ReviewType::Motion
            : ReviewRules::inferReviewType(object);
        item.reviewed = ReviewRules::isReviewed(object, source);
        const auto labels = sharedLabels(labelsWith(object, source, !motionCamera));
        item.labels = labels.key();
        item.lowerLabels = labels.value();
        if (source == ReviewSource::Review)
            item.pictures = ReviewRules::picturesOf(object);
        return item;
    }

    QList<ReviewItem> readAll(const QJsonArray &array, ReviewSource source, const QString *motionCamera = nullptr)
    {
        QList<ReviewItem> out;
        out.reserve(array.size());
        for (const QJsonValue element : array) {
            if (element.isObject())
                out << read(element.toObject(), source, motionCamera);
        }
        return out;
    }

private:
    static constexpr qint64 kHourMs = qint64(60) * 60 * 1000;
    static constexpr qint64 kDayMs = 24 * kHourMs;
    static constexpr qint64 kFarMs = qint64(1) << 52;

    static qint64 floorMod(qint64 value, qint64 by)
    {
        const qint64 rest = value % by;
        return rest < 0 ? rest + by : rest;
    }

    /// One conversion to local time; read back as UTC, it gives the offset.
    static qint64 offsetAt(qint64 ms)
    {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
        return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() - ms;
    }

    /// The local time's offset from UTC at `ms`. A local-time conversion asks the system's time
    /// zone each time (a file system call), so it is done at both ends of each hour of UTC
    /// instead; an hour whose ends differ holds a clock change and is converted item by item.
    qint64 localOffsetMs(qint64 ms)
    {
        const qint64 hour = (ms - floorMod(ms, kHourMs)) / kHourMs;
        auto found = m_offsets.constFind(hour);
        if (found == m_offsets.constEnd()) {
            const qint64 first = offsetAt(hour * kHourMs);
            const qint64 last = offsetAt(hour * kHourMs + kHourMs - 1);
            found = m_offsets.insert(hour, first == last ? std::optional<qint64>(first) : std::nullopt);
        }
        return found->has_value() ? **found : offsetAt(ms);
    }

    QString shared(const QString &text)
    {
        const auto found = m_texts.constFind(text);
        if (found != m_texts.constEnd())
            return *found;
        m_texts.insert(text);
        return text;
    }

    QHash<QStringList, QStringList>::const_iterator sharedLabels(const QStringList &labels)
    {
        auto found = m_labels.constFind(labels);
        if (found == m_labels.constEnd()) {
            QStringList lower;
            lower.reserve(labels.size());
            for (const QString &label : labels)
                lower << shared(label.toLower());
            QStringList kept;
            kept.reserve(labels.size());
            for (const QString &label : labels)
                kept << shared(label);
            found = m_labels.insert(kept, lower);
        }
        return found;
    }

    QSet<QString> m_texts;
    QHash<QStringList, QStringList> m_labels; // each list with its lower-case form
    QHash<qint64, std::optional<qint64>> m_offsets; // by hour of UTC; none across a change
};

void sortNewestFirst(QList<ReviewItem> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const ReviewItem &a, const ReviewItem &b) {
        return a.orderKey > b.orderKey;
    });
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

int twelveHour(int hour)
{
    return hour % 12 == 0 ? 12 : hour % 12;
}

QString amPm(int hour)
{
    return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}
} // namespace

ReviewItem ReviewItem::from(const QJsonObject &object, ReviewSource source)
{
    return ItemReader().read(object, source);
}

void ReviewItem::markReviewed()
{
    reviewed = source == ReviewSource::Review;
}

QString ReviewItem::startText() const
{
    return ReviewRules::textOf(startValue);
}

namespace ReviewRules
{
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().trimmed();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

std::optional<double> numberOf(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<double> startOf(const QJsonObject &object)
{
    if (const auto start = numberOf(object.value(QStringLiteral("start_time"))))
        return start;
    return numberOf(object.value(QStringLiteral("start")));
}

QDateTime fromEpochSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0));
}

qint64 toEpochSeconds(const QDateTime &dateTime)
{
    const qint64 ms = dateTime.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

ReviewType::Value inferReviewType(const QJsonObject &object)
{
    if (const auto type = typeFromText(severityOrType(object)))
        return *type;
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isObject())
        return ReviewType::Events;
    return typeFromText(severityOrType(data.toObject())).value_or(ReviewType::Events);
}

bool isReviewed(const QJsonObject &object, ReviewSource source)
{
    if (source != ReviewSource::Review)
        return false;
    for (const char *key : { "has_been_reviewed", "reviewed" }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isBool())
            return value.toBool();
    }
    for (const char *key : { "reviewed_at", "reviewed_time", "review_time" }) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (isAbsent(value))
            continue;
        if (value.isDouble())
            return value.toDouble() > 0;
        if (value.isString())
            return !value.toString().trimmed().isEmpty();
        break;
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (data.isObject()) {
        const QJsonValue reviewed = data.toObject().value(QStringLiteral("reviewed"));
        if (reviewed.isBool())
            return reviewed.toBool();
    }
    return false;
}

QStringList picturesOf(const QJsonObject &object)
{
    QStringList out = MediaPaths::picturePathsOf(object);
    const QJsonValue data = object.value(QLatin1String("data"));
    if (data.isObject())
        out << MediaPaths::picturePathsOf(data.toObject());
    return out;
}

QStringList labelsOf(const QJsonObject &object, ReviewSource source)
{
    return labelsWith(object, source, true);
}

ReviewRange rangeFor(const ReviewQuery &query)
{
    ReviewRange range;
    range.start = query.from ? QDateTime(query.day, *query.from) : query.day.startOfDay();
    range.endExclusive = query.to ? QDateTime(query.day, *query.to).addSecs(60) : query.day.addDays(1).startOfDay();
    range.startMs = range.start.toMSecsSinceEpoch();
    range.endMs = range.endExclusive.toMSecsSinceEpoch();
    range.after = toEpochSeconds(range.start);
    const qint64 end = toEpochSeconds(range.endExclusive);
    range.before = end > range.after ? end : range.after + 2;
    return range;
}

bool windowIsBackwards(const QTime &from, const QTime &to)
{
    return to < from;
}

QueryPairs eventsQuery(const ReviewQuery &query, int limit)
{
    const ReviewRange range = rangeFor(query);
    QueryPairs out { { QStringLiteral("limit"), QString::number(limit) },
        { QStringLiteral("after"), QString::number(range.after) },
        { QStringLiteral("before"), QString::number(range.before) } };
    if (query.cameras.size() == 1)
        out.append({ QStringLiteral("camera"), query.cameras.first() });
    if (query.labels.size() == 1)
        out.append({ QStringLiteral("label"), query.labels.first() });
    return out;
}

QueryPairs reviewQuery(const ReviewQuery &query, int limit, bool reviewed)
{
    const ReviewRange range = rangeFor(query);
    QueryPairs out { { QStringLiteral("limit"), QString::number(limit) },
        { QStringLiteral("after"), QString::number(range.after) },
        { QStringLiteral("before"), QString::number(range.before) },
        { QStringLiteral("reviewed"), reviewed ? QStringLiteral("1") : QStringLiteral("0") } };
    if (!query.cameras.isEmpty()) {
        for (const QString &camera : query.cameras)
            out.append({ QStringLiteral("cameras"), camera });
        out.append({ QStringLiteral("camera"), query.cameras.join(QLatin1Char(',')) });
    }
    if (!query.labels.isEmpty()) {
        for (const QString &label : query.labels)
            out.append({ QStringLiteral("labels"), label });
        out.append({ QStringLiteral("label"), query.labels.join(QLatin1Char(',')) });
    }
    return out;
}

QueryPairs motionQuery(const ReviewQuery &query)
{
    const ReviewRange range = rangeFor(query);
    return { { QStringLiteral("after"), QString::number(range.after) },
        { QStringLiteral("before"), QString::number(range.before) },
        { QStringLiteral("require_motion"), QStringLiteral("true") } };
}

QList<ReviewItem> parseEvents(const QJsonValue &body)
{
    return body.isArray() ? ItemReader().readAll(body.toArray(), ReviewSource::Events) : QList<ReviewItem> {};
}

QList<ReviewItem> parseReview(const QJsonValue &body)
{
    const QJsonValue list = body.isObject() ? body.toObject().value(QLatin1String("review")) : body;
    return list.isArray() ? ItemReader().readAll(list.toArray(), ReviewSource::Review) : QList<ReviewItem> {};
}

QList<ReviewItem> parseMotion(const QJsonValue &body, const QString &camera)
{
    return body.isArray() ? ItemReader().readAll(body.toArray(), ReviewSource::Motion, &camera) : QList<ReviewItem> {};
}

QList<ReviewItem> mergeReviewAnswers(const QList<ReviewItem> &unreviewed, const QList<ReviewItem> &reviewed)
{
    QList<ReviewItem> out;
    out.reserve(unreviewed.size() + reviewed.size());
    QHash<QString, qsizetype> at;
    at.reserve(unreviewed.size() + reviewed.size());
    for (const QList<ReviewItem> *answer : { &unreviewed, &reviewed }) {
        for (const ReviewItem &item : *answer) {
            if (item.id.isEmpty())
                continue;
            const auto found = at.constFind(item.id);
            if (found != at.constEnd()) {
                out[*found] = item;
            } else {
                at.insert(item.id, out.size());
                out << item;
            }
        }
    }
    return out;
}

QList<ReviewItem> mergeMotion(const QList<QList<ReviewItem>> &perCamera, int limit)
{
    qsizetype total = 0;
    for (const QList<ReviewItem> &list : perCamera)
        total += list.size();
    QList<ReviewItem> out;
    out.reserve(total);
    QHash<QString, qsizetype> at;
    at.reserve(total);
    for (const QList<ReviewItem> &list : perCamera) {
        for (const ReviewItem &item : list) {
            const QString key = !item.id.isEmpty() ? item.id : item.camera + QLatin1Char('@') + item.startText();
            const auto found = at.constFind(key);
            if (found != at.constEnd()) {
                out[*found] = item;
            } else {
                at.insert(key, out.size());
                out << item;
            }
        }
    }
    sortNewestFirst(out);
    if (limit > 0 && limit < out.size())
        out.resize(limit);
    return out;
}

bool timeMatches(const ReviewItem &item, const ReviewRange &range)
{
    if (!item.start)
        return false;
    return item.orderKey >= range.startMs && item.orderKey < range.endMs;
}

bool cameraMatches(const ReviewItem &item, const ReviewQuery &query)
{
    return query.cameras.isEmpty() || (!item.camera.isEmpty() && query.cameras.contains(item.camera));
}

bool labelMatches(const ReviewItem &item, const ReviewQuery &query)
{
    if (query.labels.isEmpty())
        return true;
    for (const QString &label : query.labels) {
        if (item.lowerLabels.contains(label.toLower()))
            return true;
    }
    return false;
}

bool matchTab(const ReviewItem &item, ReviewType::Value type, const ReviewQuery &query, const ReviewRange &range)
{
    if (!timeMatches(item, range) || !cameraMatches(item, query) || !labelMatches(item, query))
        return false;
    switch (type) {
    case ReviewType::Events:
        return item.source == ReviewSource::Events;
    case ReviewType::Motion:
        return item.source == ReviewSource::Motion;
    case ReviewType::Alerts:
    case ReviewType::Detections:
        return item.source == ReviewSource::Review && item.inferredType == type
            && (query.showReviewed || !item.reviewed);
    }
    return false;
}

ReviewItemRefs
refsForTab(const QList<ReviewItem> &items, ReviewType::Value type, const ReviewQuery &query, const ReviewRange &range)
{
    ReviewItemRefs out;
    for (const ReviewItem &item : items) {
        if (matchTab(item, type, query, range))
            out << &item;
    }
    std::stable_sort(out.begin(), out.end(), [](const ReviewItem *a, const ReviewItem *b) {
        return a->orderKey > b->orderKey;
    });
    return out;
}

QList<ReviewItem>
itemsForTab(const QList<ReviewItem> &items, ReviewType::Value type, const ReviewQuery &query, const ReviewRange &range)
{
    QList<ReviewItem> out;
    for (const ReviewItem *item : refsForTab(items, type, query, range))
        out << *item;
    return out;
}

namespace
{
    int localHourOf(const ReviewItem &item)
    {
        return item.localHour;
    }
} // namespace

std::array<ReviewItemRefs, 24> hourBuckets(const ReviewItemRefs &newestFirst)
{
    std::array<ReviewItemRefs, 24> byHour;
    for (const ReviewItem *item : newestFirst) {
        if (item->start)
            byHour[static_cast<size_t>(localHourOf(*item))] << item;
    }
    return byHour;
}

QList<ReviewHourGroup> hourGroups(const QList<ReviewItem> &newestFirst)
{
    ReviewItemRefs refs;
    for (const ReviewItem &item : newestFirst)
        refs << &item;
    const auto byHour = hourBuckets(refs);
    QList<ReviewHourGroup> out;
    for (int hour = 23; hour >= 0; --hour) {
        if (byHour[static_cast<size_t>(hour)].isEmpty())
            continue;
        ReviewHourGroup group { hour, {} };
        for (const ReviewItem *item : byHour[static_cast<size_t>(hour)])
            group.items << *item;
        out << group;
    }
    return out;
}

QList<MotionHourGroup> motionHourGroups(const QList<ReviewItem> &motionItems)
{
    ReviewItemRefs refs;
    for (const ReviewItem &item : motionItems)
        refs << &item;
    return motionHourGroups(refs);
}

QList<MotionHourGroup> motionHourGroups(const ReviewItemRefs &motionItems)
{
    struct Hour {
        QDateTime start;
        QMap<QString, ReviewItemRefs> cameras;
    };
    QMap<qint64, Hour> hours;
    for (const ReviewItem *item : motionItems) {
        if (!item->start || item->camera.isEmpty())
            continue;
        Hour &hour = hours[item->hourStartMs];
        if (!hour.start.isValid())
            hour.start = QDateTime::fromMSecsSinceEpoch(item->hourStartMs);
        hour.cameras[item->camera] << item;
    }
    QList<MotionHourGroup> out;
    for (const Hour &hour : std::as_const(hours)) {
        MotionHourGroup group;
        group.hour = hour.start;
        group.cameraCount = static_cast<int>(hour.cameras.size());
        for (auto cam = hour.cameras.cbegin(); cam != hour.cameras.cend(); ++cam) {
            const ReviewItemRefs &items = cam.value();
            const ReviewItem *newest =
                *std::max_element(items.begin(), items.end(), [](const ReviewItem *a, const ReviewItem *b) {
                    return a->orderKey < b->orderKey;
                });
            ReviewItem representative = *newest;
            const int count = static_cast<int>(items.size());
            representative.motionGroupCount = count;
            group.totalSegments += count;
            group.items << representative;
        }
        sortNewestFirst(group.items);
        if (group.items.size() > kMaxMotionTiles)
            group.items.resize(kMaxMotionTiles);
        out << group;
    }
    std::stable_sort(out.begin(), out.end(), [](const MotionHourGroup &a, const MotionHourGroup &b) {
        return a.hour > b.hour;
    });
    return out;
}

QList<int> motionHourCounts(const ReviewItemRefs &motionItems)
{
    QList<int> counts(24, 0);
    for (const ReviewItem *item : motionItems) {
        if (item->start)
            ++counts[localHourOf(*item)];
    }
    return counts;
}

QList<int> motionHourCounts(const QList<ReviewItem> &motionItems)
{
    ReviewItemRefs refs;
    for (const ReviewItem &item : motionItems)
        refs << &item;
    return motionHourCounts(refs);
}

QString formatItemTime(const std::optional<double> &start)
{
    if (!start)
        return {};
    const QTime t = fromEpochSeconds(*start).time();
    return QStringLiteral("%1:%2:%3 %4")
        .arg(twelveHour(t.hour()))
        .arg(twoDigits(t.minute()), twoDigits(t.second()), amPm(t.hour()));
}

QString fmtHourHeader(int hour)
{
    return QStringLiteral("%1:00 %2").arg(twelveHour(hour)).arg(amPm(hour));
}

QString fmtTime(const QTime &time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString dayText(const QDate &day)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMM d, yyyy"));
}
} // namespace ReviewRules
