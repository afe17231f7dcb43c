/*
 * Reads one event's JSON tolerantly: helpers pick the first present key and turn its value into
 * text or a number, and the readers build on them. Several readers look at the top level first and
 * then inside the nested "data" object. Nothing is cached, so a change made through object() shows
 * in the next read. The static formatters turn raw values into row text, with "-" standing for
 * nothing to show.
 */
#include "eventrecord.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace
{

// An empty string counts as present, so it ends a firstOf search and later keys are not tried.
bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

/// The first key whose value is neither absent nor null.
QJsonValue firstOf(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (present(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QString asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers print as integers, so 1700000000 stays "1700000000". The 1e15 bound keeps
        // the cast within qint64 and the value exactly representable as a double.
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(static_cast<qint64>(d))
                                                        : QString::number(d, 'g', 15);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, absent, array and object values all read as empty text.
    return {};
}

std::optional<double> asNumber(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Qt parses "nan" and "inf" successfully, so the finite check is what rejects them.
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<double> firstNumber(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    return asNumber(firstOf(object, keys));
}

} // namespace

QJsonObject EventRecord::asMap(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject {};
}

QString EventRecord::label() const
{
    const QString text = asText(firstOf(m_object, { "label", "object", "type" }));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString EventRecord::subLabel() const
{
    // Trimming comes before the emptiness test, so a blank top-level value still falls through to
    // "data".
    const QString own = asText(m_object.value(QLatin1String("sub_label"))).trimmed();
    if (!own.isEmpty())
        return own;
    return asText(asMap(m_object.value(QLatin1String("data"))).value(QLatin1String("sub_label"))).trimmed();
}

QString EventRecord::camera() const
{
    const QString text = asText(firstOf(m_object, { "camera", "camera_name" }));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

std::optional<double> EventRecord::topScore() const
{
    if (const auto own = firstNumber(m_object, { "top_score", "score" }))
        return own;
    // An empty result above means either no value or an unreadable one; this second look tells
    // them apart. With top_score "n/a" and data.score 0.9 the answer is no score, not 0.9.
    const QJsonValue ownValue = firstOf(m_object, { "top_score", "score" });
    if (present(ownValue))
        return std::nullopt; // a value that is not a number ends the search
    return firstNumber(asMap(m_object.value(QLatin1String("data"))), { "top_score", "score" });
}

std::optional<double> EventRecord::thumbScore() const
{
    std::optional<double> score;
    const QJsonObject data = asMap(m_object.value(QLatin1String("data")));
    const QJsonObject thumbnail = asMap(m_object.value(QLatin1String("thumbnail")));
    // Order is priority: the first present value wins, even when it is not a number and leaves the
    // score empty.
    const QJsonValue chain[] = { m_object.value(QLatin1String("thumb_score")),
        m_object.value(QLatin1String("thumbnail_score")),
        data.value(QLatin1String("thumb_score")),
        data.value(QLatin1String("thumbnail_score")),
        thumbnail.value(QLatin1String("score")) };
    bool found = false;
    for (const QJsonValue &value : chain) {
        if (present(value)) {
            score = asNumber(value);
            found = true;
            break;
        }
    }
    // Only the first entry of "thumbnails" is consulted, and only when the whole chain above was
    // absent.
    if (!found) {
        const QJsonValue list = m_object.value(QLatin1String("thumbnails"));
        if (list.isArray() && !list.toArray().isEmpty() && list.toArray().first().isObject())
            score = firstNumber(list.toArray().first().toObject(), { "score", "thumb_score", "thumbnail_score" });
    }
    // 87 becomes 0.87, while exactly 1 stays 1 and so means 100%.
    if (score && *score > 1)
        *score /= 100;
    return score;
}

QJsonValue EventRecord::timeValue() const
{
    return firstOf(m_object, { "start_time", "time", "timestamp" });
}

QString EventRecord::plusId() const
{
    const QString own = asText(m_object.value(QLatin1String("plus_id"))).trimmed();
    if (!own.isEmpty())
        return own;
    return asText(asMap(m_object.value(QLatin1String("data"))).value(QLatin1String("plus_id"))).trimmed();
}

bool EventRecord::falsePositive() const
{
    const QJsonValue value = m_object.value(QLatin1String("false_positive"));
    // Only a JSON true counts; the text "true" or the number 1 reads as false.
    return value.isBool() && value.toBool();
}

QString EventRecord::description() const
{
    const QString own = asText(m_object.value(QLatin1String("description"))).trimmed();
    if (!own.isEmpty())
        return own;
    return asText(asMap(m_object.value(QLatin1String("data"))).value(QLatin1String("description"))).trimmed();
}

QList<double> EventRecord::lifeFrameTimes() const
{
    const QJsonValue startValue = m_object.value(QLatin1String("start_time"));
    const QJsonValue endValue = m_object.value(QLatin1String("end_time"));
    const double start = startValue.isDouble() ? startValue.toDouble() : 0;
    double end = endValue.isDouble() ? endValue.toDouble() : start;
    // The negated comparison also catches NaN, which a plain start <= 0 would let through.
    if (!(start > 0) || !std::isfinite(start))
        return {};
    // A missing, earlier or equal end gets a one-second span, so the five times stay distinct.
    if (!(end > start) || !std::isfinite(end))
        end = start + 1;
    QList<double> times;
    // Start 100 and end 108 give 100, 102, 104, 106 and 108.
    for (int i = 0; i <= 4; ++i)
        times << start + (end - start) / 4 * i;
    return times;
}

QString EventRecord::fmtDateTime(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double ms = std::round(value.toDouble() * 1000);
        // Checked before the cast, since converting a non-finite double to an integer is
        // undefined.
        if (std::isfinite(ms))
            return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms))
                .toLocalTime()
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const QString text = asText(value);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString EventRecord::pct(std::optional<double> score)
{
    if (!score || !std::isfinite(*score))
        return QStringLiteral("-");
    const double percent = std::clamp(*score * 100, 0.0, 100.0);
    // Rounds half up: 0.876 gives 87.6, then 88.
    return QString::number(static_cast<int>(std::floor(percent + 0.5))) + QLatin1Char('%');
}
