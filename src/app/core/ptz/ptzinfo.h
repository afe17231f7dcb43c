#pragma once

#include "requestscope.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

class FrigateApiClient;

/// What a camera's PTZ can do, as the server reports it.
struct PtzInfo {
    QString cameraName;
    /// Capability words, without repeats, in ascending text order.
    QStringList features;
    /// Preset names in the server's order, as sent.
    QStringList presets;

    bool hasPT() const { return features.contains(QStringLiteral("pt")); }
    /// Servers say "zoom" as well as "z".
    bool hasZ() const { return features.contains(QStringLiteral("z")) || features.contains(QStringLiteral("zoom")); }

    /// Reads an answer of /api/<camera>/ptz/info: features from "features", "move", "pan", "tilt"
    /// and "zoom" (a list's items, an object's keys, another value's text), presets from "presets".
    static PtzInfo fromJson(const QString &cameraName, const QJsonObject &answer);

    bool operator==(const PtzInfo &) const = default;
};

namespace PtzInfoLoader
{
/// Asks the server for the camera's PTZ information; nothing on any failure (logged as a warning).
QCoro::Task<std::optional<PtzInfo>> load(std::shared_ptr<FrigateApiClient> client,
    QString frigateCamera,
    QString cameraName,
    RequestScope::Handle scope = {});
} // namespace PtzInfoLoader
