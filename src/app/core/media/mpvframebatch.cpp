#include "mpvframebatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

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
}

void MpvFrameBatch::request(QQuickItem *item)
{
    // The item that opened the interval is not held: a single stream gains nothing from waiting,
    // and its first request may have been a redraw with the frame (of a seek) right behind it.
    if (m_interval.isActive() && item == m_opener) {
        item->update();
        renderNow();
        return;
    }
    if (!m_interval.isActive()) {
        m_opener = item;
        item->update();
        renderNow();
        const qreal rate = m_window->screen() ? m_window->screen()->refreshRate() : 60.0;
        m_interval.start(qMax(1, qRound(1000.0 / (rate > 1 ? rate : 60.0))));
        return;
    }
    for (const auto &p : std::as_const(m_pending)) {
        if (p == item)
            return;
    }
    m_pending << item;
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
    renderNow();
    // Keep pacing while frames keep coming.
    m_interval.start();
}

void MpvFrameBatch::renderNow()
{
    // update() renders at the window's next update request, which waits for vsync or, where there
    // is none (X11), a 5 ms idle time; the frame is due now. The request that update() made still
    // comes, and finds nothing new to draw.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest));
}
