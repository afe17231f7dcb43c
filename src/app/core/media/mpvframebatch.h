#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QQuickItem;
class QQuickWindow;

/// Gathers the repaint requests of the video items of one window, so that tiles whose frames
/// arrive within one display interval share one window frame instead of each redrawing the whole
/// window. A request after a quiet interval is passed on at once: batching adds no latency to a
/// single stream, nor does a second request of the item that opened the interval. After a quiet
/// spell (a first frame) or for a paused player (a seek) what is passed on is drawn at once; while
/// frames keep coming it is drawn at the window's next update request, so each video frame costs one
/// window frame. Lives on the UI thread as a child of its window.
class MpvFrameBatch : public QObject
{
    Q_OBJECT

public:
    /// The batch of `window`, made on first use.
    static MpvFrameBatch *of(QQuickWindow *window);
    /// `now`: drawn at once, whatever the pace of the window (a paused player: a seek, an opened clip).
    void request(QQuickItem *item, bool now = false);

private:
    explicit MpvFrameBatch(QQuickWindow *window);
    void flush();
    void renderNow();

    QQuickWindow *m_window;
    QTimer m_interval;
    QList<QPointer<QQuickItem>> m_pending;
    QPointer<QQuickItem> m_opener; // the item passed on at the start of this interval
    QElapsedTimer m_lastRequest;
};
