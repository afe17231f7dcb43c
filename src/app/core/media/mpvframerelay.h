#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>

#include <atomic>
#include <mutex>

/// Carries mpv's render-thread and core-thread notices to the item on the UI thread. Shared by the
/// item and its renderer; the item detaches itself under the lock before it dies, so a notice never
/// reaches a deleted item.
struct MpvFrameRelay {
    std::mutex mutex;
    QQuickItem *item = nullptr;
    void (*onUpdate)(QQuickItem *) = nullptr;
    void (*onFrame)(QQuickItem *) = nullptr;
    std::atomic<bool> updateQueued { false }; // one queued repaint at a time, however often mpv asks
    void (*onContext)(QQuickItem *, const void *core) = nullptr;
    void (*onSync)(QQuickItem *) = nullptr;
    std::atomic<bool> drawBeforePass { false }; // the framebuffer takes mpv's picture before the next pass

    /// Any thread: ask for a repaint.
    void requestUpdate()
    {
        std::lock_guard lock(mutex);
        if (!item || !onUpdate || updateQueued.exchange(true))
            return;
        QQuickItem *target = item;
        QMetaObject::invokeMethod(
            target,
            [this, target, fn = onUpdate] {
                updateQueued = false;
                fn(target);
            },
            Qt::QueuedConnection);
    }
    /// Render thread: a new video frame reached the screen.
    void frameRendered()
    {
        std::lock_guard lock(mutex);
        if (item && onFrame) {
            QQuickItem *target = item;
            QMetaObject::invokeMethod(
                target,
                [target, fn = onFrame] {
                    fn(target);
                },
                Qt::QueuedConnection);
        }
    }
    /// Render thread: a render context now exists for `core` (an MpvHandle).
    void contextCreated(const void *core)
    {
        std::lock_guard lock(mutex);
        if (item && onContext) {
            QQuickItem *target = item;
            QMetaObject::invokeMethod(
                target,
                [target, fn = onContext, core] {
                    fn(target, core);
                },
                Qt::QueuedConnection);
        }
    }
    /// Render thread at the start of a sync, UI thread blocked: the item may look at its place.
    void beforeSync()
    {
        std::lock_guard lock(mutex);
        if (item && onSync)
            onSync(item);
    }
    void detach()
    {
        std::lock_guard lock(mutex);
        item = nullptr;
    }
};
