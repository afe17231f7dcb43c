#include "lanaddress.h"

#include <QStringList>

namespace LanAddress
{

std::optional<QString> prefixOf(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    return parts[0] + QLatin1Char('.') + parts[1] + QLatin1Char('.') + parts[2] + QLatin1Char('.');
}

} // namespace LanAddress
