#include "snapshotmemorycache.h"

std::optional<QByteArray> SnapshotMemoryCache::get(const QString &key) const
{
    const auto it = m_bytes.constFind(key);
    if (it == m_bytes.cend())
        return std::nullopt;
    return *it;
}

void SnapshotMemoryCache::put(const QString &key, const QByteArray &bytes)
{
    m_order.removeOne(key);
    m_order.append(key);
    m_bytes.insert(key, bytes);
    if (m_order.size() > kLimit)
        m_bytes.remove(m_order.takeFirst());
}

int SnapshotMemoryCache::size() const
{
    return static_cast<int>(m_bytes.size());
}

void SnapshotMemoryCache::clear()
{
    m_bytes.clear();
    m_order.clear();
}
