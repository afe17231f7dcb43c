#pragma once

#include "apierror.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

/// Orders the cameras of the server's configuration ("/api/config") for every camera list.
namespace CameraOrder
{
/// Cameras of the groups in group order, then the other enabled cameras in character-code order;
/// "birdseye" first only when the server's Birdseye is enabled. A malformed camera or group is
/// skipped with a warning; "cameras" or "camera_groups" that is not an object fails the whole.
/// Groups of equal order keep the order of `groupKeyOrder` (the configuration's own key order, which
/// QJsonObject loses by sorting its keys); groups it lacks follow by name.
ApiResult<QStringList> orderedNames(const QJsonObject &config, const QStringList &groupKeyOrder = {});
/// The same, read from the configuration's raw JSON so that its key order counts.
ApiResult<QStringList> orderedNames(const QByteArray &rawConfig);
/// The keys of the object under the top-level `member` of a JSON document, in document order;
/// empty when the document or that member is not an object.
QStringList memberKeyOrder(const QByteArray &json, const QString &member);
} // namespace CameraOrder
