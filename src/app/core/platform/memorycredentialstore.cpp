/*
 * Keeps credentials in a hash and imitates a slow or failing store on request. Each operation
 * waits for the set delay, then checks the failure text, and only then touches the entries.
 */
#include "memorycredentialstore.h"

#include <QCoroTimer>

QCoro::Task<ApiResult<std::optional<QString>>> MemoryCredentialStore::read(QString key)
{
    if (m_delay.count() > 0)
        co_await QCoro::sleepFor(m_delay);
    // Checked after the wait, so a failure set while the operation sleeps still applies to it. A
    // failed write or remove leaves the entries unchanged.
    if (!m_failure.isEmpty())
        co_return ApiError { ApiError::Kind::Unknown, 0, m_failure, {} };
    const auto it = m_entries.constFind(key);
    co_return it == m_entries.cend() ? std::optional<QString>() : std::optional<QString>(*it);
}

QCoro::Task<ApiStatus> MemoryCredentialStore::write(QString key, QString value)
{
    if (m_delay.count() > 0)
        co_await QCoro::sleepFor(m_delay);
    if (!m_failure.isEmpty())
        co_return ApiError { ApiError::Kind::Unknown, 0, m_failure, {} };
    m_entries.insert(key, value);
    co_return Done {};
}

QCoro::Task<ApiStatus> MemoryCredentialStore::remove(QString key)
{
    if (m_delay.count() > 0)
        co_await QCoro::sleepFor(m_delay);
    if (!m_failure.isEmpty())
        co_return ApiError { ApiError::Kind::Unknown, 0, m_failure, {} };
    m_entries.remove(key);
    co_return Done {};
}
