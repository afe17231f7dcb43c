/*
 * Runs the page of one review item: loads it, marks it viewed, plays its video, and saves the
 * video or has the server export the recording. pageReady() starts runLoad(), which fills m_item,
 * settles the viewed mark, lists the candidate addresses and then queues openVideo(). That either
 * walks the remote addresses or plays a downloaded copy, and openEnded() closes both ways. Saving
 * uses what playback left in m_localFilePath and m_currentUrl. The coroutines that wait take a
 * life ticket first and ask it again afterwards, before they touch the page's members.
 */
#include "reviewdetailpagestate.h"

#include "candidatewalk.h"
#include "downloadservice.h"
#include "frigateapiclient.h"
#include "log.h"
#include "mediaurls.h"
#include "mpvcontroller.h"
#include "reviewdetailapi.h"
#include "reviewitem.h"
#include "timelimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace
{
const QString kTag = QStringLiteral("[ReviewDetail] ");

// Whole numbers below 1e15 print as integers, so an id of 1200000 reads "1200000" and not
// "1.2e+06", as QString::number() would write the double. The bound also keeps the cast inside
// qint64. Null, lists and objects give an empty text, which callers treat as missing.
QString trimmedText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QString cacheDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(dir);
    return dir;
}
} // namespace

ReviewDetailPageState::ReviewDetailPageState(QObject *parent)
    : PageState(parent)
    , m_openLimit(TimeLimit::stretched(kOpenTimeLimit))
{
    // The body follows the base's loading flag, error and width too.
    connect(this, &PageState::loadingChanged, this, &ReviewDetailPageState::stateChanged);
    connect(this, &PageState::errorTextChanged, this, &ReviewDetailPageState::stateChanged);
    connect(this, &PageState::windowWidthChanged, this, &ReviewDetailPageState::stateChanged);
    connect(this, &PageState::textsChanged, this, &ReviewDetailPageState::stateChanged);
    setLoading(true);
    m_player = new MpvController(MpvController::Options { .holdAtEnd = true }, this);
    m_player->setStreamKind(MpvController::Recording);
    m_walk = new CandidateWalk(m_player, this);
    connect(m_walk, &CandidateWalk::attemptFailed, this, [this](const QString &url, const QString &failure) {
        if (!m_openingLocal)
            Log::w(lcMedia,
                kTag + QStringLiteral("remote candidate failed: %1 ; %2").arg(MediaUrls::forDisplay(url), failure));
    });
    connect(m_walk, &CandidateWalk::finished, this, &ReviewDetailPageState::openEnded);
}

ReviewDetailPageState::~ReviewDetailPageState()
{
    // The player is let go first, since the local copy may be the file it is playing.
    MpvController::releaseFrom(m_player, this);
    removeLocalFile();
}

// Storing the id loads nothing: runLoad() reads m_reviewId when it starts, so the id has to be set
// before pageReady().
void ReviewDetailPageState::setReviewId(const QString &id)
{
    if (m_reviewId == id)
        return;
    m_reviewId = id;
    Q_EMIT reviewIdChanged();
}

void ReviewDetailPageState::pageReady()
{
    // m_started stays false while there are no services, so a later call can still start the load.
    if (m_started || !services())
        return;
    m_started = true;
    load();
}

// The order ranks the cases: loading hides an old error, and an error hides the layout even when
// an item is loaded, as after a failed play.
ReviewDetailPageState::Body ReviewDetailPageState::body() const
{
    if (loading())
        return Loading;
    if (!errorText().isEmpty())
        return Error;
    return isWide(windowWidth()) ? Wide : Narrow;
}

void ReviewDetailPageState::removeLocalFile()
{
    if (!m_localFilePath.isEmpty())
        QFile::remove(m_localFilePath);
    m_localFilePath.clear();
}

// --- Rules ---------------------------------------------------------------------------------------

bool ReviewDetailPageState::isReviewed(const QJsonObject &item)
{
    for (const char *key : { "has_been_reviewed", "reviewed" }) {
        const QJsonValue v = item.value(QLatin1String(key));
        if (v.isBool())
            return v.toBool();
    }
    // The first of these keys that is present decides: 0 or blank text means not reviewed. If it
    // is null or another type, the loop ends and `data.reviewed` is asked.
    for (const char *key : { "reviewed_at", "reviewed_time", "review_time" }) {
        if (!item.contains(QLatin1String(key)))
            continue;
        const QJsonValue v = item.value(QLatin1String(key));
        if (v.isDouble())
            return v.toDouble() > 0;
        if (v.isString())
            return !v.toString().trimmed().isEmpty();
        break;
    }
    const QJsonValue data = item.value(QStringLiteral("data"));
    if (data.isObject()) {
        const QJsonValue v = data.toObject().value(QStringLiteral("reviewed"));
        if (v.isBool())
            return v.toBool();
    }
    return false;
}

// Whole seconds with one to spare on each side: 100.4 to 109.2 becomes 99 to 111. The start never
// goes below 0, and an end that is not after it gives a two-second range: 200 to 100 becomes 199
// to 201.
ReviewDetailPageState::Range ReviewDetailPageState::clipRange(double start, double end)
{
    const qint64 s = std::max<qint64>(0, static_cast<qint64>(std::floor(start)) - 1);
    const qint64 e = static_cast<qint64>(std::ceil(end)) + 1;
    return { s, e > s ? e : s + 2 };
}

// Rounded outwards with no padding: 100.4 to 109.2 becomes 100 to 110. Equal whole seconds, such
// as 100 and 100, become 100 to 101 so that the range is not empty.
ReviewDetailPageState::Range ReviewDetailPageState::exportRange(double start, double end)
{
    const auto s = static_cast<qint64>(std::floor(start));
    const auto e = static_cast<qint64>(std::ceil(end));
    return { s, e > s ? e : s + 1 };
}

// The order is the order of trying: recording clip, recording preview, then the review's own
// preview. Blank and repeated addresses are left out, so the list names no address twice.
QStringList
ReviewDetailPageState::candidates(const FrigateApiClient &client, const QJsonObject &item, const QString &reviewId)
{
    QStringList out;
    const auto add = [&out](const QString &url) {
        const QString u = url.trimmed();
        if (!u.isEmpty() && !out.contains(u))
            out << u;
    };
    const QString camera = trimmedText(item.value(QStringLiteral("camera")));
    const QJsonValue start = item.value(QStringLiteral("start_time"));
    const QJsonValue end = item.value(QStringLiteral("end_time"));
    // Both times must be numbers; an item whose end_time is null gets no recording addresses and
    // is left with the preview by id.
    if (!camera.isEmpty() && start.isDouble() && end.isDouble()) {
        const Range r = clipRange(start.toDouble(), end.toDouble());
        add(client.recordingClipUrl(camera, r.start, r.end));
        add(client.recordingPreviewUrl(camera, r.start, r.end));
    }
    QString id = trimmedText(item.value(QStringLiteral("id")));
    if (id.isEmpty())
        id = trimmedText(item.value(QStringLiteral("review_id")));
    if (id.isEmpty())
        id = reviewId.trimmed();
    if (!id.isEmpty())
        add(client.reviewPreviewUrl(id));
    return out;
}

QString ReviewDetailPageState::fmtDateTime(double epochSeconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(epochSeconds * 1000.0))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// --- Item facts ----------------------------------------------------------------------------------

QString ReviewDetailPageState::cameraName() const
{
    return m_item ? trimmedText(m_item->value(QStringLiteral("camera"))) : QString();
}

QString ReviewDetailPageState::labelsText() const
{
    return m_item ? ReviewRules::labelsOf(*m_item, ReviewSource::Review).join(QStringLiteral(", ")) : QString();
}

QString ReviewDetailPageState::startText() const
{
    const QJsonValue v = m_item ? m_item->value(QStringLiteral("start_time")) : QJsonValue();
    return v.isDouble() ? textFor("reviewdetail.start") + QStringLiteral(": ") + fmtDateTime(v.toDouble()) : QString();
}

QString ReviewDetailPageState::endText() const
{
    const QJsonValue v = m_item ? m_item->value(QStringLiteral("end_time")) : QJsonValue();
    return v.isDouble() ? textFor("reviewdetail.end") + QStringLiteral(": ") + fmtDateTime(v.toDouble()) : QString();
}

QString ReviewDetailPageState::rawJson() const
{
    if (!m_item)
        return {};
    // Qt indents by four; two reads better in the narrow card.
    const QStringList lines = QString::fromUtf8(QJsonDocument(*m_item).toJson(QJsonDocument::Indented)).split('\n');
    QStringList out;
    // Halves the leading spaces alone: 8 become 4. Spaces inside values are untouched, because
    // JSON escapes a line break within a string, so a line never begins in the middle of a value.
    for (const QString &line : lines) {
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
            ++indent;
        out << QString(indent / 2, QLatin1Char(' ')) + line.mid(indent);
    }
    return out.join(QLatin1Char('\n')).trimmed();
}

QString ReviewDetailPageState::clipUrl() const
{
    return m_currentUrl.isEmpty() ? QString() : MediaUrls::forDisplay(m_currentUrl);
}

// --- Load and mark viewed ------------------------------------------------------------------------

void ReviewDetailPageState::load()
{
    runLoad();
}

QCoro::Task<> ReviewDetailPageState::runLoad()
{
    const auto life = lifeTicket();
    setLoading(true);
    setErrorText({});
    const auto item = co_await call(&FrigateApiClient::getReviewItem, m_reviewId);
    if (!life.current())
        co_return;
    if (!item) {
        // `loaded` is emitted on failure too, so it says that the load has ended, not that an item
        // is there.
        setErrorText(item.error().message);
        setLoading(false);
        Q_EMIT loaded();
        co_return;
    }
    m_item = *item;
    // Awaited while loading is still on, so the body first appears with the viewed mark settled.
    co_await autoMarkViewed();
    if (!life.current())
        co_return;
    const auto client = apiClient();
    m_candidates = client ? candidates(*client, *m_item, m_reviewId) : QStringList();
    // The local copy stays the one playing; otherwise the first candidate until one opens.
    if (m_localFilePath.isEmpty())
        m_currentUrl = m_candidates.value(0);
    setLoading(false);
    Q_EMIT stateChanged();
    Q_EMIT loaded();
    // After the body has been laid out, so the video item exists to take the picture.
    QTimer::singleShot(0, this, [this] {
        openVideo();
    });
}

QCoro::Task<> ReviewDetailPageState::autoMarkViewed()
{
    // Once per page: a refused mark is not sent again, and a second load never sends it twice.
    if (m_autoMarkDone || m_marking)
        co_return;
    if (isReviewed(*m_item)) {
        m_reviewed = true;
        m_autoMarkDone = true;
        Q_EMIT stateChanged();
        co_return;
    }
    const auto life = lifeTicket();
    // Raised before the wait, so a second load that arrives meanwhile returns at the guard above.
    m_marking = true;
    Q_EMIT stateChanged();
    const auto answer = co_await call(&ReviewDetailApi::markViewed, m_reviewId);
    if (!life.current())
        co_return;
    // A failed request and an answer of false both leave m_reviewed false; m_autoMarkDone is set
    // either way, so there is no second try.
    m_reviewed = answer && *answer;
    m_autoMarkDone = true;
    m_marking = false;
    Q_EMIT stateChanged();
}

// --- Video ---------------------------------------------------------------------------------------

QCoro::Task<> ReviewDetailPageState::openVideo()
{
    if (m_opening)
        co_return;
    if (m_candidates.isEmpty()) {
        setErrorText(textFor("reviewdetail.noPlayableUrl"));
        co_return;
    }
    const auto client = apiClient();
    if (!client)
        co_return;
    const auto life = lifeTicket();
    // Cleared again in openEnded() alone, so each way on from here has to end there while the page
    // lives; otherwise the guard at the top blocks later opens.
    m_opening = true;
    setErrorText({});
    Q_EMIT stateChanged();
    const FrigateServerConfig &config = client->config();
    const QString base = (config.preferHttps ? config.httpsBase : config.httpBase).trimmed();
    // The player gets the remote address for plain http, or for https with normal certificate
    // checks. Just one case goes on to the download: https with allowBadCert set.
    if (!base.startsWith(QLatin1String("https://")) || !config.allowBadCert) {
        m_openingLocal = false;
        m_walk->setTimeLimit(m_openLimit);
        m_walk->start(m_candidates, [client](MpvController *player, const QString &url) {
            Log::d(lcMedia, kTag + QStringLiteral("opening remote url: ") + MediaUrls::forDisplay(url));
            // Credentials and the certificate rule are the configured server's, for its own host only.
            player->open(url, client->getAuthHeadersFor(url), client->config());
        });
        co_return;
    }
    // mpv would need the certificate rule per host; a copy over our own connection needs none.
    m_openingLocal = true;
    // A copy from an earlier open is used again if it has content; size() is 0 for a missing file,
    // so a deleted one is fetched anew.
    if (m_localFilePath.isEmpty() || QFileInfo(m_localFilePath).size() <= 0) {
        const auto path = co_await downloadPlayable(client);
        if (!life.current())
            co_return;
        if (!path) {
            // No walk has started, so `finished` will not come; openEnded() is called directly to
            // clear m_opening and show the failure.
            openEnded(CandidateWalk::Outcome::notPlayed(path.error().message));
            co_return;
        }
        m_localFilePath = *path;
    }
    Log::d(lcMedia, kTag + QStringLiteral("playing local file: ") + m_localFilePath);
    m_walk->setTimeLimit(m_openLimit);
    m_walk->start({ m_localFilePath }, [](MpvController *player, const QString &file) {
        player->open(file);
    });
}

void ReviewDetailPageState::openEnded(const CandidateWalk::Outcome &outcome)
{
    if (outcome.played) {
        // The local copy is the first candidate's file.
        m_currentUrl = m_openingLocal ? m_candidates.value(0) : outcome.url;
    } else {
        m_player->stop();
        Log::w(lcMedia, kTag + QStringLiteral("play failed: ") + outcome.failure);
        setErrorText(textFor("reviewdetail.playFailed") + outcome.failure);
    }
    m_opening = false;
    Q_EMIT stateChanged();
}

// Returns the path of the first candidate fetched and stored whole. `last` holds the latest
// failure, so when none works the caller gets the reason of the last try, or "no candidate" for an
// empty list.
QCoro::Task<ApiResult<QString>> ReviewDetailPageState::downloadPlayable(std::shared_ptr<FrigateApiClient> client)
{
    const auto life = lifeTicket();
    QString last = QStringLiteral("no candidate");
    // Goes over a copy, because a new load may replace m_candidates during the waits.
    for (const QString &url : QStringList(m_candidates)) {
        const QString path =
            QDir(cacheDir())
                .filePath(DownloadService::safeFileName(
                    QStringLiteral("review_%1_%2.mp4").arg(m_reviewId).arg(QDateTime::currentMSecsSinceEpoch())));
        Log::d(lcMedia, kTag + QStringLiteral("downloading candidate: %1 -> %2").arg(MediaUrls::forDisplay(url), path));
        const auto bytes = co_await ReviewDetailApi::fetchVideo(client, url, scope());
        if (!life.current())
            co_return ApiError { ApiError::Kind::Cancelled, 0, QStringLiteral("closed"), {} };
        if (bytes) {
            // The path is returned only when every byte is written and flushed, as a full disk may
            // show up no earlier than the flush.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.flush())
                co_return path;
            // Read before remove(), which can replace the error.
            last = file.errorString();
            file.remove();
        } else {
            last = bytes.error().message;
        }
        Log::w(lcMedia,
            kTag + QStringLiteral("download candidate failed: %1 ; %2").arg(MediaUrls::forDisplay(url), last));
    }
    co_return ApiError { ApiError::Kind::Unknown, 0, QStringLiteral("download playable file failed: ") + last, {} };
}

// --- Save and export -----------------------------------------------------------------------------

void ReviewDetailPageState::save()
{
    if (!canSave())
        return;
    runSave();
}

QCoro::Task<> ReviewDetailPageState::runSave()
{
    const auto life = lifeTicket();
    m_saving = true;
    Q_EMIT stateChanged();
    const QString name = QStringLiteral("review_") + m_reviewId + QStringLiteral(".mp4");
    // Copied before the first wait, since an open that ends meanwhile can change both members.
    const QString local = m_localFilePath;
    const QString url = m_currentUrl;
    const auto client = apiClient();
    QString failure;
    QString dest;
    bool dismissed = false;
    QByteArray bytes;
    // A local copy that is still there is saved without a second download. If the video must be
    // fetched, that comes before the destination is reserved, so a failed fetch reserves nothing.
    if (local.isEmpty() || !QFileInfo::exists(local)) {
        if (!client) {
            failure = noServerText();
        } else {
            const auto fetched = co_await ReviewDetailApi::fetchVideo(client, url, scope());
            if (!life.current())
                co_return;
            if (fetched)
                bytes = *fetched;
            else
                failure = fetched.error().message;
        }
    }
    if (failure.isEmpty()) {
        const auto reserved = co_await DownloadService::reserveFilePath(name);
        if (!life.current())
            co_return;
        // Three outcomes: an error, an empty value when the choice was dismissed, or a path. A
        // dismissal is not a failure and ends without a message.
        if (!reserved) {
            failure = reserved.error().message;
        } else if (!*reserved) {
            dismissed = true;
        } else {
            // QFile::copy() does not overwrite, so an empty file left at `dest` would make it
            // fail. size() is 0 for a missing file too, and removing that does nothing.
            dest = **reserved;
            // The reservation may have created the file empty; the copy takes its place.
            if (QFileInfo(dest).size() == 0)
                QFile::remove(dest);
            if (!bytes.isEmpty()) {
                QFile file(dest);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
                    failure = file.errorString();
            } else if (!QFile::copy(local, dest)) {
                failure = QStringLiteral("could not copy to ") + dest;
            }
        }
    }
    if (!dismissed)
        showMessage(
            failure.isEmpty() ? textFor("reviewdetail.saved") + dest : textFor("reviewdetail.saveFailed") + failure);
    m_saving = false;
    Q_EMIT stateChanged();
}

void ReviewDetailPageState::exportToServer()
{
    if (!canExport())
        return;
    runExport();
}

QCoro::Task<> ReviewDetailPageState::runExport()
{
    const QString camera = cameraName();
    const QJsonValue start = m_item->value(QStringLiteral("start_time"));
    const QJsonValue end = m_item->value(QStringLiteral("end_time"));
    const auto client = apiClient();
    if (camera.isEmpty() || !start.isDouble() || !end.isDouble() || !client) {
        showMessage(textFor("reviewdetail.exportMissing"));
        co_return;
    }
    const auto life = lifeTicket();
    m_exporting = true;
    Q_EMIT stateChanged();
    // The unpadded range, unlike the clip's, so the export asks for the item's own seconds.
    const Range r = exportRange(start.toDouble(), end.toDouble());
    co_await client->ensureLoggedIn();
    if (!life.current())
        co_return;
    const auto answer = co_await call(&FrigateApiClient::startRecordingExport,
        camera,
        r.start,
        r.end,
        QStringLiteral("review_") + m_reviewId,
        QStringLiteral("realtime"),
        QStringLiteral("recordings"));
    if (!life.current())
        co_return;
    if (answer) {
        QString id = trimmedText(answer->value(QStringLiteral("export_id")));
        if (id.isEmpty())
            id = trimmedText(answer->value(QStringLiteral("id")));
        // The server's own message is shown in place of the page's text when it is not blank.
        const QString serverMessage = trimmedText(answer->value(QStringLiteral("message")));
        if (!serverMessage.isEmpty())
            showMessage(serverMessage);
        else
            showMessage(textFor("reviewdetail.exportStarted"));
    } else {
        showMessage(textFor("reviewdetail.exportFailed") + answer.error().toString());
    }
    m_exporting = false;
    Q_EMIT stateChanged();
}
