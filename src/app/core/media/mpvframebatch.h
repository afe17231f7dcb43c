#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

class QQuickItem;
class QQuickWindow;

/// Gathers the repaint requests of the video items of one window, so that tiles whose frames
/// arrive within one frame interval of the fastest video share one window frame instead of each
/// redrawing the whole window: the window draws at most one frame per source frame, however many
/// tiles. A request after a quiet interval is passed on at once: batching adds no latency to a
/// single stream, nor does a second request of a lone item within its interval. After a quiet
/// spell (a first frame) or for a paused player (a seek) what is passed on is drawn at once; while
/// frames keep coming it is drawn at the window's next update request, so each video frame costs
/// one window frame. Lives on the UI thread as a child of its window.
class MpvFrameBatch : public QObject
{
    Q_OBJECT

public:
    /// The batch of `window`, made on first use.
    static MpvFrameBatch *of(QQuickWindow *window);
    /// `now`: drawn at once, whatever the pace of the window (a paused player: a seek, an opened clip).
    /// `drawnEachFrame`: the item draws its picture in every window frame, so a frame drawn at once
    /// needs no update of the item (whose own update request would draw a second frame after it).
    /// `frameRate`: the item's video's frames per second as its frames' times give it (0: unknown).
    void request(QQuickItem *item, bool now = false, bool drawnEachFrame = false, double frameRate = 0);

private:
    explicit MpvFrameBatch(QQuickWindow *window);
    void flush();
    void renderNow();
    void passNow(QQuickItem *item, bool drawnEachFrame);
    /// Nanoseconds from one window frame to the next: with several videos, the frame interval of
    /// the fastest that asked lately, never shorter than the display's.
    qint64 period() const;
    void startInterval(bool continuing);

    struct Pace {
        qint64 intervalNs = 0; // 0: unknown
        qint64 lastNs = 0;
    };

    QQuickWindow *m_window;
    QTimer m_interval;
    QElapsedTimer m_clock;
    qint64 m_deadline = 0; // when the running interval ends, on m_clock
    QList<QPointer<QQuickItem>> m_pending;
    QPointer<QQuickItem> m_opener; // the item passed on at the start of this interval
    QHash<const QQuickItem *, Pace> m_paces;
    QElapsedTimer m_lastRequest;
    std::atomic<bool> m_threaded { false }; // the window draws on a render thread of its own
    std::atomic<bool> m_frameDue { false }; // items were marked for a window frame not yet synced
};
