#pragma once

#include "waits.h"

#include <QQuickWindow>
#include <QSignalSpy>

/// Waits until `window` has drawn `frames` new frames, so a grab shows what the scene holds now.
inline bool waitForFrames(QQuickWindow *window, int frames = 2, int timeoutMs = 5000)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    return QTest::qWaitFor(
        [&] {
            if (swapped.count() >= frames)
                return true;
            window->update();
            return false;
        },
        timeoutMs);
}
