/*
 * Picks one IPv4 address of this computer by walking the network interfaces once, returning at the
 * first Wi-Fi match and otherwise falling back to the first address seen on another interface.
 */
#include "localaddress.h"

#include <QNetworkInterface>

namespace LocalAddress
{

std::optional<QString> wifiIpv4()
{
    std::optional<QString> other;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback())
                continue;
            if (iface.type() == QNetworkInterface::Wifi)
                return ip.toString();
            // Kept rather than returned, since a Wi-Fi interface may come later in the list. Later
            // non-Wi-Fi addresses do not replace it.
            if (!other)
                other = ip.toString();
        }
    }
    return other;
}

} // namespace LocalAddress
