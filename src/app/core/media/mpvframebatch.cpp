#include "mpvframebatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>

#include <cmath>

namespace
{
// Longer than the gap between two frames of the slowest camera stream worth pacing (1 fps).
constexpr int kQuietMs = 1000;
constexpr qint64 kQuietNs = qint64(kQuietMs) * 1000000;
} // namespace

MpvFrameBatch *MpvFrameBatch::of(QQuickWindow *window)
{
    if (auto *existing = window->findChild<MpvFrameBatch *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new MpvFrameBatch(window);
}

MpvFrameBatch::MpvFrameBatch(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    m_interval.setSingleShot(true);
    m_interval.setTimerType(Qt::PreciseTimer);
    connect(&m_interval, &QTimer::timeout, this, &MpvFrameBatch::flush);
    m_clock.start();
    connect(
        window,
        &QQuickWindow::frameSwapped,
        this,
        [this] {
            m_threaded = QThread::currentThread() != thread();
        },
        Qt::DirectConnection);
    connect(
        window,
        &QQuickWindow::beforeSynchronizing,
        this,
        [this] {
            m_frameDue = false;
        },
        Qt::DirectConnection);
}

void MpvFrameBatch::request(QQuickItem *item, bool now, bool drawnEachFrame, double frameRate)
{
    const qint64 at = m_clock.nsecsElapsed();
    Pace &pace = m_paces[item];
    pace.intervalNs = frameRate >= 1 ? qint64(1e9 / frameRate) : 0;
    pace.lastNs = at;
    // A request after a quiet spell (a first frame) or of a paused player (a seek, an opened clip:
    // few frames, each awaited) is drawn at once. While frames keep coming they wait for the window's
    // own update request (a few ms on X11): the event renderNow() posts draws a window frame, and the
    // one update() asked for comes anyway and draws another, which doubled the window's frames of
    // every running stream.
    const bool quiet = now || !m_lastRequest.isValid() || m_lastRequest.hasExpired(kQuietMs);
    m_lastRequest.start();
    // A lone item that opened the interval is not held: a single stream gains nothing from waiting,
    // and its first request may have been a redraw with the frame (of a seek) right behind it. Among
    // tiles it waits like the others, or its early frames would draw window frames of their own.
    if (m_interval.isActive() && (now || (item == m_opener && m_paces.size() == 1))) {
        passNow(item, drawnEachFrame);
        return;
    }
    if (!m_interval.isActive()) {
        m_opener = item;
        if (quiet)
            passNow(item, drawnEachFrame);
        else
            item->update();
        m_frameDue = true;
        startInterval(false);
        return;
    }
    // The window frame asked for has not taken its items yet (a busy render thread): this one joins
    // it at no cost, where waiting for the next deadline would miss that frame and wait for another.
    if (m_frameDue) {
        item->update();
        return;
    }
    for (const auto &p : std::as_const(m_pending)) {
        if (p == item)
            return;
    }
    m_pending << item;
}

qint64 MpvFrameBatch::period() const
{
    const qreal rate = m_window->screen() ? m_window->screen()->refreshRate() : 60.0;
    const auto display = qint64(1e9 / (rate > 1 ? rate : 60.0));
    // A lone video keeps the display's interval: its frames come one per interval anyway, and one
    // arriving early within a longer interval would be drawn at once, a window frame of its own.
    qint64 fastest = 0;
    for (const Pace &pace : m_paces) {
        if (m_paces.size() > 1 && pace.intervalNs > 0 && (fastest == 0 || pace.intervalNs < fastest))
            fastest = pace.intervalNs;
    }
    return std::max(display, fastest);
}

void MpvFrameBatch::startInterval(bool continuing)
{
    const qint64 now = m_clock.nsecsElapsed();
    // Items gone quiet (ended, hidden, deleted) no longer set the pace.
    for (auto it = m_paces.begin(); it != m_paces.end();) {
        if (now - it->lastNs > kQuietNs)
            it = m_paces.erase(it);
        else
            ++it;
    }
    // While frames keep coming the intervals follow each other from their deadlines, not from when
    // the timer fired: a late timer would otherwise slow the window below the videos' rate.
    const qint64 step = period();
    m_deadline = continuing && m_deadline + step > now ? m_deadline + step : now + step;
    m_interval.start(int(std::ceil(double(m_deadline - now) / 1e6)));
}

void MpvFrameBatch::flush()
{
    m_opener = nullptr;
    if (m_pending.isEmpty())
        return;
    const auto items = std::exchange(m_pending, {});
    for (const auto &item : items) {
        if (item)
            item->update();
    }
    m_frameDue = true;
    // Keep pacing while frames keep coming.
    startInterval(true);
}

void MpvFrameBatch::passNow(QQuickItem *item, bool drawnEachFrame)
{
    // A render thread draws a whole window frame for every update request, changed or not: the one
    // posted here, and the one an item's update() asks the platform for 5 ms later. For a picture
    // drawn in every frame the second frame only drew it again, and on a busy machine it held the
    // cores while the first one was still reaching the screen. A window drawn on the UI thread is
    // not known to draw an unchanged scene, so there the item is marked as before.
    if (!drawnEachFrame || !m_threaded)
        item->update();
    renderNow();
}

void MpvFrameBatch::renderNow()
{
    // update() renders at the window's next update request, which waits for vsync or, where there
    // is none (X11), a 5 ms idle time; the frame is due now. The request that an update() made still
    // comes and draws a frame of its own.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest));
}
