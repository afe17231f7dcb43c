// Recording media: the clip and the preview (MP4 or GIF) of any range of a known camera, served from
// the media's recording (its length is setRecordingLength's), the MP4s with byte ranges so a player
// can seek in them.
#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QJsonObject>
#include <QRegularExpression>

FakeResponse FakeResponse::mp4(const QByteArray &all, const QByteArray &rangeHeader)
{
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(rangeHeader).trimmed());
    if (!m.hasMatch())
        return FakeResponse::bytes(all, "video/mp4").withHeader("Accept-Ranges", "bytes");
    const qint64 size = all.size();
    qint64 from = m.captured(1).isEmpty() ? -1 : m.captured(1).toLongLong();
    qint64 to = m.captured(2).isEmpty() ? size - 1 : std::min(m.captured(2).toLongLong(), size - 1);
    if (from < 0) { // a suffix: the last N bytes
        from = std::max<qint64>(0, size - m.captured(2).toLongLong());
        to = size - 1;
    }
    if (from >= size || from > to)
        return FakeResponse::bytes({}, "video/mp4", 416)
            .withHeader("Content-Range", "bytes */" + QByteArray::number(size));
    return FakeResponse::bytes(all.mid(from, to - from + 1), "video/mp4", 206)
        .withHeader("Accept-Ranges", "bytes")
        .withHeader("Content-Range",
            "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(size));
}

void FakeFrigateServer::installRecordingRoutes()
{
    route("GET",
        QStringLiteral("/api/([^/]+)/start/([0-9.]+)/end/([0-9.]+)/(clip\\.mp4|preview\\.mp4|preview\\.gif)"),
        [this](const FakeRequest &r) {
            if (!m_cameras.contains(r.segment(2)))
                return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } },
                    404);
            if (r.path.endsWith(QLatin1String(".gif"))) {
                const QByteArray gif = m_media->previewGif(m_recordingSeconds);
                return gif.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::bytes(gif, "image/gif");
            }
            const QByteArray all = m_media->recording(m_recordingSeconds);
            if (all.isEmpty())
                return FakeResponse::text("ffmpeg failed", 500);
            return FakeResponse::mp4(all, r.header("Range"));
        });
}
