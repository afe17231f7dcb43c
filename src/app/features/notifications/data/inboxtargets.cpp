/*
 * Turns a stored inbox item into the review id, event id, camera and time it points at, and can
 * ask the server for the review closest to a camera and time. read parses the payload first and
 * searches the title and body only for a camera the payload doesn't give. searchNearestReview
 * queries a time window and leaves the choice to nearestReviewId, which compares normalized camera
 * names and start times. The functions keep no state between calls apart from compiled patterns,
 * and only the search reaches the network.
 */
#include "inboxtargets.h"

#include "frigateapiclient.h"
#include "log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace InboxTargets
{
namespace
{
    // A bare prefix yields an empty string, not nullopt, so callers must still check for blank
    // text.
    std::optional<QString> afterPrefix(const QString &raw, QLatin1String prefix)
    {
        if (!raw.startsWith(prefix))
            return std::nullopt;
        return raw.mid(prefix.size()).trimmed();
    }

    QString textOf(const QVariant &value)
    {
        // Whole numbers are printed as integers so that a large numeric id doesn't turn into
        // exponent notation. The 1e15 bound keeps the cast to qint64 in range.
        if (value.typeId() == QMetaType::Double) {
            const double number = value.toDouble();
            if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 1e15)
                return QString::number(static_cast<qint64>(number));
        }
        if (value.canConvert<QString>())
            return value.toString();
        // Nested JSON objects have no string conversion, so they become compact JSON text.
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    }

    std::optional<double> numberOf(const QJsonValue &value)
    {
        if (value.isDouble())
            return value.toDouble();
        if (!value.isString())
            return std::nullopt;
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
} // namespace

// Accepts either a prefixed id or a JSON object: "event:42" gives { eventId: "42" }. Prefixes are
// case-sensitive and must start the text, so the caller trims first. Malformed JSON, arrays and
// plain text give an empty map.
QVariantMap parsePayload(const QString &text)
{
    if (text.isEmpty())
        return {};
    if (const auto id = afterPrefix(text, QLatin1String("event:")))
        return { { QStringLiteral("eventId"), *id } };
    if (const auto id = afterPrefix(text, QLatin1String("review:")))
        return { { QStringLiteral("reviewId"), *id } };
    if (const auto name = afterPrefix(text, QLatin1String("camera:")))
        return { { QStringLiteral("camera"), *name } };
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap {};
}

// The order of the list is the priority. Missing keys arrive as invalid variants and are skipped,
// as are blank strings and the literal text "null" in any case.
std::optional<QString> firstNonEmpty(const QList<QVariant> &values)
{
    for (const QVariant &value : values) {
        if (!value.isValid() || value.isNull())
            continue;
        const QString text = textOf(value).trimmed();
        if (!text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            return text;
    }
    return std::nullopt;
}

std::optional<QString> extractCameraName(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const char *pattern : { R"(\bFront Cam\b)",
                 R"(\bBack Cam\b)",
                 R"(\bGarage Cam\b)",
                 R"(\bDoorbell\b)",
                 R"(\b[A-Za-z0-9_]+\s+Cam\b)",
                 "\u5728\\s*([A-Za-z0-9_ ]+?)\\s*\u4e0b",
                 R"(Detected on\s+([A-Za-z0-9_ ]+))" })
            list << QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
        return list;
    }();
    for (const auto &pattern : patterns) {
        const auto match = pattern.match(trimmed);
        if (!match.hasMatch())
            continue;
        const QString group = pattern.captureCount() > 0 ? match.captured(1).trimmed() : QString();
        const QString result = group.isEmpty() ? match.captured(0).trimmed() : group;
        if (!result.isEmpty())
            return result;
    }
    return std::nullopt;
}

// Requires both a dash and a dot: "1700000000.5-abc" passes, while the bare timestamp
// "1700000000.5" does not.
bool looksLikeRealReviewId(const QString &id)
{
    const QString trimmed = id.trimmed();
    return !trimmed.isEmpty() && trimmed.contains(QLatin1Char('-')) && trimmed.contains(QLatin1Char('.'));
}

std::optional<double> reviewLikeTimestamp(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number) || number <= 0)
        return std::nullopt;
    return number;
}

// Each whitespace character becomes its own underscore, so "Front Yard" gives "front_yard" and two
// spaces give two underscores.
QString normalizeCamName(const QString &name)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    return name.trimmed().toLower().replace(blank, QStringLiteral("_"));
}

// An empty id fails, and so does one containing a slash. Ids such as ".." consist of allowed
// characters but have a special meaning in paths, so the second pattern rules them out.
bool isIdLike(const QString &id)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._:-]+$"));
    static const QRegularExpression dotsOnly(QStringLiteral("^\\.+$"));
    return allowed.match(id).hasMatch() && !dotsOnly.match(id).hasMatch();
}

// `target` must already be normalized, since only the candidates' names are normalized here. The
// list may be the body itself or sit under "review" or "items"; any other shape yields nullopt. No
// maximum distance applies here: the search's time window is what limits it.
std::optional<QString> nearestReviewId(const QJsonValue &body, const QString &target, double seconds)
{
    QJsonArray candidates;
    if (body.isArray())
        candidates = body.toArray();
    else if (body[QLatin1String("review")].isArray())
        candidates = body[QLatin1String("review")].toArray();
    else if (body[QLatin1String("items")].isArray())
        candidates = body[QLatin1String("items")].toArray();
    std::optional<QString> best;
    double bestDistance = 0;
    for (const QJsonValue &value : std::as_const(candidates)) {
        if (!value.isObject())
            continue;
        const QJsonObject candidate = value.toObject();
        const QString id = textOf(candidate.value(QLatin1String("id")).toVariant()).trimmed();
        const QString camera = normalizeCamName(candidate.value(QLatin1String("camera")).toVariant().toString());
        const auto start = numberOf(candidate.value(QLatin1String("start_time")));
        if (id.isEmpty() || camera.isEmpty() || !start || camera != target)
            continue;
        const double distance = std::abs(*start - seconds);
        // Strictly smaller, so a tie keeps the earlier entry: for 100 s, starts at 97 and 102 pick
        // the second (3 against 2), while 98 and 102 keep the first.
        if (!best || distance < bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

// Arguments are taken by value so they outlive the suspension at co_await. A failed request sets
// error; a successful one without a match leaves both error and id unset.
QCoro::Task<ReviewSearch> searchNearestReview(std::shared_ptr<FrigateApiClient> client,
    QString camera,
    double seconds,
    RequestScope::Handle scope)
{
    ReviewSearch result;
    if (!client) {
        result.error = QStringLiteral("no server client");
        co_return result;
    }
    const QString target = normalizeCamName(camera);
    HttpRequest request;
    request.path = QStringLiteral("/api/review");
    // Rounding outwards keeps the window's edges inside the whole-second query: with a window of
    // 60, a time of 1000.5 would ask for 940 to 1061.
    request.query = { { QStringLiteral("cameras"), target },
        { QStringLiteral("after"), QString::number(static_cast<qint64>(std::floor(seconds - kSearchWindowSeconds))) },
        { QStringLiteral("before"), QString::number(static_cast<qint64>(std::ceil(seconds + kSearchWindowSeconds))) },
        { QStringLiteral("limit"), QStringLiteral("50") } };
    request.scope = scope;
    const auto answer = co_await client->requestWithAutoLogin(std::move(request));
    // Two kinds of failure: no answer at all, which carries its own error, or an answer with an
    // unsuccessful status, which is converted into one.
    if (!answer || !answer->isSuccess()) {
        result.error = answer
            ? FrigateApiClient::asApiException(QStringLiteral("Review search"), *answer, QStringLiteral("no details"))
                  .toString()
            : answer.error().toString();
        co_return result;
    }
    result.id = nearestReviewId(answer->data, target, seconds);
    Log::d(lcNotify,
        QStringLiteral("resolved nearest review id = %1 for camera=%2 ts=%3")
            .arg(result.id.value_or(QStringLiteral("none")), camera)
            .arg(seconds, 0, 'f', 3));
    co_return result;
}

// `ts` is in milliseconds; values below 1 give an empty text. Both dates are compared in local
// time, so `now` may be in any zone. Other days read like "3/7 09:05", without the year.
QString timeText(qint64 ts, const QDateTime &now)
{
    if (ts < 1)
        return {};
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ts).toLocalTime();
    const QString clock = at.toString(QStringLiteral("HH:mm"));
    if (at.date() == now.toLocalTime().date())
        return clock;
    return QStringLiteral("%1/%2 %3").arg(at.date().month()).arg(at.date().day()).arg(clock);
}

Reading read(const NotificationInboxItem &item)
{
    const QString raw = item.payload.value_or(QString()).trimmed();
    const QVariantMap map = parsePayload(raw);
    const auto values = [&map](std::initializer_list<const char *> keys) {
        QList<QVariant> out;
        for (const char *key : keys)
            out << map.value(QString::fromLatin1(key));
        return out;
    };
    Reading reading;
    // Key order decides when a payload carries several spellings.
    auto review = values({ "reviewId", "review_id", "review", "reviewid" });
    review << QVariant(afterPrefix(raw, QLatin1String("review:")).value_or(QString()));
    reading.reviewId = firstNonEmpty(review);
    // The generic "id" comes after the explicit event keys, so it counts only when none of them
    // has a usable value.
    auto event = values({ "eventId", "event_id", "event", "eventid", "id" });
    event << QVariant(afterPrefix(raw, QLatin1String("event:")).value_or(QString()));
    reading.eventId = firstNonEmpty(event);
    auto camera = values({ "camera", "camera_name", "cameraName", "cam", "frigateCamera", "frigate_camera" });
    camera << QVariant(afterPrefix(raw, QLatin1String("camera:")).value_or(QString()));
    reading.camera = firstNonEmpty(camera);
    // The line break keeps a name captured at the end of the title from running on into the body.
    if (!reading.camera)
        reading.camera = extractCameraName(item.title + QLatin1Char('\n') + item.body);
    // Milliseconds to seconds, keeping the fraction: 1700000000500 becomes 1700000000.5. Without a
    // valid time, itemSeconds is left as it was initialized.
    if (item.ts >= 1)
        reading.itemSeconds = static_cast<double>(item.ts) / 1000.0;
    return reading;
}
} // namespace InboxTargets
