/*
 * Turns a list item into the ordered addresses its cover picture may be found at. The item, as
 * JSON or as a ReviewItem, is first reduced to Parts; build then appends paths by source, from
 * those tied to the item's id to camera snapshots near its start, and removes repeats. The
 * position in the list is the priority, so moving a block in build changes which picture is tried
 * first. Nothing is fetched here and no state is kept between calls.
 */
#include "reviewthumbcandidates.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "jsonvalues.h"
#include "mediapaths.h"
#include "pathsegment.h"
#include "reviewitem.h"

#include <QCborMap>
#include <QLocale>
#include <QUrl>

#include <cmath>

namespace ReviewThumbCandidates
{
namespace
{
    QString trimmedText(const QJsonValue &value)
    {
        return JsonValues::textForm(value).trimmed();
    }
} // namespace

QString baseOf(const AppServices *services)
{
    const auto client = services ? services->apiClient() : nullptr;
    return client ? client->baseUrl().toString() : QString();
}

// Only one trailing slash of the base is dropped: "x/" with "a" or "/a" gives "x/a". An empty base
// leaves a path that starts with a slash.
QString absUrl(const QString &base, const QString &path)
{
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return path;
    QString root = base;
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return path.startsWith(QLatin1Char('/')) ? root + path : root + QLatin1Char('/') + path;
}

std::optional<double> startOf(const QJsonObject &item)
{
    // The presence of start_time decides, not its type: a start_time that is null or text yields
    // no start, even if start holds a number.
    const QJsonValue value = item.contains(QStringLiteral("start_time")) ? item.value(QStringLiteral("start_time"))
                                                                         : item.value(QStringLiteral("start"));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

Parts partsOf(const QJsonObject &item, ReviewSource source)
{
    Parts parts { trimmedText(item.value(QStringLiteral("id"))),
        trimmedText(item.value(QStringLiteral("camera"))),
        startOf(item),
        {} };
    // Other sources keep an empty object, as build reads pictureSource for review items only.
    if (source == ReviewSource::Review)
        parts.pictureSource = item;
    return parts;
}

Parts partsOf(const ReviewItem &item)
{
    return { item.id, item.camera, item.coverStart, item.pictureSource };
}

bool Parts::operator==(const Parts &other) const
{
    // The same storage seen as a CBOR map compares in place; QJsonObject's own comparison makes a
    // value of every key and member first.
    return id == other.id && camera == other.camera && start == other.start
        && QCborMap::fromJsonObject(pictureSource) == QCborMap::fromJsonObject(other.pictureSource);
}

QStringList build(const QJsonObject &item, ReviewSource source, const QString &base)
{
    return build(partsOf(item, source), source, base);
}

QStringList build(const Parts &parts, ReviewSource source, const QString &base)
{
    const QString &id = parts.id;
    const QString &camera = parts.camera;
    // Absent when the server's text cannot stand in a path ("", "." or "..").
    const auto idPart = PathSegment::encode(id);
    const auto cameraPart = PathSegment::encode(camera);
    QStringList out;
    const auto add = [&](const QString &path) {
        out << absUrl(base, path);
    };

    if (source == ReviewSource::Events && idPart) {
        for (const char *ending : { "/thumbnail.jpg", "/thumbnail.jpeg", "/thumbnail.webp", "/snapshot.jpg" })
            add(QStringLiteral("/api/events/") + *idPart + QLatin1String(ending));
    }
    // Tests the raw texts rather than idPart and cameraPart because the whole file name is encoded
    // as one segment: an id of "." cannot stand alone in a path but can be part of this name.
    if (source == ReviewSource::Review && !camera.isEmpty() && !id.isEmpty()) {
        for (const char *extension : { ".webp", ".jpg", ".png" }) {
            if (const auto file = PathSegment::encode(
                    QStringLiteral("thumb-") + camera + QLatin1Char('-') + id + QLatin1String(extension)))
                add(QStringLiteral("/clips/review/") + *file);
        }
    }
    if (source == ReviewSource::Review && idPart) {
        for (const char *ending :
            { "/thumbnail", "/thumb", "/thumbnail.jpg", "/thumb.jpg", "/thumbnail.webp", "/thumb.webp" })
            add(QStringLiteral("/api/review/") + *idPart + QLatin1String(ending));
    }
    if (source == ReviewSource::Review) {
        for (const QString &path : ReviewRules::picturesOf(parts.pictureSource))
            out << absUrl(base, path);
    }
    const auto &start = parts.start;
    // These are the only candidates for a motion item. Without an encodable camera or a start
    // there are none, the latest pictures included.
    if (cameraPart && start) {
        const QString prefix = QStringLiteral("/api/") + *cameraPart + QStringLiteral("/recordings/");
        // A start of 100.9 asks for 100.9, 101.1 and 101.4, then for the whole second 100.
        for (const double offset : { 0.0, 0.2, 0.5 })
            add(prefix + MediaPaths::secondsText(*start + offset) + QStringLiteral("/snapshot.jpg"));
        // Printed from the double: a start beyond the integer range must not overflow a cast.
        add(prefix + QString::number(std::floor(*start), 'f', 0) + QStringLiteral("/snapshot.jpg"));
        add(QStringLiteral("/api/") + *cameraPart + QStringLiteral("/latest.jpg"));
        add(QStringLiteral("/api/") + *cameraPart + QStringLiteral("/latest.webp"));
    }
    // Keeps the first of equal addresses, so the order of trial holds.
    out.removeDuplicates();
    return out;
}

ReviewSource sourceOf(const QJsonObject &item)
{
    // A missing or non-text value reads as an empty string and so falls through to Review.
    const QString source = item.value(QStringLiteral("_source")).toString();
    if (source == QLatin1String("events"))
        return ReviewSource::Events;
    if (source == QLatin1String("motion"))
        return ReviewSource::Motion;
    return ReviewSource::Review;
}

QStringList forItem(const QJsonObject &item, const QString &base)
{
    return build(item, sourceOf(item), base);
}
} // namespace ReviewThumbCandidates
