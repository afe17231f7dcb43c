#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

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
    /// `drawnEachFrame`: the item draws its picture in every window frame, so a frame drawn at once
    /// needs no update of the item (whose own update request would draw a second frame after it).
    void request(QQuickItem *item, bool now = false, bool drawnEachFrame = false);

private:
    explicit MpvFrameBatch(QQuickWindow *window);
    void flush();
    void renderNow();
    void passNow(QQuickItem *item, bool drawnEachFrame);

    QQuickWindow *m_window;
    QTimer m_interval;
    QList<QPointer<QQuickItem>> m_pending;
    QPointer<QQuickItem> m_opener; // the item passed on at the start of this interval
    QElapsedTimer m_lastRequest;
    std::atomic<bool> m_threaded { false }; // the window draws on a render thread of its own
};
