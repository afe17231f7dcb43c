#pragma once

#include <QString>
#include <QUrl>

#include <optional>

/// The paths and URLs of the event detail screen. Identifiers (event ids, camera names) come from
/// server lists and notification payloads: each goes into its path percent-encoded as one segment.
namespace EventDetailUrls
{
/// `path` with a leading slash, behind "/api" unless the base already names "/api" (any case).
QString apiPath(const QUrl &base, const QString &path);
/// Absolute http(s) URLs unchanged; anything else through apiPath.
QString apiUrl(const QUrl &base, const QString &url);
/// Appends "_=<ms>" so no cache answers for the server.
QString bust(const QString &url, qint64 nowMs);
/// "/events/<id>" followed by `tail`; nothing for an id that cannot stand in one segment.
std::optional<QString> eventPath(const QString &eventId, const QString &tail = {});
/// "/<camera>/recordings/<time with six decimals>/snapshot.jpg"; nothing for an unusable camera.
std::optional<QString> recordingSnapshotPath(const QString &camera, double time);
} // namespace EventDetailUrls
