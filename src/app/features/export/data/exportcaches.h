#pragma once

#include "exportrecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FrigateApiClient;

/// The thumbnail cache of the exports list: PNG bytes in memory (the 80 stored last) and as files
/// "export_thumbs/exp_<safe key>.png" in the application's data folder, one load per key at a time
/// shared by every caller. The files are the user's; the memory and the loads belong to one set of
/// services (`ExportState::thumbs()`). UI thread only.
class ExportThumbCache : public QObject
{
    Q_OBJECT

public:
    explicit ExportThumbCache(QObject *parent = nullptr);

    static constexpr int kMemoryLimit = 80;

    /// The key of a record: its id as trimmed text; empty means no thumbnail.
    static QString keyOf(const QJsonObject &record);
    /// The thumbnail folder, created when missing (also after it was deleted).
    static std::optional<QString> dir();
    /// Where dir() is, without creating it; "" when the platform has no data folder.
    static QString location();
    static QString filePng(const QString &key);
    static QString fileWithExt(const QString &key, const QString &extension);

    std::optional<QByteArray> memGet(const QString &key) const;
    /// Stores `png` as the newest entry (and says so by stored()); the oldest stored entry goes
    /// beyond the limit.
    void memPut(const QString &key, const QByteArray &png);
    int memCount() const;

    /// The PNG of one export from memory, disk or the server; empty bytes when none was found.
    QFuture<QByteArray> prewarm(std::shared_ptr<FrigateApiClient> client, const QJsonObject &record);
    bool loading(const QString &key) const;
    /// Thumbnail loads still running.
    int loadsRunning() const;
    /// A readable PNG file of the key, or one of an older format converted to PNG.
    static std::optional<QByteArray> loadLocalPngOrMigrate(const QString &key);
    /// Forgets the key in memory and deletes its files of every format.
    void evict(const QString &key);
    /// Another account: memory goes, files go (the folder is made again when next needed).
    void clearAll();

    /// The bytes as PNG when they hold a picture the codecs read.
    static std::optional<QByteArray> toPng(const QByteArray &bytes);

Q_SIGNALS:
    /// A thumbnail reached the memory, whoever loaded it: the rows on screen look again.
    void stored(const QString &key);

private:
    QStringList m_order; // oldest stored first
    QHash<QString, QByteArray> m_mem;
    QHash<QString, QFuture<QByteArray>> m_inflight;
};

/// Downloads of export videos ahead of playback into "export_cache/<safe id>.mp4" of the
/// application's cache folder, one download per id shared by every caller of one set of services
/// (`ExportState::warmup()`). UI thread only.
class ExportPlaybackWarmup : public QObject
{
    Q_OBJECT

public:
    struct DownloadLimits {
        int sendMs = 120000;
        int receiveMs = 600000;
    };

    explicit ExportPlaybackWarmup(QObject *parent = nullptr);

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
    QFuture<QString>
    prewarm(std::shared_ptr<FrigateApiClient> client, const QString &id, const QJsonObject &record, Progress progress);
    bool downloading(const QString &id) const;
    /// Warm-ups still running.
    int downloadsRunning() const;
    /// The headers a media request to `url` carries: the session cookie and Basic credentials
    /// only for the server's own host, and "Accept".
    static QMap<QString, QString> playbackHeaders(const FrigateApiClient *client, const QString &url);
    /// True for an MP4 (an "ftyp" box first) or an HLS playlist.
    static bool looksPlayable(const QByteArray &head);
    static void clearAll();
    /// Deletes the partial downloads ("*.tmp") a run that ended mid-download left in both caches.
    static void removeStaleTemporaries();

    DownloadLimits limits() const { return m_limits; }
    /// Tests shorten the limits.
    void setLimits(DownloadLimits limits) { m_limits = limits; }

private:
    QHash<QString, QFuture<QString>> m_downloads;
    DownloadLimits m_limits;
};
