#include "frigateserverconfig.h"

#include "jsonvalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace
{

constexpr const char *kDefaultHost = APP_DEFAULT_SERVER_HOST;

std::optional<int> readInt(const QJsonValue &v)
{
    const auto n = JsonValues::readInt(v);
    if (!n)
        return std::nullopt;
    return static_cast<int>(std::clamp<qint64>(*n, INT_MIN, INT_MAX));
}

std::optional<QString> trimmedOrAbsent(const QJsonValue &v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    const QString t = JsonValues::textForm(v).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

bool isFrigateMediaPath(const QString &rawPath)
{
    const QString path = rawPath.trimmed().toLower();
    if (path.isEmpty())
        return false;
    static const char *prefixes[] = { "/api/", "/vod/", "/clips/", "/live/", "/go2rtc/", "/recordings/" };
    for (const char *p : prefixes) {
        if (path.startsWith(QLatin1String(p)))
            return true;
    }
    static const char *suffixes[] = { ".m3u8", ".mp4", ".jpg", ".jpeg", ".webp" };
    for (const char *s : suffixes) {
        if (path.endsWith(QLatin1String(s)))
            return true;
    }
    return false;
}

} // namespace

QString FrigateServerConfig::defaultHttpBase()
{
    return QStringLiteral("http://%1:5000").arg(QLatin1String(kDefaultHost));
}

QString FrigateServerConfig::defaultHttpsBase()
{
    return QStringLiteral("https://%1:8971").arg(QLatin1String(kDefaultHost));
}

std::optional<FrigateServerConfig> FrigateServerConfig::fromJson(const QString &text, QString *error)
{
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("FormatException: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("TypeError: stored configuration is not a JSON object");
        return std::nullopt;
    }
    return fromMap(doc.object(), error);
}

std::optional<FrigateServerConfig> FrigateServerConfig::fromMap(const QJsonObject &map, QString *error)
{
    auto typeError = [error](const QString &key, const char *expected) {
        if (error)
            *error = QStringLiteral("TypeError: \"%1\" is not %2").arg(key, QLatin1String(expected));
        return std::nullopt;
    };
    FrigateServerConfig c;
    const auto text = [&](const char *key, QString fallback, QString *out) {
        const QJsonValue v = map.value(QLatin1String(key));
        if (v.isNull() || v.isUndefined()) {
            *out = std::move(fallback);
            return true;
        }
        if (!v.isString())
            return false;
        *out = v.toString();
        return true;
    };
    if (!text("httpBase", defaultHttpBase(), &c.httpBase))
        return typeError(QStringLiteral("httpBase"), "a text");
    if (!text("httpsBase", defaultHttpsBase(), &c.httpsBase))
        return typeError(QStringLiteral("httpsBase"), "a text");
    for (const char *key : { "preferHttps", "allowBadCert" }) {
        const QJsonValue v = map.value(QLatin1String(key));
        bool value = false;
        if (!v.isNull() && !v.isUndefined()) {
            if (!v.isBool())
                return typeError(QLatin1String(key), "a boolean");
            value = v.toBool();
        }
        (qstrcmp(key, "preferHttps") == 0 ? c.preferHttps : c.allowBadCert) = value;
    }
    for (const char *key : { "username", "password" }) {
        const QJsonValue v = map.value(QLatin1String(key));
        std::optional<QString> value;
        if (!v.isNull() && !v.isUndefined()) {
            if (!v.isString())
                return typeError(QLatin1String(key), "a text");
            value = v.toString();
        }
        (qstrcmp(key, "username") == 0 ? c.username : c.password) = value;
    }
    const int media = readInt(map.value(QLatin1String("mediaPort"))).value_or(0);
    c.mediaPort = media > 0 ? std::optional<int>(std::clamp(media, 1, 65535)) : std::nullopt;
    c.mqttPort = std::clamp(readInt(map.value(QLatin1String("mqttPort"))).value_or(1883), 1, 65535);
    c.mqttHost = trimmedOrAbsent(map.value(QLatin1String("mqttHost")));
    c.mqttUsername = trimmedOrAbsent(map.value(QLatin1String("mqttUsername")));
    c.mqttPassword = trimmedOrAbsent(map.value(QLatin1String("mqttPassword")));
    c.mqttTopicPrefix =
        trimmedOrAbsent(map.value(QLatin1String("mqttTopicPrefix"))).value_or(QStringLiteral("frigate"));
    return c;
}

QJsonObject FrigateServerConfig::toMap() const
{
    const auto opt = [](const std::optional<QString> &v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    return QJsonObject {
        { QStringLiteral("httpBase"), httpBase },
        { QStringLiteral("httpsBase"), httpsBase },
        { QStringLiteral("preferHttps"), preferHttps },
        { QStringLiteral("allowBadCert"), allowBadCert },
        { QStringLiteral("username"), opt(username) },
        { QStringLiteral("mediaPort"), mediaPort ? QJsonValue(*mediaPort) : QJsonValue() },
        { QStringLiteral("mqttHost"), opt(mqttHost) },
        { QStringLiteral("mqttPort"), mqttPort },
        { QStringLiteral("mqttUsername"), opt(mqttUsername) },
        { QStringLiteral("mqttTopicPrefix"), mqttTopicPrefix },
    };
}

QString FrigateServerConfig::toJson() const
{
    return JsonValues::orderedObject(toMap(),
        { "httpBase",
            "httpsBase",
            "preferHttps",
            "allowBadCert",
            "username",
            "mediaPort",
            "mqttHost",
            "mqttPort",
            "mqttUsername",
            "mqttTopicPrefix" });
}

FrigateServerConfig FrigateServerConfig::copyWith(int newMqttPort,
    const QString &newTopicPrefix,
    std::optional<QString> newMqttHost,
    std::optional<QString> newMqttUsername,
    std::optional<QString> newMqttPassword) const
{
    FrigateServerConfig c = *this;
    c.mqttPort = newMqttPort;
    c.mqttTopicPrefix = newTopicPrefix;
    if (newMqttHost)
        c.mqttHost = newMqttHost;
    if (newMqttUsername)
        c.mqttUsername = newMqttUsername;
    if (newMqttPassword)
        c.mqttPassword = newMqttPassword;
    return c;
}

bool FrigateServerConfig::hasAuth() const
{
    return username && !username->isEmpty() && password && !password->isEmpty();
}

std::optional<QString> FrigateServerConfig::basicAuthValue() const
{
    if (!hasAuth())
        return std::nullopt;
    const QByteArray raw = (*username + QLatin1Char(':') + *password).toUtf8();
    return QStringLiteral("Basic ") + QString::fromLatin1(raw.toBase64());
}

QString FrigateServerConfig::preferredBase() const
{
    return (preferHttps ? httpsBase : httpBase).trimmed();
}

std::optional<QUrl> FrigateServerConfig::baseUri() const
{
    const QString base = preferredBase();
    if (base.isEmpty())
        return std::nullopt;
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString FrigateServerConfig::playbackBaseUrl() const
{
    const auto base = baseUri();
    return base ? base->toString() : preferredBase();
}

QString FrigateServerConfig::rewriteForPlayback(const QString &input) const
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const auto base = baseUri();
    if (!base)
        return trimmed;
    QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return trimmed;
    if (url.scheme().isEmpty())
        url = base->resolved(url);
    if (!url.host().isEmpty() && url.host().compare(base->host(), Qt::CaseInsensitive) != 0)
        return url.toString(QUrl::FullyEncoded);
    if (!url.host().isEmpty() && !isFrigateMediaPath(url.path()))
        return url.toString(QUrl::FullyEncoded);
    url.setScheme(base->scheme());
    url.setHost(base->host());
    url.setUserInfo(base->userInfo());
    if (base->port() != -1)
        url.setPort(base->port());
    // Fully encoded: players hand the text on as it is, and a decoded blank or "<" in a camera
    // name never reaches the server as one segment.
    return url.toString(QUrl::FullyEncoded);
}

bool FrigateServerConfig::isLikelyIpHost(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const QRegularExpression dottedQuad(QStringLiteral("^\\d{1,3}(?:\\.\\d{1,3}){3}$"));
    if (dottedQuad.match(t).hasMatch())
        return true;
    return t.contains(QLatin1Char(':')) && !t.contains(QLatin1Char('.'));
}
