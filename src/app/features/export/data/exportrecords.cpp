/*
 * Reads the server's export records, which stay raw JSON objects, and derives from them what a
 * list shows and which addresses to try. parseList() unpacks the answer; the time and name helpers
 * feed both the labels and the sorting in filtered(). thumbCandidates() and playbackCandidates()
 * return addresses without duplicates, in the order they should be tried, since a record doesn't
 * tell for sure where its files are served. Nothing here keeps state between calls, and fields
 * that are missing or unreadable lead to empty values, 0 or nullopt.
 */
#include "exportrecords.h"

#include "frigateapiclient.h"
#include "jsonvalues.h"
#include "pathsegment.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace ExportRecords
{

QString text(const QJsonObject &record, const QString &key)
{
    return JsonValues::textForm(record.value(key));
}

// Takes a bare array or an object with an "exports" array; any other body gives an empty list.
// Entries that aren't objects are dropped, so [{"id":"a"}, 5] yields one record.
QList<QJsonObject> parseList(const QJsonValue &body)
{
    QJsonArray list;
    if (body.isArray())
        list = body.toArray();
    else if (body.isObject() && body.toObject().value(QStringLiteral("exports")).isArray())
        list = body.toObject().value(QStringLiteral("exports")).toArray();
    QList<QJsonObject> out;
    for (const auto &v : std::as_const(list)) {
        if (v.isObject())
            out << v.toObject();
    }
    return out;
}

qint64 epochSec(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Up to this bound a double still holds whole seconds exactly; casting NaN, infinity or a
        // value beyond the integer's range would be undefined.
        if (!std::isfinite(d) || std::abs(d) > 9.0e15)
            return 0;
        return static_cast<qint64>(d);
    }
    bool ok = false;
    // toLongLong() takes whole numbers only, so a text such as "12.5" gives 0.
    const qint64 v = JsonValues::textForm(value).toLongLong(&ok);
    return ok ? v : 0;
}

qint64 epochOf(const QJsonObject &record)
{
    for (const char *key : { "date", "start_time", "end_time" }) {
        const QJsonValue v = record.value(QLatin1String(key));
        // The first key present decides, even if its value is no time and gives 0; later keys
        // serve only when earlier ones are absent.
        if (!v.isUndefined())
            return epochSec(v);
    }
    return 0;
}

QString displayName(const QJsonObject &record, const QMap<QString, QString> &overrides)
{
    // An override made of spaces counts as none.
    QString local = overrides.value(text(record, QStringLiteral("id"))).trimmed();
    if (!local.isEmpty())
        return local;
    for (const char *key : { "name", "id" }) {
        const QJsonValue v = record.value(QLatin1String(key));
        // Null is passed over like a missing key, but an empty name is returned as it is.
        if (!v.isUndefined() && !v.isNull())
            return JsonValues::textForm(v);
    }
    return QStringLiteral("export");
}

std::optional<qint64> durationOf(const QJsonObject &record)
{
    const qint64 start = epochSec(record.value(QStringLiteral("start_time")));
    const qint64 end = epochSec(record.value(QStringLiteral("end_time")));
    // Both ends must be real times in the right order. Equal ends are valid and give 0, which
    // differs from nullopt for "unknown".
    if (start < 1 || end < 1 || end < start)
        return std::nullopt;
    return end - start;
}

// Expects a value of 0 or more, as durationOf() gives. 125 becomes "02:05" and 3725 "01:02:05";
// hours don't roll over into days, so 360000 is "100:00:00".
QString fmtDuration(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    const auto two = [](qint64 v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    return h < 1 ? two(m) + QLatin1Char(':') + two(s) : two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

QString fmtEpoch(const QJsonValue &value)
{
    const qint64 s = epochSec(value);
    // Beyond what the date type holds the value is not a time at all.
    if (s <= 0 || s > 253402300799LL)
        return {};
    // Shown in the computer's local time zone.
    return QDateTime::fromSecsSinceEpoch(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A range needs both ends; with only one, the record's "date" is shown instead, or nothing if that
// is no time either.
QString timeLine(const QJsonObject &record)
{
    const QString start = fmtEpoch(record.value(QStringLiteral("start_time")));
    const QString end = fmtEpoch(record.value(QStringLiteral("end_time")));
    if (!start.isEmpty() && !end.isEmpty())
        return start + QStringLiteral("  \u2192  ") + end;
    return fmtEpoch(record.value(QStringLiteral("date")));
}

QString metaLine(const QJsonObject &record, const QString &durationLabel)
{
    const auto d = durationOf(record);
    // Without a duration the label is left out too, so it never stands alone.
    return d ? durationLabel + QLatin1Char(' ') + fmtDuration(*d) : QString();
}

// Filters first and sorts what is left. An empty camera or a blank query lets every record
// through.
QList<QJsonObject> filtered(const QList<QJsonObject> &items,
    const QString &camera,
    const QString &query,
    SortMode sort,
    const QMap<QString, QString> &overrides)
{
    QList<QJsonObject> out;
    const QString q = query.trimmed().toLower();
    for (const QJsonObject &r : items) {
        if (!camera.isEmpty() && text(r, QStringLiteral("camera")) != camera)
            continue;
        // The query is matched against the record's own fields; the overrides take part only in
        // sorting by name.
        if (!q.isEmpty()) {
            // "video_path" wins whenever the key exists, even with an empty value.
            const QString video = r.contains(QStringLiteral("video_path")) ? text(r, QStringLiteral("video_path"))
                                                                           : text(r, QStringLiteral("video"));
            const bool hit = text(r, QStringLiteral("id")).toLower().contains(q)
                || text(r, QStringLiteral("name")).toLower().contains(q)
                || text(r, QStringLiteral("camera")).toLower().contains(q) || video.toLower().contains(q);
            if (!hit)
                continue;
        }
        out << r;
    }
    switch (sort) {
    case SortMode::Newest:
    case SortMode::Oldest: {
        const bool newest = sort == SortMode::Newest;
        // The sort is stable, so records of equal time keep the server's order. Records without a
        // time count as 0: last under Newest, first under Oldest. The comparison must stay strict,
        // as std::stable_sort requires; ">=" would break it.
        std::stable_sort(out.begin(), out.end(), [newest](const QJsonObject &a, const QJsonObject &b) {
            return newest ? epochOf(a) > epochOf(b) : epochOf(a) < epochOf(b);
        });
        break;
    }
    case SortMode::NameAsc:
    case SortMode::NameDesc: {
        const bool asc = sort == SortMode::NameAsc;
        std::stable_sort(out.begin(), out.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            // Compares the names as displayed, by character code: "Zoo" comes before "apple".
            const int c = QString::compare(displayName(a, overrides), displayName(b, overrides), Qt::CaseSensitive);
            return asc ? c < 0 : c > 0;
        });
        break;
    }
    }
    return out;
}

QStringList cameraOptions(const QList<QJsonObject> &items)
{
    QStringList out;
    for (const QJsonObject &r : items) {
        const QString c = text(r, QStringLiteral("camera")).trimmed();
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    }
    // Plain code order again, with capitals ahead of small letters.
    std::sort(out.begin(), out.end());
    return out;
}

// Turns a stored file path into a path on the server. Complete addresses pass unchanged; the
// others come out encoded and with a leading slash.
QString toHttpThumbPath(const QString &value)
{
    QString v = value.trimmed();
    if (v.isEmpty())
        return {};
    if (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://")))
        return v;
    // The 14 characters cut are "/media/frigate" without the slash after it, so
    // "/media/frigate/clips/a.jpg" becomes "/clips/a.jpg". Any other prefix is cut up to
    // "/clips/": "/data/clips/a.jpg" gives the same result.
    if (v.startsWith(QLatin1String("/media/frigate/")))
        v = v.mid(14);
    else if (const qsizetype at = v.indexOf(QLatin1String("/clips/")); at >= 0)
        v = v.mid(at);
    if (!v.startsWith(QLatin1Char('/')))
        v.prepend(QLatin1Char('/'));
    // A path that can't be encoded becomes empty, which thumbCandidates() ignores.
    return PathSegment::encodePath(v).value_or(QString());
}

// Puts the path named by the record first, then file names built from the id and the name, then
// the thumbnail addresses by id. Unlike playbackCandidates(), it leaves the paths relative to the
// server.
QStringList thumbCandidates(const QJsonObject &record)
{
    QStringList out;
    const auto add = [&out](const QString &candidate) {
        const QString c = candidate.trimmed();
        if (!c.isEmpty() && !out.contains(c))
            out << c;
    };
    const QString key = text(record, QStringLiteral("id")).trimmed();
    for (const char *k : { "thumb_path", "thumbnail_path", "image_path" }) {
        const QJsonValue v = record.value(QLatin1String(k));
        if (v.isUndefined())
            continue;
        const QString p = toHttpThumbPath(JsonValues::textForm(v));
        // For "a.webp" the order is a.jpg, a.jpeg, a.png and then a.webp itself. The 5 is the
        // length of ".webp".
        if (p.toLower().endsWith(QLatin1String(".webp"))) {
            const QString stem = p.left(p.size() - 5);
            for (const char *ext : { ".jpg", ".jpeg", ".png" })
                add(stem + QLatin1String(ext));
        }
        add(p);
        // Only the first of the three keys that is present counts.
        break;
    }
    // The stem and its extension are encoded together as one path segment; a name the encoder
    // refuses adds nothing.
    const auto byStem = [&add](const QString &stem) {
        for (const char *ext : { ".webp", ".jpg", ".jpeg", ".png" }) {
            if (const auto file = PathSegment::encode(stem + QLatin1String(ext)))
                add(QStringLiteral("/clips/export/") + *file);
        }
    };
    if (!key.isEmpty())
        byStem(key);
    const QString name = text(record, QStringLiteral("name")).trimmed();
    if (!name.isEmpty())
        byStem(name);
    if (const auto id = PathSegment::encode(key)) {
        // The extension is the outer loop, so all four ".jpg" addresses are tried before the first
        // ".jpeg". That makes 16 addresses for an id.
        for (const char *ext : { "jpg", "jpeg", "webp", "png" }) {
            for (const char *prefix : { "/api/export/", "/api/exports/", "/export/", "/exports/" })
                add(QLatin1String(prefix) + *id + QStringLiteral("/thumbnail.") + QLatin1String(ext));
        }
    }
    return out;
}

// Finds a range anywhere in the text and reads it as local time:
// "front_20240131_235900-20240201_000100" gives two times 120 seconds apart.
std::optional<ParsedRange> parseTimeRange(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("(\\d{8})_(\\d{6})-(\\d{8})_(\\d{6})"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto local = [](const QString &d, const QString &t) -> std::optional<qint64> {
        const QDateTime dt(QDate(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt()),
            QTime(t.left(2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt()));
        // The pattern checks digits, not dates: month 13 or hour 25 matches it and is turned away
        // here.
        if (!dt.isValid())
            return std::nullopt;
        return dt.toMSecsSinceEpoch() / 1000;
    };
    const auto start = local(m.captured(1), m.captured(2));
    const auto end = local(m.captured(3), m.captured(4));
    if (!start || !end)
        return std::nullopt;
    return ParsedRange { *start, *end };
}

QString basename(const QString &text)
{
    // Only an address is read as one: in a file path or a name, "#" and "?" are plain characters.
    const QUrl url = text.startsWith(QLatin1String("http")) ? QUrl(text) : QUrl();
    // An empty QUrl isn't valid, so plain paths and names go on to the split below. An address
    // without a path has no segments and is returned whole.
    if (url.isValid()) {
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return segments.isEmpty() ? text : segments.last();
    }
    // Splits at both kinds of slash: "C:\exports\a.mp4" gives "a.mp4". A text ending in a slash
    // gives an empty name, which playbackCandidates() drops.
    static const QRegularExpression slashes(QStringLiteral("[/\\\\]+"));
    const QStringList pieces = text.split(slashes);
    return pieces.isEmpty() ? text : pieces.last();
}

// "/media/frigate/exports/a.mp4" becomes "/exports/a.mp4", and the folder alone becomes "/". Other
// paths are only trimmed, and nothing is encoded here.
QString stripMediaFrigate(const QString &path)
{
    QString p = path.trimmed();
    if (!p.startsWith(QLatin1String("/media/frigate")))
        return p;
    const QString rest = p.mid(14);
    return rest.isEmpty() ? QStringLiteral("/") : rest;
}

QString absoluteOn(const QString &base, const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
        return t;
    // With no base the text stays relative; warm() passes over such candidates.
    if (base.trimmed().isEmpty())
        return t;
    QString b = base.trimmed();
    // Resolving replaces whatever follows the last slash of the base. Without this one, a base
    // path "/frigate" would be lost.
    if (!b.endsWith(QLatin1Char('/')))
        b += QLatin1Char('/');
    // A leading slash would make the path start at the host's root. Without it, "/exports/a.mp4"
    // on base path "/frigate" gives "/frigate/exports/a.mp4".
    const QString rel = t.startsWith(QLatin1Char('/')) ? t.mid(1) : t;
    // Fully encoded: the encoded "#", "?" and "%" of a path segment stay encoded.
    return QUrl(b).resolved(QUrl(rel)).toString(QUrl::FullyEncoded);
}

// The order is the order in which warm() tries them: recording addresses for the time range, the
// record's own address, its file path, guessed file names, and last the bare id.
QList<PlaybackCandidate>
playbackCandidates(const FrigateApiClient *client, const QString &id, const QJsonObject &record)
{
    // Takes the first key that is neither missing nor null; an empty text counts as found and ends
    // the search.
    const auto read = [&record](std::initializer_list<const char *> keys) {
        for (const char *k : keys) {
            const QJsonValue v = record.value(QLatin1String(k));
            if (!v.isUndefined() && !v.isNull())
                return JsonValues::textForm(v).trimmed();
        }
        return QString();
    };
    const QString camera = read({ "camera", "camera_name" });
    const QString path = read({ "video_path", "videoPath" });
    const QString name = read({ "name" });
    const QString direct = read({ "url", "video_url", "videoUrl" });
    const QString base = client ? client->baseUrl().toString() : QString();

    QList<PlaybackCandidate> out;
    // Duplicates are found on the absolute address, so two spellings that resolve alike are tried
    // once, under the first label.
    const auto add = [&](const QString &text, const QString &label) {
        const QString url = absoluteOn(base, text.trimmed());
        if (url.isEmpty())
            return;
        for (const PlaybackCandidate &c : std::as_const(out)) {
            if (c.url == url)
                return;
        }
        out << PlaybackCandidate { url, label };
    };
    // The range may stand in the path or in the name, so both are searched, the path first. The
    // space keeps digits of one from running into the other.
    if (const auto range = parseTimeRange(path + QLatin1Char(' ') + name); range && !camera.isEmpty() && client) {
        add(client->recordingClipUrl(camera, range->start, range->end), QStringLiteral("Recording clip"));
        add(client->recordingPreviewUrl(camera, range->start, range->end), QStringLiteral("Preview clip"));
        add(client->vodHlsUrl(camera, range->start, range->end), QStringLiteral("HLS"));
    }
    if (!direct.isEmpty())
        add(direct, QStringLiteral("Direct url"));
    // The check on the path keeps a record without one from adding a candidate with no file in it.
    if (const auto file = PathSegment::encodePath(stripMediaFrigate(path)); file && !path.isEmpty())
        add(*file, QStringLiteral("Export file"));

    // Names as given come first, then those with ".mp4" added, then the id. Path
    // "/media/frigate/exports/a.mp4", name "Front door" and id "x1" give a.mp4, Front door, Front
    // door.mp4 and x1.mp4, each tried under four prefixes.
    QStringList files;
    const auto addFile = [&files](const QString &f) {
        if (!f.isEmpty() && !files.contains(f))
            files << f;
    };
    const QString pathBase = path.isEmpty() ? QString() : basename(path);
    const QString nameBase = name.isEmpty() ? QString() : basename(name);
    addFile(pathBase);
    addFile(nameBase);
    for (const QString &b : { pathBase, nameBase }) {
        if (!b.isEmpty() && !b.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
            addFile(b + QStringLiteral(".mp4"));
    }
    addFile(id.endsWith(QLatin1String(".mp4")) ? id : id + QStringLiteral(".mp4"));
    for (const QString &name : std::as_const(files)) {
        // Encoded as a single segment, so a "#" or "?" in a name stays part of the file name.
        const auto file = PathSegment::encode(name);
        if (!file)
            continue;
        const QString &f = *file;
        add(QStringLiteral("/exports/") + f, QStringLiteral("Exports file"));
        add(QStringLiteral("/api/exports/") + f, QStringLiteral("API exports file"));
        add(QStringLiteral("/export/") + f, QStringLiteral("Export file"));
        add(QStringLiteral("/api/export/") + f, QStringLiteral("API export file"));
    }
    // The id without an added extension. If it already ends in ".mp4", these repeat addresses from
    // the loop above and add() drops them.
    if (const auto encoded = PathSegment::encode(id)) {
        add(QStringLiteral("/api/export/") + *encoded, QStringLiteral("API export by id"));
        add(QStringLiteral("/api/exports/") + *encoded, QStringLiteral("API exports by id"));
        add(QStringLiteral("/export/") + *encoded, QStringLiteral("Export by id"));
        add(QStringLiteral("/exports/") + *encoded, QStringLiteral("Exports by id"));
    }
    return out;
}

} // namespace ExportRecords
