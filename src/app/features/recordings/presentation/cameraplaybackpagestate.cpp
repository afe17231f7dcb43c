/*
 * Runs the playback page of one camera: it loads the hour rows and events of a range, opens the
 * range in the player and keeps the timeline cursor in step. Most actions go through playRange,
 * which stores the range, loads both lists under a new ticket and then calls play(). play() hands
 * the candidate addresses to m_walk, whose result comes back to openFinished. Only one open runs
 * at a time; m_playPending remembers a request made meanwhile. Once a file plays, followPlayback
 * turns its position into m_cursor, from which the timeline values are worked out.
 */
#include "cameraplaybackpagestate.h"

#include "apierror.h"
#include "candidatewalk.h"
#include "frigateapiclient.h"
#include "log.h"
#include "mediaurls.h"
#include "mpvcontroller.h"
#include "recordingsapi.h"
#include "timelimit.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <array>
#include <cmath>

using namespace PlaybackRules;

namespace
{
// The zoom steps in seconds, from 2 to 24 hours. detailWindow() uses m_zoomMode as the index, so
// the entries must follow the numeric values of the modes.
constexpr std::array kZoomSeconds { 7200, 21600, 43200, 86400 };
const QString kEventTimeFormat = QStringLiteral("MM-dd HH:mm:ss");
// mpv's end flag can drop while it settles on the last frame: that close to the end is the end.
constexpr double kEndSlackSeconds = 0.5;

// Lays the bars out as start, end, start, end, so two bars become four numbers and a reader has to
// take them in pairs.
QList<qreal> flatten(const QList<Segment> &segments)
{
    QList<qreal> out;
    out.reserve(segments.size() * 2);
    for (const Segment &s : segments)
        out << s.start << s.end;
    return out;
}

// Decides whether loadEvents retries in chunks or shows the error. The text is checked too, for
// timeouts that arrive under another kind.
bool isTimeout(const ApiError &error)
{
    return error.kind == ApiError::Kind::ConnectTimeout || error.kind == ApiError::Kind::SendTimeout
        || error.kind == ApiError::Kind::ReceiveTimeout || isTimeoutText(error.message);
}
} // namespace

CameraPlaybackPageState::CameraPlaybackPageState(QObject *parent)
    : PageState(parent)
    , m_eventsLimit(TimeLimit::stretched(kEventsTimeLimit))
    , m_openLimit(TimeLimit::stretched(kOpenTimeLimit))
    , m_eventsModel(new PlaybackRowsModel(this))
    , m_hoursModel(new PlaybackRowsModel(this))
{
    m_player = new MpvController(MpvController::Options { .holdAtEnd = true }, this);
    m_player->setStreamKind(MpvController::Recording);
    m_player->observeTimeline();
    connect(m_player, &MpvController::positionChanged, this, &CameraPlaybackPageState::followPlayback);
    connect(m_player, &MpvController::playingChanged, this, &CameraPlaybackPageState::playbackChanged);
    // The walk works on m_player, so the player has to exist first.
    m_walk = new CandidateWalk(m_player, this);
    connect(m_walk, &CandidateWalk::attemptFailed, this, [this](const QString &url, const QString &failure) {
        Log::w(lcCamera,
            QStringLiteral("[CameraPlayback] remote candidate failed: %1 ; %2")
                .arg(MediaUrls::forDisplay(url), failure));
        // A newer range waits: it plays instead of the next address of this one.
        if (m_playPending) {
            // openFinished starts the waiting range through play(), which uses the same walk, so
            // this one is cancelled first. With m_playPending set, the failure shows no message.
            m_walk->cancel();
            openFinished(false, failure);
        }
    });
    connect(m_walk, &CandidateWalk::finished, this, [this](const CandidateWalk::Outcome &outcome) {
        openFinished(outcome.played, outcome.failure.isEmpty() ? QStringLiteral("no media") : outcome.failure);
    });
    // Untitled events read "Event" in the language in effect.
    connect(this, &PageState::textsChanged, this, [this] {
        rebuildRows();
        Q_EMIT titleChanged();
    });
    const QDateTime n = now();
    // A valid range before the first load, with the same ten minutes as start(), so cursor() and
    // the labels have a date to work with.
    m_rangeStart = n.addSecs(-600);
    m_rangeEnd = n;
}

CameraPlaybackPageState::~CameraPlaybackPageState()
{
    // Done here because QObject deletes children only in its own destructor, after this class's
    // members are gone.
    MpvController::releaseFrom(m_player, this);
}

void CameraPlaybackPageState::pageReady()
{
    start();
}

// Changes names only. The lists and the player stay with the earlier camera until a range is
// loaded again.
void CameraPlaybackPageState::setCamera(const CameraDeviceEntity &camera)
{
    m_camera = camera;
    Q_EMIT cameraChanged();
    Q_EMIT titleChanged();
}

// The name used in requests and media addresses. It falls back to the display name when the server
// name is blank, while title() shows the display name.
QString CameraPlaybackPageState::cameraName() const
{
    const QString server = m_camera.frigateCamera.trimmed();
    return server.isEmpty() ? m_camera.name : server;
}

QString CameraPlaybackPageState::title() const
{
    return textFor("recordings.title") + m_camera.name;
}

// --- Range, loading -------------------------------------------------------------------------

void CameraPlaybackPageState::setRange(const QDateTime &start, const QDateTime &end)
{
    m_rangeStart = start;
    m_rangeEnd = end;
    Q_EMIT rangeChanged();
    Q_EMIT timelineChanged();
}

// The range is stored first because both loads and play() read it from the members. The task is
// not awaited: a QCoro task starts at once and goes on after its handle is dropped.
void CameraPlaybackPageState::playRange(const QDateTime &start, const QDateTime &end)
{
    setRange(start, end);
    reloadAndPlay();
}

void CameraPlaybackPageState::start()
{
    const QDateTime n = now();
    playRange(n.addSecs(-600), n);
}

void CameraPlaybackPageState::retry()
{
    reloadAndPlay();
}

QCoro::Task<> CameraPlaybackPageState::reloadAndPlay()
{
    const LoadTicket ticket = beginLoad();
    // Both tasks start when called, so the two requests run side by side and the awaits below only
    // wait for both to end.
    auto hourly = loadHourly(ticket);
    auto events = loadEvents(ticket);
    co_await hourly;
    co_await events;
    // Only the newest load plays; an older one that ends late leaves the newer range alone.
    if (!ticket.current())
        co_return;
    Q_EMIT reloaded();
    // Plays even if a list failed to load: that error belongs to its own panel and does not stop
    // the video.
    play();
}

QCoro::Task<> CameraPlaybackPageState::loadHourly(LoadTicket ticket)
{
    m_hoursLoading = true;
    m_hoursError.clear();
    updateLoading();
    Q_EMIT listsChanged();
    const auto result =
        co_await call(&FrigateApiClient::getRecordings, cameraName(), epochSec(m_rangeStart), epochSec(m_rangeEnd));
    // An outdated load leaves without clearing m_hoursLoading, because the newer load has set that
    // flag and will clear it.
    if (!ticket.current())
        co_return;
    if (result) {
        m_hours = hoursFromRecordings(*result);
        rebuildRows();
    } else {
        // The earlier rows stay in m_hours; hoursPanel() looks at the error before the rows.
        m_hoursError = result.error().message;
    }
    m_hoursLoading = false;
    updateLoading();
    Q_EMIT listsChanged();
    Q_EMIT timelineChanged();
}

QCoro::Task<ApiResult<QList<QJsonObject>>> CameraPlaybackPageState::fetchEvents(qint64 after, qint64 before, int limit)
{
    return call(&RecordingsApi::events, cameraName(), after, before, limit, m_eventsLimit);
}

// Asks for the whole range first and falls back to chunks only on a timeout. Other failures are
// shown as they are. The ticket is checked after each wait, so an outdated load writes nothing
// more.
QCoro::Task<> CameraPlaybackPageState::loadEvents(LoadTicket ticket)
{
    m_eventsLoading = true;
    m_eventsError.clear();
    updateLoading();
    Q_EMIT listsChanged();
    // Read once before the first wait, so the chunks cover the same range as the whole request.
    const qint64 s = epochSec(m_rangeStart);
    const qint64 e = epochSec(m_rangeEnd);
    auto whole = co_await fetchEvents(s, e, kEventsLimit);
    if (!ticket.current())
        co_return;
    if (whole) {
        m_events = *whole;
    } else if (!isTimeout(whole.error())) {
        m_eventsError = whole.error().message;
    } else {
        Log::w(lcCamera, QStringLiteral("[CameraPlayback] events timed out, loading in chunks"));
        QList<QJsonObject> collected;
        // Chunks are fetched one after another, oldest first, until kMaxEvents are collected,
        // counted before duplicates are removed. With 50 per chunk, at least four requests are
        // needed to reach 200. A failed chunk is skipped and the others still count.
        for (const auto &[from, to] : chunks(s, e)) {
            if (collected.size() >= kMaxEvents)
                break;
            auto part = co_await fetchEvents(from, to, kChunkLimit);
            if (!ticket.current())
                co_return;
            if (part)
                collected.append(*part);
        }
        m_events = mergeChunks(collected);
    }
    m_eventsLoading = false;
    updateLoading();
    rebuildRows();
    Q_EMIT listsChanged();
    Q_EMIT timelineChanged();
}

// The rows keep the order of m_events and m_hours without leaving any out, because openEvent and
// openHour use the row number as an index into those lists. Skipping an entry here would open the
// wrong one.
void CameraPlaybackPageState::rebuildRows()
{
    QList<PlaybackRowsModel::Row> events;
    for (const QJsonObject &e : std::as_const(m_events)) {
        QString title = e.value(QStringLiteral("label")).toString();
        if (title.isEmpty())
            title = e.value(QStringLiteral("type")).toString();
        if (title.isEmpty())
            title = textFor("recordings.event");
        const QJsonValue score = e.value(QStringLiteral("score"));
        const auto start = decimalNumber(e.value(QStringLiteral("start_time")));
        // An event without a readable start keeps its row with an empty time. The score has two
        // decimals, so 0.876 shows as 0.88, and is empty when it is not a number.
        events.append({ title,
            start ? QDateTime::fromMSecsSinceEpoch(std::llround(*start * 1000.0)).toString(kEventTimeFormat)
                  : QString(),
            score.isDouble() ? QString::number(score.toDouble(), 'f', 2) : QString() });
    }
    m_eventsModel->setRows(events);
    QList<PlaybackRowsModel::Row> hours;
    for (const HourItem &h : std::as_const(m_hours)) {
        hours.append({ h.hour.toString(QStringLiteral("MM-dd HH:00")),
            QDateTime::fromSecsSinceEpoch(h.start).toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ")
                + QDateTime::fromSecsSinceEpoch(h.end).toString(QStringLiteral("HH:mm")),
            QString::number(h.count) });
    }
    m_hoursModel->setRows(hours);
}

// Loading comes before an error, and an error before the rows, so events kept from an earlier
// range do not show as the answer to this one.
CameraPlaybackPageState::Panel CameraPlaybackPageState::eventsPanel() const
{
    if (m_eventsLoading)
        return Loading;
    if (!m_eventsError.isEmpty())
        return Error;
    return m_events.isEmpty() ? Empty : Rows;
}

CameraPlaybackPageState::Panel CameraPlaybackPageState::hoursPanel() const
{
    if (m_hoursLoading)
        return Loading;
    if (!m_hoursError.isEmpty())
        return Error;
    return m_hours.isEmpty() ? Empty : Rows;
}

void CameraPlaybackPageState::setLibraryTab(LibraryTab tab)
{
    m_libraryTab = tab;
    Q_EMIT listsChanged();
}

// --- Actions ------------------------------------------------------------------------------------

void CameraPlaybackPageState::applyQuickRange(int seconds)
{
    // Read once, so the range is exactly `seconds` long.
    const QDateTime n = now();
    playRange(n.addSecs(-seconds), n);
}

void CameraPlaybackPageState::playYesterday()
{
    const Range r = yesterday(now());
    playRange(r.start, r.end);
}

void CameraPlaybackPageState::playToday()
{
    const Range r = fullDay(now(), now());
    playRange(r.start, r.end);
}

// The lists do not depend on the source, so the range is opened again without loading them. During
// an open, play() only queues the request, and the new mode is read when it runs.
void CameraPlaybackPageState::chooseSource(SourceMode mode)
{
    m_sourceMode = mode;
    Q_EMIT playbackChanged();
    play();
}

void CameraPlaybackPageState::openEvent(int row)
{
    if (row < 0 || row >= m_events.size())
        return;
    const auto start = wholeNumber(m_events.at(row).value(QStringLiteral("start_time")));
    if (!start)
        return;
    // Starts 10 seconds before the event and ends 40 after: a start of 1000.7 is cut to 1000 and
    // plays 990 to 1040.
    playRange(QDateTime::fromSecsSinceEpoch(*start - 10), QDateTime::fromSecsSinceEpoch(*start + 40));
}

void CameraPlaybackPageState::openHour(int row)
{
    if (row < 0 || row >= m_hours.size())
        return;
    const HourItem &h = m_hours.at(row);
    // Plays the span the segments cover, which may be shorter than the clock hour.
    playRange(QDateTime::fromSecsSinceEpoch(h.start), QDateTime::fromSecsSinceEpoch(h.end));
}

void CameraPlaybackPageState::togglePlayPause()
{
    // While a file opens, the pause state belongs to play() and openFinished, which would
    // overwrite a change made here.
    if (m_opening || !m_player->isFileLoaded())
        return;
    m_player->setPaused(m_player->playing());
}

// --- Playback -----------------------------------------------------------------------------------

QString CameraPlaybackPageState::playingLabel() const
{
    // Before the first play m_playingRange has no valid start, so the chosen range stands in.
    const QDateTime start = m_playingRange.start.isValid() ? m_playingRange.start : m_rangeStart;
    return start.toString(QStringLiteral("MM-dd HH:mm:ss"));
}

bool CameraPlaybackPageState::playing() const
{
    return m_player->playing();
}

void CameraPlaybackPageState::setOpening(bool opening)
{
    m_opening = opening;
    Q_EMIT playbackChanged();
}

void CameraPlaybackPageState::play()
{
    if (m_opening) {
        // The open under way ends first; then the range current at that moment plays.
        m_playPending = true;
        return;
    }
    m_playPending = false;
    const qint64 s = epochSec(m_rangeStart);
    const qint64 e = epochSec(m_rangeEnd);
    // This check and the next return before setOpening(true), so a refused play leaves the page
    // ready for another one.
    if (s >= e) {
        showMessage(textFor("recordings.invalidRange"));
        return;
    }
    const auto client = apiClient();
    if (!client) {
        showMessage(textFor("recordings.playFailed") + noServerText());
        return;
    }
    QStringList candidates;
    // The cast needs the page's modes to have the same numeric values as
    // PlaybackRules::SourceMode. The length in seconds decides the order in Auto.
    for (const Candidate c : candidateOrder(static_cast<PlaybackRules::SourceMode>(m_sourceMode), e - s)) {
        candidates << (c == Candidate::Clip ? client->recordingClipUrl(cameraName(), s, e)
                                            : client->recordingPreviewUrl(cameraName(), s, e));
    }
    m_playingRange = { m_rangeStart, m_rangeEnd };
    // A tap plays from the tapped moment; the player stays paused only where the user paused it.
    m_openAt = m_tapRange == m_playingRange
        ? static_cast<double>(std::max<qint64>(0, m_rangeStart.msecsTo(m_tapAt))) / 1000.0
        : 0;
    // A file resting at its end may count as paused though the user did not pause it. At 599.7 of
    // 600 seconds it is within the slack and counts as ended.
    const bool held = m_player->atEnd()
        || (m_player->duration() > 0 && m_player->duration() - m_player->position() < kEndSlackSeconds);
    // False only for a loaded file paused before its end. It has to be read before setPaused()
    // below changes the player's state.
    m_openResumes = !(m_player->isFileLoaded() && m_player->isPaused() && !held);
    // A target left from the file before would keep followPlayback from moving the cursor in the
    // new one.
    m_seekingTo.reset();
    // Paused while it opens, so nothing of the range before the moment shows.
    m_player->setPaused(m_openAt > 0 || !m_openResumes);
    // Set before the walk starts, so that a result arriving at once is not overwritten by a late
    // "opening".
    setOpening(true);
    m_walk->setTimeLimit(m_openLimit);
    m_walk->start(candidates, [this, client](MpvController *player, const QString &url) {
        m_openedUrl = url;
        Log::d(lcCamera, QStringLiteral("[CameraPlayback] opening remote url: ") + MediaUrls::forDisplay(url));
        // The certificate rule and the credentials are the configured server's, for its host only.
        player->open(url, client->getAuthHeadersFor(url), client->config());
    });
}

// Ends every open. If another request waits, the message, the seek and the resume are skipped and
// play() runs for the current range; otherwise the result is applied here.
void CameraPlaybackPageState::openFinished(bool ok, const QString &failure)
{
    if (!ok && !m_playPending) {
        m_player->stop();
        Log::w(lcCamera, QStringLiteral("[CameraPlayback] play failed: ") + failure);
        // The player's and the relay's words are English and technical: the user reads
        // the status, or that the recording could not be loaded, in their language.
        static const QRegularExpression status(QStringLiteral("^HTTP (\\d+)$"));
        // "HTTP 404" shows the status text with 404; any other wording gives the general loading
        // text.
        const auto found = status.match(failure.trimmed());
        showMessage(textFor("recordings.playFailed")
            + (found.hasMatch() ? textFor("recordings.httpStatus").arg(found.captured(1))
                                : textFor("recordings.loadingFailed")));
    }
    if (ok && !m_playPending) {
        if (m_openAt > 0) {
            // Set before the seek, so positions reported while it runs are already held back by
            // followPlayback. Playback resumes only after the seek is asked for.
            m_seekingTo = m_openAt;
            m_player->seekTo(m_openAt);
        }
        m_player->setPaused(!m_openResumes);
    }
    // Has to come before play(), which would otherwise find m_opening set and only queue itself
    // again.
    setOpening(false);
    if (m_playPending)
        play();
}

// --- Timeline -----------------------------------------------------------------------------------

void CameraPlaybackPageState::followPlayback()
{
    // Only the file of the range on screen moves the cursor: while a new range loads or opens the
    // old file may still report, and a gesture owns the cursor until it ends.
    if (m_dragging || m_opening || loading() || !m_player->isFileLoaded()
        || m_playingRange != Range { m_rangeStart, m_rangeEnd })
        return;
    if (m_seekingTo) {
        // A file shorter than its range ends before the moment: it holds at its end.
        if (std::abs(m_player->position() - *m_seekingTo) > 1.0 && !m_player->atEnd())
            return;
        m_seekingTo.reset();
    }
    // The file's zero is taken as the start of its range: 12.5 seconds into a range from 10:00:00
    // is 10:00:12.500.
    const QDateTime at = m_playingRange.start.addMSecs(std::llround(m_player->position() * 1000.0));
    if (m_cursor == at)
        return;
    m_cursor = at;
    Q_EMIT timelineChanged();
}

QDateTime CameraPlaybackPageState::cursor() const
{
    // Until playback or a gesture has set a cursor, the start of the range serves as one.
    return m_cursor.value_or(m_rangeStart);
}

// Worked out anew on each call from the cursor, the zoom and now, so the window moves with the
// cursor and nothing has to be kept in step.
Range CameraPlaybackPageState::detailWindow() const
{
    return PlaybackRules::detailWindow(cursor(), kZoomSeconds[m_zoomMode], now());
}

QString CameraPlaybackPageState::dayLabel() const
{
    return dayStart().toString(QStringLiteral("yyyy-MM-dd"));
}

bool CameraPlaybackPageState::dayIsToday() const
{
    return dayStart().date() == now().date();
}

QString CameraPlaybackPageState::cursorLabel() const
{
    return cursor().toString(QStringLiteral("HH:mm:ss"));
}

// The scale runs to the next midnight even today, the same as for daySegments and dayMarkers. A
// shorter scale here would put the cursor beside the wrong bars.
qreal CameraPlaybackPageState::dayValue() const
{
    const QDateTime d = dayStart();
    return fractionIn({ d, nextDayStart(d) }, cursor());
}

QList<qreal> CameraPlaybackPageState::daySegments() const
{
    const QDateTime d = dayStart();
    return flatten(segments(m_hours, { d, nextDayStart(d) }));
}

QList<qreal> CameraPlaybackPageState::dayMarkers() const
{
    const QDateTime d = dayStart();
    return markers(m_events, { d, nextDayStart(d) });
}

// Usually 0.5, as the window is centred on the cursor; it moves off the middle where the day's
// bounds or now push the window aside.
qreal CameraPlaybackPageState::detailValue() const
{
    return fractionIn(detailWindow(), cursor());
}

QList<qreal> CameraPlaybackPageState::detailSegments() const
{
    return flatten(segments(m_hours, detailWindow()));
}

QList<qreal> CameraPlaybackPageState::detailMarkers() const
{
    return markers(m_events, detailWindow());
}

QString CameraPlaybackPageState::detailLabel() const
{
    const Range w = detailWindow();
    return rangeLabel(w.start, w.end);
}

QString CameraPlaybackPageState::detailStartLabel() const
{
    return detailWindow().start.toString(QStringLiteral("HH:mm"));
}

QString CameraPlaybackPageState::detailEndLabel() const
{
    return detailWindow().end.toString(QStringLiteral("HH:mm"));
}

// Takes effect at the next timelineEnded(); the range being played stays as it is.
void CameraPlaybackPageState::setJumpWindow(int seconds)
{
    m_jumpWindow = seconds;
    Q_EMIT timelineChanged();
}

void CameraPlaybackPageState::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    Q_EMIT timelineChanged();
}

void CameraPlaybackPageState::jumpDay(int delta)
{
    const QDateTime today = PlaybackRules::dayStart(now());
    QDateTime target(dayStart().date().addDays(delta), QTime(0, 0));
    // Days after today are capped, so a step forward from today loads today again and fullDay gets
    // a day that has begun.
    if (target > today)
        target = today;
    // Set before playRange, whose timelineChanged signal would otherwise be read with the cursor
    // still on the old day.
    m_cursor = target;
    const Range r = fullDay(target, now());
    playRange(r.start, r.end);
}

void CameraPlaybackPageState::timelineStarted()
{
    // Holds back followPlayback, so playback does not pull the cursor away during the gesture.
    m_dragging = true;
    Q_EMIT timelineChanged();
}

void CameraPlaybackPageState::dayTimelineMoved(qreal fraction)
{
    m_cursor = cursorForDayFraction(dayStart(), fraction, now());
    Q_EMIT timelineChanged();
}

void CameraPlaybackPageState::detailTimelineMoved(qreal fraction)
{
    // An empty window gives no moment, and the cursor stays where it was.
    if (const auto t = cursorForWindowFraction(detailWindow(), fraction, now())) {
        m_cursor = *t;
        Q_EMIT timelineChanged();
    }
}

void CameraPlaybackPageState::timelineEnded()
{
    m_dragging = false;
    Q_EMIT timelineChanged();
    const Range r = cursorPlayback(cursor(), m_jumpWindow, now());
    // The tap is stored before playRange because play() compares m_tapRange with the range it
    // opens, to seek to m_tapAt. It stays stored, so retry() on the same range returns to the
    // tapped moment, while a different range does not match and starts at its beginning.
    m_tapRange = r;
    m_tapAt = cursor();
    playRange(r.start, r.end);
}
