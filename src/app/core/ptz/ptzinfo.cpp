/*
 * Turns the server's JSON answer about a camera's PTZ into a PtzInfo. The loader fetches the
 * answer and passes it to fromJson, which copies the presets and merges several differently shaped
 * fields into one sorted list of capability words. Both lists get their text from textOf, so
 * unexpected value types become text instead of failing.
 */
#include "ptzinfo.h"

#include "frigateapiclient.h"
#include "log.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace
{
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers are written without a fraction or exponent: 3.0 gives "3" and 2.5 gives
        // "2.5".
        return d == static_cast<qint64>(d) ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}
} // namespace

PtzInfo PtzInfo::fromJson(const QString &cameraName, const QJsonObject &answer)
{
    PtzInfo info;
    info.cameraName = cameraName;

    const QJsonValue presets = answer.value(QStringLiteral("presets"));
    if (presets.isArray()) {
        // Presets keep their order, blanks and repeats, unlike the features below. If "presets" is
        // missing or not a list, the presets stay empty.
        for (const QJsonValue &item : presets.toArray())
            info.presets.append(textOf(item));
    }

    QStringList collected;
    // Trims before comparing, so "pt" and " pt " count as one word. The comparison is
    // case-sensitive.
    auto add = [&collected](const QString &text) {
        const QString word = text.trimmed();
        if (!word.isEmpty() && !collected.contains(word))
            collected.append(word);
    };
    for (const char *key : { "features", "move", "pan", "tilt", "zoom" }) {
        const QJsonValue value = answer.value(QLatin1String(key));
        // Skipped here because textOf would turn a null into the word "null" and list it as a
        // capability.
        if (value.isUndefined() || value.isNull())
            continue;
        if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                add(textOf(item));
        } else if (value.isObject()) {
            // Only the keys count; the values beneath them are ignored.
            for (const QString &k : value.toObject().keys())
                add(k);
        } else {
            add(textOf(value));
        }
    }
    // Makes the result independent of the order in which the server lists things, which matters as
    // operator== compares the lists item by item. Features ["zoom", "pt", "pt"] end as "pt",
    // "zoom".
    collected.sort();
    info.features = collected;
    return info;
}

namespace PtzInfoLoader
{
// The client is taken by value, so the coroutine keeps it alive while the request is pending.
// frigateCamera names the camera in the request, while cameraName only labels the result.
QCoro::Task<std::optional<PtzInfo>>
load(std::shared_ptr<FrigateApiClient> client, QString frigateCamera, QString cameraName, RequestScope::Handle scope)
{
    if (!client) {
        Log::w(lcNetwork, QStringLiteral("loadPtzInfo failed: no server connection"));
        co_return std::nullopt;
    }
    const auto answer = co_await client->getPtzInfo(frigateCamera, scope);
    if (!answer) {
        Log::w(lcNetwork, QStringLiteral("loadPtzInfo failed: ") + answer.error().toString());
        co_return std::nullopt;
    }
    co_return PtzInfo::fromJson(cameraName, *answer);
}
} // namespace PtzInfoLoader
