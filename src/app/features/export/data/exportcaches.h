#pragma once

#include "exportrecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FrigateApiClient;

/// Tells the rows on screen that a thumbnail has reached the memory cache, whoever loaded it.
class ExportThumbNotifier : public QObject
{
    Q_OBJECT

public:
    static ExportThumbNotifier *instance();

Q_SIGNALS:
    void stored(const QString &key);

private:
    using QObject::QObject;
};

/// The process-wide thumbnail cache of the exports list: PNG bytes in memory (the 80 stored last)
/// and as files "export_thumbs/exp_<safe key>.png" in the application's data folder, one load per
/// key at a time shared by every caller. UI thread only.
class ExportThumbCache
{
public:
    static constexpr int kMemoryLimit = 80;

    /// The key of a record: its id as trimmed text; empty means no thumbnail.
    static QString keyOf(const QJsonObject &record);
    /// The thumbnail folder, created when missing (also after it was deleted).
    static std::optional<QString> dir();
    /// Where dir() is, without creating it; "" when the platform has no data folder.
    static QString location();
    static QString filePng(const QString &key);
    static QString fileWithExt(const QString &key, const QString &extension);

    static std::optional<QByteArray> memGet(const QString &key);
    /// Stores `png` as the newest entry (and tells the notifier); the oldest stored entry goes
    /// beyond the limit.
    static void memPut(const QString &key, const QByteArray &png);
    static int memCount();

    /// The PNG of one export from memory, disk or the server; empty bytes when none was found.
    static QFuture<QByteArray> prewarm(std::shared_ptr<FrigateApiClient> client, const QJsonObject &record);
    static bool loading(const QString &key);
    /// Thumbnail loads still running anywhere in the process.
    static int loadsRunning();
    /// A readable PNG file of the key, or one of an older format converted to PNG.
    static std::optional<QByteArray> loadLocalPngOrMigrate(const QString &key);
    /// Forgets the key in memory and deletes its files of every format.
    static void evict(const QString &key);
    /// Another account: memory goes, files go (the folder is made again when next needed).
    static void clearAll();

    /// The bytes as PNG when they hold a picture the codecs read.
    static std::optional<QByteArray> toPng(const QByteArray &bytes);
};

/// Downloads of export videos ahead of playback into "export_cache/<safe id>.mp4" of the
/// application's cache folder, one download per id shared by every caller. UI thread only.
class ExportPlaybackWarmup
{
public:
    static constexpr qint64 kMinimumBytes = 1024;
    /// A fraction 0..1, or a negative value while the total is unknown.
    using Progress = std::function<void(double)>;

    static std::optional<QString> cacheDir();
    /// Where cacheDir() is, without creating it; "" when the platform has no cache folder.
    static QString location();
    /// The complete cached file of `id` when it holds a video (or a playlist) larger than 1 KiB.
    static std::optional<QString> getCachedFileIfExists(const QString &id);
    /// Deletes the cached file of `id` (it turned out unplayable).
    static void forget(const QString &id);
    /// The cached file of `id`, downloading it first when needed; an empty path when no
    /// candidate gave a video. Only the first caller's `progress` is told.
    static QFuture<QString>
    prewarm(std::shared_ptr<FrigateApiClient> client, const QString &id, const QJsonObject &record, Progress progress);
    static bool downloading(const QString &id);
    /// Warm-ups still running anywhere in the process.
    static int downloadsRunning();
    /// The headers a media request to `url` carries: the session cookie and Basic credentials
    /// only for the server's own host, and "Accept".
    static QMap<QString, QString> playbackHeaders(const FrigateApiClient *client, const QString &url);
    /// True for an MP4 (an "ftyp" box first) or an HLS playlist.
    static bool looksPlayable(const QByteArray &head);
    static void clearAll();
    /// Deletes the partial downloads ("*.tmp") a run that ended mid-download left in both caches.
    static void removeStaleTemporaries();

    struct DownloadLimits {
        int sendMs = 120000;
        int receiveMs = 600000;
    };
    /// Tests shorten the limits.
    static void setLimits(DownloadLimits limits);
};
