#pragma once

#include <QTimer>
#include <QtTest>

/// How many times longer than on an idle machine a test may wait for something to happen:
/// APP_TEST_WAIT_FACTOR from the environment (1 when unset or below 1), for slow or busy machines.
inline double waitFactor()
{
    static const double factor = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("APP_TEST_WAIT_FACTOR").toDouble(&ok);
        return ok && value > 1.0 ? value : 1.0;
    }();
    return factor;
}

/// A limit for a wait, scaled by waitFactor().
inline int scaledMs(int ms)
{
    return static_cast<int>(ms * waitFactor());
}

// Qt's QTRY_* without a limit wait 5 s on any machine; here they grow with waitFactor() as every
// other wait does.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, scaledMs(5000))
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, scaledMs(5000))
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, scaledMs(5000))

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
