#include "notifyprefs.h"

#include "preferences.h"

#include <cmath>

namespace
{
bool readBool(const Preferences &s, const char *key, bool fallback)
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

std::optional<double> readDouble(const Preferences &s, const char *key)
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
NotifyPrefValues load(const Preferences *preferences)
{
    NotifyPrefValues p;
    if (!preferences)
        return p;
    const Preferences &s = *preferences;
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

void setDouble(Preferences *preferences, const char *key, double value)
{
    if (preferences)
        preferences->setValue(QLatin1String(key), value);
}

void setBool(Preferences *preferences, const char *key, bool value)
{
    if (preferences)
        preferences->setValue(QLatin1String(key), value);
}

void setInt(Preferences *preferences, const char *key, int value)
{
    if (preferences)
        preferences->setValue(QLatin1String(key), value);
}

void clearAll(Preferences *preferences)
{
    if (!preferences)
        return;
    for (const char *key :
        { kEnabled, kEvents, kAlerts, kDetections, kIntervalSec, kLastEventsTs, kLastAlertsTs, kLastDetectionsTs })
        preferences->removeValue(QLatin1String(key));
}
} // namespace NotifyPrefs
