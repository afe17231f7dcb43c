#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class FrigateApiClient;
class QObject;

/// Saving a video the user asked for from the server to a file of their choice: written to a
/// temporary file beside the target and renamed into place only when the whole answer was a 2xx
/// video, so a failure never leaves part of a file or an error page under the chosen name.
namespace VideoDownload
{
struct Options {
    /// The longest the server may stay silent before the save fails.
    int idleLimitMs = 30000;
    /// A fraction 0..1, or a negative value while the total is unknown.
    std::function<void(double)> progress;
};

/// Whether an answer with this content type and these first bytes is a video: no text, JSON or
/// HTML type, and a video type or an MP4 box ("ftyp") first.
bool looksLikeVideo(const QByteArray &contentType, const QByteArray &head);

/// Downloads `url` with the client's media headers into `target`. When `owner` goes away the
/// download stops and nothing is written. An empty file at `target` (a name reserved for this
/// save) is removed on failure. The failure text, or none.
QCoro::Task<std::optional<QString>>
saveTo(const FrigateApiClient *client, QString url, QString target, const QObject *owner, Options options);
} // namespace VideoDownload
