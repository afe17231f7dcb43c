#pragma once

#include <QString>

#include <optional>

class Preferences;

/// How notifications reach this desktop: the poller (MQTT or HTTP polling) or the push service.
enum class NotifyMode { Local, Fcm };

/// The notification settings as the poller reads them, defaults filled in.
struct NotifyPrefValues {
    bool enabled = false;
    bool events = true;
    bool alerts = true;
    bool detections = true;
    int intervalSec = 20;
    /// Newest start times (server epoch seconds) already handled; absent until first written.
    std::optional<double> lastEventsTs;
    std::optional<double> lastAlertsTs;
    std::optional<double> lastDetectionsTs;
};

/// The `notify.*` preference keys: the settings screen writes the switches and the interval, the
/// poller the three last-seen times, logout removes them all. Read afresh on every use, so a
/// changed switch applies from the next tick or message on. Without preferences the defaults are
/// read and nothing is written.
namespace NotifyPrefs
{
inline constexpr const char *kEnabled = "notify.enabled";
inline constexpr const char *kEvents = "notify.events";
inline constexpr const char *kAlerts = "notify.alerts";
inline constexpr const char *kDetections = "notify.detections";
inline constexpr const char *kIntervalSec = "notify.interval_sec";
inline constexpr const char *kLastEventsTs = "notify.last_events_ts";
inline constexpr const char *kLastAlertsTs = "notify.last_alerts_ts";
inline constexpr const char *kLastDetectionsTs = "notify.last_detections_ts";
inline constexpr const char *kMode = "notify.mode";

NotifyPrefValues load(const Preferences *preferences);
/// `kMode` as stored in the application's preferences: "fcm" in any letter case (edge blanks
/// ignored) is push; anything else, or nothing, local. The home shell and the settings screen
/// both read it here, so they never disagree.
NotifyMode modeFrom(const QString &stored);
/// What is stored for a mode: "fcm" or "local".
QString modeText(NotifyMode mode);
void setDouble(Preferences *preferences, const char *key, double value);
void setBool(Preferences *preferences, const char *key, bool value);
void setInt(Preferences *preferences, const char *key, int value);
/// Removes every key above; "notify.mode" stays.
void clearAll(Preferences *preferences);
} // namespace NotifyPrefs
