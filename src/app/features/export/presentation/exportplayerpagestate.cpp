/*
 * Fetches the record of one export and looks for something that plays: a cached file first, then
 * the server's addresses and a new download in an order the configuration decides. loadAndPlay()
 * clears the page and starts runLoad(), whose load ticket is tested after awaits so that a
 * replaced load leaves the page alone. The attempts return a failure text, or nothing when they
 * played; from tryCached() and tryRemote() nothing can also mean that the load is out of date.
 * played() records the source, which runSave() later copies or downloads.
 */
#include "exportplayerpagestate.h"

#include "candidatewalk.h"
#include "downloadservice.h"
#include "exportcaches.h"
#include "exportrecords.h"
#include "exportstate.h"
#include "frigateapiclient.h"
#include "timelimit.h"
#include "videodownload.h"

#include <QCoroFuture>
#include <QFile>
#include <QUrl>

#include <functional>

// The walk is built on the player, so the player must be initialised first. Members are
// initialised in the order the class declares them, whatever the order here.
ExportPlayerPageState::ExportPlayerPageState(QObject *parent)
    : PageState(parent)
    , m_player(new MpvController(MpvController::Options { .holdAtEnd = true, .relayWeb = true }, this))
    , m_walk(new CandidateWalk(m_player, this))
{
    // The page opens loading; loadAndPlay() follows on its first frame.
    setLoading(true);
}

ExportPlayerPageState::~ExportPlayerPageState()
{
    // This body runs before QObject deletes the children, so the player can still be used.
    MpvController::releaseFrom(m_player, this);
}

// Setting the id starts no load. changed() is sent too because title() falls back to the id.
void ExportPlayerPageState::setExportId(const QString &id)
{
    if (m_exportId == id)
        return;
    m_exportId = id;
    Q_EMIT exportIdChanged();
    Q_EMIT changed();
}

// "camera" wins when both keys have a text; "camera_name" is read only when it is empty.
QString ExportPlayerPageState::camera() const
{
    const QString c = ExportRecords::text(m_record, QStringLiteral("camera"));
    return c.isEmpty() ? ExportRecords::text(m_record, QStringLiteral("camera_name")) : c;
}

QString ExportPlayerPageState::videoPath() const
{
    const QString p = ExportRecords::text(m_record, QStringLiteral("video_path"));
    return p.isEmpty() ? ExportRecords::text(m_record, QStringLiteral("videoPath")) : p;
}

QString ExportPlayerPageState::name() const
{
    // Before a record arrives the name stays empty instead of being made up from an empty record.
    return m_record.isEmpty() ? QString() : ExportRecords::displayName(m_record, {});
}

QString ExportPlayerPageState::timeText() const
{
    return ExportRecords::timeLine(m_record).trimmed();
}

QString ExportPlayerPageState::title() const
{
    const QString path = videoPath();
    // The id stands in until the record arrives, and afterwards if the record has no path.
    return QStringLiteral("Export ") + ExportRecords::basename(path.isEmpty() ? m_exportId : path);
}

// True only when the chosen address uses https and bad certificates are allowed; runLoad() then
// downloads before it tries to stream. QUrl gives the scheme in lower case, so "HTTPS" in the
// setting matches as well.
bool ExportPlayerPageState::preferLocalFirst(const FrigateServerConfig &config)
{
    const QString base = (config.preferHttps ? config.httpsBase : config.httpBase).trimmed();
    return QUrl(base).scheme() == QLatin1String("https") && config.allowBadCert;
}

// A stored file name is kept when it ends in ".mp4" in either case. Otherwise one is built: no
// camera and the id "abc" give "export_abc.mp4".
QString ExportPlayerPageState::suggestFileName(const QJsonObject &record, const QString &exportId)
{
    const QString path = ExportRecords::text(record, QStringLiteral("video_path")).trimmed();
    if (!path.isEmpty()) {
        QString base = ExportRecords::basename(path);
        if (base.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
            return base;
    }
    QString camera = ExportRecords::text(record, QStringLiteral("camera")).trimmed();
    if (camera.isEmpty())
        camera = QStringLiteral("export");
    return camera + QLatin1Char('_') + exportId + QStringLiteral(".mp4");
}

void ExportPlayerPageState::loadAndPlay()
{
    const auto load = beginLoad();
    setErrorText({});
    // While the source is empty saveToLocal() does nothing, so a save cannot start until played()
    // has set a new one.
    m_source.clear();
    m_sourceLabel.clear();
    m_record = {};
    setLoading(true);
    m_caching = false;
    // -1 means that no download is under way; tryCached() sets 0 when it starts one.
    m_cachingProgress = -1;
    Q_EMIT changed();
    runLoad(load);
}

void ExportPlayerPageState::played(const QString &source, const QString &label)
{
    m_source = source;
    m_sourceLabel = label;
    setLoading(false);
    Q_EMIT changed();
}

QCoro::Task<> ExportPlayerPageState::runLoad(LoadTicket load)
{
    const auto client = apiClient();
    std::optional<QString> failure;
    if (!client) {
        failure = noServerText();
    } else {
        co_await client->ensureLoggedIn();
        if (!load.current())
            co_return;
        const auto record = co_await call(&FrigateApiClient::getExport, m_exportId);
        if (!load.current())
            co_return;
        if (!record) {
            failure = record.error().toString();
        } else {
            // The record may come wrapped in an "export" object. A missing key reads as an empty
            // object, and then the whole answer is taken as the record.
            const QJsonObject inner = record->value(QStringLiteral("export")).toObject();
            m_record = inner.isEmpty() ? *record : inner;
            Q_EMIT changed();
            if (const auto file = ExportPlaybackWarmup::getCachedFileIfExists(m_exportId)) {
                failure = co_await openLocal(*file);
                if (!load.current())
                    co_return;
                if (!failure) {
                    played(*file, QStringLiteral("Cached local file"));
                    co_return;
                }
                // A cached copy that does not play is fetched again.
                ExportPlaybackWarmup::forget(m_exportId);
            }
            if (preferLocalFirst(client->config())) {
                failure = co_await tryCached(load, client);
                // The ticket is tested along with the failure because tryCached() can return one
                // after its load has been replaced. The caching state is cleared before streaming
                // so that the page stops showing a download.
                if (failure && load.current()) {
                    m_caching = false;
                    m_cachingProgress = -1;
                    Q_EMIT changed();
                    failure = co_await tryRemote(load, client);
                }
            } else {
                failure = co_await tryRemote(load, client);
                if (failure && load.current())
                    failure = co_await tryCached(load, client);
            }
        }
    }
    // Without a failure there is nothing left to do: played() has already updated the page.
    if (!load.current() || !failure)
        co_return;
    setErrorText(*failure);
    setLoading(false);
    m_caching = false;
    m_cachingProgress = -1;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> ExportPlayerPageState::tryCached(LoadTicket load,
    std::shared_ptr<FrigateApiClient> client)
{
    if (!load.current())
        co_return std::nullopt;
    m_caching = true;
    m_cachingProgress = 0;
    Q_EMIT changed();
    // The warm-up belongs to ExportState, so a download may go on after this page is gone. The
    // callback therefore checks a guarded pointer and the ticket before it touches the page.
    QPointer<ExportPlayerPageState> self(this);
    // Arguments are built before the await: GCC 12 destroys converted temporaries there twice.
    std::function<void(double)> progress = [self, load](double p) {
        if (self && load.current()) {
            self->m_cachingProgress = p;
            Q_EMIT self->changed();
        }
    };
    const QString id = m_exportId;
    const QJsonObject record = m_record;
    const QFuture<QString> download = ExportState::of(services())->warmup()->prewarm(client, id, record, progress);
    const QString file = co_await download;
    if (!load.current())
        co_return std::nullopt;
    m_caching = false;
    m_cachingProgress = -1;
    Q_EMIT changed();
    // An empty path is how the download reports that it failed.
    if (file.isEmpty())
        co_return QStringLiteral("Failed to cache export locally");
    // A file that does not play is dropped from the cache, so the next load fetches it again. If
    // the load has been replaced meanwhile, the file is kept.
    if (auto failure = co_await openLocal(file)) {
        if (load.current())
            ExportPlaybackWarmup::forget(m_exportId);
        co_return failure;
    }
    if (load.current())
        played(file, QStringLiteral("Cached local file"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ExportPlayerPageState::tryRemote(LoadTicket load,
    std::shared_ptr<FrigateApiClient> client)
{
    const auto candidates = ExportRecords::playbackCandidates(client.get(), m_exportId, m_record);
    // Stays parallel to the candidates: the index the walk returns is used below to find the
    // label, so leaving out or reordering addresses here would show the wrong one.
    QStringList urls;
    for (const auto &candidate : candidates)
        urls << candidate.url;
    // Usable once the file is open and its picture has a size.
    m_walk->setReady(CandidateWalk::Ready::Picture);
    m_walk->setTimeLimit(TimeLimit::stretched(std::chrono::milliseconds(kRemoteReadyMs)));
    m_walk->setTimeoutText(QStringLiteral("TimeoutException: Remote media did not become ready"));
    // Arguments are built before the await: GCC 12 destroys converted temporaries there twice.
    CandidateWalk::Opener open = [client](MpvController *player, const QString &url) {
        // Ends what the previous address started before the next one is opened.
        player->stop();
        player->open(url, ExportPlaybackWarmup::playbackHeaders(client.get(), url), client->config());
    };
    // The opener holds the client by shared pointer, so it stays alive for as long as the walk may
    // open addresses.
    const auto outcome = co_await m_walk->run(urls, open);
    if (!load.current())
        co_return std::nullopt;
    if (outcome.played) {
        played(outcome.url, candidates.at(outcome.index).label);
        co_return std::nullopt;
    }
    co_return QStringLiteral("Exception: ")
        + (outcome.failure.isEmpty() ? QStringLiteral("no playable address") : outcome.failure);
}

QCoro::Task<std::optional<QString>> ExportPlayerPageState::openLocal(QString file)
{
    // The walk is shared with tryRemote(), so readiness, time limit and timeout text are set again
    // before each run; otherwise those of the previous run would apply.
    m_walk->setReady(CandidateWalk::Ready::Loaded);
    m_walk->setTimeLimit(TimeLimit::stretched(std::chrono::milliseconds(kLocalOpenMs)));
    m_walk->setTimeoutText(QStringLiteral("TimeoutException: open local file timeout"));
    const QStringList files { file };
    CandidateWalk::Opener open = [](MpvController *player, const QString &path) {
        player->stop();
        player->open(path);
    };
    const auto outcome = co_await m_walk->run(files, open);
    if (outcome.played)
        co_return std::nullopt;
    // Callers test whether a value is present, so even an empty text returned here counts as a
    // failure.
    co_return outcome.failure;
}

void ExportPlayerPageState::saveToLocal()
{
    if (m_source.isEmpty() || m_saving)
        return;
    runSave();
}

QCoro::Task<> ExportPlayerPageState::runSave()
{
    const auto life = lifeTicket();
    // Copied because a new loadAndPlay() clears m_source while the save is still running. The save
    // follows the life ticket, not a load ticket, so such a reload does not end it.
    const QString source = m_source;
    const auto client = apiClient();
    m_saving = true;
    m_savingProgress = 0;
    Q_EMIT changed();
    // There are three outcomes: an error, which is shown; no path, which ends the save without a
    // message; and a path to write to.
    const auto path = co_await DownloadService::reserveFilePath(suggestFileName(m_record, m_exportId));
    std::optional<QString> failure;
    QString target;
    if (!life.current())
        co_return;
    if (!path) {
        failure = path.error().toString();
    } else if (!path->has_value()) {
        m_saving = false;
        m_savingProgress = -1;
        Q_EMIT changed();
        co_return;
    } else {
        target = **path;
        // The prefix matches both http and https; any other source is the path of a cached local
        // file.
        if (source.startsWith(QLatin1String("http"))) {
            QPointer<ExportPlayerPageState> self(this);
            VideoDownload::Options options;
            options.idleLimitMs = kSaveIdleLimitMs;
            options.progress = [self](double p) {
                if (self) {
                    self->m_savingProgress = p;
                    Q_EMIT self->changed();
                }
            };
            failure = co_await VideoDownload::saveTo(client.get(), source, target, this, options);
        } else {
            // QFile::copy() does not overwrite, so a file already standing at the target has to go
            // first.
            QFile::remove(target);
            if (!QFile::copy(source, target))
                failure = QStringLiteral("copy failed");
            else if (life.current()) {
                m_savingProgress = 1;
                Q_EMIT changed();
            }
        }
    }
    if (!life.current())
        co_return;
    showMessage(failure ? QStringLiteral("Save failed: ") + *failure : QStringLiteral("Saved to ") + target);
    // Cleared after success and failure alike, since saveToLocal() turns down requests while it is
    // set.
    m_saving = false;
    m_savingProgress = -1;
    Q_EMIT changed();
}
