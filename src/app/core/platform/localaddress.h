#pragma once

#include <QString>

#include <optional>

/// The computer's own addresses, as the operating system reports them.
namespace LocalAddress
{

/// A running, non-loopback interface's first IPv4 address, Wi-Fi before the others; nothing
/// when the computer has none.
std::optional<QString> wifiIpv4();

} // namespace LocalAddress
