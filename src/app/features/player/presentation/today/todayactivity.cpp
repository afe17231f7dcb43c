/*
 * Turns the server's answers about a camera's day into lists sorted newest first, and a single
 * item into the addresses its picture may be loaded from. Field names differ between answers, so
 * numberOf() and textOf() take several keys in order of preference. thumbCandidates() gathers
 * addresses from the helpers and removes duplicates at the end. The functions keep no state; a
 * time of 0 stands for a missing one.
 */
#include "todayactivity.h"

#include "hostroot.h"
#include "mediapaths.h"
#include "pathsegment.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace TodayActivity
{
namespace
{
    // Items without a readable time count as 0 and go to the end; equal times keep the order they
    // came in, as the sort is stable.
    void sortNewestFirst(QJsonArray &items, std::initializer_list<const char *> keys)
    {
        QList<QJsonValue> list(items.begin(), items.end());
        std::stable_sort(list.begin(), list.end(), [&keys](const QJsonValue &a, const QJsonValue &b) {
            return numberOf(a.toObject(), keys) > numberOf(b.toObject(), keys);
        });
        items = QJsonArray();
        for (const QJsonValue &v : std::as_const(list))
            items.append(v);
    }

    // The first occurrence keeps its place, which matters because both roots and addresses are
    // listed in order of preference.
    void appendUnique(QStringList &list, const QString &value)
    {
        const QString v = value.trimmed();
        if (!v.isEmpty() && !list.contains(v))
            list.append(v);
    }

    // Takes one address per path, on the first root, where absUrls() alone would give one per
    // root.
    void addPathLike(QStringList &list, const QJsonObject &object, const QStringList &roots)
    {
        for (const QString &path : MediaPaths::picturePathsOf(object)) {
            const QStringList urls = absUrls(path, roots);
            if (!urls.isEmpty())
                list.append(urls.first());
        }
    }

    // A start of 100.7 asks for the frames at 100.7, 100.9, 101.2 and the whole second 100, then
    // for the camera's latest picture, which is not tied to the item's time and so comes last.
    // Without a usable camera name or a positive start nothing is added.
    void addRecordingFrames(QStringList &list, const QJsonObject &item, const QStringList &roots)
    {
        const auto camera = PathSegment::encode(textOf(item, { "camera" }).trimmed());
        const double t = startTimeOf(item);
        if (!camera || t <= 0)
            return;
        const QString base = QStringLiteral("/api/") + *camera;
        for (const QString &time : { MediaPaths::secondsText(t),
                 MediaPaths::secondsText(t + 0.2),
                 MediaPaths::secondsText(t + 0.5),
                 QString::number(static_cast<qint64>(std::floor(t))) })
            list += absUrls(base + QStringLiteral("/recordings/") + time + QStringLiteral("/snapshot.jpg"), roots);
        list += absUrls(base + QStringLiteral("/latest.jpg"), roots);
        list += absUrls(base + QStringLiteral("/latest.webp"), roots);
    }
} // namespace

QString ymd(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Reads a number from text as well: " 12.5 " gives 12.5, while "abc", null or an object gives 0.
double numValue(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

// The first key that exists decides, even if its value cannot be read: null under start_time with
// 50 under start gives 0, not 50.
double numberOf(const QJsonObject &item, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto it = item.constFind(QLatin1String(key));
        if (it != item.constEnd())
            return numValue(*it);
    }
    return 0;
}

// The day is that of the device's time zone, whatever zone `now` carries.
qint64 midnightSeconds(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date(), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
}

// An event starting exactly at midnight is kept; one that began before and runs on past it is not.
// Entries that are not objects, or have no start, are dropped.
QJsonArray todayEvents(const QJsonArray &answer, qint64 midnight)
{
    QJsonArray out;
    for (const auto &v : answer) {
        if (!v.isObject())
            continue;
        const double start = numberOf(v.toObject(), { "start_time", "startTime", "start" });
        if (start > 0 && start >= static_cast<double>(midnight))
            out.append(v);
    }
    sortNewestFirst(out, { "start_time", "startTime", "start" });
    return out;
}

QList<QPair<QString, QString>> reviewQuery(const QString &camera, const QString &severity, const QDateTime &now)
{
    const qint64 midnight = midnightSeconds(now);
    const qint64 nowSecs = now.toSecsSinceEpoch();
    // Keeps `before` above `after` when the clock stands at midnight: with both at 1000 it becomes
    // 1002, while a clock at 1001 gives 1001.
    const qint64 before = nowSecs > midnight ? nowSecs : midnight + 2;
    return {
        { QStringLiteral("cameras"), camera },
        { QStringLiteral("camera"), camera },
        { QStringLiteral("after"), QString::number(midnight) },
        { QStringLiteral("before"), QString::number(before) },
        { QStringLiteral("severity"), severity },
        { QStringLiteral("limit"), QStringLiteral("200") },
    };
}

// Accepts a bare array or an object holding one under items or review, in that order; any other
// body gives an empty list.
QJsonArray reviewItems(const QJsonValue &body)
{
    QJsonArray list;
    if (body.isArray())
        list = body.toArray();
    else if (body.isObject() && body.toObject().value(QLatin1String("items")).isArray())
        list = body.toObject().value(QLatin1String("items")).toArray();
    else if (body.isObject() && body.toObject().value(QLatin1String("review")).isArray())
        list = body.toObject().value(QLatin1String("review")).toArray();
    sortNewestFirst(list, { "start_time", "start" });
    return list;
}

// Gives motion entries the camera, label and start fields that the shared readers look for. The
// camera comes from the caller and replaces one in the entry. start and end take the values of
// start_time and end_time when those exist; the originals stay.
QJsonArray motionItems(const QJsonValue &body, const QString &camera)
{
    QJsonArray out;
    if (!body.isArray())
        return out;
    for (const auto &v : body.toArray()) {
        if (!v.isObject())
            continue;
        QJsonObject item = v.toObject();
        const QJsonValue start = item.contains(QLatin1String("start_time")) ? item.value(QLatin1String("start_time"))
                                                                            : item.value(QLatin1String("start"));
        const QJsonValue end = item.contains(QLatin1String("end_time")) ? item.value(QLatin1String("end_time"))
                                                                        : item.value(QLatin1String("end"));
        item.insert(QStringLiteral("_source"), QStringLiteral("motion"));
        item.insert(QStringLiteral("camera"), camera);
        item.insert(QStringLiteral("label"), QStringLiteral("motion"));
        item.insert(QStringLiteral("type"), QStringLiteral("motion"));
        if (start.isUndefined())
            item.remove(QStringLiteral("start"));
        else
            item.insert(QStringLiteral("start"), start);
        if (end.isUndefined())
            item.remove(QStringLiteral("end"));
        else
            item.insert(QStringLiteral("end"), end);
        out.append(item);
    }
    sortNewestFirst(out, { "start_time", "start" });
    return out;
}

// The roots given by the context come first. The event address is built for id 0 only to read its
// root; nothing is loaded from it here.
QStringList resolvedHostRoots(const ThumbContext &context)
{
    QStringList sources = context.hostRoots;
    if (context.eventSnapshotUrlFor)
        sources.append(context.eventSnapshotUrlFor(QStringLiteral("0")));
    QStringList roots;
    for (const QString &source : std::as_const(sources))
        appendUnique(roots, hostRootOf(source));
    return roots;
}

// An absolute address is returned alone and needs no root. A relative path gives one address per
// root, with a slash put between if it lacks one, and nothing when there are no roots.
QStringList absUrls(const QString &path, const QStringList &roots)
{
    if (path.startsWith(u"http://") || path.startsWith(u"https://"))
        return { path };
    QStringList out;
    for (const QString &root : roots)
        out.append(path.startsWith(u'/') ? root + path : root + u'/' + path);
    return out;
}

// Order carries meaning: for events and reviews, addresses made from the item's own id or paths
// come before frames picked from the recording by time. A source whose input is missing is
// skipped, and the later ones still add theirs.
QStringList thumbCandidates(const QJsonObject &item, Kind kind, const ThumbContext &context)
{
    const QStringList roots = resolvedHostRoots(context);
    const QString id = eventIdOf(item);
    const QString camera = textOf(item, { "camera" }).trimmed();
    QStringList list;
    switch (kind) {
    case Kind::Events:
        if (const auto segment = PathSegment::encode(id)) {
            for (const char *name : { "thumbnail.jpg", "thumbnail.jpeg", "thumbnail.webp", "snapshot.jpg" })
                list += absUrls(QStringLiteral("/api/events/%1/%2").arg(*segment, QLatin1String(name)), roots);
            if (context.eventSnapshotUrlFor)
                list.append(context.eventSnapshotUrlFor(id));
        }
        addPathLike(list, item, roots);
        addRecordingFrames(list, item, roots);
        break;
    case Kind::Alerts:
    case Kind::Detections: {
        QString thumbPath = textOf(item, { "thumb_path" }).trimmed();
        if (!thumbPath.isEmpty() && !roots.isEmpty()) {
            const QString prefix = QStringLiteral("/media/frigate/clips/");
            const qsizetype at = thumbPath.indexOf(prefix);
            // A path on the server's disk becomes one below its web root:
            // /media/frigate/clips/review/a.webp turns into /clips/review/a.webp.
            if (at >= 0)
                thumbPath.replace(at, prefix.size(), QStringLiteral("/clips/"));
            if (!thumbPath.startsWith(u'/'))
                thumbPath.prepend(u'/');
            list.append(roots.first() + thumbPath);
        }
        if (const auto segment = PathSegment::encode(id); segment && !camera.isEmpty()) {
            for (const char *ext : { "webp", "jpg", "png" }) {
                const auto file =
                    PathSegment::encode(QStringLiteral("thumb-%1-%2.%3").arg(camera, id, QLatin1String(ext)));
                list += absUrls(QStringLiteral("/clips/review/") + file.value_or(QString()), roots);
            }
            for (const char *name :
                { "thumbnail", "thumb", "thumbnail.jpg", "thumb.jpg", "thumbnail.webp", "thumb.webp" })
                list += absUrls(QStringLiteral("/api/review/%1/%2").arg(*segment, QLatin1String(name)), roots);
        }
        addPathLike(list, item, roots);
        if (item.value(QLatin1String("data")).isObject())
            addPathLike(list, item.value(QLatin1String("data")).toObject(), roots);
        addRecordingFrames(list, item, roots);
        break;
    }
    case Kind::Motion: {
        const double t = startTimeOf(item);
        if (!camera.isEmpty() && t > 0 && context.recordingSnapshotUrlFor) {
            if (const QString url = context.recordingSnapshotUrlFor(camera, t); !url.isEmpty())
                list.append(url);
        }
        addRecordingFrames(list, item, roots);
        break;
    }
    }
    QStringList unique;
    for (const QString &url : std::as_const(list))
        appendUnique(unique, url);
    return unique;
}

// Null, arrays and objects are passed over for the next key, but an empty string is taken as the
// answer. A number 12.0 gives "12" and 12.5 gives "12.5".
QString textOf(const QJsonObject &item, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue v = item.value(QLatin1String(key));
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

QString eventIdOf(const QJsonObject &item)
{
    return textOf(item, { "id", "event_id" });
}

// Label car, sub label [van, 0.9] and objects [car, dog] give car, van, dog: the score is dropped,
// a repeat keeps its first place, and an empty array adds nothing.
QStringList labelsOf(const QJsonObject &item)
{
    QStringList out;
    // A sub label may come as its name and a score.
    const auto add = [&out](const QJsonValue &value) {
        const QJsonValue name = value.isArray() ? value.toArray().first() : value;
        const QString text = name.isString() ? name.toString().trimmed() : QString();
        if (!text.isEmpty() && !out.contains(text))
            out << text;
    };
    const auto addList = [&add](const QJsonValue &value) {
        if (!value.isArray())
            return add(value);
        for (const auto &element : value.toArray())
            add(element);
    };
    add(item.value(QLatin1String("label")));
    add(item.value(QLatin1String("sub_label")));
    add(item.value(QLatin1String("subLabel")));
    const QJsonObject data = item.value(QLatin1String("data")).toObject();
    addList(data.value(QLatin1String("objects")));
    addList(data.value(QLatin1String("sub_labels")));
    return out;
}

// A result of 0 means no usable start, which is why callers go on only with a value above 0.
double startTimeOf(const QJsonObject &item)
{
    return numberOf(item, { "start_time", "startTime", "start" });
}
} // namespace TodayActivity
