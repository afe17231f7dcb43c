#pragma once

#include <QTimer>
#include <QtTest>

/// Runs what was already queued on this thread (zero-delay timers, queued calls): a marker posted
/// now fires only after them.
inline bool runQueuedWork(int timeoutMs = 5000)
{
    bool reached = false;
    QTimer::singleShot(0, Qt::PreciseTimer, [&reached] {
        reached = true;
    });
    return QTest::qWaitFor(
        [&reached] {
            return reached;
        },
        timeoutMs);
}

/// For "nothing more happens": true when `condition` has not become true within `ms`, checked as
/// events arrive, so a breach fails at once instead of after a sleep.
template<typename Condition>
bool staysFalse(Condition condition, int ms)
{
    return !QTest::qWaitFor(condition, ms);
}
