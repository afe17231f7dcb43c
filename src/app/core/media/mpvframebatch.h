#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickItem;
class QQuickWindow;

/// Gathers the repaint requests of the video items of one window, so that tiles whose frames
/// arrive within one display interval share one window frame instead of each redrawing the whole
/// window. A request after a quiet interval is passed on at once: batching adds no latency to a
/// single stream. Lives on the UI thread as a child of its window.
class MpvFrameBatch : public QObject
{
    Q_OBJECT

public:
    /// The batch of `window`, made on first use.
    static MpvFrameBatch *of(QQuickWindow *window);
    void request(QQuickItem *item);

private:
    explicit MpvFrameBatch(QQuickWindow *window);
    void flush();

    QQuickWindow *m_window;
    QTimer m_interval;
    QList<QPointer<QQuickItem>> m_pending;
};
