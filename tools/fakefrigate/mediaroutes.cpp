#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTcpSocket>

void FakeFrigateServer::installMediaRoutes()
{
    m_media = new FakeMedia(this);
    m_media->prepare(m_recordingSeconds);
    const auto notFound = [] {
        return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } }, 404);
    };

    route("GET", QStringLiteral("/api/([^/]+)/latest\\.jpg"), [this, notFound](const FakeRequest &r) {
        const QString camera = r.segment(2);
        const int index = static_cast<int>(m_cameras.indexOf(camera));
        if (index < 0)
            return notFound();
        const QByteArray jpeg = m_media->latestFrame(index, r.queryValue(QStringLiteral("h")).toInt());
        return jpeg.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::bytes(jpeg, "image/jpeg");
    });

    route("GET",
        QStringLiteral("/api/go2rtc/streams/([^/]+)/hls/([A-Za-z0-9_.]+)"),
        [this, notFound](const FakeRequest &r) {
            const QString stream = r.segment(4);
            const QString file = r.path.section(QLatin1Char('/'), 6, 6);
            if (!m_media->hlsAvailable(stream) || file.contains(QLatin1String("..")))
                return notFound();
            const QString dir = m_media->hlsDir();
            QFile f(QDir(dir).filePath(file));
            if (dir.isEmpty() || !f.open(QIODevice::ReadOnly))
                return notFound();
            const QByteArray type =
                file.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl" : "video/mp2t";
            return FakeResponse::bytes(f.readAll(), type);
        });

    // The MJPEG path "/api/<camera>" shadows one-segment API paths, so anything that is not a
    // camera goes on to the next route that matches.
    const QString mjpegPattern = QStringLiteral("/api/([^/]+)");
    streamRoute("GET", mjpegPattern, [this, mjpegPattern, notFound](const FakeRequest &r, QTcpSocket *socket) {
        const QString camera = r.segment(2);
        if (m_cameras.contains(camera)) {
            m_media->serveMjpeg(camera, socket);
            return;
        }
        m_busy.remove(socket);
        FakeResponse response = notFound();
        for (const Route &next : std::as_const(m_routes)) {
            if (next.pattern.pattern() == QRegularExpression::anchoredPattern(mjpegPattern) && next.stream)
                continue;
            if (next.method == r.method && next.handler
                && (next.pattern.match(r.path).hasMatch() || next.pattern.match(r.segmentPath()).hasMatch())) {
                response = next.handler(r);
                break;
            }
        }
        respond(socket, r, response);
        onReadyRead(socket);
    });
}

void FakeFrigateServer::setRecordingLength(int seconds)
{
    m_recordingSeconds = seconds;
    m_media->prepare(seconds);
}
