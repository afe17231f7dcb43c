// Recording media: the clip and the preview of any range of a known camera, both served from one
// H.264 file that ffmpeg makes on first use (its length is setRecordingLength's), with byte ranges
// so a player can seek in it.
#include "fakefrigateserver.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace
{
struct RecordingFile {
    QTemporaryDir dir;
    int seconds = 0;
    QByteArray bytes;
};

QByteArray makeRecording(RecordingFile &file, int seconds)
{
    if (file.seconds == seconds && !file.bytes.isEmpty())
        return file.bytes;
    const QString path = file.dir.filePath(QStringLiteral("recording_%1.mp4").arg(seconds));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-y"),
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=10"),
            QStringLiteral("-t"),
            QString::number(seconds),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),
            QStringLiteral("-g"),
            QStringLiteral("10"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            path });
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    file.bytes = f.readAll();
    file.seconds = seconds;
    return file.bytes;
}

FakeResponse ranged(const QByteArray &all, const QByteArray &rangeHeader)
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
} // namespace

void FakeFrigateServer::installRecordingRoutes()
{
    auto file = std::make_shared<RecordingFile>();
    route("GET",
        QStringLiteral("/api/([^/]+)/start/([0-9.]+)/end/([0-9.]+)/(clip|preview)\\.mp4"),
        [this, file](const FakeRequest &r) {
            if (!m_cameras.contains(r.path.section(QLatin1Char('/'), 2, 2)))
                return FakeResponse::json(QJsonObject { { QStringLiteral("detail"), QStringLiteral("Not Found") } },
                    404);
            const QByteArray all = makeRecording(*file, m_recordingSeconds);
            if (all.isEmpty())
                return FakeResponse::text("ffmpeg failed", 500);
            return ranged(all, r.header("Range"));
        });
}
