#include "foundhost.h"

#include <algorithm>

std::optional<FoundHost> FoundHost::fromMessage(const QVariantMap &message)
{
    const QVariant host = message.value(QStringLiteral("host"));
    const QVariant port = message.value(QStringLiteral("port"));
    const QVariant ssl = message.value(QStringLiteral("ssl"));
    FoundHost found;
    found.host = host.isValid() ? host.toString() : QString();
    found.ssl = ssl.typeId() == QMetaType::Bool && ssl.toBool();
    const QVariant needsLogin = message.value(QStringLiteral("needsLogin"));
    found.needsLogin = needsLogin.typeId() == QMetaType::Bool && needsLogin.toBool();
    const bool numeric = port.typeId() == QMetaType::Int || port.typeId() == QMetaType::LongLong
        || port.typeId() == QMetaType::UInt || port.typeId() == QMetaType::Double;
    found.port = numeric ? static_cast<int>(port.toDouble()) : 0;
    if (found.host.isEmpty() || found.port <= 0)
        return std::nullopt;
    return found;
}

QVariantMap FoundHost::toVariant() const
{
    return { { QStringLiteral("host"), host },
        { QStringLiteral("port"), port },
        { QStringLiteral("ssl"), ssl },
        { QStringLiteral("needsLogin"), needsLogin } };
}

bool insertSorted(QList<FoundHost> &list, const FoundHost &host)
{
    const auto same = [&](const FoundHost &h) {
        return h.host == host.host && h.port == host.port;
    };
    if (std::any_of(list.cbegin(), list.cend(), same))
        return false;
    const auto before = [](const FoundHost &a, const FoundHost &b) {
        const int c = QString::compare(a.host, b.host, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.port < b.port;
    };
    list.insert(std::upper_bound(list.begin(), list.end(), host, before), host);
    return true;
}
