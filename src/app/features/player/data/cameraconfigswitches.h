#pragma once

#include "requestscope.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

class FrigateApiClient;

/// The camera player's configuration requests: reading a camera's detect, snapshots and record
/// switches from "/api/config" and changing one through "/api/config/set". Each request runs on a
/// connection of its own with the media headers (Basic credentials only for the server's own
/// host), follows no redirect and is closed when it ends or when its scope is cancelled.
namespace CameraConfigSwitches
{
struct Switches {
    bool detect = true;
    bool snapshots = true;
    bool record = true;
};

/// A bool as it is, a number as not zero, "true"/"1"/"yes" and "false"/"0"/"no" in any case and
/// spacing; anything else (absent included) is `fallback`.
bool readBool(const QJsonValue &value, bool fallback);
/// The switches of `camera` in a configuration, or none when it holds no such camera object.
std::optional<Switches> parse(const QJsonValue &config, const QString &camera);
/// The body of a change of one section's "enabled".
QJsonObject changeBody(const QString &camera, const QString &section, bool enabled);

/// The host root of the client's server (its base path kept), empty when there is none.
QString hostRoot(const FrigateApiClient &client);

/// GET or PUT (with the JSON text `jsonBody`) `url` with the client's media headers; the decoded JSON of a 2xx answer
/// (an empty object for an empty body), none otherwise. A 401 runs the client's recovery login and
/// the request once more. Failures are logged without the answer's body.
QCoro::Task<std::optional<QJsonValue>> send(std::shared_ptr<FrigateApiClient> client,
    QByteArray method,
    QUrl url,
    std::optional<QByteArray> jsonBody,
    RequestScope::Handle scope);

/// Reads the camera's switches; none when the read failed or the camera is not in the answer.
QCoro::Task<std::optional<Switches>>
read(std::shared_ptr<FrigateApiClient> client, QString camera, RequestScope::Handle scope);
/// Sends one change; true on any 2xx answer.
QCoro::Task<bool>
putConfigSet(std::shared_ptr<FrigateApiClient> client, QJsonObject change, RequestScope::Handle scope);
} // namespace CameraConfigSwitches
