#pragma once

#include <QString>

#include <optional>

/// The discovery's /24 around the computer's own address.
namespace LanAddress
{

/// "a.b.c." of a dotted address, or nothing when it is not four parts.
std::optional<QString> prefixOf(const QString &address);

} // namespace LanAddress
