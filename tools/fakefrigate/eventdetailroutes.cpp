// The event detail screen's routes: an event's edits (description, sub label, false positive,
// Frigate+), its thumbnail and snapshot, and recorded frames. Edits are kept beside the seeded
// events and laid over them when an event is read.
#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>

#include <memory>

namespace
{

FakeResponse notFound()
{
    return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } }, 404);
}

// The two fixed keys go in after the extra ones, so an extra "success" or "message" would be
// overwritten.
FakeResponse done(const QString &message, const QJsonObject &extra = {})
{
    QJsonObject body = extra;
    body.insert(QStringLiteral("success"), true);
    body.insert(QStringLiteral("message"), message);
    return FakeResponse::json(body);
}

// The leading slash makes section 0 empty, so "/api/events/abc/plus" splits into "", "api",
// "events", "abc", "plus" and section 3 is "abc". The shortened path "/api/events/abc" gives the
// same id, so reads and edits share one key.
QString eventIdOf(const FakeRequest &r)
{
    return r.path.section(QLatin1Char('/'), 3, 3);
}

} // namespace

// Call this after the seeded event route is registered: its handler is looked up once, here.
// Without it every event read comes back empty and the routes built on it answer 404.
void FakeFrigateServer::installEventDetailRoutes()
{
    // The seeded event route answers first; edits are laid over its answer.
    Handler seeded;
    // The lookup compares pattern text, not matches, so the seeded route has to be registered with
    // exactly this expression.
    const QString eventPattern = QRegularExpression::anchoredPattern(QStringLiteral("/api/events/([^/]+)"));
    // There is no break, so the last match in the list wins. The handler is copied, which keeps it
    // usable while the calls below add further routes.
    for (const Route &r : std::as_const(m_routes)) {
        if (r.method == "GET" && r.pattern.pattern() == eventPattern && r.handler)
            seeded = r.handler;
    }
    // The handlers outlive this function, so they share ownership of one table, keyed by event id.
    // An edit made through one route is thereby seen by the others.
    auto edits = std::make_shared<QHash<QString, QJsonObject>>();
    const auto read = [seeded, edits](const FakeRequest &r) -> std::optional<QJsonObject> {
        if (!seeded)
            return std::nullopt;
        FakeResponse base = seeded(r);
        if (base.status != 200)
            return std::nullopt;
        QJsonObject event = QJsonDocument::fromJson(base.body).object();
        // An event without edits yields an empty patch here, and value() adds no entry for it.
        const QJsonObject patch = edits->value(eventIdOf(r));
        for (auto it = patch.begin(); it != patch.end(); ++it)
            event.insert(it.key(), it.value());
        return event;
    };
    // Reading an event for an edit: the same path without the edit's own last segment.
    const auto readFor = [read](const FakeRequest &r) {
        // Sections 0 to 3 turn "/api/events/abc/plus" into "/api/events/abc", the form the seeded
        // handler answers. The caller's request stays unchanged.
        FakeRequest asGet = r;
        asGet.method = "GET";
        asGet.path = r.path.section(QLatin1Char('/'), 0, 3);
        return read(asGet);
    };

    // Not "search", whose own route was registered after the seeded one and must stay in front.
    route("GET", QStringLiteral("/api/events/(?!search$)([^/]+)"), [read](const FakeRequest &r) {
        const auto event = read(r);
        return event ? FakeResponse::json(*event) : FakeResponse::json(QStringLiteral("Event not found"), 404);
    });

    route("POST", QStringLiteral("/api/events/([^/]+)/description"), [readFor, edits](const FakeRequest &r) {
        if (!readFor(r))
            return FakeResponse::json(QJsonObject { { QStringLiteral("success"), false },
                                          { QStringLiteral("message"), QStringLiteral("Event not found") } },
                404);
        const QJsonValue body = r.json();
        // An empty string is a valid description; a missing, null or non-string one is refused
        // before anything is stored.
        if (!body.isObject() || !body.toObject().value(QStringLiteral("description")).isString())
            return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Field required") } },
                422);
        (*edits)[eventIdOf(r)].insert(QStringLiteral("description"),
            body.toObject().value(QStringLiteral("description")));
        return done(QStringLiteral("Event %1 description set").arg(eventIdOf(r)));
    });

    route("POST", QStringLiteral("/api/events/([^/]+)/sub_label"), [readFor, edits](const FakeRequest &r) {
        if (!readFor(r))
            return FakeResponse::json(QJsonObject { { QStringLiteral("success"), false },
                                          { QStringLiteral("message"), QStringLiteral("Event not found") } },
                404);
        // A body that isn't an object becomes an empty one here and so ends in the 422 below.
        const QJsonObject body = r.json().toObject();
        if (!body.contains(QStringLiteral("subLabel")))
            return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Field required") } },
                422);
        // Anything but a string is stored as null rather than removed: the null has to lie over
        // the seeded sub label to clear it.
        const QJsonValue value = body.value(QStringLiteral("subLabel"));
        (*edits)[eventIdOf(r)].insert(QStringLiteral("sub_label"), value.isString() ? value : QJsonValue());
        return done(QStringLiteral("Event %1 sub label set").arg(eventIdOf(r)));
    });

    // The body isn't read, and repeating the request succeeds again with the same result.
    route("PUT", QStringLiteral("/api/events/([^/]+)/false_positive"), [readFor, edits](const FakeRequest &r) {
        if (!readFor(r))
            return FakeResponse::json(QJsonObject { { QStringLiteral("success"), false },
                                          { QStringLiteral("message"), QStringLiteral("Event not found") } },
                404);
        (*edits)[eventIdOf(r)].insert(QStringLiteral("false_positive"), true);
        return done(QStringLiteral("False positive submitted to Frigate+"));
    });

    route("POST", QStringLiteral("/api/events/([^/]+)/plus"), [readFor, edits](const FakeRequest &r) {
        const auto event = readFor(r);
        if (!event)
            return FakeResponse::json(QJsonObject { { QStringLiteral("success"), false },
                                          { QStringLiteral("message"), QStringLiteral("Event not found") } },
                404);
        // A missing or null id reads as an empty string, so both count as not yet submitted. Once
        // the edit below is stored, a second request gets 400 along with the existing id.
        if (!event->value(QStringLiteral("plus_id")).toString().isEmpty())
            return FakeResponse::json(QJsonObject { { QStringLiteral("success"), false },
                                          { QStringLiteral("message"), QStringLiteral("Already submitted") },
                                          { QStringLiteral("plus_id"), event->value(QStringLiteral("plus_id")) } },
                400);
        // Takes the part after the last dash: "1700000000.5-abc" gives "plus-abc". An id without a
        // dash is used whole.
        const QString plusId = QStringLiteral("plus-") + eventIdOf(r).section(QLatin1Char('-'), -1);
        (*edits)[eventIdOf(r)].insert(QStringLiteral("plus_id"), plusId);
        return done(QStringLiteral("Successfully submitted to Frigate+"),
            QJsonObject { { QStringLiteral("plus_id"), plusId } });
    });

    // Pictures of the event: the camera's frame at a small and a full size.
    const auto picture = [this, readFor](const FakeRequest &r, int height) {
        const auto event = readFor(r);
        if (!event)
            return notFound();
        // A camera that isn't in the list gives -1, which is raised to 0, so the event shows the
        // first camera's frame instead of failing.
        const int index =
            std::max(0, static_cast<int>(m_cameras.indexOf(event->value(QStringLiteral("camera")).toString())));
        const QByteArray jpeg = m_media->latestFrame(index, height);
        return jpeg.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::bytes(jpeg, "image/jpeg");
    };
    route("GET", QStringLiteral("/api/events/([^/]+)/thumbnail\\.jpg"), [picture](const FakeRequest &r) {
        return picture(r, 180);
    });
    route("GET", QStringLiteral("/api/events/([^/]+)/snapshot\\.jpg"), [picture](const FakeRequest &r) {
        return picture(r, 360);
    });
    route("GET", QStringLiteral("/api/([^/]+)/recordings/([0-9.]+)/snapshot\\.jpg"), [this](const FakeRequest &r) {
        // Unlike the event pictures, an unknown camera keeps its -1 here and is answered with 404.
        const int index = static_cast<int>(m_cameras.indexOf(r.segment(2)));
        // Recordings are kept for a day: older moments have no frame.
        const double at = r.path.section(QLatin1Char('/'), 4, 4).toDouble();
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // The window is the last 86400 seconds, both ends included, and future times are refused.
        // Text the pattern lets through but that isn't a number, such as "1.2.3", converts to 0
        // and is therefore too old.
        if (index < 0 || at < now - 86400 || at > now)
            return notFound();
        // The requested time only decides whether there is a frame; it isn't passed on, so each
        // accepted moment asks for the camera's latest frame.
        const QByteArray jpeg = m_media->latestFrame(index, 360);
        return jpeg.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::bytes(jpeg, "image/jpeg");
    });
}
