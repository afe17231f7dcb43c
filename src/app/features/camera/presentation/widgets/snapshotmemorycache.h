#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

/// The newest picture per key (a camera and its URL), so that any player created for that key
/// starts with the last known frame. At most 72 entries; storing makes an entry the newest, reading
/// does not. The live players share their services' one (`CameraState::frames()`). UI thread only.
class SnapshotMemoryCache
{
public:
    static constexpr int kLimit = 72;

    std::optional<QByteArray> get(const QString &key) const;
    void put(const QString &key, const QByteArray &bytes);
    int size() const;
    void clear();

private:
    QHash<QString, QByteArray> m_bytes;
    QStringList m_order; // oldest store first
};
