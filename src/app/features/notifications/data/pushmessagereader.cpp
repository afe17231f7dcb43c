#include "pushmessagereader.h"

#include "inboxtargets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace PushMessageReader
{
namespace
{

    const QStringList kImageKeys { QStringLiteral("image"),
        QStringLiteral("image_url"),
        QStringLiteral("imageUrl"),
        QStringLiteral("picture"),
        QStringLiteral("photo"),
        QStringLiteral("snapshot"),
        QStringLiteral("snapshot_url"),
        QStringLiteral("snapshotUrl"),
        QStringLiteral("thumbnail"),
        QStringLiteral("thumbnail_url"),
        QStringLiteral("thumbnailUrl") };

    // Numbers arrive as numbers from some senders: their decimal text is the value.
    QString textOf(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (number == double(qint64(number)))
                return QString::number(qint64(number));
            return QString::number(number, 'g', 17);
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantList:
            return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
        default:
            return value.toString();
        }
    }

    bool containsAny(const QString &text, std::initializer_list<const char *> parts)
    {
        for (const char *part : parts) {
            if (text.contains(QLatin1String(part)))
                return true;
        }
        return false;
    }

    std::optional<QString> cameraOf(const QVariantMap &data, const QVariantMap &embedded)
    {
        return firstNonEmpty({ data.value(QStringLiteral("camera")), embedded.value(QStringLiteral("camera")) });
    }

} // namespace

std::optional<QString> firstNonEmpty(const QVariantList &candidates)
{
    for (const QVariant &candidate : candidates) {
        if (!candidate.isValid() || candidate.isNull())
            continue;
        const QString text = textOf(candidate).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

QVariantMap decodeEmbeddedPayloadMap(const QVariantMap &data)
{
    const QVariant payload = data.value(QStringLiteral("payload"));
    if (payload.typeId() == QMetaType::QVariantMap)
        return payload.toMap();
    if (payload.typeId() == QMetaType::QString) {
        const QJsonDocument document = QJsonDocument::fromJson(payload.toString().toUtf8());
        if (document.isObject())
            return document.object().toVariantMap();
    }
    return {};
}

QString rawType(const PushMessage &message)
{
    const QVariantMap &data = message.data;
    const QVariantMap embedded = decodeEmbeddedPayloadMap(data);
    return firstNonEmpty({ data.value(QStringLiteral("kind")),
                             data.value(QStringLiteral("type")),
                             data.value(QStringLiteral("severity")),
                             embedded.value(QStringLiteral("kind")),
                             embedded.value(QStringLiteral("type")),
                             embedded.value(QStringLiteral("severity")) })
        .value_or(QString())
        .toLower();
}

QString kind(const PushMessage &message)
{
    const QString type = rawType(message);
    if (containsAny(type, { "aqara", "alert" }))
        return QStringLiteral("alert");
    if (type.contains(QLatin1String("detect")))
        return QStringLiteral("detection");
    if (type.contains(QLatin1String("motion")))
        return QStringLiteral("motion");
    if (type.contains(QLatin1String("event")))
        return QStringLiteral("event");
    return QStringLiteral("other");
}

QString title(const PushMessage &message)
{
    if (message.notification) {
        const QString fromPart = message.notification->title.trimmed();
        if (!fromPart.isEmpty())
            return fromPart;
    }
    const QVariantMap embedded = decodeEmbeddedPayloadMap(message.data);
    if (const auto text = firstNonEmpty({ message.data.value(QStringLiteral("title")) }))
        return *text;
    if (const auto text = firstNonEmpty({ embedded.value(QStringLiteral("title")) }))
        return *text;
    const QString type = rawType(message);
    static const std::pair<const char *, const char *> titles[] = {
        { "aqara", "Aqara Alert" },
        { "alert", "Frigate Alert" },
        { "detect", "Frigate Detection" },
        { "motion", "Frigate Motion" },
        { "event", "Frigate Event" },
        { "test", "Test Notification" },
        { "debug", "Debug Notification" },
    };
    for (const auto &[part, text] : titles) {
        if (type.contains(QLatin1String(part)))
            return QString::fromLatin1(text);
    }
    return QStringLiteral("Quorvel Nvr");
}

QString body(const PushMessage &message)
{
    if (message.notification) {
        const QString fromPart = message.notification->body.trimmed();
        if (!fromPart.isEmpty())
            return fromPart;
    }
    const QVariantMap &data = message.data;
    const QVariantMap embedded = decodeEmbeddedPayloadMap(data);
    if (const auto text = firstNonEmpty({ data.value(QStringLiteral("message")), data.value(QStringLiteral("body")) }))
        return *text;
    if (const auto text =
            firstNonEmpty({ embedded.value(QStringLiteral("message")), embedded.value(QStringLiteral("body")) }))
        return *text;
    const auto camera = cameraOf(data, embedded);
    if (camera && containsAny(rawType(message), { "aqara", "alert", "detect", "motion", "event" }))
        return QStringLiteral("Camera: ") + *camera;
    return QStringLiteral("New notification");
}

std::optional<QString> payload(const PushMessage &message)
{
    const QVariantMap &data = message.data;
    const QVariantMap embedded = decodeEmbeddedPayloadMap(data);
    const auto direct = firstNonEmpty({ data.value(QStringLiteral("direct_url")),
        embedded.value(QStringLiteral("direct_url")),
        embedded.value(QStringLiteral("url")) });
    if (const auto fromDirect = payloadFromDirectUrl(direct))
        return fromDirect;

    const auto id = firstNonEmpty({ data.value(QStringLiteral("id")),
        data.value(QStringLiteral("event_id")),
        data.value(QStringLiteral("review_id")),
        embedded.value(QStringLiteral("id")),
        embedded.value(QStringLiteral("event_id")),
        embedded.value(QStringLiteral("review_id")) });
    // Ids end up in request paths when the item is opened: anything else than an id is dropped.
    if (id && InboxTargets::isIdLike(*id)) {
        const QString type = rawType(message);
        if (type.contains(QLatin1String("event")))
            return QStringLiteral("event:") + *id;
        if (containsAny(type, { "review", "alert", "detect", "aqara" }))
            return QStringLiteral("review:") + *id;
    }
    if (const auto camera = cameraOf(data, embedded))
        return QStringLiteral("camera:") + *camera;
    return std::nullopt;
}

std::optional<QString> payloadFromDirectUrl(const std::optional<QString> &address)
{
    if (!address)
        return std::nullopt;
    QString text = address->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))) {
        // Only so that a relative link parses into path, query and fragment.
        text = QStringLiteral("https://placeholder.invalid") + (text.startsWith(QLatin1Char('/')) ? "" : "/") + text;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString path = url.path().toLower();
    const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded).trimmed();
    const bool usableId = !id.isEmpty() && InboxTargets::isIdLike(id);
    if (path.contains(QLatin1String("/review")) && usableId)
        return QStringLiteral("review:") + id;
    if (path.contains(QLatin1String("/event")) && usableId)
        return QStringLiteral("event:") + id;
    const QString fragment = url.fragment(QUrl::FullyDecoded).trimmed();
    if (!fragment.isEmpty())
        return QStringLiteral("camera:") + fragment;
    return std::nullopt;
}

std::optional<QString> imageUrl(const PushMessage &message)
{
    QVariantList candidates;
    if (message.notification) {
        candidates << message.notification->androidImageUrl << message.notification->appleImageUrl
                   << message.notification->webImage;
    }
    const QVariantMap embedded = decodeEmbeddedPayloadMap(message.data);
    for (const QString &key : kImageKeys)
        candidates << message.data.value(key);
    for (const QString &key : kImageKeys)
        candidates << embedded.value(key);
    return firstNonEmpty(candidates);
}

} // namespace PushMessageReader
