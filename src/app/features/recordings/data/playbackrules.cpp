/*
 * Decodes the server's JSON into hour rows and event lists, and works out the ranges to play and
 * the fractions that place both on a timeline. JSON numbers pass through wholeNumber or
 * decimalNumber, where an unreadable one becomes an empty optional that the caller skips or
 * replaces. Day bounds come from dayStart and nextDayStart, and the cursor and tick functions take
 * a day's length from them. Nothing here keeps state: results depend on the arguments and the
 * local time zone.
 */
#include "playbackrules.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace PlaybackRules
{

// Rounds down on both sides of 1970, where plain division would round negative times up: -1500 ms
// gives -((1500 + 999) / 1000) = -2, and 1500 ms gives 1.
qint64 epochSec(const QDateTime &t)
{
    const qint64 ms = t.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isBool())
        return std::nullopt;
    else
        return std::nullopt;
    bool ok = false;
    // The text must be whole: " 42 " gives 42, while "42.5" and numbers beyond 64 bits give
    // nothing.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> decimalNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::optional<double>(value.toDouble()) : std::nullopt;
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    // The texts "nan" and "inf" convert without an error, so a good conversion still needs the
    // finite check.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

namespace
{
    // Takes the first key whose value is neither missing nor null, so a null "start_time" still
    // lets "start" be used. With none present the result is undefined, which wholeNumber turns
    // into nothing.
    QJsonValue firstPresent(const QJsonObject &o, std::initializer_list<const char *> keys)
    {
        for (const char *key : keys) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (!v.isNull() && !v.isUndefined())
                return v;
        }
        return QJsonValue(QJsonValue::Undefined);
    }

    // 17 significant digits keep different doubles apart, so two numeric ids do not merge by
    // rounding. An event without a usable id gives an empty text, and mergeChunks leaves it out.
    QString idOf(const QJsonObject &event)
    {
        const QJsonValue id = event.value(QStringLiteral("id"));
        if (id.isString())
            return id.toString();
        if (id.isDouble())
            return QString::number(id.toDouble(), 'g', 17);
        return {};
    }

    QDateTime clampTo(const QDateTime &t, const QDateTime &limit)
    {
        return t > limit ? limit : t;
    }
} // namespace

QList<HourItem> hoursFromRecordings(const QJsonArray &answer)
{
    // Keyed by the epoch second at which the local hour starts. QMap walks its keys in ascending
    // order, so the rows need no sort of their own.
    QMap<qint64, QList<QPair<qint64, qint64>>> groups;
    for (const QJsonValue &element : answer) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        const auto start = wholeNumber(firstPresent(o, { "start_time", "start", "start_ts" }));
        const auto end = wholeNumber(firstPresent(o, { "end_time", "end", "end_ts" }));
        if (!start || !end)
            continue;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(*start);
        const QDateTime hour(local.date(), QTime(local.time().hour(), 0));
        groups[epochSec(hour)].append({ *start, *end });
    }
    QList<HourItem> out;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        auto pairs = it.value();
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        // The row runs from the earliest start to the end of the segment that starts last:
        // 10:05-10:10 and 10:40-10:50 give 10:05-10:50 with a count of 2.
        out.append(HourItem { QDateTime::fromSecsSinceEpoch(it.key()),
            pairs.first().first,
            pairs.last().second,
            static_cast<int>(pairs.size()) });
    }
    return out;
}

// A missing body, or an object without an "events" list, gives an empty list. JSON null, text or a
// bare number gives no value, which readEvents reports as a failure.
std::optional<QList<QJsonObject>> eventsFromBody(const QJsonValue &body)
{
    QJsonArray list;
    if (body.isArray())
        list = body.toArray();
    else if (body.isObject())
        list = body.toObject().value(QStringLiteral("events")).toArray();
    else if (!body.isUndefined())
        return std::nullopt; // a text answer (an HTML page, garbage) is no list of events
    QList<QJsonObject> out;
    for (const QJsonValue &v : std::as_const(list)) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

QList<QJsonObject> mergeChunks(const QList<QJsonObject> &collected)
{
    QList<QJsonObject> out;
    // Index in `out` by id. The indexes hold because `out` only grows during the loop; the sort
    // moves events after the last lookup.
    QHash<QString, qsizetype> at;
    for (const QJsonObject &e : collected) {
        const QString id = idOf(e);
        if (id.isEmpty())
            continue;
        if (const auto it = at.constFind(id); it != at.constEnd()) {
            out[*it] = e;
        } else {
            at.insert(id, out.size());
            out.append(e);
        }
    }
    // An event without a readable start counts as 0 and goes last. Sorting comes before the cut,
    // so the cut drops the oldest events.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return decimalNumber(a.value(QStringLiteral("start_time"))).value_or(0)
            > decimalNumber(b.value(QStringLiteral("start_time"))).value_or(0);
    });
    if (out.size() > kMaxEvents)
        out.resize(kMaxEvents);
    return out;
}

bool isTimeoutText(const QString &text)
{
    const QString t = text.toLower();
    return t.contains(QLatin1String("timeout")) || t.contains(QLatin1String("timed out"))
        || t.contains(QLatin1String("aborted"));
}

// Steps of kChunkSeconds with a shorter last one: 0 to 4000 gives 0-1800, 1800-3600 and 3600-4000.
// Neighbours share a bound, so an event may come back twice and mergeChunks has to join the
// results. An empty or reversed range gives no chunks.
QList<QPair<qint64, qint64>> chunks(qint64 start, qint64 end)
{
    QList<QPair<qint64, qint64>> out;
    for (qint64 p = start; p < end;) {
        const qint64 c = std::min(p + kChunkSeconds, end);
        out.append({ p, c });
        p = c;
    }
    return out;
}

// Both sources are listed in either order, so the second is the fallback. In Auto, 3600 seconds
// still puts the clip first and 3601 puts the preview first.
QList<Candidate> candidateOrder(SourceMode mode, qint64 lengthSeconds)
{
    const bool clipFirst =
        mode == SourceMode::Recordings || (mode == SourceMode::Auto && lengthSeconds <= kAutoClipMaxSeconds);
    return clipFirst ? QList<Candidate> { Candidate::Clip, Candidate::Preview }
                     : QList<Candidate> { Candidate::Preview, Candidate::Clip };
}

QDateTime dayStart(const QDateTime &t)
{
    return QDateTime(t.toLocalTime().date(), QTime(0, 0));
}

// Steps by a calendar day, not by 86400 seconds, which would miss midnight on a day with a clock
// change.
QDateTime nextDayStart(const QDateTime &start)
{
    return QDateTime(start.toLocalTime().date().addDays(1), QTime(0, 0));
}

Range yesterday(const QDateTime &now)
{
    const QDate y = now.toLocalTime().date().addDays(-1);
    return { QDateTime(y, QTime(0, 0)), QDateTime(y, QTime(23, 59, 59)) };
}

// A day after today would end before it starts, so the caller has to cap the day first, as jumpDay
// does.
Range fullDay(const QDateTime &day, const QDateTime &now)
{
    const QDateTime start = dayStart(day);
    return { start, clampTo(nextDayStart(start), now) };
}

// Near midnight the range slides instead of shrinking: with 600 seconds, a cursor at 00:02 gives
// 00:00-00:10 and one at 23:58 gives 23:50-24:00.
Range cursorPlayback(const QDateTime &cursor, int windowSeconds, const QDateTime &now)
{
    const qint64 half = std::llround(windowSeconds / 2.0);
    const QDateTime d = dayStart(cursor);
    const QDateTime dayEnd = nextDayStart(d);
    QDateTime start = cursor.addSecs(-half);
    QDateTime end = cursor.addSecs(half);
    if (start < d) {
        start = d;
        end = d.addSecs(windowSeconds);
    }
    if (end > dayEnd) {
        end = dayEnd;
        start = std::max(dayEnd.addSecs(-windowSeconds), d);
    }
    // Now only cuts the end and leaves the start: 600 seconds around a cursor at 12:00, with now
    // also 12:00, gives 11:55-12:00.
    end = clampTo(end, now);
    if (end <= start)
        end = clampTo(start.addSecs(60), now);
    return { start, end };
}

Range detailWindow(const QDateTime &cursor, int zoomSeconds, const QDateTime &now)
{
    const QDateTime d = dayStart(cursor);
    const QDateTime dayEnd = nextDayStart(d);
    QDateTime start = cursor.addSecs(-(zoomSeconds / 2));
    QDateTime end = start.addSecs(zoomSeconds);
    if (start < d) {
        start = d;
        end = d.addSecs(zoomSeconds);
    }
    if (end > dayEnd) {
        end = dayEnd;
        start = std::max(end.addSecs(-zoomSeconds), d);
    }
    // Unlike cursorPlayback, the window slides back from now to keep its length: 7200 seconds
    // around 10:00, with now at 10:30, gives 08:30-10:30. It gets shorter only when the day is
    // younger than the zoom.
    if (d == dayStart(now) && end > now) {
        end = now;
        start = std::max(now.addSecs(-zoomSeconds), d);
    }
    return { start, end };
}

QDateTime cursorForDayFraction(const QDateTime &start, double f, const QDateTime &now)
{
    const qint64 length = start.secsTo(nextDayStart(start));
    // The fraction is of the day's real length: 0.5 is 43200 seconds in on a 24-hour day and 45000
    // on a 25-hour day.
    const qint64 seconds = std::clamp<qint64>(std::llround(std::clamp(f, 0.0, 1.0) * length), 0, length);
    return clampTo(start.addSecs(seconds), now);
}

std::optional<QDateTime> cursorForWindowFraction(const Range &window, double f, const QDateTime &now)
{
    const qint64 length = window.start.msecsTo(window.end);
    if (length <= 0)
        return std::nullopt;
    return clampTo(window.start.addMSecs(std::llround(std::clamp(f, 0.0, 1.0) * length)), now);
}

double fractionIn(const Range &window, const QDateTime &t)
{
    const qint64 length = window.start.msecsTo(window.end);
    // An empty or reversed window answers 0 and so avoids dividing by zero.
    if (length <= 0)
        return 0;
    return std::clamp(static_cast<double>(window.start.msecsTo(t)) / length, 0.0, 1.0);
}

QList<Segment> segments(const QList<HourItem> &hours, const Range &window)
{
    QList<Segment> out;
    const double length = static_cast<double>(window.start.msecsTo(window.end));
    if (length < 1)
        return out;
    for (const HourItem &h : hours) {
        QDateTime s = QDateTime::fromSecsSinceEpoch(h.start);
        QDateTime e = QDateTime::fromSecsSinceEpoch(h.end);
        // Rows wholly outside are skipped before the cut. The check after the cut drops those left
        // without width, such as a row that ends just where the window starts.
        if (e < window.start || s >= window.end)
            continue;
        s = std::max(s, window.start);
        e = std::min(e, window.end);
        if (s >= e)
            continue;
        out.append({ std::clamp(window.start.msecsTo(s) / length, 0.0, 1.0),
            std::clamp(window.start.msecsTo(e) / length, 0.0, 1.0) });
    }
    return out;
}

QList<double> markers(const QList<QJsonObject> &events, const Range &window)
{
    QList<double> out;
    const double length = static_cast<double>(window.start.msecsTo(window.end));
    if (length < 1)
        return out;
    for (const QJsonObject &e : events) {
        const auto start = decimalNumber(e.value(QStringLiteral("start_time")));
        if (!start)
            continue;
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(std::llround(*start * 1000.0));
        // The end is excluded, so an event at midnight is marked on the new day only.
        if (t >= window.start && t < window.end)
            out.append(window.start.msecsTo(t) / length);
    }
    return out;
}

QList<double> hourTicks(const QDateTime &start)
{
    QList<double> out;
    const qint64 length = start.secsTo(nextDayStart(start));
    if (length <= 0)
        return out;
    // Clock changes move the wall clock by whole hours here, so every local hour starts a whole
    // number of hours after midnight.
    for (qint64 s = 0; s <= length; s += 3600)
        out.append(static_cast<double>(s) / length);
    // Keeps a tick at the day's end even if its length is not a whole number of hours.
    if (out.last() < 1)
        out.append(1);
    return out;
}

// This is 0.5 on a 24-hour day, but 11/23, about 0.478, when an hour is skipped in the morning.
double noonFraction(const QDateTime &start)
{
    return fractionIn({ start, nextDayStart(start) }, QDateTime(start.toLocalTime().date(), QTime(12, 0)));
}

QString rangeLabel(const QDateTime &start, const QDateTime &end)
{
    // A full day ends at the next midnight, which is another date, so its label carries both
    // dates.
    const bool sameDate = start.date() == end.date();
    const QString pattern = sameDate ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd HH:mm");
    return start.toString(pattern) + QStringLiteral(" - ") + end.toString(pattern);
}

} // namespace PlaybackRules
