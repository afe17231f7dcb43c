#pragma once

#include "waits.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <memory>

/// Waits until `window` has drawn `frames` new frames, so a grab shows what the scene holds now.
/// The render thread reports each frame: the count it raises is shared with the connection, so a
/// report still running when this returns touches nothing freed (a signal spy would be).
inline bool waitForFrames(QQuickWindow *window, int frames = 2, int timeoutMs = 10000)
{
    const auto swapped = std::make_shared<std::atomic<int>>(0);
    const auto connection = QObject::connect(
        window,
        &QQuickWindow::frameSwapped,
        window,
        [swapped] {
            ++*swapped;
        },
        Qt::DirectConnection);
    const bool drawn = QTest::qWaitFor(
        [&] {
            if (swapped->load() >= frames)
                return true;
            window->update();
            return false;
        },
        scaledMs(timeoutMs));
    QObject::disconnect(connection);
    return drawn;
}

/// How many frames `window` shows from the moment this is made. The render thread reports each frame;
/// the count it raises is shared with the connection, so a late report touches nothing freed.
class FrameCount
{
public:
    explicit FrameCount(QQuickWindow *window)
        : m_count(std::make_shared<std::atomic<int>>(0))
    {
        m_connection = QObject::connect(
            window,
            &QQuickWindow::frameSwapped,
            window,
            [count = m_count] {
                ++*count;
            },
            Qt::DirectConnection);
    }
    ~FrameCount() { QObject::disconnect(m_connection); }
    FrameCount(const FrameCount &) = delete;
    FrameCount &operator=(const FrameCount &) = delete;
    int value() const { return m_count->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_count;
    QMetaObject::Connection m_connection;
};

/// For a page with nothing moving: waits until `window` has shown no frame for `quietMs` in a row
/// (its last load or fade drawn), then counts the frames it shows over the next `watchMs`: 0 for a
/// window at rest. -1 when it never went quiet within `limitMs` (something draws without end).
inline int framesAtRest(QQuickWindow *window, int quietMs = 400, int watchMs = 1500, int limitMs = 15000)
{
    FrameCount frames(window);
    int last = frames.value();
    QElapsedTimer quiet;
    quiet.start();
    const bool settled = QTest::qWaitFor(
        [&] {
            if (frames.value() != last) {
                last = frames.value();
                quiet.restart();
            }
            return quiet.hasExpired(scaledMs(quietMs));
        },
        scaledMs(limitMs));
    if (!settled)
        return -1;
    const int before = frames.value();
    staysFalse(
        [&] {
            return frames.value() != before;
        },
        scaledMs(watchMs));
    return frames.value() - before;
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

/// Clicks at `at` as a pointer does: it arrives there first and the window draws what the hover
/// changed, then the button goes down and up. A click out of nowhere can meet a row that has not
/// yet seen the pointer and is taken for no tap at all.
inline bool clickAt(QQuickWindow *window, QPoint at)
{
    QTest::mouseMove(window, at);
    const bool drawn = waitForFrames(window);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    return drawn;
}

/// The file dialog shown now among the objects of `owner` (the engine holds the save dialog), or null.
inline QObject *shownFileDialog(const QObject *owner)
{
    for (QObject *o : owner->findChildren<QObject *>()) {
        if (o->inherits("QQuickFileDialog") && o->property("visible").toBool())
            return o;
    }
    return nullptr;
}

/// The share of points over `area` of `shot` (a grid of 8 by 6) that are brightly coloured, as the
/// fake's test pattern is over most of its frame; a black or grey box gives 0.
inline double colourfulShare(const QImage &shot, const QRectF &area)
{
    int colourful = 0, samples = 0;
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 8; ++column) {
            const QPoint at(int(area.left() + area.width() * (0.1 + 0.8 * column / 7.0)),
                int(area.top() + area.height() * (0.1 + 0.8 * row / 5.0)));
            const QColor c = shot.pixelColor(at);
            const int high = std::max({ c.red(), c.green(), c.blue() });
            const int low = std::min({ c.red(), c.green(), c.blue() });
            colourful += high >= 60 && high - low >= 50;
            ++samples;
        }
    }
    return double(colourful) / samples;
}
