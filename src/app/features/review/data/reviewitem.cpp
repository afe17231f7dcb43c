/*
 * Turns the server's JSON answers into ReviewItem values and prepares them for display.
 * ReviewReader reads each object through Fields and ObjectFields, works out the sort key, local
 * hour, type, reviewed state and labels once, and shares repeated texts and time offsets between
 * the items it reads. ReviewRules builds the request queries from a day and time window, merges
 * several answers into one list, filters it for a tab and groups it by hour. The filtering and
 * grouping helpers pass pointers into the caller's list, so that list must stay alive and
 * unchanged while they are in use.
 */
#include "reviewitem.h"

#include "mediapaths.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace ReviewType
{
QString name(Value type)
{
    // The order must follow the enum's values, since the type is the index; the keys in labelKey
    // depend on the same order.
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

// Any number outside Events to Motion becomes Events. The two lookups above pass their type
// through here, which keeps at() inside the four entries even for a value cast from a stray
// integer.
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

// Matches by substring, so "significant_motion" gives Motion and "detection" gives Detections. The
// text must already be lower case, and with several words in one text the first test that hits
// wins.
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

/// The keys the list reads from an object, each looked up when asked for.
class Fields
{
public:
    // Each key is an index into the names array in operator[], so both must keep the same order.
    // kKeys stays last because it gives the array its size; a key added without its name would
    // leave a null entry.
    enum Key : quint8 {
        Id,
        Camera,
        StartTime,
        Start,
        Severity,
        Type,
        Data,
        Label,
        SubLabel,
        Objects,
        HasBeenReviewed,
        Reviewed,
        ReviewedAt,
        ReviewedTime,
        ReviewTime,
        kKeys
    };

    explicit Fields(QJsonObject object)
        : m_object(std::move(object))
    {
    }

    /// The value under `key`; undefined when the object has no such key.
    QJsonValue operator[](Key key) const
    {
        static constexpr std::array<const char *, kKeys> names { "id",
            "camera",
            "start_time",
            "start",
            "severity",
            "type",
            "data",
            "label",
            "sub_label",
            "objects",
            "has_been_reviewed",
            "reviewed",
            "reviewed_at",
            "reviewed_time",
            "review_time" };
        return m_object.value(QLatin1StringView(names[key]));
    }
    QJsonValue picture(qsizetype index) const { return m_object.value(MediaPaths::pictureKeys()[index]); }

private:
    QJsonObject m_object;
};

/// An object's fields and those of its "data" object, when it has one.
struct ObjectFields {
    explicit ObjectFields(const QJsonObject &object)
        : own(object)
    {
        const QJsonValue value = own[Fields::Data];
        if (value.isObject())
            data.emplace(value.toObject());
    }

    Fields own;
    std::optional<Fields> data;
};

// The type is read only when severity is missing or null. A severity that is present but unknown
// still hides the type of the same object.
QString severityOrType(const Fields &fields)
{
    const QJsonValue severity = fields[Fields::Severity];
    const QJsonValue value = isAbsent(severity) ? fields[Fields::Type] : severity;
    return isAbsent(value) ? QString() : ReviewRules::textOf(value).toLower();
}

// The object's own text is tried first, and its "data" only when that names no known type. With
// type "object" outside and severity "alert" inside "data", the result is Alerts; with neither
// known it is Events.
ReviewType::Value typeOf(const ObjectFields &fields)
{
    if (const auto type = typeFromText(severityOrType(fields.own)))
        return *type;
    if (!fields.data)
        return ReviewType::Events;
    return typeFromText(severityOrType(*fields.data)).value_or(ReviewType::Events);
}

// Only review items can be reviewed. A boolean flag decides first, then the first time field that
// is present, then the flag inside "data". A null flag is not a boolean and so passes the question
// on.
bool reviewedOf(const ObjectFields &fields, ReviewSource source)
{
    if (source != ReviewSource::Review)
        return false;
    for (const auto key : { Fields::HasBeenReviewed, Fields::Reviewed }) {
        const QJsonValue value = fields.own[key];
        if (value.isBool())
            return value.toBool();
    }
    for (const auto key : { Fields::ReviewedAt, Fields::ReviewedTime, Fields::ReviewTime }) {
        const QJsonValue value = fields.own[key];
        if (isAbsent(value))
            continue;
        // Zero means not reviewed, and it ends the search: with reviewed_at 0, a later
        // reviewed_time is not consulted.
        if (value.isDouble())
            return value.toDouble() > 0;
        if (value.isString())
            return !value.toString().trimmed().isEmpty();
        // A present field of another kind, such as a boolean, stops the time search but still
        // leaves the "data" flag to decide.
        break;
    }
    if (fields.data) {
        const QJsonValue reviewed = (*fields.data)[Fields::Reviewed];
        if (reviewed.isBool())
            return reviewed.toBool();
    }
    return false;
}

using LabelTexts = QVarLengthArray<QString, 4>;

// With ownLabel false only the label is left out; the sub label and the objects still count.
// Values are appended as they come, and labelTextsOf removes empty and repeated ones.
void collectLabels(const Fields &fields, LabelTexts &out, bool ownLabel = true)
{
    // Not "detections" (the ids of the item's events) nor "type" (an event's kind of data, such as
    // "object"): neither names what was seen.
    for (const auto key : { Fields::Label, Fields::SubLabel }) {
        if (!ownLabel && key == Fields::Label)
            continue;
        const QJsonValue value = fields[key];
        if (!isAbsent(value))
            out << ReviewRules::textOf(value);
    }
    const QJsonValue objects = fields[Fields::Objects];
    if (objects.isArray()) {
        // Read through a const list: a loop over a non-const one copies it first.
        const QJsonArray elements = objects.toArray();
        for (const QJsonValue element : elements) {
            if (!isAbsent(element))
                out << ReviewRules::textOf(element);
        }
    }
}

/// Sorted, without repeats or empty texts.
LabelTexts labelTextsOf(const ObjectFields &fields, ReviewSource source, bool ownLabel)
{
    LabelTexts all;
    // Gives motion entries a label of their own, so a label filter on "motion" finds them even
    // when the server names nothing.
    if (source == ReviewSource::Motion)
        all << kMotion;
    collectLabels(fields.own, all, ownLabel);
    if (fields.data)
        collectLabels(*fields.data, all);
    all.removeIf([](const QString &label) {
        return label.isEmpty();
    });
    // std::unique drops only neighbouring repeats, so the sort has to come first: person, car,
    // person becomes car, person. The fixed order also lets sharedLabels find the same set of
    // labels under one key.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

QStringList picturePaths(const Fields &fields)
{
    QStringList out;
    for (qsizetype i = 0; i < MediaPaths::pictureKeys().size(); ++i) {
        const QJsonValue value = fields.picture(i);
        if (value.isString() && MediaPaths::looksLikePicturePath(value.toString()))
            out << value.toString().trimmed();
    }
    return out;
}

// The object's own pictures come before those of its "data", each group in the order of
// MediaPaths::pictureKeys(). Repeated paths are kept.
QStringList picturePaths(const ObjectFields &fields)
{
    QStringList out = picturePaths(fields.own);
    if (fields.data)
        out << picturePaths(*fields.data);
    return out;
}

constexpr qint64 kHourMs = qint64(60) * 60 * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;
constexpr qint64 kFarMs = qint64(1) << 52;

// The % operator keeps the sign of the dividend, which would give times before 1970 a negative
// hour. With a positive divisor the result here is from 0 to by - 1: -1 by 3600000 gives 3599999.
qint64 floorMod(qint64 value, qint64 by)
{
    const qint64 rest = value % by;
    return rest < 0 ? rest + by : rest;
}

/// One conversion to local time; read back as UTC, it gives the offset.
qint64 offsetAt(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() - ms;
}
} // namespace

// A non-null motionCamera marks a motion entry: the camera comes from the caller, the entry's own
// label is ignored, and the type is Motion unless a severity is given. With null, all of these
// come from the object.
ReviewItem ReviewReader::read(const QJsonObject &object, ReviewSource source, const QString *motionCamera)
{
    const ObjectFields fields(object);
    const Fields &own = fields.own;
    ReviewItem item;
    item.source = source;
    item.id = ReviewRules::textOf(own[Fields::Id]);
    item.camera = motionCamera ? *motionCamera : shared(ReviewRules::textOf(own[Fields::Camera]));
    const QJsonValue startTime = own[Fields::StartTime];
    // "start" only counts where "start_time" is not a number.
    const QJsonValue start = ReviewRules::numberOf(startTime) ? QJsonValue(QJsonValue::Undefined) : own[Fields::Start];
    item.startValue = isAbsent(startTime) ? start : startTime;
    // A motion entry uses only the value kept in startValue, so a start_time that is text leaves
    // it without a start. Other items fall back to "start" in that case.
    if (motionCamera)
        item.start = ReviewRules::numberOf(item.startValue);
    else if (const auto first = ReviewRules::numberOf(startTime))
        item.start = first;
    else
        item.start = ReviewRules::numberOf(start);
    // Here only a missing start_time gives way to "start"; a null one counts as present and leaves
    // coverStart empty.
    item.coverStart = ReviewRules::numberOf(startTime.isUndefined() ? start : startTime);
    // The key is in whole milliseconds, so 12.3456 seconds becomes 12346. Items without a start
    // get 0, which is why later code checks start before it trusts the key as a time.
    item.orderKey = item.start ? std::llround(*item.start * 1000.0) : 0;
    // A start beyond any calendar (a garbage number) has no local hour: its sums would overflow.
    if (item.start && item.orderKey > -kFarMs && item.orderKey < kFarMs) {
        // Worked out once per item and load; every grouping reads these.
        const qint64 local = item.orderKey + localOffsetMs(item.orderKey);
        item.localHour = static_cast<int>(floorMod(local, kDayMs) / kHourMs);
        // Subtracting the part past the local hour, not the UTC hour, keeps zones with half-hour
        // offsets right. At +5:30, key 3600000 is 6:30 local; 1800000 is taken off, leaving 00:30
        // UTC, which is 6:00 local.
        item.hourStartMs = item.orderKey - floorMod(local, kHourMs);
    }
    item.inferredType = motionCamera && isAbsent(own[Fields::Severity]) ? ReviewType::Motion : typeOf(fields);
    item.reviewed = reviewedOf(fields, source);
    // The iterator points into m_labels, so both lists are copied into the item before another
    // insert can move the table's entries.
    const auto labels = sharedLabels(labelTextsOf(fields, source, !motionCamera));
    item.labels = labels.key();
    item.lowerLabels = labels.value();
    if (source == ReviewSource::Review)
        item.pictureSource = object;
    return item;
}

// The camera is trimmed and shared once for the whole list, and read gets a pointer to that local
// copy. Elements that are not objects are skipped, so the result can be shorter than the array.
QList<ReviewItem> ReviewReader::readAll(const QJsonArray &array, ReviewSource source, const QString *motionCamera)
{
    QList<ReviewItem> out;
    out.reserve(array.size());
    const QString camera = motionCamera ? shared(motionCamera->trimmed()) : QString();
    for (const QJsonValue element : array) {
        if (element.isObject())
            out << read(element.toObject(), source, motionCamera ? &camera : nullptr);
    }
    return out;
}

QList<ReviewItem> ReviewReader::events(const QJsonValue &body)
{
    return body.isArray() ? readAll(body.toArray(), ReviewSource::Events, nullptr) : QList<ReviewItem> {};
}

// Accepts a bare array or an object holding the array under "review". Anything else, including an
// object without that key, gives an empty list.
QList<ReviewItem> ReviewReader::reviews(const QJsonValue &body)
{
    const QJsonValue list = body.isObject() ? body.toObject().value(QLatin1String("review")) : body;
    return list.isArray() ? readAll(list.toArray(), ReviewSource::Review, nullptr) : QList<ReviewItem> {};
}

QList<ReviewItem> ReviewReader::motion(const QJsonValue &body, const QString &camera)
{
    return body.isArray() ? readAll(body.toArray(), ReviewSource::Motion, &camera) : QList<ReviewItem> {};
}

// Remembers the offset per UTC hour, so a page of items costs few conversions. If the hour's first
// and last milliseconds disagree, the clock changes inside it: an empty entry is stored and each
// time in that hour is converted on its own. This happens where a change at 2:00 local in a +10:30
// zone falls at 15:30 UTC.
qint64 ReviewReader::localOffsetMs(qint64 ms)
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

// Returns the stored copy of an equal text, so items that repeat a camera or label share one
// string buffer through Qt's implicit sharing.
QString ReviewReader::shared(const QString &text)
{
    const auto found = m_texts.constFind(text);
    if (found != m_texts.constEnd())
        return *found;
    m_texts.insert(text);
    return text;
}

// One entry holds the labels as key and their lower-case forms, in the same order, as value. On a
// miss both lists are built from shared texts; the stored key equals the one searched for, so the
// next item with these labels finds it.
QHash<QStringList, QStringList>::const_iterator ReviewReader::sharedLabels(const QVarLengthArray<QString, 4> &texts)
{
    const QStringList labels(texts.begin(), texts.end());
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

namespace
{
// Items with equal keys keep the order they arrived in, so equal times do not swap places between
// calls.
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

// Hours 0 and 12 both show as 12, and 13 shows as 1.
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
    return ReviewReader().item(object, source);
}

// Items from other sources end up unreviewed, the same rule as in reviewedOf.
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
        // Whole numbers below 2^53 are exact in a double and are printed as integers, so an id
        // sent as 12 or as "12" gives the same text. The 'g' format could otherwise write a large
        // one with an exponent, such as 1.7e+09.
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

// Rounds down on both sides of 1970, where plain division would round negative times up: -1 ms
// gives -1, -1000 ms gives -1 and -1001 ms gives -2.
qint64 toEpochSeconds(const QDateTime &dateTime)
{
    const qint64 ms = dateTime.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// Looks at the object alone, so a motion entry without a severity can come out as Events here,
// while ReviewReader::motion makes it Motion.
ReviewType::Value inferReviewType(const QJsonObject &object)
{
    return typeOf(ObjectFields(object));
}

bool isReviewed(const QJsonObject &object, ReviewSource source)
{
    return reviewedOf(ObjectFields(object), source);
}

QStringList picturesOf(const QJsonObject &object)
{
    return picturePaths(ObjectFields(object));
}

QStringList labelsOf(const QJsonObject &object, ReviewSource source)
{
    const auto texts = labelTextsOf(ObjectFields(object), source, true);
    return { texts.begin(), texts.end() };
}

ReviewRange rangeFor(const ReviewQuery &query)
{
    ReviewRange range;
    range.start = query.from ? QDateTime(query.day, *query.from) : query.day.startOfDay();
    // The chosen end minute is included: a window to 10:15 ends before 10:16:00. Without an end
    // time the range runs to the start of the next day instead of adding 24 hours, because days
    // with a clock change are longer or shorter.
    range.endExclusive = query.to ? QDateTime(query.day, *query.to).addSecs(60) : query.day.addDays(1).startOfDay();
    range.startMs = range.start.toMSecsSinceEpoch();
    range.endMs = range.endExclusive.toMSecsSinceEpoch();
    range.after = toEpochSeconds(range.start);
    const qint64 end = toEpochSeconds(range.endExclusive);
    // Keeps the span sent to the server from being empty or reversed. The millisecond bounds are
    // left as they are, so for a window from 10:00 to 9:00 timeMatches still rejects each item.
    range.before = end > range.after ? end : range.after + 2;
    return range;
}

// Equal times are not backwards: rangeFor turns them into a window of one minute.
bool windowIsBackwards(const QTime &from, const QTime &to)
{
    return to < from;
}

// A camera or label is sent only when exactly one is chosen. With several, the answer is not
// narrowed by them and matchTab does the filtering afterwards.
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
    // The server reads one comma-separated value per key: a repeated key keeps only its last.
    if (!query.cameras.isEmpty()) {
        const QString cameras = query.cameras.join(QLatin1Char(','));
        out.append({ QStringLiteral("cameras"), cameras });
        out.append({ QStringLiteral("camera"), cameras });
    }
    if (!query.labels.isEmpty()) {
        const QString labels = query.labels.join(QLatin1Char(','));
        out.append({ QStringLiteral("labels"), labels });
        out.append({ QStringLiteral("label"), labels });
    }
    return out;
}

// Carries neither a camera nor a limit. The camera's name reaches the items through parseMotion,
// and mergeMotion can cap the joined list.
QueryPairs motionQuery(const ReviewQuery &query)
{
    const ReviewRange range = rangeFor(query);
    return { { QStringLiteral("after"), QString::number(range.after) },
        { QStringLiteral("before"), QString::number(range.before) },
        { QStringLiteral("require_motion"), QStringLiteral("true") } };
}

QList<ReviewItem> parseEvents(const QJsonValue &body)
{
    return ReviewReader().events(body);
}

QList<ReviewItem> parseReview(const QJsonValue &body)
{
    return ReviewReader().reviews(body);
}

QList<ReviewItem> parseMotion(const QJsonValue &body, const QString &camera)
{
    return ReviewReader().motion(body, camera);
}

// The hash maps each id to its position in the result. On a repeated id the later item replaces
// the earlier one in place, so unreviewed a, b and reviewed b, c give a, b, c with the reviewed b.
// Items without an id are dropped, and the result is not sorted.
QList<ReviewItem> mergeReviewAnswers(QList<ReviewItem> unreviewed, QList<ReviewItem> reviewed)
{
    QList<ReviewItem> out;
    out.reserve(unreviewed.size() + reviewed.size());
    QHash<QString, qsizetype> at;
    at.reserve(unreviewed.size() + reviewed.size());
    for (QList<ReviewItem> *answer : { &unreviewed, &reviewed }) {
        for (ReviewItem &item : *answer) {
            if (item.id.isEmpty())
                continue;
            const auto found = at.constFind(item.id);
            if (found != at.constEnd()) {
                out[*found] = std::move(item);
            } else {
                at.insert(item.id, out.size());
                out << std::move(item);
            }
        }
    }
    return out;
}

QList<ReviewItem> mergeMotion(QList<QList<ReviewItem>> perCamera, int limit)
{
    // Where each kept entry's content is (its last occurrence), in the order of first occurrences;
    // then sorted, and each item moved once.
    struct Place {
        qsizetype list;
        qsizetype index;
    };
    qsizetype total = 0;
    for (const QList<ReviewItem> &list : std::as_const(perCamera))
        total += list.size();
    std::vector<Place> places;
    places.reserve(static_cast<size_t>(total));
    QHash<QString, size_t> at;
    at.reserve(total);
    for (qsizetype l = 0; l < perCamera.size(); ++l) {
        const QList<ReviewItem> &list = std::as_const(perCamera)[l];
        for (qsizetype i = 0; i < list.size(); ++i) {
            const ReviewItem &item = list[i];
            // Entries without an id are told apart by camera and start, as in "porch@1700000000",
            // so equal starts on two cameras stay separate.
            const QString key = !item.id.isEmpty() ? item.id : item.camera + QLatin1Char('@') + item.startText();
            const auto found = at.constFind(key);
            if (found != at.constEnd()) {
                places[*found] = { l, i };
            } else {
                at.insert(key, places.size());
                places.push_back({ l, i });
            }
        }
    }
    const auto orderKey = [&perCamera](const Place &place) {
        return std::as_const(perCamera)[place.list][place.index].orderKey;
    };
    std::stable_sort(places.begin(), places.end(), [&orderKey](const Place &a, const Place &b) {
        return orderKey(a) > orderKey(b);
    });
    // Cutting after the sort keeps the newest entries. A limit of zero or less means no cap.
    if (limit > 0 && static_cast<size_t>(limit) < places.size())
        places.resize(static_cast<size_t>(limit));
    QList<ReviewItem> out;
    out.reserve(static_cast<qsizetype>(places.size()));
    // Each place names a different element, so none is moved from twice. The moves must follow the
    // sort, whose comparison still reads the keys through perCamera.
    for (const Place &place : places)
        out << std::move(perCamera[place.list][place.index]);
    return out;
}

// The range includes its start and excludes its end, so an item exactly at midnight belongs to the
// new day only. An item without a start is refused, since its key of 0 is no real time.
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

// One matching label is enough. Both sides are in lower case and whole labels are compared, so
// "car" does not match "carton".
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

// The Events and Motion tabs go by the source alone, whatever type was inferred. Alerts and
// Detections need a review item of that exact type, so a review item inferred as Events or Motion
// appears in no tab.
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

// The result points into items: changing or destroying that list invalidates the pointers. Use
// itemsForTab where copies are needed.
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

// Items in a bucket keep the order they were given in, so the input must be newest first for the
// buckets to be so. Items without a start are left out.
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
    // Counts down so the latest hour comes first, and skips empty hours. Buckets go by clock hour,
    // so when clocks go back the two 1:00 hours share one group.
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

// Groups by the instant the local hour starts, which keeps equal clock hours of different days or
// of a clock change apart. Each camera in an hour is shown by its newest item: three segments from
// one camera and two from another give cameraCount 2, totalSegments 5 and two items with counts 3
// and 2.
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
            // The list has at least one element, because a camera's entry is created only when an
            // item is appended to it.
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
        // The sort before this makes the cut drop the oldest tiles. cameraCount and totalSegments
        // still include the cameras cut here.
        if (group.items.size() > kMaxMotionTiles)
            group.items.resize(kMaxMotionTiles);
        out << group;
    }
    // The map iterates from the oldest hour up, so the groups have to be turned round to newest
    // first.
    std::stable_sort(out.begin(), out.end(), [](const MotionHourGroup &a, const MotionHourGroup &b) {
        return a.hour > b.hour;
    });
    return out;
}

// Returns 24 counts indexed by local clock hour, with zeros for quiet hours. Items of the same
// hour on different days add up in one count.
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

// Gives local time on a twelve-hour clock with an unpadded hour: 13:05:09 becomes "1:05:09 PM" and
// 00:00:05 becomes "12:00:05 AM". Without a start the text is empty.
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

// Uses the 24-hour clock with two digits, such as "09:05", unlike the item times and hour headers
// above.
QString fmtTime(const QTime &time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString dayText(const QDate &day)
{
    // The locale is fixed, so month names stay English whatever the system language is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("MMM d, yyyy"));
}
} // namespace ReviewRules
