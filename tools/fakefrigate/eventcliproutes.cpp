// An event's clip: the media's recording as an MP4 with byte ranges, for every event the server
// knows; any other id answers 404 as the real server does.
#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QJsonObject>

void FakeFrigateServer::installEventClipRoutes()
{
    route("GET", QStringLiteral("/api/events/([^/]+)/clip\\.mp4"), [this](const FakeRequest &r) {
        // The event's own route decides whether it exists (edits and seeded events alike).
        FakeRequest asEvent = r;
        asEvent.method = "GET";
        asEvent.path = r.path.section(QLatin1Char('/'), 0, 3);
        asEvent.rawPath = asEvent.path;
        int status = 404;
        for (const Route &route : std::as_const(m_routes)) {
            if (route.method == "GET" && route.handler && route.pattern.match(asEvent.path).hasMatch()) {
                status = route.handler(asEvent).status;
                break;
            }
        }
        if (status != 200)
            return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } }, 404);
        const QByteArray all = m_media->recording(m_recordingSeconds);
        if (all.isEmpty())
            return FakeResponse::text("ffmpeg failed", 500);
        return FakeResponse::mp4(all, r.header("Range"));
    });
}
