#pragma once

#include "exportrecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class FrigateApiClient;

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
    /// candidate gave a video. Only the first caller's `progress` is told. After a download
    /// that failed, the id is asked for again only once its wait has passed (1 s, doubling with
    /// each failure in a row, at most kLongestWait); until then the answer is an empty path.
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
    /// Deletes the partial downloads ("*.tmp") a run that ended mid-download left.
    static void removeStaleTemporaries();

    DownloadLimits limits() const { return m_limits; }
    /// Tests shorten the limits.
    void setLimits(DownloadLimits limits) { m_limits = limits; }

    static constexpr std::chrono::milliseconds kFirstWait { 1000 };
    static constexpr std::chrono::milliseconds kLongestWait { 300000 };

private:
    struct Failures {
        int inARow = 0;
        QDeadlineTimer next;
    };

    QHash<QString, QFuture<QString>> m_downloads;
    QHash<QString, Failures> m_failures;
    DownloadLimits m_limits;
};
