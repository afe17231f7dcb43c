/*
 * Streams an event's clip into a player and saves it to a file on request. Opens run through
 * reopen() once the page is ready, the clip is available and the id is set. They finish in
 * openFinished(), reached by whichever comes first: a loaded file, a load failure, an early end or
 * the timer. Saving is a separate coroutine that works on its own copy of the URL, so a reopen in
 * the meantime does not change what is saved.
 */
#include "eventclipstate.h"

#include "downloadservice.h"
#include "eventdetailpagestate.h"
#include "eventdetailurls.h"
#include "frigateapiclient.h"
#include "log.h"
#include "medianetwork.h"
#include "mediaurls.h"
#include "mpvcontroller.h"
#include "timelimit.h"
#include "videodownload.h"

#include <algorithm>

EventClipState::EventClipState(QObject *parent)
    : PageState(parent)
    , m_player(new MpvController(MpvController::Options { .holdAtEnd = true }, this))
{
    m_player->setStreamKind(MpvController::Recording);
    m_player->observeTimeline();
    connect(m_player, &MpvController::playingChanged, this, [this] {
        // An open clears `m_playing` itself, so the player's reports are ignored until the file
        // has loaded.
        if (m_opening || m_playing == m_player->playing())
            return;
        m_playing = m_player->playing();
        Q_EMIT changed();
    });
    connect(m_player, &MpvController::positionChanged, this, [this] {
        // The maximum is kept because the position can fall back, for instance when the user seeks
        // or the file unloads.
        m_furthest = std::max(m_furthest, m_player->position());
    });
    connect(m_player, &MpvController::durationChanged, this, [this] {
        m_longest = std::max(m_longest, m_player->duration());
    });
    connect(m_player, &MpvController::fileLoadedChanged, this, [this] {
        if (m_opening && m_player->isFileLoaded())
            openFinished({});
    });
    connect(m_player, &MpvController::loadFailed, this, [this](const QString &failure) {
        openFinished(failure.isEmpty() ? QStringLiteral("the clip could not be played") : failure);
    });
    connect(m_player, &MpvController::ended, this, [this] {
        // Held on its last frame, a clip cut short by the server ends long before its length.
        // A clip whose container never gave its length and that ends where it began is no clip
        // either; the furthest point reached counts, as the position may be gone at the end.
        const double length = std::max(m_longest, m_player->duration());
        const double reached = std::max(m_furthest, m_player->position());
        // One second of slack allows for a last frame short of the stated length: with a length of
        // 10, reaching 9.2 is a normal end, while 8.5 counts as cut short. With no known length,
        // an end at 0.3 is a failure and one at 0.5 is not.
        const bool cutShort = length > 0 ? reached + 1.0 < length : reached < 0.5;
        if (m_opening || cutShort) {
            openFinished(QStringLiteral("the clip ended before it played"));
            return;
        }
        m_playing = false;
        Q_EMIT changed();
    });
    m_openTimer.setSingleShot(true);
    m_openTimer.setInterval(TimeLimit::stretchedMs(kDefaultOpenLimitMs));
    connect(&m_openTimer, &QTimer::timeout, this, [this] {
        if (m_opening)
            openFinished(QStringLiteral("opening timed out"));
    });
}

EventClipState::~EventClipState()
{
    MpvController::releaseFrom(m_player, this);
}

void EventClipState::pageReady()
{
    m_ready = true;
    maybeOpen();
}

void EventClipState::setEventId(const QString &id)
{
    if (m_eventId == id)
        return;
    m_eventId = id;
    Q_EMIT eventIdChanged();
    maybeOpen();
}

void EventClipState::setClipAvailable(bool available)
{
    if (m_clipAvailable == available)
        return;
    m_clipAvailable = available;
    Q_EMIT clipAvailableChanged();
    maybeOpen();
}

void EventClipState::setOpenLimitMs(int ms)
{
    if (m_openTimer.interval() == ms)
        return;
    // Qt restarts a running timer when its interval changes, so an open under way gets the whole
    // new limit counted from now.
    m_openTimer.setInterval(ms);
    Q_EMIT changed();
}

void EventClipState::maybeOpen()
{
    // Each time the screen has (re)loaded its event: a refresh opens the clip anew.
    if (m_ready && m_clipAvailable && !m_eventId.isEmpty())
        reopen();
}

QString EventClipState::clipUrl() const
{
    const auto c = apiClient();
    if (!c)
        return {};
    const QString clip = c->eventClipUrl(m_eventId);
    // An empty clip path must stay empty: joined to the base URL it would look like a valid
    // address and reopen() would try to play it.
    return clip.isEmpty() ? QString() : EventDetailUrls::apiUrl(c->baseUrl(), clip);
}

void EventClipState::reopen()
{
    const auto c = apiClient();
    const QString url = clipUrl();
    if (!c || url.isEmpty())
        return;
    m_url = url;
    m_opening = true;
    m_playing = false;
    // The marks of the previous clip must go. A leftover length of 60 would make a complete
    // 10-second clip look cut short, as 10 + 1 is less than 60.
    m_furthest = 0;
    m_longest = 0;
    setErrorText({});
    Q_EMIT changed();
    // Opened paused: the user starts the clip.
    m_player->setPaused(true);
    m_player->open(url, c->getAuthHeadersFor(url), c->config());
    // Starting a running timer begins it afresh, so a reopen during an open gets the full limit.
    m_openTimer.start();
}

// Ends an open, or fails a clip that had already loaded, since load failures and early ends can
// also arrive during playback. An empty `failure` means success and leaves `m_playing` alone;
// otherwise the player is stopped and the error text set before `changed` goes out.
void EventClipState::openFinished(const QString &failure)
{
    m_openTimer.stop();
    m_opening = false;
    if (!failure.isEmpty()) {
        Log::w(lcMedia, QStringLiteral("event clip: ") + MediaUrls::forDisplay(m_url) + QStringLiteral(": ") + failure);
        setErrorText(textFor("clip.playFailed") + failure);
        m_playing = false;
        m_player->stop();
    }
    Q_EMIT changed();
}

QVariantMap EventClipState::fullscreenProperties() const
{
    QVariantMap headers;
    if (const auto c = apiClient()) {
        // The headers are worked out at the time of the call for the URL last opened, not for the
        // current event id. Before the first open both entries are empty.
        const auto map = c->getAuthHeadersFor(m_url);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            headers.insert(it.key(), it.value());
    }
    return { { QStringLiteral("url"), m_url }, { QStringLiteral("headers"), headers } };
}

bool EventClipState::tabletLayout(qreal windowWidth, qreal windowHeight) const
{
    return EventDetailPageState::isTabletLayout(windowWidth, windowHeight);
}

QCoro::Task<> EventClipState::runSave()
{
    if (m_url.isEmpty() || m_saving)
        co_return;
    // The object may be destroyed while the coroutine waits, so the ticket is checked after each
    // co_await, before any member is touched.
    const LoadTicket alive = lifeTicket();
    const QString url = m_url;
    m_saving = true;
    Q_EMIT changed();
    // While the object lives, the exits after this point go through `done`; one that skipped it
    // would leave `m_saving` set and block later saves.
    const auto done = [this, alive](const QString &messageText) {
        if (!alive.current())
            return;
        m_saving = false;
        Q_EMIT changed();
        if (!messageText.isEmpty())
            showMessage(messageText);
    };

    const auto picked =
        co_await DownloadService::reserveFilePath(QStringLiteral("event_") + m_eventId + QStringLiteral(".mp4"));
    if (!alive.current())
        co_return;
    if (!picked) {
        done(textFor("clip.saveFailed") + picked.error().toString());
        co_return;
    }
    if (!picked->has_value()) { // dismissed: nothing is saved
        done({});
        co_return;
    }
    const QString target = **picked;
    // The client is fetched after the file choice, as the configured server may have changed while
    // the user was deciding. The local `c` also holds it during the download, which receives a
    // bare pointer.
    const auto c = apiClient();
    if (!c) {
        done(textFor("clip.saveFailed") + noServerText());
        co_return;
    }

    VideoDownload::Options options;
    options.idleLimitMs = kSaveIdleLimitMs;
    const auto problem = co_await VideoDownload::saveTo(c.get(), url, target, this, options);
    if (!alive.current())
        co_return;
    if (problem) {
        Log::w(lcFiles, QStringLiteral("event clip save failed: ") + *problem);
        done(textFor("clip.saveFailed") + *problem);
        co_return;
    }
    done(textFor("clip.saved") + target);
}
