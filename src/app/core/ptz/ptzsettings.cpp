/*
 * Turns the stored server configuration into what a PTZ connection needs: broker settings, topic,
 * payload bytes and client id. read() takes the values as configured, and effective() then fills
 * an empty host and corrects the port just before connecting. signature() reduces the result to
 * one string for comparison.
 */
#include "ptzsettings.h"

#include <QRandomGenerator>
#include <QUrl>

QString MqttSettings::signature() const
{
    return QStringList { host.trimmed().toLower(),
        QString::number(port),
        username.value_or(QString()),
        password.value_or(QString()) }
        .join(QLatin1Char('|'));
}

namespace PtzSettings
{

MqttSettings read(const std::optional<FrigateServerConfig> &config)
{
    MqttSettings settings;
    if (!config)
        return settings;
    const QString mqttHost = config->mqttHost.value_or(QString()).trimmed();
    if (!mqttHost.isEmpty()) {
        settings.host = mqttHost;
    } else {
        // A base that does not parse strictly leaves the host empty, which effective() can still
        // fill.
        const QUrl base(config->preferredBase(), QUrl::StrictMode);
        if (base.isValid() && !base.host().isEmpty())
            settings.host = base.host();
    }
    settings.port = config->mqttPort;
    settings.username = config->mqttUsername;
    settings.password = config->mqttPassword;
    return settings;
}

MqttSettings effective(MqttSettings settings, const QString &hostRoot)
{
    settings.host = settings.host.trimmed();
    if (settings.host.isEmpty()) {
        const QString root = hostRoot.trimmed();
        const QUrl url(root, QUrl::StrictMode);
        settings.host = url.isValid() && !url.host().isEmpty() ? url.host() : root;
    }
    if (settings.port < 1 || settings.port > 65535)
        settings.port = 1883;
    return settings;
}

// With prefix " site " and camera "yard" the result is "site/yard/ptz"; a blank prefix gives
// "frigate/yard/ptz".
QString topic(const std::optional<FrigateServerConfig> &config, const QString &frigateCamera)
{
    QString prefix = config ? config->mqttTopicPrefix.trimmed() : QString();
    if (prefix.isEmpty())
        prefix = QStringLiteral("frigate");
    return prefix + QLatin1Char('/') + frigateCamera + QStringLiteral("/ptz");
}

QByteArray payload(const QString &command)
{
    return command.toUtf8();
}

QString uniqueClientId(const QString &prefix)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // One character goes to the underscore: the default prefix has 15, leaving 23 - 15 - 1 = 7
    // random ones.
    const int room = 23 - static_cast<int>(prefix.size()) - 1;
    QString id = prefix + QLatin1Char('_');
    // At least four random characters are added, however long the prefix. The array's size counts
    // its closing NUL, so 37 - 1 = 36 keeps the index within 0..35.
    for (int i = 0; i < qMax(room, 4); ++i)
        id += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    return id;
}

} // namespace PtzSettings
