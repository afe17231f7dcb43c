#pragma once

#include <QString>

/// URL helpers shared by the players.
namespace MediaUrls
{
/// The URL without user information, for the log and the screen.
QString forDisplay(const QString &url);
/// `url` with the query item `key` set to `value` (replacing an earlier one, keeping the others);
/// a URL that does not parse comes back unchanged.
QString withQueryItem(const QString &url, const QString &key, const QString &value);
/// Scheme, host and port of `url` ("" when it has no host): addresses with the same origin reach
/// the same server.
QString origin(const QString &url);
} // namespace MediaUrls
