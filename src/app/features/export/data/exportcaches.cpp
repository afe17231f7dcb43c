/*
 * Downloads export videos into the cache folder and hands out futures of the finished path.
 * prewarm() answers from a running download or a pending failure wait, else starts runWarm(),
 * which awaits warm(). That one walks the record's playback addresses, lets fetchInto() write each
 * into a ".tmp" file and renames the first playable one to ".mp4". An id sits in m_downloads only
 * while its warm-up runs, and m_failures keeps its growing wait between failed tries.
 */
#include "exportcaches.h"

#include "frigateapiclient.h"
#include "medianetwork.h"
#include "mediaurls.h"
#include "pathsegment.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>

namespace
{

// Builds the path without touching the disk. An unknown location stays empty, as a plain join
// would point to "/name" at the file system root.
QString pathIn(QStandardPaths::StandardLocation location, const QString &name)
{
    const QString root = QStandardPaths::writableLocation(location);
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + name;
}

std::optional<QString> folderIn(QStandardPaths::StandardLocation location, const QString &name)
{
    const QString path = pathIn(location, name);
    if (path.isEmpty())
        return std::nullopt;
    // mkpath() also succeeds for a folder that exists, so each call brings the folder back after
    // clearAll().
    if (!QDir().mkpath(path))
        return std::nullopt;
    return path;
}

// Why a download failed; fetchInto() returns nullopt for success.
struct FetchFailure {
    QString text;
    bool answered = true; // false: the server said nothing at all (no connection, no header in time)
};

// A download into a file: written as it arrives, its limits counted from the last sign of life.
QCoro::Task<std::optional<FetchFailure>> fetchInto(std::shared_ptr<FrigateApiClient> client,
    QString url,
    QString path,
    ExportPlaybackWarmup::DownloadLimits lim,
    ExportPlaybackWarmup::Progress progress)
{
    QNetworkRequest request = MediaNetwork::request(client.get(), url);
    // A redirect is not followed: it ends at the status check below as, say, "HTTP 302", and the
    // headers picked for this address go to no other one.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const auto headers = ExportPlaybackWarmup::playbackHeaders(client.get(), url);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    auto file = std::make_shared<QFile>(path);
    // Truncate matters because all candidates of an id share one temporary file. A file that can't
    // be opened counts as answered, so the server isn't written off for a local fault.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return FetchFailure { file->errorString() };
    QPointer<QNetworkReply> reply = MediaNetwork::get(client.get(), request);
    // Holds the reason for an abort of our own. It is set before abort(), which ends the reply
    // with a mere "cancelled" error, and it wins over the reply's error below.
    auto failure = std::make_shared<QString>();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Allows sendMs until the first data; each readyRead then restarts the timer with receiveMs.
    // With the defaults a server has 120 s to begin and may pause up to 600 s, while the total
    // time has no limit.
    watchdog.start(lim.sendMs);
    QObject::connect(&watchdog, &QTimer::timeout, reply, [reply, failure] {
        *failure = QStringLiteral("Download timed out");
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file, failure, &watchdog, lim] {
        watchdog.start(lim.receiveMs);
        const QByteArray chunk = reply->readAll();
        // A short write, as on a full disk, ends the transfer at once instead of fetching the rest
        // for nothing.
        if (file->write(chunk) != chunk.size() && failure->isEmpty()) {
            *failure = QStringLiteral("Write failed: ") + file->errorString();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [progress](qint64 received, qint64 total) {
        // An unknown or zero total gives -1, which also avoids the division by zero.
        if (progress)
            progress(total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : -1.0);
    });
    // A reply that is already finished sends no further signal, so waiting for one would never
    // end.
    if (!reply->isFinished()) {
        // Ends when the reply finishes, and also when it goes away unfinished (its manager with
        // it): awaiting only its signal would then wait for ever and hold the id's warm-up.
        auto ended = std::make_shared<QPromise<void>>();
        ended->start();
        // An ordinary reply triggers settle twice: on finished, and on destroyed after
        // deleteLater(). The flag lets only the first one finish the promise, and the shared
        // pointers keep both alive for the late call.
        auto settled = std::make_shared<bool>(false);
        const auto settle = [ended, settled] {
            if (!*settled) {
                *settled = true;
                ended->finish();
            }
        };
        QObject::connect(reply, &QNetworkReply::finished, reply, settle);
        QObject::connect(reply, &QObject::destroyed, settle);
        const QFuture<void> done = ended->future();
        co_await done;
    }
    watchdog.stop();
    // The QPointer is null when the wait ended through destroyed; nothing of the reply may be read
    // then.
    if (!reply)
        co_return FetchFailure { QStringLiteral("Download cancelled") };
    // Picks up bytes that no readyRead has delivered yet. An empty rest writes 0 of 0 bytes and
    // passes.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (failure->isEmpty() && file->write(rest) != rest.size())
        *failure = QStringLiteral("Write failed: ") + file->errorString();
    const int status = MediaNetwork::status(reply);
    const auto error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // QFile buffers its writes, so a full disk may show only here.
    if (!file->flush() && failure->isEmpty())
        *failure = QStringLiteral("Write failed: ") + file->errorString();
    file->close();
    // With a status the server did speak, even if the body then stalled. Without one, warm() skips
    // its other addresses.
    const bool answered = status > 0;
    if (!failure->isEmpty())
        co_return FetchFailure { *failure, answered };
    // The order of the checks picks the most telling text: our own abort or write error, then the
    // HTTP status, then a network error such as a connection lost in the middle of a 2xx body.
    if (status < 200 || status > 299)
        co_return FetchFailure { answered ? QStringLiteral("HTTP %1").arg(status) : errorText, answered };
    if (error != QNetworkReply::NoError)
        co_return FetchFailure { errorText };
    co_return std::nullopt;
}

QCoro::Task<QString> warm(std::shared_ptr<FrigateApiClient> client,
    QString id,
    QJsonObject record,
    ExportPlaybackWarmup::DownloadLimits limits,
    ExportPlaybackWarmup::Progress progress)
{
    // A cached file is returned before any login or request, so it also works without a client.
    if (auto cached = ExportPlaybackWarmup::getCachedFileIfExists(id))
        co_return *cached;
    if (!client)
        co_return QString();
    // Login comes first because fetchInto() takes the request headers from the client.
    co_await client->ensureLoggedIn();
    const auto candidates = ExportRecords::playbackCandidates(client.get(), id, record);
    const auto dir = ExportPlaybackWarmup::cacheDir();
    if (candidates.isEmpty() || !dir)
        co_return QString();
    const QString safe = PathSegment::fileName(id);
    // The temporary file lies in the same folder as the final one, so the rename stays on one file
    // system and a half-written video never bears the ".mp4" name.
    const QString tmp = *dir + QLatin1Char('/') + safe + QStringLiteral(".tmp");
    const QString final = *dir + QLatin1Char('/') + safe + QStringLiteral(".mp4");
    // A server that gave no answer at all gives none for its other addresses either: each would
    // cost a request (two where the network layer sends it again after a dropped connection).
    QStringList silentOrigins;
    for (const auto &candidate : candidates) {
        // Without a base address the candidates stay relative and can't be requested.
        if (!candidate.url.startsWith(QLatin1String("http")))
            continue;
        const QString origin = MediaUrls::origin(candidate.url);
        if (silentOrigins.contains(origin))
            continue;
        const auto failure = co_await fetchInto(client, candidate.url, tmp, limits, progress);
        if (failure && !failure->answered)
            silentOrigins << origin;
        // A 2xx answer may still be an error page: a 200-byte JSON body fails on size, a 5 KB HTML
        // page on its first bytes.
        bool ok = !failure && QFileInfo(tmp).size() >= ExportPlaybackWarmup::kMinimumBytes;
        if (ok) {
            QFile head(tmp);
            ok = head.open(QIODevice::ReadOnly) && ExportPlaybackWarmup::looksPlayable(head.read(64));
        }
        if (ok) {
            // QFile::rename() doesn't overwrite, so an older file has to go first.
            QFile::remove(final);
            if (QFile::rename(tmp, final))
                co_return final;
        }
        // Reached for each candidate that failed, and when the rename failed; the next one starts
        // from nothing.
        QFile::remove(tmp);
    }
    co_return QString();
}

QCoro::Task<> runWarm(std::shared_ptr<QPromise<QString>> promise,
    QPointer<ExportPlaybackWarmup> warmup,
    QHash<QString, QFuture<QString>> *downloads,
    std::shared_ptr<FrigateApiClient> client,
    QString id,
    QJsonObject record,
    ExportPlaybackWarmup::Progress progress)
{
    // A named local: GCC 12 destroys some temporaries of a co_await expression twice.
    const ExportPlaybackWarmup::DownloadLimits limits = warmup->limits();
    const QString file = co_await warm(std::move(client), id, std::move(record), limits, std::move(progress));
    // `downloads` points into the warm-up object, so it may be used only while that object lives.
    // The entry goes before the promise finishes, so a caller woken by the result who asks again
    // isn't handed this finished download.
    if (warmup)
        downloads->remove(id);
    promise->addResult(file);
    promise->finish();
}

} // namespace

ExportPlaybackWarmup::ExportPlaybackWarmup(QObject *parent)
    : QObject(parent)
{
}

std::optional<QString> ExportPlaybackWarmup::cacheDir()
{
    return folderIn(QStandardPaths::CacheLocation, QStringLiteral("export_cache"));
}

QString ExportPlaybackWarmup::location()
{
    return pathIn(QStandardPaths::CacheLocation, QStringLiteral("export_cache"));
}

std::optional<QString> ExportPlaybackWarmup::getCachedFileIfExists(const QString &id)
{
    const auto dir = cacheDir();
    if (!dir || id.isEmpty())
        return std::nullopt;
    const QString path = *dir + QLatin1Char('/') + PathSegment::fileName(id) + QStringLiteral(".mp4");
    QFile file(path);
    // The size of a missing file is 0, so this check covers absence too.
    if (file.size() <= kMinimumBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (!looksPlayable(file.read(64)))
        return std::nullopt;
    return path;
}

// Leaves m_failures alone: with no wait pending, the next prewarm() downloads the video again.
void ExportPlaybackWarmup::forget(const QString &id)
{
    if (const auto dir = cacheDir())
        QFile::remove(*dir + QLatin1Char('/') + PathSegment::fileName(id) + QStringLiteral(".mp4"));
}

QFuture<QString> ExportPlaybackWarmup::prewarm(std::shared_ptr<FrigateApiClient> client,
    const QString &id,
    const QJsonObject &record,
    Progress progress)
{
    if (auto it = m_downloads.constFind(id); it != m_downloads.constEnd())
        return *it;
    // An expired wait lets the request through but keeps its count, so another failure waits
    // longer still.
    if (auto failed = m_failures.constFind(id); failed != m_failures.constEnd() && !failed->next.hasExpired())
        return QtFuture::makeReadyFuture(QString());
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    // Must come before runWarm(): the coroutine runs at once, and for a cached file it reaches its
    // end, removal included, within that call. Inserted afterwards, the entry would stay for good.
    m_downloads.insert(id, future);
    runWarm(promise, this, &m_downloads, std::move(client), id, record, std::move(progress));
    // Every refresh of the list asks again: a failure waits longer each time before the next try.
    [](QPointer<ExportPlaybackWarmup> self, QFuture<QString> done, QString id) -> QCoro::Task<> {
        // The lambda captures nothing, since its object is gone after this suspension; the
        // parameters live on in the coroutine's frame.
        const QString file = co_await done;
        if (!self)
            co_return;
        if (!file.isEmpty()) {
            self->m_failures.remove(id);
            co_return;
        }
        Failures &failures = self->m_failures[id];
        // The failures so far give the exponent: the first waits 1 s, the second 2 s, the ninth
        // 256 s, and the tenth's 512 s is cut to 300 s. The limit of 16 keeps the shift from
        // overflowing however long the row gets.
        const std::chrono::milliseconds wait =
            std::min<std::chrono::milliseconds>(kLongestWait, kFirstWait * (1LL << std::min(failures.inARow, 16)));
        ++failures.inARow;
        failures.next = QDeadlineTimer(wait);
    }(this, future, id);
    return future;
}

bool ExportPlaybackWarmup::downloading(const QString &id) const
{
    return m_downloads.contains(id);
}

int ExportPlaybackWarmup::downloadsRunning() const
{
    return static_cast<int>(m_downloads.size());
}

QMap<QString, QString> ExportPlaybackWarmup::playbackHeaders(const FrigateApiClient *client, const QString &url)
{
    QMap<QString, QString> out;
    if (client) {
        const auto auth = client->getAuthHeadersFor(url);
        for (auto it = auth.begin(); it != auth.end(); ++it) {
            const QString name = it.key().trimmed();
            const QString value = it.value().trimmed();
            if (name.isEmpty() || value.isEmpty())
                continue;
            static const QStringList kept { QStringLiteral("authorization"),
                QStringLiteral("cookie"),
                QStringLiteral("accept"),
                QStringLiteral("user-agent"),
                QStringLiteral("referer") };
            // Names are compared in lower case but stored as the client wrote them. Headers
            // outside the list are dropped.
            if (kept.contains(name.toLower()))
                out.insert(name, value);
        }
    }
    if (!out.contains(QStringLiteral("Accept")))
        out.insert(QStringLiteral("Accept"), QStringLiteral("*/*"));
    return out;
}

bool ExportPlaybackWarmup::looksPlayable(const QByteArray &head)
{
    // An MP4 box starts with a four-byte size followed by its type, hence offset 4.
    return (head.size() >= 8 && head.mid(4, 4) == "ftyp") || head.startsWith("#EXTM3U");
}

void ExportPlaybackWarmup::clearAll()
{
    // Removes the folder itself along with partial downloads; the next cacheDir() creates it
    // again.
    if (const auto dir = cacheDir())
        QDir(*dir).removeRecursively();
}

// A running download's file matches the pattern as well, so this belongs before the first
// prewarm().
void ExportPlaybackWarmup::removeStaleTemporaries()
{
    const auto dir = cacheDir();
    if (!dir)
        return;
    const QStringList names = QDir(*dir).entryList({ QStringLiteral("*.tmp") }, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(*dir + QLatin1Char('/') + name);
}
