#pragma once

#include "platformservices.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

/// How a push message becomes an inbox item. Senders put the same thing under different keys,
/// in the data or in a payload embedded in it, so each value is the first of a list of candidates.
/// Reading never fails: what is missing or mistyped falls through to the next candidate.
namespace PushMessageReader
{
/// The first candidate whose text, trimmed, is not empty; given trimmed.
std::optional<QString> firstNonEmpty(const QVariantList &candidates);
/// The data's "payload" when it is a map or a JSON object's text; otherwise an empty map.
QVariantMap decodeEmbeddedPayloadMap(const QVariantMap &data);
/// kind, type or severity from the data, then from the payload; lower case.
QString rawType(const PushMessage &message);
/// "alert", "detection", "motion", "event" or "other".
QString kind(const PushMessage &message);
QString title(const PushMessage &message);
QString body(const PushMessage &message);
/// "review:<id>", "event:<id>" or "camera:<name>", or none.
std::optional<QString> payload(const PushMessage &message);
/// A direct link of the server's web interface read as a payload.
std::optional<QString> payloadFromDirectUrl(const std::optional<QString> &address);
/// Only logged: the desktop notification shows no picture.
std::optional<QString> imageUrl(const PushMessage &message);
} // namespace PushMessageReader
