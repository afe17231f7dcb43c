/*
 * Reads event objects from the server's JSON, filters and orders them for display, and builds the
 * matching query, display texts and cover addresses. Field readers accept several spellings and
 * types and answer with an empty string or no value when a field is unusable. Filtering is split:
 * query() narrows what the server returns and passes() checks the rest locally, so both must be
 * given the same filters. shownEvents() ties this together, from the response body to the sorted
 * list.
 */
#include "exploreevents.h"

#include "pathsegment.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ExploreEvents
{
namespace
{
    // Text fields must be JSON strings: a number gives an empty string, so an event with a numeric
    // id is left out of shownEvents().
    QString trimmedText(const QJsonValue &value)
    {
        return value.isString() ? value.toString().trimmed() : QString();
    }

    /// The value under `key`, or under `alternative` when the first is absent or null.
    QJsonValue either(const QJsonObject &event, QLatin1StringView key, QLatin1StringView alternative)
    {
        const QJsonValue first = event.value(key);
        // Absence is judged by undefined or null alone, so a first value of false, 0 or "" still
        // wins over the alternative.
        return first.isUndefined() || first.isNull() ? event.value(alternative) : first;
    }

    /// The value under `key`, or under the same key of `data` when absent or null there.
    QJsonValue withData(const QJsonObject &event, QLatin1StringView key)
    {
        QJsonValue first = event.value(key);
        if (!first.isUndefined() && !first.isNull())
            return first;
        const QJsonValue data = event.value(QLatin1StringView("data"));
        return data.isObject() ? data.toObject().value(key) : QJsonValue();
    }

    // Accepts numbers and numeric strings: " 12.5 " gives 12.5, while "abc" and "nan" give no
    // value.
    std::optional<double> number(const QJsonValue &value)
    {
        if (value.isDouble())
            return value.toDouble();
        if (value.isString()) {
            bool ok = false;
            const double parsed = value.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(parsed))
                return parsed;
        }
        return std::nullopt;
    }

    // Unlike number(), this refuses numeric strings. Fractions are kept to the nearest
    // millisecond: 1700000000.1234 becomes 1700000000123.
    std::optional<qint64> secondsToMs(const QJsonValue &value)
    {
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return std::nullopt;
        return std::llround(value.toDouble() * 1000.0);
    }

    std::optional<QDateTime> secondsToTime(const QJsonValue &value)
    {
        const auto ms = secondsToMs(value);
        return ms ? std::optional(QDateTime::fromMSecsSinceEpoch(*ms)) : std::nullopt;
    }

    // Plain milliseconds: a QDateTime in local time asks the C library for the time zone, which
    // reads the zone's file on every call.
    std::optional<qint64> startMsOf(const QJsonObject &event)
    {
        return secondsToMs(either(event, QLatin1StringView("start_time"), QLatin1StringView("start")));
    }

    qint64 startMs(const QJsonObject &event)
    {
        // An event without a usable start counts as 0 and so sorts behind those with present-day
        // times.
        return startMsOf(event).value_or(0);
    }
} // namespace

QString id(const QJsonObject &event)
{
    return trimmedText(event.value(QLatin1StringView("id")));
}

QString camera(const QJsonObject &event)
{
    return trimmedText(event.value(QLatin1StringView("camera")));
}

QString label(const QJsonObject &event)
{
    return trimmedText(event.value(QLatin1StringView("label")));
}

std::optional<QDateTime> startTime(const QJsonObject &event)
{
    return secondsToTime(either(event, QLatin1StringView("start_time"), QLatin1StringView("start")));
}

std::optional<QDateTime> endTime(const QJsonObject &event)
{
    return secondsToTime(either(event, QLatin1StringView("end_time"), QLatin1StringView("end")));
}

// A stated duration wins over the times. Failing that, a start of 100.5 and an end of 112.25 give
// 11750. An event still running, with a null end, has no duration, and neither has one whose end
// is not after its start.
std::optional<qint64> durationMs(const QJsonObject &event)
{
    if (const auto seconds = number(withData(event, QLatin1StringView("duration"))))
        return std::llround(*seconds * 1000.0);
    const auto start = startMsOf(event);
    const auto end = secondsToMs(either(event, QLatin1StringView("end_time"), QLatin1StringView("end")));
    if (start && end && *end > *start)
        return *end - *start;
    return std::nullopt;
}

std::optional<double> score(const QJsonObject &event)
{
    return number(withData(event, QLatin1StringView("score")));
}

QString subLabel(const QJsonObject &event)
{
    // The server may send [name, score] here.
    const auto read = [](const QJsonValue &value) {
        // ["Bob", 0.93] gives "Bob". An empty array falls through to trimmedText() and gives an
        // empty string.
        if (value.isArray() && !value.toArray().isEmpty())
            return trimmedText(value.toArray().first());
        return trimmedText(value);
    };
    QString own = read(event.value(QLatin1StringView("sub_label")));
    // Blank text also falls back to `data` here, which is why withData() is not used: it would
    // stop at any value that is not null.
    if (!own.isEmpty())
        return own;
    const QJsonValue data = event.value(QLatin1StringView("data"));
    return data.isObject() ? read(data.toObject().value(QLatin1StringView("sub_label"))) : QString();
}

bool hasClip(const QJsonObject &event)
{
    QJsonValue value = either(event, QLatin1StringView("has_clip"), QLatin1StringView("hasClip"));
    // With no flag under either key, a `clip_path` that is not null counts as having a clip.
    if (value.isUndefined() || value.isNull()) {
        const QJsonValue path = event.value(QLatin1StringView("clip_path"));
        return !path.isUndefined() && !path.isNull();
    }
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString();
        // "TRUE" and "1" count as true; other strings, such as "yes", count as false.
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
    }
    return false;
}

QList<QPair<QString, QString>> query(const Filters &filters)
{
    QList<QPair<QString, QString>> out { { QStringLiteral("limit"), QString::number(kLimit) } };
    if (filters.day) {
        // Both bounds are local midnights. Adding a calendar day rather than 86400 seconds keeps
        // the range right on days of 23 or 25 hours, when the clocks change.
        const qint64 after = filters.day->startOfDay().toSecsSinceEpoch();
        const qint64 before = filters.day->addDays(1).startOfDay().toSecsSinceEpoch();
        out.append({ QStringLiteral("after"), QString::number(after) });
        out.append({ QStringLiteral("before"), QString::number(before) });
    }
    // The query names a camera only when exactly one is chosen. For two or more, the server
    // returns events of all cameras and passes() sorts them out.
    if (filters.cameras.size() == 1)
        out.append({ QStringLiteral("camera"), *filters.cameras.cbegin() });
    if (!filters.label.trimmed().isEmpty())
        out.append({ QStringLiteral("label"), filters.label.trimmed() });
    return out;
}

bool passes(const Filters &filters, const QJsonObject &event)
{
    // A single camera is not checked again, since query() has already asked for it; an empty set
    // lets every camera through.
    if (filters.cameras.size() >= 2 && !filters.cameras.contains(camera(event)))
        return false;
    if (!filters.label.isEmpty() && label(event) != filters.label)
        return false;
    // The day is compared in local time, matching the bounds in query(). An event without a start
    // cannot be placed on a day and is dropped.
    if (filters.day) {
        const auto start = startTime(event);
        if (!start || start->date() != *filters.day)
            return false;
    }
    return true;
}

// Turns the response into the list to show, newest first. A body that is not an array gives an
// empty list, and entries that are not objects or have no id are skipped.
QList<Shown> shownEvents(const Filters &filters, const QJsonValue &body)
{
    // The start is kept beside each event so that sorting does not read the JSON again at every
    // comparison.
    struct Keyed {
        qint64 start;
        Shown shown;
    };
    std::vector<Keyed> kept;
    QSet<QString> seen;
    const QJsonArray list = body.toArray();
    kept.reserve(static_cast<size_t>(list.size()));
    seen.reserve(list.size());
    for (const QJsonValue value : list) {
        if (!value.isObject())
            continue;
        QJsonObject event = value.toObject();
        QString key = id(event);
        if (key.isEmpty() || seen.contains(key))
            continue;
        // The id is marked before filtering, so the first entry with an id decides: a later
        // duplicate is ignored even if the first one did not pass.
        seen.insert(key);
        if (passes(filters, event)) {
            const qint64 start = startMs(event);
            kept.push_back({ start, { std::move(key), std::move(event) } });
        }
    }
    // The stable sort leaves events with equal starts in the order the server sent them.
    std::stable_sort(kept.begin(), kept.end(), [](const Keyed &a, const Keyed &b) {
        return a.start > b.start;
    });
    QList<Shown> out;
    out.reserve(static_cast<qsizetype>(kept.size()));
    for (Keyed &k : kept)
        out.append(std::move(k.shown));
    return out;
}

// Shows the largest whole unit and drops the rest: 59999 ms gives "59s", 150000 gives "2m" and
// 5400000 gives "1h". Hours are the last step, so 25 hours read "25h".
QString durationText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    return QStringLiteral("%1h").arg(minutes / 60);
}

QString timeText(const std::optional<QDateTime> &time, const QString &dash)
{
    return time ? time->toString(QStringLiteral("HH:mm")) : dash;
}

QString dayText(const std::optional<QDate> &day)
{
    return day ? day->toString(QStringLiteral("MM/dd")) : QStringLiteral("—");
}

QStringList cleanNames(const QStringList &names)
{
    QStringList out;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    }
    // The order is by character code, so capitals come before lower-case letters.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList enabledCameras(const QJsonObject &config)
{
    const QJsonObject cameras = config.value(QStringLiteral("cameras")).toObject();
    QStringList names;
    for (auto it = cameras.begin(); it != cameras.end(); ++it) {
        const QJsonValue enabled = it.value().toObject().value(QStringLiteral("enabled"));
        // Only an explicit false leaves a camera out; one whose `enabled` is missing or not a
        // boolean is listed.
        if (enabled.isBool() && !enabled.toBool())
            continue;
        names.append(it.key());
    }
    return cleanNames(names);
}

QString absoluteUrl(const QString &base, const QString &path)
{
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    QString root = base;
    // Joining gives a single slash whether the base ends in one, the path starts with one, both do
    // or neither does.
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return path.startsWith(QLatin1Char('/')) ? root + path : root + QLatin1Char('/') + path;
}

// Lists the addresses to try for a cover, in order: the event's own thumbnails first, then camera
// snapshots from its start. An event with a usable id, camera and start gives five; one lacking
// all of them gives an empty list.
QStringList coverCandidates(const QString &base, const QJsonObject &event)
{
    QStringList paths;
    const QJsonValue idValue = event.value(QLatin1StringView("id"));
    const QString eventId = idValue.isDouble() ? QString::number(idValue.toDouble()) : trimmedText(idValue);
    // An id that cannot be encoded as a path segment adds no thumbnail address, but the snapshots
    // may still follow.
    if (const auto segment = PathSegment::encode(eventId)) {
        for (const char *ext : { "jpg", "png", "webp" })
            paths << QStringLiteral("/api/events/%1/thumbnail.%2").arg(*segment, QLatin1String(ext));
    }
    const QJsonValue start = either(event, QLatin1StringView("start_time"), QLatin1StringView("start"));
    if (const auto segment = PathSegment::encode(camera(event));
        segment && start.isDouble() && std::isfinite(start.toDouble())) {
        // The timestamp is in whole seconds, rounded down: 1700000000.9 gives 1700000000.
        const auto t = static_cast<qint64>(std::floor(start.toDouble()));
        // One arg() call: a chained one would take the "%2" of an encoded "/" for its placeholder.
        paths << QStringLiteral("/api/%1/snapshot.jpg?timestamp=%2").arg(*segment, QString::number(t))
              << QStringLiteral("/api/%1/snapshot?timestamp=%2").arg(*segment, QString::number(t));
    }
    QStringList out;
    for (const QString &path : std::as_const(paths)) {
        const QString url = absoluteUrl(base, path);
        if (!out.contains(url))
            out << url;
    }
    return out;
}
} // namespace ExploreEvents
