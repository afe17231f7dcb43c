#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

/// Tolerant readers and number texts of the server status page: what a missing or malformed
/// branch of the statistics reads as, and how sizes, rates and times are written.
namespace StatusValues
{
/// A number, or a text that spells one after trimming; anything else is absent.
std::optional<double> asNum(const QJsonValue &value);
/// An object, or an empty one for anything else.
QJsonObject asMap(const QJsonValue &value);
/// The value's text form: a text as it is, a number without a trailing ".0"; "" when absent.
QString textOf(const QJsonValue &value);

/// "2d 7h 33m", "1h 2m", "0m".
QString formatUptime(qint64 seconds);
/// Whether `value` fits a row: finite and below a billion either way.
bool shownNumber(double value);
/// `decimals` decimals and `unit`, or the dash for an absent value, one that does not fit a row,
/// or a negative one where `nonNegative` says none can be.
QString fixedOrDash(std::optional<double> value, int decimals, const QString &unit, bool nonNegative);
/// One decimal and `unit`, or the dash.
QString fixed1(std::optional<double> value, const QString &unit = {});
/// A share in percent: one decimal and "%", the dash when absent, negative or out of bounds.
QString percent(std::optional<double> value);
/// Two decimals and "ms", or the dash (a duration is never negative).
QString fmtMs(const QJsonValue &value);
/// "512 B", "1.5 KiB", "512.0 MiB", "1.50 GiB"; the dash for a negative size or one out of bounds.
QString fmtBytes(double bytes);

/// Mount paths in display order: the server's own folders first, then the rest by path.
QStringList orderedMounts(const QJsonObject &mounts);
QStringList sortedKeys(const QJsonObject &object);
/// Frame rate (`camera_fps`, else `fps`) and detection rate (`detection_fps`, else `detect_fps`).
std::optional<double> cameraFps(const QJsonObject &camera);
std::optional<double> detectionFps(const QJsonObject &camera);
/// The totals over all cameras; a camera without a rate counts 0.
QPair<double, double> sumCameraFps(const QJsonObject &cameras);
/// `cpu_usages` entry of a process id (any JSON type), as CPU and memory percentages.
QPair<std::optional<double>, std::optional<double>> pidUsage(const QJsonObject &cpuUsages, const QJsonValue &pid);

/// The server reports a camera's recording usage in MiB.
std::optional<double> usageGiB(const QJsonValue &usageMiB);

inline const QString kDash = QStringLiteral("—");
} // namespace StatusValues
