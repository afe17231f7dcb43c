/*
 * Builds paths and URLs by string work alone, holding no state. An identifier that cannot be
 * encoded ends in nullopt, so callers must check the result before passing it on.
 */
#include "eventdetailurls.h"

#include "pathsegment.h"

namespace EventDetailUrls
{

QString apiPath(const QUrl &base, const QString &path)
{
    const QString slashed = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    if (base.toString().toLower().contains(QLatin1String("/api")))
        return slashed;
    return QStringLiteral("/api") + slashed;
}

QString apiUrl(const QUrl &base, const QString &url)
{
    if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
        return url;
    return apiPath(base, url);
}

QString bust(const QString &url, qint64 nowMs)
{
    const QChar joint = url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return url + joint + QStringLiteral("_=") + QString::number(nowMs);
}

std::optional<QString> eventPath(const QString &eventId, const QString &tail)
{
    const auto id = PathSegment::encode(eventId);
    if (!id)
        return std::nullopt;
    return QStringLiteral("/events/") + *id + tail;
}

std::optional<QString> recordingSnapshotPath(const QString &camera, double time)
{
    const auto name = PathSegment::encode(camera);
    if (!name)
        return std::nullopt;
    // Fixed notation keeps epoch seconds intact: the default format would shorten 1700000000.5 to
    // "1.7e+09".
    return QLatin1Char('/') + *name + QStringLiteral("/recordings/") + QString::number(time, 'f', 6)
        + QStringLiteral("/snapshot.jpg");
}

} // namespace EventDetailUrls
