#pragma once

#include "frigateserverconfig.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The broker settings a PTZ connection is made with. Held in memory only.
struct MqttSettings {
    QString host;
    int port = 1883;
    std::optional<QString> username;
    std::optional<QString> password;

    /// Identifies the settings a connection was made with: host trimmed and lower-cased, port, user
    /// and password joined by '|'. Compared only; never logged, shown or stored.
    QString signature() const;

    bool operator==(const MqttSettings &) const = default;
};

namespace PtzSettings
{
/// The broker settings of the configuration: its MQTT host, else the host of the preferred base,
/// else empty; port 1883 and no login when there is no configuration.
MqttSettings read(const std::optional<FrigateServerConfig> &config);

/// The settings a connection is made with: an empty host falls back to the host of `hostRoot` (the
/// text itself when it does not parse as an address); a port outside 1..65535 becomes 1883.
MqttSettings effective(MqttSettings settings, const QString &hostRoot);

/// "<prefix>/<camera>/ptz": the trimmed topic prefix, or "frigate" when there is none; the camera
/// name exactly as stored.
QString topic(const std::optional<FrigateServerConfig> &config, const QString &frigateCamera);

/// The bytes of a command: UTF-8 (preset names from the server may hold any character).
QByteArray payload(const QString &command);

/// The page publisher's client id: a fixed prefix and a random suffix, so two running instances
/// never take over each other's connection. At most 23 characters, as MQTT 3.1 allows.
QString uniqueClientId(const QString &prefix = QStringLiteral("veveziz_iva_ptz"));
} // namespace PtzSettings
