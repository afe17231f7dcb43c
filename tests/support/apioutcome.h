/*
 * Reduces client operations of different result types to one JSON form that tests can compare.
 * `run` blocks on an operation's task while `outcomeOf` awaits it and picks the `toJson` overload
 * for its type; the `Outcome` then holds either a value or an error, not both. `lineOf` and
 * `parse` turn a request and a JSON text into equally comparable values.
 */
#pragma once

#include "fakefrigateserver.h"
#include "frigateapiclient.h"
#include "testworld.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace
{

// Results of every operation in one comparable form.
QJsonValue toJson(const QJsonObject &v)
{
    return v;
}
QJsonValue toJson(const QJsonArray &v)
{
    return v;
}
QJsonValue toJson(const QJsonValue &v)
{
    return v;
}
QJsonValue toJson(const QString &v)
{
    return v;
}
QJsonValue toJson(const QStringList &v)
{
    return QJsonArray::fromStringList(v);
}
QJsonValue toJson(const Done &)
{
    return true;
}
QJsonValue toJson(const QMap<QString, QStringList> &v)
{
    QJsonObject out;
    for (auto it = v.cbegin(); it != v.cend(); ++it)
        out.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return out;
}
QJsonValue toJson(const QByteArray &v)
{
    // Only the start and end markers are checked, so a JPEG cut short is reported by its byte
    // count.
    const bool jpeg = v.startsWith("\xFF\xD8") && v.endsWith("\xFF\xD9");
    return jpeg ? QStringLiteral("JPEG") : QStringLiteral("not a JPEG (%1 bytes)").arg(v.size());
}

/// An operation's outcome: its result as JSON, or its failure.
struct Outcome {
    std::optional<QJsonValue> value;
    std::optional<ApiError> error;
};

template<typename T>
QCoro::Task<Outcome> outcomeOf(QCoro::Task<ApiResult<T>> task)
{
    auto result = co_await std::move(task);
    if (result)
        co_return Outcome { toJson(*result), std::nullopt };
    co_return Outcome { std::nullopt, result.error() };
}

template<typename T>
Outcome run(QCoro::Task<ApiResult<T>> task)
{
    return QCoro::waitFor(outcomeOf(std::move(task)));
}

QString lineOf(const FakeRequest &r)
{
    return QString::fromLatin1(r.method) + QLatin1Char(' ') + r.rawPath
        + (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
}

QJsonValue parse(const QString &text)
{
    // The brackets let a bare value parse: `5` becomes `[5]` and gives 5. Empty or invalid text
    // gives an undefined value.
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
}

} // namespace
