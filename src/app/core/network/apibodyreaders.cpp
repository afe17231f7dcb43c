#include "apibodyreaders.h"

#include "jsonvalues.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <optional>

namespace
{

// A text that decodes to a text is read again, a few levels at most.
constexpr int kMaxTextNesting = 4;

std::optional<QJsonValue> decodeText(const QString &text)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

ApiError emptyBody()
{
    return ApiError::apiException(QStringLiteral("Empty response body"));
}

ApiError unexpected(const QJsonValue &body)
{
    return ApiError::apiException(QStringLiteral("Unexpected response type: ") + ApiBodyReaders::typeName(body));
}

ApiResult<QJsonObject> readMap(const QJsonValue &body, int depth)
{
    if (absent(body))
        return emptyBody();
    if (body.isObject())
        return body.toObject();
    if (body.isString()) {
        const QString text = body.toString();
        const auto decoded = decodeText(text);
        if (decoded && depth < kMaxTextNesting && (decoded->isObject() || decoded->isString())) {
            auto again = readMap(*decoded, depth + 1);
            if (again)
                return again;
        }
        return ApiError::apiException(QStringLiteral("Invalid JSON object response: ") + ApiBodyReaders::excerpt(text));
    }
    return unexpected(body);
}

ApiResult<QJsonArray> readList(const QJsonValue &body, const QStringList &keys, int depth)
{
    if (absent(body))
        return emptyBody();
    if (body.isArray())
        return body.toArray();
    if (body.isString()) {
        const QString text = body.toString();
        const auto decoded = decodeText(text);
        if (decoded && depth < kMaxTextNesting && !absent(*decoded)) {
            auto again = readList(*decoded, keys, depth + 1);
            if (again)
                return again;
        }
        return ApiError::apiException(QStringLiteral("Invalid JSON array response: ") + ApiBodyReaders::excerpt(text));
    }
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        QStringList order = keys;
        order << QStringLiteral("events") << QStringLiteral("review") << QStringLiteral("items")
              << QStringLiteral("data") << QStringLiteral("results");
        for (const QString &key : std::as_const(order)) {
            if (object.value(key).isArray())
                return object.value(key).toArray();
        }
    }
    return unexpected(body);
}

QStringList sortedUnique(const QSet<QString> &names)
{
    QStringList out(names.cbegin(), names.cend());
    out.sort(Qt::CaseSensitive);
    return out;
}

} // namespace

namespace ApiBodyReaders
{

ApiResult<QJsonObject> asJsonMap(const QJsonValue &body)
{
    return readMap(body, 0);
}

ApiResult<QJsonArray> asJsonList(const QJsonValue &body, const QStringList &keys)
{
    return readList(body, keys, 0);
}

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

QString bodyText(const QJsonValue &body)
{
    if (absent(body))
        return QStringLiteral("null");
    if (body.isString())
        return body.toString();
    return JsonValues::compact(body);
}

QString excerpt(const QString &text)
{
    constexpr qsizetype kMax = 200;
    QString line = text.simplified(); // newlines and runs of blanks become one space
    if (line.size() <= kMax)
        return line;
    line.truncate(kMax);
    return line + QStringLiteral("…");
}

bool looksLikeImage(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n")
        || (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") || bytes.startsWith("GIF87a")
        || bytes.startsWith("GIF89a");
}

ApiError unexpectedBody(const QString &label, int status, const QJsonValue &body)
{
    return ApiError::badResponse(label + QString::number(status)
            + QStringLiteral(", unreadable answer from the server"),
        status,
        body);
}

ApiError unreadableAnswer(const QString &what, int status, const QJsonValue &body)
{
    return ApiError::badResponse(
        QStringLiteral("%1: unreadable answer from the server (HTTP %2)").arg(what).arg(status),
        status,
        body);
}

QJsonObject statsCameras(const QJsonValue &body)
{
    const QJsonValue cameras = body.toObject().value(QStringLiteral("cameras"));
    return cameras.isObject() ? cameras.toObject() : QJsonObject {};
}

ApiResult<QJsonObject> versionObject(const QJsonValue &body)
{
    auto map = asJsonMap(body);
    if (map || !body.isString())
        return map;
    // The server answers "/api/version" in plain text ("0.17.2-abc1234").
    const QString text = body.toString().trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('<')) || text.contains(QLatin1Char('\n')))
        return map;
    return QJsonObject { { QStringLiteral("version"), text } };
}

QString manualEventId(const QJsonValue &body)
{
    if (!body.isObject())
        return absent(body) ? QString() : bodyText(body).trimmed();
    const QJsonObject object = body.toObject();
    for (const char *key : { "event_id", "id" }) {
        const QString id = JsonValues::textForm(object.value(QLatin1String(key))).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QStringList streamNames(const QJsonValue &body)
{
    QSet<QString> names;
    const auto add = [&names](const QString &name) {
        if (const QString t = name.trimmed(); !t.isEmpty())
            names.insert(t);
    };
    const auto addEntries = [&add](const QJsonArray &list) {
        for (const QJsonValue &entry : list) {
            if (!entry.isObject()) {
                add(JsonValues::textForm(entry));
                continue;
            }
            const QJsonObject object = entry.toObject();
            for (const char *key : { "name", "stream", "id" }) {
                const QJsonValue v = object.value(QLatin1String(key));
                if (!absent(v)) {
                    add(JsonValues::textForm(v));
                    break;
                }
            }
        }
    };
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            add(it.key());
        const QJsonValue streams = object.value(QStringLiteral("streams"));
        if (streams.isObject()) {
            const QJsonObject inner = streams.toObject();
            for (auto it = inner.begin(); it != inner.end(); ++it)
                add(it.key());
        } else if (streams.isArray()) {
            addEntries(streams.toArray());
        }
    } else if (body.isArray()) {
        addEntries(body.toArray());
    }
    return sortedUnique(names);
}

ApiResult<QMap<QString, QStringList>> faces(const QJsonValue &body)
{
    QMap<QString, QStringList> out;
    const bool direct = body.isObject();
    const auto map = asJsonMap(body);
    if (!map)
        return map.error();
    for (auto it = map->begin(); it != map->end(); ++it) {
        if (!it.value().isArray()) {
            if (direct)
                out.insert(it.key(), {});
            continue;
        }
        QStringList files;
        for (const QJsonValue &file : it.value().toArray())
            files << JsonValues::textForm(file);
        out.insert(it.key(), files);
    }
    return out;
}

QStringList modelNames(const QJsonValue &body)
{
    QSet<QString> names;
    const QJsonObject object = body.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const QString t = it.key().trimmed(); !t.isEmpty())
            names.insert(t);
    }
    return sortedUnique(names);
}

QJsonArray trainImages(const QJsonValue &body)
{
    if (body.isArray())
        return body.toArray();
    const QJsonObject object = body.toObject();
    for (const char *key : { "images", "items", "results", "data", "train" }) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isArray())
            return v.toArray();
    }
    return {};
}

} // namespace ApiBodyReaders
