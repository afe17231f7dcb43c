/*
 * Looks up a picture by URL on disk, then in memory, and downloads it only when neither has it.
 * Callers of one URL share a download through the in-flight map: the first runs it, the others
 * wait on its future and copy its result. The folder is set up on first use, which also starts one
 * prune on a worker thread. A coroutine can resume after the cache is gone, so each copies the
 * alive flag before it waits and tests it before it uses a member again.
 */
#include "thumbcache.h"

#include "frigateapiclient.h"
#include "log.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace
{
constexpr int kMemoryEntries = 400;

// Opening for both reading and writing would create a missing file, so the caller checks that the
// file exists first. A file that cannot be opened keeps its old time.
void touch(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}
} // namespace

// The result is written before the future finishes, so a waiter that wakes up can read it without
// another check.
struct ThumbCache::Pending {
    QFuture<void> future;
    ApiResult<Picture> result;
};

// Bytes already held save a disk read. The file may have been pruned since the picture was handed
// out; the answer is then an empty array.
QByteArray ThumbCache::Picture::read() const
{
    if (!bytes.isEmpty())
        return bytes;
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ThumbCache::ThumbCache(QString dir)
    : m_dir(std::move(dir))
    , m_documentsDir(m_dir.isEmpty())
{
    // A default future holds no result. This one is finished with 0, so a reader of pruned() gets
    // a number and the destructor does not wait when the cache was never used.
    QPromise<int> done;
    done.start();
    done.addResult(0);
    done.finish();
    m_pruned = done.future();
}

ThumbCache::~ThumbCache()
{
    *m_alive = false;
    // Blocks until a running prune has ended, so no worker is still deleting files once the cache
    // is gone.
    m_pruned.waitForFinished();
}

void ThumbCache::ensureInit()
{
    if (m_initialised)
        return;
    if (m_documentsDir)
        m_dir = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                    .filePath(QStringLiteral("thumb_cache"));
    if (!QDir().mkpath(m_dir))
        Log::w(lcFiles, QStringLiteral("Thumbnail cache folder cannot be created: %1").arg(m_dir));
    // Set even when the folder could not be made: it is not tried again, and pictures are then
    // kept in memory.
    m_initialised = true;
    m_pruned = QtConcurrent::run(&ThumbCache::prune, m_dir);
}

QString ThumbCache::dir()
{
    ensureInit();
    return m_dir;
}

QString ThumbCache::fnv64(const QString &text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    // A hash with its top bit set is written as a minus sign and its magnitude, then padded on the
    // left: 0xffffffffffffffff gives 00000000000000-1. Stored files are found by this exact text,
    // so another format would miss all of them.
    const auto value = static_cast<qint64>(hash);
    QString out = value < 0 ? QStringLiteral("-") + QString::number(0 - hash, 16) : QString::number(hash, 16);
    while (out.size() < 16)
        out.prepend(QLatin1Char('0'));
    return out;
}

QString ThumbCache::extFromUrl(const QString &url)
{
    const QUrl parsed(url);
    // Only the path counts, so a query does not hide the ending: /a.PNG?x=1 gives .png.
    const QString path = (parsed.isValid() ? parsed.path() : url).toLower();
    if (path.endsWith(QLatin1String(".png")))
        return QStringLiteral(".png");
    if (path.endsWith(QLatin1String(".webp")))
        return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

QString ThumbCache::fileFor(const QString &url)
{
    ensureInit();
    // The hash covers the whole URL with its query, so two queries on one path are two files.
    return QDir(m_dir).filePath(fnv64(url) + extFromUrl(url));
}

std::optional<QString> ThumbCache::getIfExists(const QString &url)
{
    const QString file = fileFor(url);
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    touch(file);
    return file;
}

QCoro::Task<ApiResult<ThumbCache::Picture>>
ThumbCache::getOrDownload(std::shared_ptr<FrigateApiClient> client, QMap<QString, QString> headers, QString url)
{
    if (m_inFlight.contains(url)) {
        // Owned here: the entry leaves the map when its download ends, maybe before this wait does.
        const std::shared_ptr<Pending> shared = m_inFlight.value(url);
        co_await shared->future;
        // A copy: every waiter reads the same result.
        ApiResult<Picture> result = shared->result;
        co_return result;
    }
    auto pending = std::make_shared<Pending>();
    QPromise<void> promise;
    promise.start();
    pending->future = promise.future();
    // Entered before the first wait, so a second caller for this URL finds it and starts no
    // download.
    m_inFlight.insert(url, pending);
    const std::shared_ptr<bool> alive = m_alive;
    pending->result = co_await download(std::move(client), std::move(headers), url);
    // The entry goes before the waiters are woken, so a later call starts afresh, and a failed
    // download can be tried again.
    if (*alive)
        m_inFlight.remove(url);
    promise.finish();
    ApiResult<Picture> result = pending->result;
    co_return result;
}

QCoro::Task<ApiResult<ThumbCache::Picture>>
ThumbCache::download(std::shared_ptr<FrigateApiClient> client, QMap<QString, QString> headers, QString url)
{
    if (const auto file = getIfExists(url))
        co_return Picture { *file, {} };
    if (const auto it = m_memory.constFind(url); it != m_memory.cend())
        co_return Picture { {}, *it };
    HttpRequest request;
    request.path = url;
    request.responseType = HttpRequest::ResponseType::Bytes;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // The client loads the session's cookies itself.
        if (it.key().compare(QLatin1String("cookie"), Qt::CaseInsensitive) != 0)
            request.setHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    const std::shared_ptr<bool> alive = m_alive;
    const HttpResult answer = co_await client->send(std::move(request), FrigateApiClient::Login::None);
    if (!*alive)
        co_return ApiError::apiException(QStringLiteral("the thumbnail cache has closed"));
    if (!answer)
        co_return answer.error();
    if (answer->status != 200)
        co_return ApiError::badResponse(QStringLiteral("Thumbnail: "), answer->status);
    if (answer->raw.isEmpty())
        co_return ApiError::apiException(QStringLiteral("empty image bytes"));
    const QString path = fileFor(url);
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a short write or a crash
    // never leaves half a picture under the final name.
    if (out.open(QIODevice::WriteOnly) && out.write(answer->raw) == answer->raw.size() && out.commit())
        co_return Picture { path, answer->raw };
    Log::w(lcFiles, QStringLiteral("Thumbnail not cached (%1): %2").arg(out.errorString(), path));
    // The whole map is dropped when full, with no order of age: the picture after the 400th leaves
    // one entry.
    if (m_memory.size() >= kMemoryEntries)
        m_memory.clear();
    m_memory.insert(url, answer->raw);
    co_return Picture { {}, answer->raw };
}

int ThumbCache::prune(const QString &dir)
{
    struct Entry {
        QString path;
        qint64 size;
        qint64 time;
    };
    QList<Entry> files;
    qint64 total = 0;
    const QFileInfoList infos = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : infos) {
        const QDateTime modified = info.lastModified();
        // A file without a readable time counts as the oldest and goes first.
        files.append({ info.filePath(), info.size(), modified.isValid() ? modified.toMSecsSinceEpoch() : 0 });
        total += info.size();
    }
    std::stable_sort(files.begin(), files.end(), [](const Entry &a, const Entry &b) {
        return a.time < b.time;
    });
    int deleted = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Both limits must hold before the loop stops. With 2503 files inside the size limit, the
        // three oldest are deleted and the loop ends at i = 3.
        if (files.size() - i <= kMaxFiles && total <= kMaxBytes)
            break;
        if (QFile::remove(files.at(i).path)) {
            total -= files.at(i).size;
            ++deleted;
        }
    }
    return deleted;
}
