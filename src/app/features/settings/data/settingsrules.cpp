/*
 * Turns byte counts and uptimes into short texts, checks a version against a minimum, maps
 * language codes to Lang and back, and reads a statistics object into ServerInfo. The functions
 * share no state and can be called in any order. Unusable input mostly gets a fallback, such as
 * Lang::System or an unset field; only readServerInfo reports a failure, through an empty result
 * and the error text.
 */
#include "settingsrules.h"

#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace SettingsRules
{

namespace
{

    QString scaled(double value, const char *unit)
    {
        // The decimal is chosen before rounding, so 9.96 becomes "10.0" while 10 becomes "10".
        return QString::number(value, 'f', value < 10 ? 1 : 0) + QLatin1String(unit);
    }

} // namespace

QString formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QLatin1Char('B');
    const double k = double(bytes) / 1024;
    if (k < 1024)
        return scaled(k, "K");
    const double m = k / 1024;
    if (m < 1024)
        return scaled(m, "M");
    // G is the largest unit, so 2048 G is not scaled further.
    return scaled(m / 1024, "G");
}

QString formatUptime(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("0m");
    const qint64 days = seconds / 86400;
    const qint64 hours = (seconds % 86400) / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    QStringList parts;
    if (days > 0)
        parts << QString::number(days) + QLatin1Char('d');
    // Once there are days, zero hours are written too: 86460 seconds give "1d 0h 1m".
    if (hours > 0 || days > 0)
        parts << QString::number(hours) + QLatin1Char('h');
    parts << QString::number(minutes) + QLatin1Char('m');
    return parts.join(QLatin1Char(' '));
}

bool isClassificationSupported(const QString &version)
{
    if (version.trimmed().isEmpty())
        return false;
    // The suffix is cut before splitting, so "0.17.1-abc" leaves 0, 17 and 1. Fewer than three
    // parts, as in "0.18", are refused, and a part that is not a number counts as 0.
    const QStringList parts = version.trimmed().section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
    if (parts.size() < 3)
        return false;
    const int major = parts.at(0).toInt();
    const int minor = parts.at(1).toInt();
    const int patch = parts.at(2).toInt();
    return major > 0 || minor > 17 || (minor == 17 && patch >= 1);
}

Lang langFromCode(const QString &code)
{
    if (code == QLatin1String("zh-Hant") || code == QLatin1String("zh_Hant"))
        return Lang::ZhHant;
    if (code == QLatin1String("zh-Hans") || code == QLatin1String("zh_Hans") || code == QLatin1String("zh"))
        return Lang::ZhHans;
    if (code == QLatin1String("en"))
        return Lang::En;
    return Lang::System;
}

QString localeNameOf(Lang lang)
{
    switch (lang) {
    case Lang::ZhHans:
        return QStringLiteral("zh-Hans");
    case Lang::ZhHant:
        return QStringLiteral("zh-Hant");
    case Lang::En:
        return QStringLiteral("en");
    case Lang::System:
        break;
    }
    return {};
}

std::optional<ServerInfo> readServerInfo(const QJsonObject &stats, QString *error)
{
    ServerInfo info;
    // An absent or null "service" is no error: the result is a ServerInfo with both fields unset.
    // Another type that is not an object fails below.
    if (!stats.contains(QLatin1String("service")) || stats.value(QLatin1String("service")).isNull())
        return info;
    const QJsonValue service = stats.value(QLatin1String("service"));
    if (!service.isObject()) {
        if (error)
            *error = QStringLiteral("Exception: the server's statistics have no service section");
        return std::nullopt;
    }
    const QJsonObject s = service.toObject();
    const QJsonValue version = s.value(QLatin1String("version"));
    if (version.isString())
        info.version = version.toString();
    else if (version.isDouble())
        info.version = QString::number(version.toDouble());
    else if (version.isBool())
        info.version = version.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    const QJsonValue uptime = s.value(QLatin1String("uptime"));
    // A fraction is dropped, so 3725.9 gives 3725. A text must spell an integer: "12.5" leaves
    // uptimeSec unset.
    if (uptime.isDouble() && std::isfinite(uptime.toDouble())) {
        info.uptimeSec = qint64(std::trunc(uptime.toDouble()));
    } else if (uptime.isString()) {
        bool ok = false;
        const qint64 value = uptime.toString().trimmed().toLongLong(&ok);
        if (ok)
            info.uptimeSec = value;
    }
    return info;
}

} // namespace SettingsRules
