#pragma once

#include "apierror.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QStringList>

/// Readers of server answers: each takes a decoded body of any shape and never crashes; a body
/// that cannot be read gives the failure its operation reports, or an empty result.
namespace ApiBodyReaders
{
/// Objects as they are; texts decoded as JSON and read again.
ApiResult<QJsonObject> asJsonMap(const QJsonValue &body);
/// Lists as they are; texts decoded and read again; from an object the first list under `keys`,
/// then under "events", "review", "items", "data", "results".
ApiResult<QJsonArray> asJsonList(const QJsonValue &body, const QStringList &keys);
/// The name used in "Unexpected response type: " messages.
QString typeName(const QJsonValue &value);
/// A body as text for failure messages: strings as they are, JSON otherwise, "null" when absent.
QString bodyText(const QJsonValue &body);

/// A body quoted in a failure text: its first 200 characters, on one line.
QString excerpt(const QString &text);
/// Whether the bytes start like an image the server sends (JPEG, PNG, WebP, GIF).
bool looksLikeImage(const QByteArray &bytes);
/// A 200 whose body is not the answer asked for (an HTML page, garbage): "<label>200, unreadable
/// answer from the server". The body stays in the error's data, never in its text: a user reads it.
ApiError unexpectedBody(const QString &label, int status, const QJsonValue &body);
/// The same for a list a page loads: "<what>: unreadable answer from the server (HTTP <status>)".
ApiError unreadableAnswer(const QString &what, int status, const QJsonValue &body = {});

/// The "cameras" object of a statistics body, or an empty object.
QJsonObject statsCameras(const QJsonValue &body);
/// A version object; a plain version text becomes {"version": text}.
ApiResult<QJsonObject> versionObject(const QJsonValue &body);
/// The id of a created event ("event_id", then "id"; the whole body when it is not an object).
QString manualEventId(const QJsonValue &body);
/// Stream-relay stream names, trimmed, without duplicates, sorted.
QStringList streamNames(const QJsonValue &body);
/// Face name to its image file names.
ApiResult<QMap<QString, QStringList>> faces(const QJsonValue &body);
/// Classification model names: keys of an object body, trimmed, without duplicates, sorted.
QStringList modelNames(const QJsonValue &body);
/// Training images: a list body, or the first list under "images", "items", "results", "data", "train".
QJsonArray trainImages(const QJsonValue &body);
} // namespace ApiBodyReaders
