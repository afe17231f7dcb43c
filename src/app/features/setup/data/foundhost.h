#pragma once

#include <QList>
#include <QString>

/// One server found on the local network: the address that answered, its port, whether that
/// port is Frigate's HTTPS one, and whether the server asks for a login.
struct FoundHost {
    QString host;
    bool ssl = false;
    int port = 0;
    bool needsLogin = false;

    bool operator==(const FoundHost &) const = default;
};

/// Adds `host` in order (address text in plain character order, then port); false when the same
/// address and port is already listed.
bool insertSorted(QList<FoundHost> &list, const FoundHost &host);
