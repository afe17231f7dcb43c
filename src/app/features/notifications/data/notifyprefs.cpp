#include "notifyprefs.h"

#include <QSettings>

#include <cmath>

namespace
{
bool readBool(QSettings &s, const char *key, bool fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid())
        return fallback;
    // Stored booleans come back from an INI file as the texts "true" and "false".
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

std::optional<double> readDouble(QSettings &s, const char *key)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}
} // namespace

namespace NotifyPrefs
{
NotifyPrefValues load()
{
    QSettings s;
    NotifyPrefValues p;
    p.enabled = readBool(s, kEnabled, false);
    p.events = readBool(s, kEvents, true);
    p.alerts = readBool(s, kAlerts, true);
    p.detections = readBool(s, kDetections, true);
    bool ok = false;
    const int interval = s.value(QLatin1String(kIntervalSec)).toString().trimmed().toInt(&ok);
    p.intervalSec = ok ? interval : 20;
    p.lastEventsTs = readDouble(s, kLastEventsTs);
    p.lastAlertsTs = readDouble(s, kLastAlertsTs);
    p.lastDetectionsTs = readDouble(s, kLastDetectionsTs);
    return p;
}

NotifyMode modeFrom(const QString &stored)
{
    return stored.trimmed().compare(QLatin1String("fcm"), Qt::CaseInsensitive) == 0 ? NotifyMode::Fcm
                                                                                    : NotifyMode::Local;
}

QString modeText(NotifyMode mode)
{
    return mode == NotifyMode::Fcm ? QStringLiteral("fcm") : QStringLiteral("local");
}

void setDouble(const char *key, double value)
{
    QSettings().setValue(QLatin1String(key), value);
}

void setBool(const char *key, bool value)
{
    QSettings().setValue(QLatin1String(key), value);
}

void setInt(const char *key, int value)
{
    QSettings().setValue(QLatin1String(key), value);
}

void clearAll()
{
    QSettings s;
    for (const char *key :
        { kEnabled, kEvents, kAlerts, kDetections, kIntervalSec, kLastEventsTs, kLastAlertsTs, kLastDetectionsTs })
        s.remove(QLatin1String(key));
}
} // namespace NotifyPrefs
