/*
 * Reads loosely typed JSON values and formats them for the status page. Numbers pass through
 * asNum(), which yields an empty optional for whatever is not a finite number, and the formatters
 * turn that into a dash. Most fixed-decimal output goes through fixedOrDash(), so the size limit
 * and the sign rule live in one place. The remaining helpers order keys and look up camera rates
 * and process usage. The functions hold no changing state and can be called in any order.
 */
#include "statusvalues.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace StatusValues
{
std::optional<double> asNum(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

QJsonObject asMap(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject {};
}

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers print without a decimal point, so 1234.0 becomes "1234". The bound keeps
        // the cast within the range of qint64.
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and undefined give an empty string, which pidUsage() and the camera cards take as "no
    // pid".
    default:
        return {};
    }
}

QString formatUptime(qint64 seconds)
{
    const auto floorMod = [](qint64 a, qint64 b) {
        return ((a % b) + b) % b;
    };
    // For 93780 seconds this gives 1 day, the remaining 7380 give 2 hours, and 180 past the hour
    // give 3 minutes: "1d 2h 3m".
    const qint64 days = seconds / 86400;
    const qint64 hours = floorMod(seconds, 86400) / 3600;
    const qint64 minutes = floorMod(seconds, 3600) / 60;
    QStringList parts;
    if (days > 0)
        parts << QStringLiteral("%1d").arg(days);
    // Zero hours are written once there are days, so 86460 reads "1d 0h 1m". Minutes are always
    // added, so 59 seconds read "0m" and the result is not empty.
    if (hours > 0 || days > 0)
        parts << QStringLiteral("%1h").arg(hours);
    parts << QStringLiteral("%1m").arg(minutes);
    return parts.join(QLatin1Char(' '));
}

bool shownNumber(double value)
{
    // A billion keeps every figure of the page within a dozen characters.
    return std::isfinite(value) && std::abs(value) < 1e9;
}

QString fixedOrDash(std::optional<double> value, int decimals, const QString &unit, bool nonNegative)
{
    // The empty case is tested first, since the later tests dereference the value. With
    // nonNegative set, a figure below zero is treated as unknown.
    if (!value || !shownNumber(*value) || (nonNegative && *value < 0))
        return kDash;
    return QString::number(*value, 'f', decimals) + unit;
}

QString fixed1(std::optional<double> value, const QString &unit)
{
    return fixedOrDash(value, 1, unit, false);
}

QString percent(std::optional<double> value)
{
    return fixedOrDash(value, 1, QStringLiteral("%"), true);
}

QString fmtMs(const QJsonValue &value)
{
    return fixedOrDash(asNum(value), 2, QStringLiteral("ms"), true);
}

QString fmtBytes(double bytes)
{
    if (!std::isfinite(bytes) || bytes < 0)
        return kDash;
    // The steps are powers of 1024: 1536 bytes give "1.5 KiB". From 1 GiB up the shared limit
    // applies, so an absurdly large size ends as a dash.
    if (bytes < 1024)
        return QString::number(bytes, 'f', 0) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(bytes / 1024, 'f', 1) + QStringLiteral(" KiB");
    if (bytes < 1073741824)
        return QString::number(bytes / 1048576, 'f', 1) + QStringLiteral(" MiB");
    return fixedOrDash(bytes / 1073741824, 2, QStringLiteral(" GiB"), true);
}

QStringList orderedMounts(const QJsonObject &mounts)
{
    const auto rank = [](const QString &path) {
        static const QStringList known = { QStringLiteral("/dev/shm"),
            QStringLiteral("/media/frigate/clips"),
            QStringLiteral("/media/frigate/recordings"),
            QStringLiteral("/tmp/cache") };
        const auto at = known.indexOf(path);
        // Unknown paths share one rank behind the listed ones and are then ordered by name:
        // "/tmp/cache" with rank 3 comes before "/data" with 999.
        return at < 0 ? 999 : static_cast<int>(at);
    };
    QStringList paths = mounts.keys();
    std::stable_sort(paths.begin(), paths.end(), [&](const QString &a, const QString &b) {
        const int ra = rank(a);
        const int rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    return paths;
}

QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

namespace
{
    std::optional<double> firstNum(const QJsonObject &object, const char *first, const char *second)
    {
        // This tests whether a number was found, not whether it is nonzero: a rate of 0 under the
        // first key is returned, while a missing or unreadable one falls back to the second.
        if (auto v = asNum(object.value(QLatin1String(first))))
            return v;
        return asNum(object.value(QLatin1String(second)));
    }
} // namespace

std::optional<double> cameraFps(const QJsonObject &camera)
{
    return firstNum(camera, "camera_fps", "fps");
}

std::optional<double> detectionFps(const QJsonObject &camera)
{
    return firstNum(camera, "detection_fps", "detect_fps");
}

QPair<double, double> sumCameraFps(const QJsonObject &cameras)
{
    double frames = 0;
    double detections = 0;
    for (auto it = cameras.begin(); it != cameras.end(); ++it) {
        const QJsonObject camera = asMap(it.value());
        // A camera without a readable rate adds 0, so it does not spoil the totals of the others.
        frames += cameraFps(camera).value_or(0);
        detections += detectionFps(camera).value_or(0);
    }
    return { frames, detections };
}

QPair<std::optional<double>, std::optional<double>> pidUsage(const QJsonObject &cpuUsages, const QJsonValue &pid)
{
    // The pid is compared as text because object keys are strings; the number 42 and the string
    // "42" find the same entry.
    const QString key = textOf(pid);
    if (key.isEmpty() || !cpuUsages.contains(key))
        return {};
    const QJsonObject entry = asMap(cpuUsages.value(key));
    return { asNum(entry.value(QLatin1String("cpu"))), asNum(entry.value(QLatin1String("mem"))) };
}

std::optional<double> usageGiB(const QJsonValue &usageMiB)
{
    const auto mib = asNum(usageMiB);
    if (!mib)
        return std::nullopt;
    // 1536 MiB become 1.5 GiB; negative input passes through and is left to the formatter.
    return *mib / 1024.0;
}
} // namespace StatusValues
