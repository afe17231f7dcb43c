// The routes behind the events explorer: cover pictures (made by ffmpeg like the latest frames),
// deleting an event and recognising a face in an uploaded picture.
#include "exploreroutes.h"

#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QJsonObject>

namespace
{
FakeResponse picture(FakeFrigateServer &server, const QString &camera)
{
    const int index = std::max(0, static_cast<int>(server.cameras().indexOf(camera)));
    const QByteArray jpeg = server.media()->latestFrame(index, 180);
    return jpeg.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::bytes(jpeg, "image/jpeg");
}

/// The field name of the first part of a multipart form, and whether that part has content.
QPair<QByteArray, bool> firstPart(const FakeRequest &r)
{
    const QByteArray type = r.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return { {}, false };
    const QByteArray boundary = "--" + type.mid(at + 9).trimmed();
    const qsizetype nameAt = r.body.indexOf("name=\"");
    const qsizetype headerEnd = r.body.indexOf("\r\n\r\n");
    const qsizetype next = r.body.indexOf("\r\n" + boundary, headerEnd);
    if (nameAt < 0 || headerEnd < 0 || next < 0)
        return { {}, false };
    const qsizetype nameEnd = r.body.indexOf('"', nameAt + 6);
    return { r.body.mid(nameAt + 6, nameEnd - nameAt - 6), next > headerEnd + 4 };
}
} // namespace

void installExploreRoutes(FakeFrigateServer &server)
{
    FakeFrigateServer *s = &server;
    // Only ids of the server's own form ("<start>-<suffix>") have pictures; others answer 404.
    server.route("GET",
        QStringLiteral("/api/events/[0-9]+\\.[0-9]+-[a-z0-9]+/thumbnail\\.(jpg|png|webp)"),
        [s](const FakeRequest &) {
            return picture(*s, {});
        });
    server.route("GET", QStringLiteral("/api/([^/]+)/snapshot(\\.jpg)?"), [s](const FakeRequest &r) {
        const QString camera = r.segment(2);
        if (!s->cameras().contains(camera))
            return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } }, 404);
        return picture(*s, camera);
    });
    server.route("DELETE", QStringLiteral("/api/events/([^/]+)"), [](const FakeRequest &r) {
        return FakeResponse::json(QJsonObject { { QStringLiteral("success"), true },
            { QStringLiteral("message"),
                QStringLiteral("Event %1 deleted").arg(r.path.section(QLatin1Char('/'), 3, 3)) } });
    });
    // Answers "bob" for any picture sent under "file" or "image".
    server.route("POST", QStringLiteral("/api/faces/recognize"), [](const FakeRequest &r) {
        const auto [field, hasContent] = firstPart(r);
        if ((field != "file" && field != "image") || !hasContent)
            return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Field required") } },
                422);
        return FakeResponse::json(QJsonObject { { QStringLiteral("success"), true },
            { QStringLiteral("name"), QStringLiteral("bob") },
            { QStringLiteral("score"), 0.923 } });
    });
}
