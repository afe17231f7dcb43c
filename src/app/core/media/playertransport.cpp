/*
 * Keeps a copy of a player's playing state, position and length for a controls overlay, and turns
 * clicks and drags into calls on that player. The player's signals refresh the copy, in whole
 * milliseconds where the player counts seconds, and changed() tells the view to read the
 * properties again. A single-shot timer hides the controls during playback and has no effect while
 * playback is paused or the seek bar is dragged.
 */
#include "playertransport.h"

#include "mpvcontroller.h"

#include <algorithm>
#include <cmath>

PlayerTransport::PlayerTransport(QObject *parent)
    : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelay);
    // Checked again on firing, because a pause reported through playingChanged does not stop the
    // timer.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_playing && m_controlsVisible && !m_seeking) {
            m_controlsVisible = false;
            Q_EMIT changed();
        }
    });
}

void PlayerTransport::setPlayer(MpvController *player)
{
    if (m_player == player)
        return;
    // The lambdas below read m_player, not the sender, so signals of the previous player must stop
    // reaching them.
    if (m_player)
        m_player->disconnect(this);
    m_player = player;
    m_playing = player && player->playing();
    m_positionMs = player ? std::llround(player->position() * 1000.0) : 0;
    m_durationMs = player ? std::llround(player->duration() * 1000.0) : 0;
    if (player) {
        player->observeTimeline();
        connect(player, &MpvController::playingChanged, this, [this] {
            m_playing = m_player->playing();
            if (m_playing)
                armAutoHide();
            else if (m_player->atEnd())
                showControls(); // the end waits for the user's next step
            Q_EMIT changed();
        });
        // Reports are ignored during a drag, or the thumb would jump back to the playing position.
        connect(player, &MpvController::positionChanged, this, [this] {
            if (m_seeking)
                return;
            m_positionMs = std::llround(m_player->position() * 1000.0);
            Q_EMIT changed();
        });
        connect(player, &MpvController::durationChanged, this, [this] {
            m_durationMs = std::llround(m_player->duration() * 1000.0);
            Q_EMIT changed();
        });
        connect(player, &MpvController::ended, this, &PlayerTransport::showControls);
        connect(player, &MpvController::openStarted, this, [this] {
            m_positionMs = 0;
            m_durationMs = 0;
            showControls();
        });
    }
    Q_EMIT playerChanged();
    Q_EMIT changed();
}

void PlayerTransport::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

qreal PlayerTransport::maxMs() const
{
    return hasDuration() ? static_cast<qreal>(m_durationMs) : 1.0;
}

qreal PlayerTransport::valueMs() const
{
    // maxMs() is at least 1, so the bounds stay in the order std::clamp requires, even with no
    // known length.
    return std::clamp(static_cast<qreal>(m_positionMs), 0.0, maxMs());
}

QString PlayerTransport::fmtClock(qint64 ms)
{
    // Fractions of a second are cut off: 59999 ms gives 00:59, and 3725000 ms is 3725 s, shown as
    // 1:02:05. Negative input shows 00:00.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const auto two = [](qint64 n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    if (total < 3600)
        return two(total / 60) + QLatin1Char(':') + two(total % 60);
    return QString::number(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':') + two(total % 60);
}

void PlayerTransport::showControls()
{
    m_hideTimer.stop();
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        Q_EMIT changed();
    }
}

void PlayerTransport::armAutoHide()
{
    // Starting a running timer restarts it, so each call grants the full delay again.
    m_hideTimer.start();
}

void PlayerTransport::toggleControls()
{
    m_controlsVisible = !m_controlsVisible;
    Q_EMIT changed();
    if (m_controlsVisible && m_playing)
        armAutoHide();
}

void PlayerTransport::togglePlay()
{
    if (m_busy || !m_player || !m_player->isFileLoaded())
        return;
    if (m_playing) {
        m_player->setPaused(true);
        showControls(); // stays until the next play
        return;
    }
    // mpv's end flag can drop for a moment while it settles on the last frame, so a position at
    // the last frame counts as the end too.
    const bool atEnd = m_player->atEnd() || (hasDuration() && m_durationMs - m_positionMs <= kEndSlackMs);
    // With a length of 10000 ms, a position of 9750 ms or later restarts even when atEnd() is
    // false.
    if (atEnd) {
        // Held on the last frame: play means from the start again.
        m_player->seekTo(0);
        m_positionMs = 0;
    }
    m_player->setPaused(false);
    // This order matters: showControls() stops the timer that armAutoHide() then starts.
    showControls();
    armAutoHide();
    Q_EMIT changed();
}

void PlayerTransport::seekStarted()
{
    m_hideTimer.stop();
    m_seeking = true;
}

void PlayerTransport::seekMoved(qreal ms)
{
    // Only the shown position moves here; the player hears of it on release.
    m_positionMs = std::llround(ms);
    Q_EMIT changed();
}

void PlayerTransport::seekReleased(qreal ms)
{
    m_positionMs = std::llround(ms);
    m_seeking = false;
    if (m_player && m_player->isFileLoaded())
        m_player->seekTo(static_cast<double>(m_positionMs) / 1000.0);
    Q_EMIT changed();
    if (m_playing)
        armAutoHide();
}
