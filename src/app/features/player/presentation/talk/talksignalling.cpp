/*
 * Chooses the stream to talk to, lists the WebSocket addresses to try for it in order, and
 * converts signalling messages to and from JSON objects with a "type" and a "value". The functions
 * keep no state between calls. webSocketUris() builds its candidates with joinWsPath() and passes
 * them through dedupe(), so the order it sets is the order the caller gets.
 */
#include "talksignalling.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

namespace TalkSignalling
{

QString fallbackStreamName(const QString &frigateCamera, const QString &name)
{
    const QString camera = frigateCamera.trimmed();
    return camera.isEmpty() ? name.trimmed() : camera;
}

// Matches without regard to case and returns the name as the list spells it; of names that differ
// only in case, the first wins. Suffixes are tried in order and the bare name last: base "Front"
// with "front" and "front_talk" gives "front_talk".
std::optional<QString> pickStreamName(const QStringList &names, const QString &base)
{
    const QString trimmed = base.trimmed();
    if (trimmed.isEmpty() || names.isEmpty())
        return std::nullopt;
    QHash<QString, QString> byLower;
    for (const QString &name : names) {
        const QString key = name.toLower();
        if (!byLower.contains(key))
            byLower.insert(key, name);
    }
    for (const char *suffix : { "_twoway", "_two_way", "_2way", "_talk", "" }) {
        const QString hit = byLower.value((trimmed + QLatin1String(suffix)).toLower());
        if (!hit.trimmed().isEmpty())
            return hit;
    }
    return std::nullopt;
}

// Leaves exactly one slash at the join: "/frigate/" and "/api/ws" give "/frigate/api/ws", and an
// empty base gives "/api/ws".
QString joinWsPath(const QString &basePath, const QString &path)
{
    const QString base = basePath.trimmed();
    QString tail = path.trimmed();
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    if (base.isEmpty() || base == QLatin1String("/"))
        return QLatin1Char('/') + tail;
    QString head = base;
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    return head + QLatin1Char('/') + tail;
}

namespace
{

    bool isLocalHost(const QString &host)
    {
        const QString h = host.toLower();
        return FrigateServerConfig::isLikelyIpHost(h) || h == QLatin1String("localhost")
            || h.endsWith(QLatin1String(".local"));
    }

} // namespace

QList<QUrl> webSocketUris(const FrigateServerConfig &config, const QString &streamName)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("src"), streamName);
    std::optional<QUrl> base = config.baseUri();
    if (!base)
        base = QUrl(config.preferredBase().trimmed(), QUrl::TolerantMode);
    const QString host = base->host().trimmed();
    if (!base->isValid() || host.isEmpty()) {
        // Without a usable host the result is this one local address, so the list is never empty.
        QUrl only(QStringLiteral("ws://127.0.0.1:1984/api/ws"));
        only.setQuery(query);
        return { only };
    }
    const bool https = base->scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QString scheme = https ? QStringLiteral("wss") : QStringLiteral("ws");
    auto onBase = [&](const QString &path) {
        // A copy of the base, so its port and path prefix carry over, while its query and fragment
        // are replaced. The third candidate is built from nothing and sets its own port.
        QUrl u = *base;
        u.setScheme(scheme);
        u.setHost(host);
        u.setPath(joinWsPath(base->path(), path));
        u.setQuery(query);
        u.setFragment({});
        return u;
    };
    const QUrl a = onBase(QStringLiteral("/api/go2rtc/ws"));
    const QUrl b = onBase(QStringLiteral("/api/ws"));
    QUrl c;
    c.setScheme(scheme);
    c.setHost(host);
    c.setPort(1984);
    c.setPath(QStringLiteral("/api/ws"));
    c.setQuery(query);
    const QList<QUrl> ordered = isLocalHost(host) && !https ? QList<QUrl> { c, a, b } : QList<QUrl> { a, b, c };
    return dedupe(ordered);
}

// Keeps the first of equal addresses, so the order of preference survives.
QList<QUrl> dedupe(const QList<QUrl> &uris)
{
    QList<QUrl> out;
    QSet<QString> seen;
    for (const QUrl &u : uris) {
        const QString text = u.toString(QUrl::FullyEncoded);
        if (seen.contains(text))
            continue;
        seen.insert(text);
        out << u;
    }
    return out;
}

QString displayAddress(const QUrl &uri)
{
    return uri.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

QByteArray encode(const QString &type, const QString &value)
{
    // QJsonObject sorts its keys; "type" before "value" happens to be that order.
    return QJsonDocument(QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("value"), value } })
        .toJson(QJsonDocument::Compact);
}

// Sets invalid only for text that is not JSON. Valid JSON that is not an object also gives
// nullopt, but with invalid false, so a caller can tell the two apart. A missing or null field
// becomes an empty string, and a nested object or array becomes compact JSON text.
std::optional<Message> decode(const QByteArray &text, bool *invalid)
{
    if (invalid)
        *invalid = false;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        if (invalid)
            *invalid = true;
        return std::nullopt;
    }
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    auto asText = [](const QJsonValue &v) -> QString {
        if (v.isString())
            return v.toString();
        if (v.isDouble())
            return QString::number(v.toDouble());
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (v.isObject() || v.isArray())
            return QString::fromUtf8(QJsonDocument::fromVariant(v.toVariant()).toJson(QJsonDocument::Compact));
        return {};
    };
    return Message { asText(object.value(QLatin1String("type"))), asText(object.value(QLatin1String("value"))) };
}

} // namespace TalkSignalling
