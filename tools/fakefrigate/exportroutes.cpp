// Export routes in the real server's shapes: "/api/exports", "/api/exports/<id>",
// POST "/api/export/<camera>/start/<s>/end/<e>", DELETE "/api/export/<id>", PATCH
// "/api/export/<id>/rename", thumbnails under "/clips/export/" and videos under "/exports/".
#include "exportroutes.h"

#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QUrl>

namespace
{
// Inserts the two fixed keys after copying `extra`, so they win if `extra` has keys of the same
// name. With { "export_id": id } as `extra`, the body has three keys.
FakeResponse ok(const QString &message, const QJsonObject &extra = {})
{
    QJsonObject body = extra;
    body.insert(QStringLiteral("success"), true);
    body.insert(QStringLiteral("message"), message);
    return FakeResponse::json(body);
}

// A 404 in the same success/message shape as ok(), with success false. The creating route also
// uses it for an unknown camera.
FakeResponse notFound(const QString &message)
{
    return FakeResponse::json(
        QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("message"), message } },
        404);
}

// The id between `prefix` and `suffix` of the path as sent, percent-decoded.
QString idIn(const FakeRequest &r, const QString &prefix, const QString &suffix = {})
{
    // Starts from rawPath because `path` is already decoded, and decoding twice would change an id
    // that contains a percent sign. The prefix is cut by length without being compared, so callers
    // pass the one their route stands for.
    QString raw = r.rawPath.mid(prefix.size());
    if (!suffix.isEmpty() && raw.endsWith(suffix))
        raw.chop(suffix.size());
    // Decoding comes last, so an encoded slash in the id cannot be taken for part of the suffix:
    // "/api/export/a%2Fb/rename" leaves "a%2Fb" and then gives "a/b".
    return QUrl::fromPercentEncoding(raw.toUtf8());
}
} // namespace

void installExportRoutes(FakeFrigateServer *server)
{
    // The pointer is not kept, because the constructor makes `server` the QObject parent, which
    // deletes the object with itself.
    new FakeExports(server);
}

// The parent link serves as ownership and as the way of() finds the object. m_server has to be set
// before install(), which registers the handlers on it.
FakeExports::FakeExports(FakeFrigateServer *server)
    : QObject(server)
    , m_server(server)
{
    install();
}

// Looks at direct children of this type only and returns null for a server without one.
FakeExports *FakeExports::of(const FakeFrigateServer &server)
{
    return server.findChild<FakeExports *>(QString(), Qt::FindDirectChildrenOnly);
}

void FakeExports::setExports(const QList<QJsonObject> &exports)
{
    // Setting the flag too keeps seed() from adding its own entries later, so an empty list passed
    // here stays empty.
    m_exports = exports;
    m_seeded = true;
}

// Returns a copy, seeded if need be. Handlers that change an export work on m_exports instead, as
// changes to the copy would be lost.
QList<QJsonObject> FakeExports::exports()
{
    seed();
    return m_exports;
}

// Runs on first use rather than in the constructor, so cameras set on the server before then get
// their exports. Cameras that change afterwards leave the list as it is.
void FakeExports::seed()
{
    if (m_seeded)
        return;
    m_seeded = true;
    // Integer division rounds down to the full hour, so 7300 becomes 7200.
    const qint64 end = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
    qint64 n = 0;
    for (const QString &camera : m_server->cameras()) {
        const QString id = camera + QStringLiteral("_a1b2c3");
        // Each camera's export lasts 120 seconds and ends 600 seconds before that of the camera
        // ahead of it: the first ends on the hour, the second ten minutes earlier.
        m_exports << QJsonObject { { QStringLiteral("id"), id },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("name"), QStringLiteral("%1 export").arg(camera) },
            { QStringLiteral("date"), double(end - n * 600) },
            { QStringLiteral("start_time"), double(end - n * 600 - 120) },
            { QStringLiteral("end_time"), double(end - n * 600) },
            { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/%1.mp4").arg(id) },
            { QStringLiteral("thumb_path"), QStringLiteral("/media/frigate/clips/export/%1.webp").arg(id) },
            { QStringLiteral("in_progress"), false } };
        ++n;
    }
}

// The lambda hands back a list with one clip, or an empty list on failure; value(0) turns the
// empty list into an empty array instead of reading out of range.
QByteArray FakeExports::mp4()
{
    return FakeMedia::madeOnce(QStringLiteral("export.mp4"), [](const QString &dir) {
        const QString path = dir + QStringLiteral("/export.mp4");
        // Three seconds of test picture at 10 frames a second, so 30 frames. "+faststart" moves
        // the MP4 index to the front, which lets a player start before it has the whole file.
        const bool ok = FakeMedia::runFfmpeg({ QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x180:rate=10"),
            QStringLiteral("-t"),
            QStringLiteral("3"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-movflags"),
            QStringLiteral("+faststart"),
            path });
        QFile file(path);
        const QByteArray bytes = ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return bytes.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { bytes };
    }).value(0);
}

// Encodes in memory through QBuffer, without a temporary file. The result stays empty if Qt has no
// writer for `format`.
QByteArray FakeExports::picture(const char *format, const QString &colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(QColor(colour));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The handlers capture `this`, so this object has to live as long as the server can still call
// them; being the server's child ensures that.
void FakeExports::install()
{
    auto *s = m_server;
    s->route("GET", QStringLiteral("/api/exports"), [this](const FakeRequest &) {
        QJsonArray out;
        for (const QJsonObject &e : exports())
            out << e;
        return FakeResponse::json(out);
    });
    // One export, or an export's video where a client asks for a file name.
    s->route("GET", QStringLiteral("/(api/)?exports?/.+"), [this](const FakeRequest &r) {
        const QString tail = r.path.section(QLatin1Char('/'), -1);
        // File names are settled before ids, so a path ending in ".mp4" gets a video or an HTML
        // 404 and never JSON.
        if (tail.endsWith(QLatin1String(".mp4"))) {
            for (const QJsonObject &e : exports()) {
                const QString id = e.value(QStringLiteral("id")).toString();
                // Matches the id or the last part of video_path. The added slash demands the whole
                // file name: "age.mp4" does not match a path ending in "/garage.mp4".
                if (tail == id + QStringLiteral(".mp4")
                    || e.value(QStringLiteral("video_path")).toString().endsWith(QLatin1Char('/') + tail))
                    return FakeResponse::bytes(mp4(), "video/mp4");
            }
            return FakeResponse::html("<html><body>404 Not Found</body></html>", 404);
        }
        // Only the plural API path looks up an id; "/api/export/<id>" matches the pattern too but
        // ends in the 404 below.
        if (r.path.startsWith(QLatin1String("/api/exports/"))) {
            const QString id = idIn(r, QStringLiteral("/api/exports/"));
            for (const QJsonObject &e : exports()) {
                if (e.value(QStringLiteral("id")).toString() == id)
                    return FakeResponse::json(e);
            }
        }
        return notFound(QStringLiteral("Export not found"));
    });
    s->route("POST", QStringLiteral("/api/export/([^/]+)/start/([0-9.]+)/end/([0-9.]+)"), [this](const FakeRequest &r) {
        // Section 0 is the empty text before the first slash. In
        // "/api/export/garage/start/100/end/160" the camera is section 3, the start section 5 and
        // the end section 7.
        const QString camera = r.path.section(QLatin1Char('/'), 3, 3);
        if (!m_server->cameras().contains(camera))
            return notFound(QStringLiteral("%1 is not a valid camera.").arg(camera));
        const double start = r.path.section(QLatin1Char('/'), 5, 5).toDouble();
        const double end = r.path.section(QLatin1Char('/'), 7, 7).toDouble();
        // Equal times are refused as well. Text that is no number, such as "1.2.3", fits the
        // pattern but reads as 0.
        if (end <= start) {
            return FakeResponse::json(
                QJsonObject { { QStringLiteral("success"), false },
                    { QStringLiteral("message"), QStringLiteral("End must be greater than start") } },
                400);
        }
        // The cast drops the fraction, so a start of 100.9 on "garage" gives "garage_x100".
        const QString id = camera + QStringLiteral("_x%1").arg(qint64(start));
        const QString name = r.json().toObject().value(QStringLiteral("name")).toString();
        seed();
        // Goes to the front of the list and is finished at once, with in_progress false. Without a
        // name in the body, the id serves as the name.
        m_exports.prepend(QJsonObject { { QStringLiteral("id"), id },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("name"), name.isEmpty() ? id : name },
            { QStringLiteral("date"), start },
            { QStringLiteral("start_time"), start },
            { QStringLiteral("end_time"), end },
            { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/%1.mp4").arg(id) },
            { QStringLiteral("thumb_path"), QStringLiteral("/media/frigate/clips/export/%1.webp").arg(id) },
            { QStringLiteral("in_progress"), false } });
        return ok(QStringLiteral("Starting export of recording."), { { QStringLiteral("export_id"), id } });
    });
    s->route("PATCH", QStringLiteral("/api/export/.+/rename"), [this](const FakeRequest &r) {
        const QString id = idIn(r, QStringLiteral("/api/export/"), QStringLiteral("/rename"));
        // Needed because the loop changes m_exports itself: without it, a rename before the first
        // listing would search an empty list.
        seed();
        for (QJsonObject &e : m_exports) {
            if (e.value(QStringLiteral("id")).toString() == id) {
                e.insert(QStringLiteral("name"), r.json().toObject().value(QStringLiteral("name")));
                return ok(QStringLiteral("Successfully renamed export."));
            }
        }
        return notFound(QStringLiteral("Export not found"));
    });
    s->route("DELETE", QStringLiteral("/api/export/.+"), [this](const FakeRequest &r) {
        const QString id = idIn(r, QStringLiteral("/api/export/"));
        seed();
        for (qsizetype i = 0; i < m_exports.size(); ++i) {
            if (m_exports.at(i).value(QStringLiteral("id")).toString() == id) {
                // Returning straight after the removal means the shifted indexes are never used.
                m_exports.removeAt(i);
                return ok(QStringLiteral("Successfully deleted export."));
            }
        }
        return notFound(QStringLiteral("Export not found"));
    });
    // Thumbnails exist as WebP files named after the id, as the real server writes them.
    s->route("GET", QStringLiteral("/clips/export/.+"), [this](const FakeRequest &r) {
        const QString file = r.path.section(QLatin1Char('/'), -1);
        for (const QJsonObject &e : exports()) {
            // Compares with the id and does not read thumb_path, so exports given to setExports()
            // get a thumbnail only under their id.
            if (file == e.value(QStringLiteral("id")).toString() + QStringLiteral(".webp"))
                return FakeResponse::bytes(picture("WEBP"), "image/webp");
        }
        return FakeResponse::html("<html><body>404 Not Found</body></html>", 404);
    });
}
