#pragma once

#include <QString>

/// The root that server paths hang from: scheme, "://", host, ":port" when the address names a
/// port other than the scheme's default, and the base path of a server behind a reverse proxy
/// ("https://host/frigate/api/events" gives "https://host/frigate"). The path is cut at its
/// first "api" segment. Empty when the address is not an http(s) URL with a host.
QString hostRootOf(const QString &address);
