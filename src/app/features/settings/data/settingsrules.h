#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

/// The small rules of the settings screen: sizes and uptimes as short texts, the server version
/// gate of the classification manager, the saved language, the banner's statistics reader.
namespace SettingsRules
{

/// 512B, 1.5K, 12K, 1.0M, 1.5G.
QString formatBytes(qint64 bytes);
/// "1d 1h 1m", "1h 6m", "0m".
QString formatUptime(qint64 seconds);
/// The classification manager needs Frigate 0.17.1 or later; "0.17.1-abc" counts as 0.17.1.
bool isClassificationSupported(const QString &version);

enum class Lang { System, ZhHans, ZhHant, En };
/// A stored or published language tag to the choice; anything unknown follows the system.
Lang langFromCode(const QString &code);
/// The locale name LocaleController takes for the choice ("" follows the system).
QString localeNameOf(Lang lang);

struct ServerInfo {
    std::optional<QString> version;
    std::optional<qint64> uptimeSec;
};
/// Version and uptime from a "/api/stats" answer; an error text when its "service" is not an object.
std::optional<ServerInfo> readServerInfo(const QJsonObject &stats, QString *error);

} // namespace SettingsRules
