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

/// True when every popup (drawers, dialogs, menus) under `root` is settled: shown and done opening, or
/// hidden.
inline bool popupsSettled(const QObject *root)
{
    const auto objects = root->findChildren<QObject *>();
    for (const QObject *o : objects) {
        if (o->inherits("QQuickPopup") && o->property("visible").toBool() != o->property("opened").toBool())
            return false;
    }
    return true;
}
