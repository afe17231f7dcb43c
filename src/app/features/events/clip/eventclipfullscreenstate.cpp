/*
 * Plays one clip in a player of its own and folds the player's signals into the `opening` and
 * `playing` flags that QML reads, with `changed` announcing both. The URL and header setters
 * merely store their values; open() reads them once the page is ready, so a later change has no
 * effect until the next open. Full-screen handling is independent of playback and remembers the
 * one window it switched.
 */
#include "eventclipfullscreenstate.h"

#include "frigateapiclient.h"
#include "log.h"
#include "mediaurls.h"
#include "mpvcontroller.h"

#include <QQuickItem>
#include <QQuickWindow>

EventClipFullscreenState::EventClipFullscreenState(QObject *parent)
    : PageState(parent)
    , m_player(new MpvController(MpvController::Options {}, this))
{
    m_player->setStreamKind(MpvController::Recording);
    connect(m_player, &MpvController::playingChanged, this, [this] {
        // `m_playing` starts out true, and the player's reports are ignored until the file has
        // loaded, so the page does not flicker to paused during the open.
        if (m_opening || m_playing == m_player->playing())
            return;
        m_playing = m_player->playing();
        Q_EMIT changed();
    });
    connect(m_player, &MpvController::fileLoadedChanged, this, [this] {
        if (m_opening && m_player->isFileLoaded()) {
            m_opening = false;
            Q_EMIT changed();
        }
    });
    connect(m_player, &MpvController::loadFailed, this, [this](const QString &failure) {
        Log::w(lcMedia,
            QStringLiteral("full-screen clip: ") + MediaUrls::forDisplay(m_url) + QStringLiteral(": ") + failure);
        m_opening = false;
        m_playing = false;
        Q_EMIT changed();
    });
    connect(m_player, &MpvController::ended, this, [this] {
        m_ended = true;
        m_opening = false;
        m_playing = false;
        Q_EMIT changed();
    });
}

EventClipFullscreenState::~EventClipFullscreenState()
{
    MpvController::releaseFrom(m_player, this);
}

void EventClipFullscreenState::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
}

void EventClipFullscreenState::setHeaders(const QVariantMap &headers)
{
    if (m_headers == headers)
        return;
    m_headers = headers;
    Q_EMIT headersChanged();
}

void EventClipFullscreenState::open()
{
    const auto client = apiClient();
    if (m_url.isEmpty() || !client) {
        // Both flags start out true. Without a URL or a client no load begins, so no player signal
        // would come to clear them.
        m_opening = false;
        m_playing = false;
        Q_EMIT changed();
        return;
    }
    QMap<QString, QString> headers;
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        headers.insert(it.key(), it.value().toString());
    // The configured server's rule decides where the headers may go and which certificate counts.
    m_player->open(m_url, headers, client->config());
}

void EventClipFullscreenState::togglePlay()
{
    if (m_opening)
        return;
    // The flag flips before the player reacts. When the player then reports the same state, the
    // playingChanged handler finds nothing new and emits no second signal.
    const bool next = !m_playing;
    m_playing = next;
    Q_EMIT changed();
    // Once the clip has ended and its file is unloaded, unpausing has nothing to play, so the clip
    // is opened again.
    if (next && m_ended && !m_player->isFileLoaded()) {
        m_ended = false;
        open();
        return;
    }
    m_player->setPaused(!next);
}

void EventClipFullscreenState::setFullScreen(QQuickItem *page, bool on)
{
    if (on) {
        QQuickWindow *window = page ? page->window() : nullptr;
        // A window that was already full screen is not recorded, so a later switch back leaves it
        // as it was. A second `on` must not overwrite the remembered visibility either.
        if (!window || window->visibility() == QWindow::FullScreen || m_madeFullScreen)
            return;
        m_visibilityBefore = window->visibility();
        m_madeFullScreen = window;
        window->showFullScreen();
        return;
    }
    if (QQuickWindow *window = m_madeFullScreen) {
        m_madeFullScreen = nullptr;
        window->setVisibility(static_cast<QWindow::Visibility>(m_visibilityBefore));
    }
}
