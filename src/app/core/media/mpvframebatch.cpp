#include "mpvframebatch.h"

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
    if (!m_interval.isActive()) {
        item->update();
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
    if (m_pending.isEmpty())
        return;
    const auto items = std::exchange(m_pending, {});
    for (const auto &item : items) {
        if (item)
            item->update();
    }
    // Keep pacing while frames keep coming.
    m_interval.start();
}
