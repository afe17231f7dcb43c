#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

/// Bounds how long a caller waits for a task: the result, or nothing when the limit passed first.
/// The task itself runs on to its own end (its client's limits stop it), so nothing is cut off
/// mid-request. UI thread only.
namespace TimeLimit
{

/// The application's default limits on waiting for a peer or a player pass through stretched().
/// A build under the sanitizers on a crowded machine runs many times slower than the application
/// on a user's computer; its tests stretch every default limit by one factor rather than override
/// each (a limit set explicitly stays as set). The factor is 1 unless a test sets it.
void setStretch(double factor);
double stretch();
std::chrono::milliseconds stretched(std::chrono::milliseconds limit);
int stretchedMs(int ms);

namespace detail
{
    template<typename T>
    struct Race {
        QPromise<std::optional<T>> promise;
        bool settled = false;
        void settle(std::optional<T> value)
        {
            if (settled)
                return;
            settled = true;
            promise.addResult(std::move(value));
            promise.finish();
        }
    };

    template<typename T>
    QCoro::Task<> forward(QCoro::Task<T> task, std::shared_ptr<Race<T>> race)
    {
        auto value = co_await task;
        race->settle(std::move(value));
    }
} // namespace detail

template<typename T>
QCoro::Task<std::optional<T>> run(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto race = std::make_shared<detail::Race<T>>();
    race->promise.start();
    QFuture<std::optional<T>> future = race->promise.future();
    QTimer::singleShot(limit, [race] {
        race->settle(std::nullopt);
    });
    detail::forward(std::move(task), race);
    co_return co_await future;
}

} // namespace TimeLimit
