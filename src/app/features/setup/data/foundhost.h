#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

/// One server found on the local network: the address that answered, its port, whether that
/// port is Frigate's HTTPS one, and whether the server asks for a login.
struct FoundHost {
    QString host;
    bool ssl = false;
    int port = 0;
    bool needsLogin = false;

    /// Reads a worker's "found" message; nothing when it lacks an address or a port.
    static std::optional<FoundHost> fromMessage(const QVariantMap &message);
    QVariantMap toVariant() const;
    bool operator==(const FoundHost &) const = default;
};

/// Adds `host` in order (address text in plain character order, then port); false when the same
/// address and port is already listed.
bool insertSorted(QList<FoundHost> &list, const FoundHost &host);
