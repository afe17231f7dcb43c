#pragma once

#include "apierror.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class FrigateApiClient;

/// The explorer's cover pictures on disk: one flat folder, a file per URL named by its 64-bit
/// FNV-1a hash, the modification time touched on every hit so the prune drops the least recently
/// used first, one download per URL however many tiles ask, and a prune to 2500 files and
/// 220 MiB once per cache. A folder that cannot be written still yields the downloaded bytes.
/// The services' own is `EventsState::covers()`. UI thread only (the prune runs on a worker).
class ThumbCache
{
public:
    static constexpr int kMaxFiles = 2500;
    static constexpr qint64 kMaxBytes = 220LL * 1024 * 1024;

    struct Picture {
        QString file; // empty when the picture could not be stored
        QByteArray bytes; // set when the picture came from the network
        QByteArray read() const;
    };

    /// A cache in `dir`; empty means "<documents>/thumb_cache".
    explicit ThumbCache(QString dir);
    ~ThumbCache();
    ThumbCache(const ThumbCache &) = delete;
    ThumbCache &operator=(const ThumbCache &) = delete;

    /// Sent once with the session the client holds: a refused picture is a tile without a cover.
    QCoro::Task<ApiResult<Picture>>
    getOrDownload(std::shared_ptr<FrigateApiClient> client, QMap<QString, QString> headers, QString url);
    /// The stored file, its modification time set to now; nothing when not stored.
    std::optional<QString> getIfExists(const QString &url);
    QString fileFor(const QString &url);
    QString dir();
    /// The first initialisation's prune; a finished future before it.
    QFuture<int> pruned() const { return m_pruned; }

    static QString fnv64(const QString &text);
    static QString extFromUrl(const QString &url);
    /// Deletes the oldest regular files of `dir` until at most kMaxFiles remain and they hold at
    /// most kMaxBytes; the number deleted.
    static int prune(const QString &dir);

private:
    struct Pending;
    void ensureInit();
    QCoro::Task<ApiResult<Picture>>
    download(std::shared_ptr<FrigateApiClient> client, QMap<QString, QString> headers, QString url);

    QString m_dir;
    bool m_documentsDir = false;
    bool m_initialised = false;
    QFuture<int> m_pruned;
    QHash<QString, std::shared_ptr<Pending>> m_inFlight;
    // Pictures that could not be written, so the tiles still show them.
    QHash<QString, QByteArray> m_memory;
    // Downloads outlive the cache (its services may go first): they check it after each wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
