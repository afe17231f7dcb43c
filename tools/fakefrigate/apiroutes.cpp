// Events, review, recordings, exports, logs, system, faces, classification and stream-relay routes,
// answering in the shapes the real server uses. State that clients change lives in ApiData.
#include "fakefrigateserver.h"
#include "fakemedia.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace
{

using Json = QJsonObject;

// Everything the routes read or change. One instance is shared by all handlers that need it, and
// seed() replaces it as a whole, so a new field needs no reset code of its own.
struct ApiData {
    double anchor = 0; // the newest seeded activity, a whole hour
    bool seeded = false;
    // The camera list the data was made for; a different list makes seed() start over.
    QStringList seededFor;
    QList<Json> events; // newest first
    QList<Json> reviews;
    // Ids of reviewed items. The items themselves carry no mark; the review list works it out from
    // this set for each answer.
    QSet<QString> viewed;
    QList<Json> exports;
    // Face name to image files. The images not yet assigned sit under the name "train", beside the
    // real names.
    QMap<QString, QStringList> faces;
    QMap<QString, QMap<QString, QStringList>> datasets; // model -> category -> files
    QMap<QString, QStringList> trainImages;
};

// Builds ids such as "1718987128.947436-g92ztx". Fixed notation with six decimals is needed
// because the default format would shorten the time to "1.71899e+09".
QString timeId(double ts, const QString &suffix)
{
    return QString::number(ts, 'f', 6) + QLatin1Char('-') + suffix;
}

// Six characters drawn from the alphabet. Nothing checks for duplicates, but events made with the
// same start time differ by this part alone.
QString randomSuffix()
{
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // bounded(36) gives 0 to 35, so the number must stay equal to the length of the alphabet.
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]);
    return out;
}

// Unix time in seconds with the milliseconds as fraction: 1718987128947 ms becomes 1718987128.947.
double nowSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

FakeResponse failure(const QString &message, int status)
{
    return FakeResponse::json(Json { { QStringLiteral("success"), false }, { QStringLiteral("message"), message } },
        status);
}

// The fixed fields are inserted after the copy of `extra`, so a "success" or "message" in `extra`
// is overwritten.
FakeResponse success(const QString &message, const Json &extra = {})
{
    Json body = extra;
    body.insert(QStringLiteral("success"), true);
    body.insert(QStringLiteral("message"), message);
    return FakeResponse::json(body);
}

/// FastAPI's validation answer for a missing body field.
FakeResponse missingField(const QString &location, const QString &field)
{
    // "loc" is the path to the field, for example ["body", "ids"]. The answer wraps this one entry
    // in a list, since the format allows for several errors.
    const Json detail { { QStringLiteral("type"), QStringLiteral("missing") },
        { QStringLiteral("loc"), QJsonArray { location, field } },
        { QStringLiteral("msg"), QStringLiteral("Field required") },
        { QStringLiteral("input"), QJsonValue::Null } };
    return FakeResponse::json(Json { { QStringLiteral("detail"), QJsonArray { detail } } }, 422);
}

/// A segment of the path as sent, decoded: a name holding "/" stays one segment.
QString segmentAt(const FakeRequest &r, int index)
{
    return r.segment(index);
}

/// A small drawn face whose colours follow `key`, so each training image looks its own.
FakeResponse facePicture(const QString &key, bool webp)
{
    // Unsigned, so the remainders below cannot be negative. The same key gives the same picture
    // throughout a run.
    const uint hash = qHash(key);
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(hash % 360), 60, 90));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Dividing by 360 first takes a part of the hash the background did not use. A hash of 725
    // gives background hue 5 and face hue 2 + 15 = 17; the face hue stays within 15 to 54.
    p.setBrush(QColor::fromHsv(int((hash / 360) % 40) + 15, 110, 235));
    p.drawEllipse(QRectF(35, 25, 90, 110));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(58, 65, 12, 12));
    p.drawEllipse(QRectF(90, 65, 12, 12));
    p.setPen(QPen(QColor(120, 40, 40), 4));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200 degrees over 140 degrees runs through the bottom of the ellipse, which draws a smile.
    p.drawArc(QRectF(60, 85, 40, 25), 200 * 16, 140 * 16);
    // Finishes painting before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, as a buffer has no file extension to take it from.
    image.save(&buffer, webp ? "WEBP" : "JPEG");
    return FakeResponse::bytes(bytes, webp ? "image/webp" : "image/jpeg");
}

/// A small drawn scene whose colours and shapes follow `key`, so each dataset picture looks its own.
FakeResponse classificationPicture(const QString &key)
{
    // Background, ground, figure and position each divide the hash by another number, so they vary
    // separately between keys.
    const uint hash = qHash(key);
    QImage image(192, 144, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(hash % 360), 70, 120));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(int((hash / 7) % 360), 60, 200));
    p.drawRect(QRectF(0, 100, 192, 44));
    p.setBrush(QColor::fromHsv(int((hash / 13) % 360), 160, 230));
    // Gives 30 to 129, so the body, 56 wide, ends at 185 at most and stays inside the 192 pixel
    // picture. A hash of 1000 gives 30 + 58 = 88.
    const qreal x = 30 + (hash / 17) % 100;
    p.drawEllipse(QRectF(x, 40, 56, 64));
    p.setBrush(QColor(250, 240, 220));
    // The head is 28 wide, half the body, so an offset of 14 centres it.
    p.drawEllipse(QRectF(x + 14, 20, 28, 28));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return FakeResponse::bytes(bytes, "image/jpeg");
}

// Anything but an array gives an empty list, so callers that must tell a missing field from an
// empty one check isArray() first. An element that is not a string becomes an empty string.
QStringList listOf(const QJsonValue &value)
{
    QStringList out;
    for (const auto &v : value.toArray())
        out << v.toString();
    return out;
}

/// "cameras" (or the older "camera"): comma-separated, "all" for every camera.
QStringList cameraFilter(const FakeRequest &r)
{
    QString value = r.queryValue(QStringLiteral("cameras"));
    if (value.isEmpty())
        value = r.queryValue(QStringLiteral("camera"));
    // An empty list stands for no filter, so callers test isEmpty() before they look a camera up
    // in it.
    if (value.isEmpty() || value == QLatin1String("all"))
        return {};
    // Empty parts are dropped: "front,,yard" gives two names.
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

/// A comma-separated filter of the review list, as the server reads it: empty for "all" or none.
QStringList listFilter(const FakeRequest &r, const QString &key)
{
    // Reads the one key it is given, without the fallback to an older name that cameraFilter()
    // has.
    const QString value = r.queryValue(key);
    if (value.isEmpty() || value == QLatin1String("all"))
        return {};
    return value.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

/// Whether a review item saw any of `labels` (its objects or its audio).
bool sawAnyOf(const Json &item, const QStringList &labels)
{
    // A missing "data", "objects" or "audio" reads as empty and so counts as no match. Labels are
    // compared whole and with their case.
    const Json data = item.value(QStringLiteral("data")).toObject();
    for (const char *key : { "objects", "audio" }) {
        for (const auto &seen : data.value(QLatin1String(key)).toArray()) {
            if (labels.contains(seen.toString()))
                return true;
        }
    }
    return false;
}

// Fills the store with activity for the given cameras. It runs on every access through state(), so
// it returns at once while the list is unchanged. A changed list, even in order alone, discards
// all data, including what clients added, deleted or marked as reviewed.
void seed(ApiData &d, const QStringList &cameras)
{
    if (d.seeded && d.seededFor == cameras)
        return;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    d = ApiData {};
    d.seeded = true;
    d.seededFor = cameras;
    // Rounds down to the full hour: 1718987128 leaves a remainder of 1528, so the anchor is
    // 1718985600.
    d.anchor = static_cast<double>(now - now % 3600);
    const QStringList labels = { QStringLiteral("person"), QStringLiteral("car") };
    int n = 0;
    for (const QString &camera : cameras) {
        for (const QString &label : labels) {
            // n is raised before it is used, so events start 600 s, 1200 s, 1800 s and so on
            // before the anchor, plus the fraction. Each one is older than the one before, so
            // appending keeps the lists newest first. The ids below use the raised n: "ev0001",
            // "rv0001".
            const double start = d.anchor - 600.0 * ++n + 0.947436;
            const QString id = timeId(start, QStringLiteral("ev%1").arg(n, 4, 10, QLatin1Char('0')));
            // People get a sub label and cars get null, so both forms appear in the answers.
            const QString subLabel = label == QLatin1String("person") ? QStringLiteral("Bob") : QString();
            d.events << Json {
                { QStringLiteral("id"), id },
                { QStringLiteral("camera"), camera },
                { QStringLiteral("label"), label },
                { QStringLiteral("sub_label"), subLabel.isEmpty() ? QJsonValue() : QJsonValue(subLabel) },
                { QStringLiteral("zones"), QJsonArray { QStringLiteral("yard") } },
                { QStringLiteral("start_time"), start },
                { QStringLiteral("end_time"), start + 29.2 },
                { QStringLiteral("has_clip"), true },
                { QStringLiteral("has_snapshot"), true },
                { QStringLiteral("plus_id"), QJsonValue() },
                { QStringLiteral("retain_indefinitely"), false },
                { QStringLiteral("top_score"), QJsonValue() },
                { QStringLiteral("false_positive"), QJsonValue() },
                { QStringLiteral("box"), QJsonValue() },
                { QStringLiteral("data"),
                    Json { { QStringLiteral("box"), QJsonArray { 0.2, 0.15, 0.25, 0.6 } },
                        { QStringLiteral("region"), QJsonArray { 0.1, 0.1, 0.4, 0.7 } },
                        { QStringLiteral("score"), 0.87 },
                        { QStringLiteral("top_score"), 0.92 },
                        { QStringLiteral("attributes"), QJsonArray {} },
                        { QStringLiteral("type"), QStringLiteral("object") } } },
            };
            // One review item per event, starting 0.36 s later and ending 1.8 s after it.
            // "detections" holds the event's id, which ties the two together. A person makes an
            // alert, a car a detection.
            d.reviews << Json {
                { QStringLiteral("id"), timeId(start + 0.36, QStringLiteral("rv%1").arg(n, 4, 10, QLatin1Char('0'))) },
                { QStringLiteral("camera"), camera },
                { QStringLiteral("start_time"), start + 0.36 },
                { QStringLiteral("end_time"), start + 31.0 },
                { QStringLiteral("severity"),
                    label == QLatin1String("person") ? QStringLiteral("alert") : QStringLiteral("detection") },
                { QStringLiteral("thumb_path"),
                    QStringLiteral("/media/frigate/clips/review/thumb-%1-%2.webp").arg(camera, id) },
                { QStringLiteral("data"),
                    Json { { QStringLiteral("detections"), QJsonArray { id } },
                        { QStringLiteral("objects"), QJsonArray { label } },
                        { QStringLiteral("verified_objects"), QJsonArray {} },
                        { QStringLiteral("sub_labels"), subLabel.isEmpty() ? QJsonArray {} : QJsonArray { subLabel } },
                        { QStringLiteral("zones"), QJsonArray { QStringLiteral("yard") } },
                        { QStringLiteral("audio"), QJsonArray {} },
                        { QStringLiteral("thumb_time"), start + 2.0 },
                        { QStringLiteral("metadata"), QJsonValue() } } },
            };
        }
    }
    // Without cameras there is nobody to own an export, and first() needs a list that is not
    // empty. The id is fixed, so a client test can ask for it by name.
    if (!cameras.isEmpty()) {
        const QString &camera = cameras.first();
        d.exports << Json { { QStringLiteral("id"), camera + QStringLiteral("_a1b2c3") },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("name"), camera + QStringLiteral(" last hour") },
            { QStringLiteral("date"), d.anchor },
            { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/%1_a1b2c3.mp4").arg(camera) },
            { QStringLiteral("thumb_path"), QStringLiteral("/media/frigate/clips/export/%1_a1b2c3.webp").arg(camera) },
            { QStringLiteral("in_progress"), false } };
    }
    // Faces and classification data do not depend on the cameras. State() in installApiRoutes()
    // replaces them when the server was given its own.
    d.faces.insert(QStringLiteral("bob"), { QStringLiteral("bob-1.webp") });
    d.faces.insert(QStringLiteral("train"), { QStringLiteral("1718987128.947436-g92ztx-1718987131.5-bob-0.82.webp") });
    d.datasets[QStringLiteral("bird")] = { { QStringLiteral("open"), { QStringLiteral("a.webp") } },
        { QStringLiteral("closed"), { QStringLiteral("b.webp") } } };
    d.trainImages[QStringLiteral("bird")] = { QStringLiteral("1718987131.5-open-0.73.webp"),
        QStringLiteral("1718987140.1-closed-0.64.webp") };
}

// Takes matches in stored order without sorting, so the answer is newest first because every
// insertion keeps the list that way.
QJsonArray filterEvents(const ApiData &d, const FakeRequest &r)
{
    const QStringList cameras = cameraFilter(r);
    const double after = r.queryValue(QStringLiteral("after")).toDouble();
    // Zero means no upper bound, the same as leaving the parameter out.
    const double before = r.hasQuery(QStringLiteral("before")) ? r.queryValue(QStringLiteral("before")).toDouble() : 0;
    // 100 when not given. Zero, a negative number or text that is not a number, which reads as 0,
    // lifts the limit.
    const int limit = r.hasQuery(QStringLiteral("limit")) ? r.queryValue(QStringLiteral("limit")).toInt() : 100;
    QJsonArray out;
    for (const Json &e : d.events) {
        const double start = e.value(QStringLiteral("start_time")).toDouble();
        if (!cameras.isEmpty() && !cameras.contains(e.value(QStringLiteral("camera")).toString()))
            continue;
        // Both bounds are exclusive and look at the start alone: with after=100 and before=200,
        // events starting at 100 and 200 are left out and one at 150 stays. The review list works
        // differently and also looks at the end.
        if ((after > 0 && start <= after) || (before > 0 && start >= before))
            continue;
        // Tested after the filters, so the limit counts matches, not events looked at.
        if (limit > 0 && out.size() >= limit)
            break;
        out << e;
    }
    return out;
}

/// The parts of a multipart form: name -> bytes.
QMap<QString, QByteArray> formParts(const FakeRequest &r)
{
    QMap<QString, QByteArray> parts;
    const QByteArray type = r.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    // Another content type gives an empty map, which the register route then reports as a missing
    // "file".
    if (!type.startsWith("multipart/form-data") || at < 0)
        return parts;
    // 9 is the length of "boundary=". In the body each boundary is preceded by two dashes, so
    // boundary=abc is searched as "--abc".
    const QByteArray boundary = "--" + type.mid(at + 9).trimmed();
    qsizetype pos = r.body.indexOf(boundary);
    while (pos >= 0) {
        pos += boundary.size();
        // Two dashes right after a boundary mark the end of the form.
        if (r.body.mid(pos, 2) == "--")
            break;
        const qsizetype headerEnd = r.body.indexOf("\r\n\r\n", pos);
        // The line break before the next boundary belongs to the boundary, so it is searched along
        // with it and stays out of the content.
        const qsizetype next = r.body.indexOf("\r\n" + boundary, pos);
        // A body cut short ends the search; the parts read so far are kept.
        if (headerEnd < 0 || next < 0)
            break;
        const QByteArray headers = r.body.mid(pos, headerEnd - pos);
        // Takes the first match in the headers. "filename=" contains the same text, so the field
        // name has to come before the file name.
        const qsizetype nameAt = headers.indexOf("name=\"");
        if (nameAt >= 0) {
            const qsizetype nameEnd = headers.indexOf('"', nameAt + 6);
            // The offsets skip the 6 characters of name=" and the 4 of the blank line. A later
            // part with the same name replaces an earlier one.
            parts.insert(QString::fromUtf8(headers.mid(nameAt + 6, nameEnd - nameAt - 6)),
                r.body.mid(headerEnd + 4, next - headerEnd - 4));
        }
        // Steps over the line break, so pos stands on the boundary again as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

/// An ended event for each camera a minute ago once the newest is five minutes old.
void keepActivityFresh(ApiData &d, const QStringList &cameras)
{
    // With now at 10000, a newest start of 9700 or less adds events at 9940. Those keep later
    // calls quiet until 10240, so a watching client sees new ones every four minutes at most. An
    // empty list counts as old and is filled at once.
    const double now = nowSeconds();
    double newest = 0;
    for (const Json &e : std::as_const(d.events))
        newest = std::max(newest, e.value(QStringLiteral("start_time")).toDouble());
    if (newest > now - 300)
        return;
    for (const QString &camera : cameras) {
        const double start = now - 60;
        // Placed in front because it is newer than all others. The start is the same for each
        // camera, so the random suffix tells the ids apart. No review item is made for it.
        d.events.prepend(Json { { QStringLiteral("id"), timeId(start, randomSuffix()) },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("label"), QStringLiteral("person") },
            { QStringLiteral("sub_label"), QJsonValue() },
            { QStringLiteral("zones"), QJsonArray {} },
            { QStringLiteral("start_time"), start },
            { QStringLiteral("end_time"), start + 20 },
            { QStringLiteral("has_clip"), true },
            { QStringLiteral("has_snapshot"), true },
            { QStringLiteral("top_score"), 0.81 },
            { QStringLiteral("data"),
                Json { { QStringLiteral("box"), QJsonArray { 0.2, 0.15, 0.25, 0.6 } },
                    { QStringLiteral("region"), QJsonArray { 0.1, 0.1, 0.4, 0.7 } },
                    { QStringLiteral("score"), 0.81 },
                    { QStringLiteral("top_score"), 0.81 },
                    { QStringLiteral("type"), QStringLiteral("object") } } } });
    }
}

} // namespace

// Puts the event in its place by start time. installApiRoutes() must have run before, since it
// sets m_addItem; the same holds for the two methods below.
void FakeFrigateServer::addEvent(const QJsonObject &event)
{
    m_addItem(false, event);
}

void FakeFrigateServer::addReviewItem(const QJsonObject &item)
{
    m_addItem(true, item);
}

// Returns the stored event and its review item, so the caller can use their ids.
std::pair<QJsonObject, QJsonObject>
FakeFrigateServer::addActivity(const QString &camera, const QString &label, bool alert)
{
    return m_addActivity(camera, label, alert);
}

// Creates the store, the helpers that reach it and the handlers for all routes here. Handlers get
// the data by calling state(), not by holding it, so each request sees the current cameras and
// seeding. Path segments are counted with the empty one before the first slash as 0: in
// "/api/events/<id>" the id is segment 3.
void FakeFrigateServer::installApiRoutes()
{
    // Shared ownership, because the lambdas copied into the routes outlive this function.
    auto data = std::make_shared<ApiData>();
    // Seeds on first use, so setCameras() before the first request decides the data.
    auto state = [this, data]() -> ApiData & {
        // Has to come first: it may replace the whole struct, which would wipe out the faces and
        // models set below.
        seed(*data, m_cameras);
        // Faces given from outside are taken over once and then cleared. Applied on each call,
        // they would undo what clients changed since.
        if (m_faces) {
            data->faces = *m_faces;
            m_faces.reset();
        }
        // The pair holds the datasets first and the training images second, and is used up in the
        // same way.
        if (m_classification) {
            data->datasets = m_classification->first;
            data->trainImages = m_classification->second;
            m_classification.reset();
        }
        // This can add to the event list, so iterators and references into the lists must not be
        // kept across another call of state(). The returned reference itself stays valid.
        if (m_liveActivity)
            keepActivityFresh(*data, m_cameras);
        return *data;
    };
    // Looks in m_cameras at the time of the request, so cameras set later count too.
    auto knownCamera = [this](const QString &camera) {
        return m_cameras.contains(camera);
    };
    // Starts an activity now that is still running: both items have null as end time. The event
    // can be ended through its "end" route.
    m_addActivity = [state](const QString &camera, const QString &label, bool alert) {
        ApiData &d = state();
        const double start = nowSeconds();
        const QString id = timeId(start, randomSuffix());
        const Json event { { QStringLiteral("id"), id },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("label"), label },
            { QStringLiteral("sub_label"), QJsonValue() },
            { QStringLiteral("zones"), QJsonArray {} },
            { QStringLiteral("start_time"), start },
            { QStringLiteral("end_time"), QJsonValue() },
            { QStringLiteral("has_clip"), true },
            { QStringLiteral("has_snapshot"), true },
            { QStringLiteral("top_score"), 0.84 },
            { QStringLiteral("false_positive"), false } };
        // The item starts 0.2 s after the event, has an id of its own and names the event in
        // "detections".
        const Json review { { QStringLiteral("id"), timeId(start + 0.2, randomSuffix()) },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("start_time"), start + 0.2 },
            { QStringLiteral("end_time"), QJsonValue() },
            { QStringLiteral("severity"), alert ? QStringLiteral("alert") : QStringLiteral("detection") },
            { QStringLiteral("thumb_path"),
                QStringLiteral("/media/frigate/clips/review/thumb-%1-%2.webp").arg(camera, id) },
            { QStringLiteral("data"),
                Json { { QStringLiteral("detections"), QJsonArray { id } },
                    { QStringLiteral("objects"), QJsonArray { label } },
                    { QStringLiteral("verified_objects"), QJsonArray {} },
                    { QStringLiteral("sub_labels"), QJsonArray {} },
                    { QStringLiteral("zones"), QJsonArray {} },
                    { QStringLiteral("audio"), QJsonArray {} } } } };
        // A start of now makes both the newest, so the front is their place.
        d.events.prepend(event);
        d.reviews.prepend(review);
        return std::pair<QJsonObject, QJsonObject>(event, review);
    };

    m_addItem = [state](bool review, const QJsonObject &item) {
        QList<Json> &list = review ? state().reviews : state().events;
        const double start = item.value(QStringLiteral("start_time")).toDouble();
        // Finds the first older item and inserts before it. With starts 300, 200 and 100, a new
        // 200 goes between the old 200 and 100; with nothing older it goes to the end. This relies
        // on the list being newest first already.
        const auto at = std::find_if(list.begin(), list.end(), [start](const Json &other) {
            return other.value(QStringLiteral("start_time")).toDouble() < start;
        });
        list.insert(at, item);
    };

    // Events.
    route("GET", QStringLiteral("/api/events"), [state](const FakeRequest &r) {
        return FakeResponse::json(filterEvents(state(), r));
    });
    route("GET", QStringLiteral("/api/events/([^/]+)"), [state](const FakeRequest &r) {
        const QString id = segmentAt(r, 3);
        for (const Json &e : std::as_const(state().events)) {
            if (e.value(QStringLiteral("id")).toString() == id) {
                // A copy, so the extra detail fields do not get into the stored event or the list
                // answers.
                Json full = e;
                full.insert(QStringLiteral("thumbnail"), QStringLiteral("UklGRg=="));
                full.insert(QStringLiteral("detector_type"), QStringLiteral("cpu"));
                full.insert(QStringLiteral("model_type"), QStringLiteral("ssd"));
                return FakeResponse::json(full);
            }
        }
        // This route answers with a bare JSON string, not the object failure() builds.
        return FakeResponse::json(QStringLiteral("Event not found"), 404);
    });
    // Semantic search without a query lists the newest events, like "/api/events".
    route("GET", QStringLiteral("/api/events/search"), [state](const FakeRequest &r) {
        return FakeResponse::json(filterEvents(state(), r));
    });
    route("POST", QStringLiteral("/api/events/([^/]+)/([^/]+)/create"), [state, knownCamera](const FakeRequest &r) {
        const QString camera = segmentAt(r, 3);
        // Checked before anything is stored, so an unknown camera leaves no event behind.
        if (!knownCamera(camera))
            return failure(QStringLiteral("%1 is not a valid camera.").arg(camera), 404);
        const Json body = r.json().toObject();
        const double start = nowSeconds();
        const QString id = timeId(start, randomSuffix());
        const QString subLabel = body.value(QStringLiteral("sub_label")).toString();
        // The event runs on until the "end" route closes it with the id returned below. It has a
        // clip unless the body sets "include_recording" to false.
        state().events.prepend(Json { { QStringLiteral("id"), id },
            { QStringLiteral("camera"), camera },
            { QStringLiteral("label"), segmentAt(r, 4) },
            { QStringLiteral("sub_label"), subLabel.isEmpty() ? QJsonValue() : QJsonValue(subLabel) },
            { QStringLiteral("zones"), QJsonArray {} },
            { QStringLiteral("start_time"), start },
            { QStringLiteral("end_time"), QJsonValue() },
            { QStringLiteral("has_clip"), body.value(QStringLiteral("include_recording")).toBool(true) },
            { QStringLiteral("has_snapshot"), false },
            { QStringLiteral("data"), Json { { QStringLiteral("type"), QStringLiteral("api") } } } });
        return success(QStringLiteral("Successfully created event."), Json { { QStringLiteral("event_id"), id } });
    });
    route("DELETE", QStringLiteral("/api/events/([^/]+)"), [state](const FakeRequest &r) {
        const QString id = segmentAt(r, 3);
        // removeIf() returns how many were removed, so zero means the id was unknown. Review items
        // that name the event are kept.
        if (!state().events.removeIf([&id](const Json &e) {
                return e.value(QStringLiteral("id")).toString() == id;
            }))
            return failure(QStringLiteral("Event %1 not found").arg(id), 404);
        return success(QStringLiteral("Event %1 deleted").arg(id));
    });
    route("PUT", QStringLiteral("/api/events/([^/]+)/end"), [state](const FakeRequest &r) {
        const QString id = segmentAt(r, 3);
        // Goes by reference, so the stored event itself is changed.
        for (Json &e : state().events) {
            if (e.value(QStringLiteral("id")).toString() != id)
                continue;
            const QJsonValue end = r.json().toObject().value(QStringLiteral("end_time"));
            // A number in the body sets the end; without a body, or with another type, the event
            // ends now.
            e.insert(QStringLiteral("end_time"), end.isDouble() ? end.toDouble() : nowSeconds());
            return success(QStringLiteral("Event successfully ended."));
        }
        return failure(QStringLiteral("Event %1 not found").arg(id), 404);
    });

    // Review items; the reviewed mark is per user on the real server, one set here.
    // As the server: started before "before" (default now), and still running or ended after
    // "after" (default a day ago), newest start first.
    route("GET", QStringLiteral("/api/review"), [state](const FakeRequest &r) {
        ApiData &d = state();
        // The review list knows "cameras" and "labels" only, each one comma-separated value.
        const QStringList cameras = listFilter(r, QStringLiteral("cameras"));
        const QStringList labels = listFilter(r, QStringLiteral("labels"));
        // Zero, the default here, means no limit, while the event list defaults to 100.
        const int limit = r.hasQuery(QStringLiteral("limit")) ? r.queryValue(QStringLiteral("limit")).toInt() : 0;
        const QString severity = r.queryValue(QStringLiteral("severity"));
        const QString reviewed = r.queryValue(QStringLiteral("reviewed"));
        const double now = nowSeconds();
        const double before =
            r.hasQuery(QStringLiteral("before")) ? r.queryValue(QStringLiteral("before")).toDouble() : now;
        const double after =
            r.hasQuery(QStringLiteral("after")) ? r.queryValue(QStringLiteral("after")).toDouble() : now - 86400;
        // Sorts a copy, which leaves the stored order alone. Items with equal starts keep their
        // order, as the sort is stable.
        QList<Json> listed = d.reviews;
        std::stable_sort(listed.begin(), listed.end(), [](const Json &a, const Json &b) {
            return a.value(QStringLiteral("start_time")).toDouble() > b.value(QStringLiteral("start_time")).toDouble();
        });
        QJsonArray out;
        for (const Json &item : std::as_const(listed)) {
            const QString id = item.value(QStringLiteral("id")).toString();
            if (!cameras.isEmpty() && !cameras.contains(item.value(QStringLiteral("camera")).toString()))
                continue;
            if (!labels.isEmpty() && !sawAnyOf(item, labels))
                continue;
            // A running item has null as end and passes however old it is. With after=100, an item
            // from 50 to 120 is listed and one from 50 to 100 is not.
            const QJsonValue end = item.value(QStringLiteral("end_time"));
            if (item.value(QStringLiteral("start_time")).toDouble() >= before
                || (end.isDouble() && end.toDouble() <= after))
                continue;
            if (!severity.isEmpty() && item.value(QStringLiteral("severity")).toString() != severity)
                continue;
            // "0" hides the reviewed items; with another value or none, both kinds are listed.
            if (reviewed == QLatin1String("0") && d.viewed.contains(id))
                continue;
            // The list is sorted by now, so stopping here keeps the newest matches.
            if (limit > 0 && out.size() >= limit)
                break;
            // The mark goes into a copy, since it comes from `viewed` and is not part of the
            // stored item.
            Json shown = item;
            shown.insert(QStringLiteral("has_been_reviewed"), d.viewed.contains(id));
            out << shown;
        }
        return FakeResponse::json(out);
    });
    route("GET", QStringLiteral("/api/review/([^/]+)"), [state](const FakeRequest &r) {
        const QString id = segmentAt(r, 3);
        for (const Json &item : std::as_const(state().reviews)) {
            if (item.value(QStringLiteral("id")).toString() == id)
                return FakeResponse::json(item);
        }
        return failure(QStringLiteral("Review item not found"), 404);
    });
    // The item's preview over its range padded by 8 s, a GIF unless "format" asks for MP4.
    route("GET", QStringLiteral("/api/review/([^/]+)/preview"), [this, state](const FakeRequest &r) {
        const QString id = segmentAt(r, 3);
        const auto &reviews = state().reviews;
        // The id is checked before the format, so an unknown item answers 404 even with a bad
        // format. The id has no further use: the pictures are the same for each item.
        if (std::none_of(reviews.cbegin(), reviews.cend(), [&id](const Json &item) {
                return item.value(QStringLiteral("id")).toString() == id;
            }))
            return failure(QStringLiteral("Review segment not found"), 404);
        const QString format =
            r.hasQuery(QStringLiteral("format")) ? r.queryValue(QStringLiteral("format")) : QStringLiteral("gif");
        if (format == QLatin1String("mp4")) {
            const QByteArray all = m_media->recording(m_recordingSeconds);
            // Empty media means it could not be made and gives a 500. The Range header is passed
            // on so that players can fetch parts.
            return all.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::mp4(all, r.header("Range"));
        }
        if (format != QLatin1String("gif"))
            return FakeResponse::json(Json { { QStringLiteral("detail"), QStringLiteral("Invalid format") } }, 422);
        const QByteArray gif = m_media->previewGif(m_recordingSeconds);
        return gif.isEmpty() ? FakeResponse::text("ffmpeg failed", 500) : FakeResponse::bytes(gif, "image/gif");
    });
    // Review items are deleted in bulk only; the item's own path takes GET alone.
    route("POST", QStringLiteral("/api/reviews/delete"), [state](const FakeRequest &r) {
        const QStringList ids = listOf(r.json().toObject().value(QStringLiteral("ids")));
        // Covers a missing list, a wrong type and an empty one.
        if (ids.isEmpty())
            return failure(QStringLiteral("Not a valid list of ids"), 404);
        ApiData &d = state();
        // Ids that match nothing are skipped, and the answer is still a success.
        d.reviews.removeIf([&ids](const Json &item) {
            return ids.contains(item.value(QStringLiteral("id")).toString());
        });
        // Drops the marks too, or the set would keep ids of items that are gone.
        for (const QString &id : ids)
            d.viewed.remove(id);
        return success(QStringLiteral("Delete reviews"));
    });
    // Registered to refuse: it answers 405 and names GET as the allowed method.
    route("DELETE", QStringLiteral("/api/review/([^/]+)"), [](const FakeRequest &) {
        return FakeResponse::json(Json { { QStringLiteral("detail"), QStringLiteral("Method Not Allowed") } }, 405)
            .withHeader("Allow", "GET");
    });
    route("POST", QStringLiteral("/api/reviews/viewed"), [state](const FakeRequest &r) {
        const QJsonValue ids = r.json().toObject().value(QStringLiteral("ids"));
        // An empty list is treated like a missing one, unlike in the face routes.
        if (!ids.isArray() || ids.toArray().isEmpty())
            return missingField(QStringLiteral("body"), QStringLiteral("ids"));
        // Marking an item twice changes nothing, as this is a set. Ids are not checked against the
        // stored items.
        for (const QString &id : listOf(ids))
            state().viewed.insert(id);
        return success(QStringLiteral("Reviewed multiple items"));
    });

    // Recordings: ten-second segments from six hours before the anchor up to now, as a server that
    // records all the time has them.
    route("GET", QStringLiteral("/api/recordings/storage"), [this](const FakeRequest &) {
        Json out;
        // Each camera uses 1000 more than the one before, so clients get different figures to
        // sort. The first has 25000, about 2.62 percent of the mount.
        double usage = 25000.0;
        for (const QString &camera : std::as_const(m_cameras)) {
            out.insert(camera,
                // MiB, as the server sums its segment sizes; the share is of the recordings mount.
                Json { { QStringLiteral("bandwidth"), 1234.5 },
                    { QStringLiteral("usage"), usage },
                    { QStringLiteral("usage_percent"), usage / 953869.7 * 100 } });
            usage += 1000.0;
        }
        return FakeResponse::json(out);
    });
    route("GET", QStringLiteral("/api/([^/]+)/recordings"), [state, knownCamera](const FakeRequest &r) {
        if (!knownCamera(segmentAt(r, 2)))
            return failure(QStringLiteral("Camera not found"), 404);
        const double anchor = state().anchor;
        // A missing "after" reads as 0 and is raised to six hours before the anchor, where the
        // recordings begin.
        const double after = std::max(r.queryValue(QStringLiteral("after")).toDouble(), anchor - 6 * 3600);
        const double now = nowSeconds();
        // A time in the future is cut to now, so no segment is listed before it could exist.
        const double before =
            std::min(r.hasQuery(QStringLiteral("before")) ? r.queryValue(QStringLiteral("before")).toDouble() : now,
                now);
        QJsonArray out;
        // Starts at the next multiple of ten, so overlapping queries return the same segments, and
        // lists whole ones alone. Leaving the clamps aside, after=1003 and before=1035 give 1010
        // and 1020; 1030 would end too late. The cap of 5000 segments, nearly 14 hours, bounds the
        // answer when the server runs for long after seeding.
        for (double t = std::ceil(after / 10.0) * 10.0; t + 10.0 <= before && out.size() < 5000; t += 10.0) {
            // One segment in seven has motion, one every 70 s. It follows from the time alone, so
            // asking again gives the same answer.
            const int motion = static_cast<int>(t / 10.0) % 7 == 0 ? 140 : 0;
            out << Json { { QStringLiteral("id"), timeId(t, QStringLiteral("rec")) },
                { QStringLiteral("start_time"), t },
                { QStringLiteral("end_time"), t + 10.0 },
                { QStringLiteral("segment_size"), 2.31 },
                { QStringLiteral("motion"), motion },
                { QStringLiteral("objects"), 0 },
                { QStringLiteral("duration"), 10.0 } };
        }
        return FakeResponse::json(out);
    });

    // Exports.
    route("GET", QStringLiteral("/api/exports"), [state](const FakeRequest &) {
        QJsonArray out;
        for (const Json &e : std::as_const(state().exports))
            out << e;
        return FakeResponse::json(out);
    });
    route("GET", QStringLiteral("/api/exports/([^/]+)"), [state](const FakeRequest &r) {
        const QString id = segmentAt(r, 3);
        for (const Json &e : std::as_const(state().exports)) {
            if (e.value(QStringLiteral("id")).toString() == id)
                return FakeResponse::json(e);
        }
        return failure(QStringLiteral("Export not found"), 404);
    });
    route("POST",
        QStringLiteral("/api/export/([^/]+)/start/([0-9.]+)/end/([0-9.]+)"),
        [state, knownCamera](const FakeRequest &r) {
            const QString camera = segmentAt(r, 3);
            if (!knownCamera(camera))
                return failure(QStringLiteral("%1 is not a valid camera.").arg(camera), 404);
            // The path splits into camera (3), "start" (4), the start time (5), "end" (6) and the
            // end time (7).
            const double start = segmentAt(r, 5).toDouble();
            const double end = segmentAt(r, 7).toDouble();
            // The pattern lets through text such as "1.2.3", which reads as 0. As an end time that
            // is refused here along with empty and reversed ranges.
            if (end <= start)
                return failure(QStringLiteral("No recordings found for time range"), 400);
            const QString id = camera + QLatin1Char('_') + randomSuffix();
            const QString name = r.json().toObject().value(QStringLiteral("name")).toString();
            // Finished from the beginning, so clients do not have to wait for it. Without a name
            // in the body the id serves as name.
            state().exports.prepend(Json { { QStringLiteral("id"), id },
                { QStringLiteral("camera"), camera },
                { QStringLiteral("name"), name.isEmpty() ? id : name },
                { QStringLiteral("date"), nowSeconds() },
                { QStringLiteral("video_path"), QStringLiteral("/media/frigate/exports/%1.mp4").arg(id) },
                { QStringLiteral("thumb_path"), QStringLiteral("/media/frigate/clips/export/%1.webp").arg(id) },
                { QStringLiteral("in_progress"), false } });
            return success(QStringLiteral("Starting export of recording."),
                Json { { QStringLiteral("export_id"), id } });
        });

    // System.
    route("GET", QStringLiteral("/api/logs/([^/]+)"), [this](const FakeRequest &r) {
        const QString service = segmentAt(r, 3);
        // Just these three services have logs; others get a 404.
        if (service != QLatin1String("frigate") && service != QLatin1String("nginx")
            && service != QLatin1String("go2rtc"))
            return failure(QStringLiteral("Not a valid service"), 404);
        QJsonArray lines;
        lines << QStringLiteral("2024-06-21 13:00:00.100 [INFO] %1 starting").arg(service)
              << QStringLiteral("2024-06-21 13:00:00.200 [INFO] serving %1 cameras").arg(m_cameras.size())
              << QStringLiteral("2024-06-21 13:00:01.000 [WARNING] %1 is a test double").arg(service);
        return FakeResponse::json(
            Json { { QStringLiteral("totalLines"), lines.size() }, { QStringLiteral("lines"), lines } });
    });
    route("POST", QStringLiteral("/api/restart"), [](const FakeRequest &) {
        // Nothing is restarted: the data and the cameras stay as they are.
        return success(QStringLiteral("Restarting (this can take up to one minute)..."));
    });
    route("POST", QStringLiteral("/api/users/update_fcm_tokens"), [](const FakeRequest &r) {
        const Json body = r.json().toObject();
        for (const char *key : { "username", "fcm_token" }) {
            // Both fields must be strings, and the first one that is not is reported. The token is
            // not stored.
            if (!body.value(QLatin1String(key)).isString())
                return missingField(QStringLiteral("body"), QLatin1String(key));
        }
        return success(QStringLiteral("Successfully updated FCM tokens"));
    });
    route("GET", QStringLiteral("/api/([^/]+)/ptz/info"), [knownCamera](const FakeRequest &r) {
        const QString camera = segmentAt(r, 2);
        if (!knownCamera(camera))
            return failure(QStringLiteral("Camera not found"), 404);
        // Each known camera reports the same features and presets.
        return FakeResponse::json(Json { { QStringLiteral("name"), camera },
            { QStringLiteral("features"),
                QJsonArray { QStringLiteral("pt"),
                    QStringLiteral("zoom"),
                    QStringLiteral("pt-r"),
                    QStringLiteral("zoom-r") } },
            { QStringLiteral("presets"), QJsonArray { QStringLiteral("home"), QStringLiteral("gate") } } });
    });
    route("GET", QStringLiteral("/api/go2rtc/streams"), [this](const FakeRequest &r) {
        Json out;
        const QString host = QStringLiteral("rtsp://*:*@127.0.0.1:554/");
        for (const QString &camera : std::as_const(m_cameras)) {
            // Two streams for each camera: "front" gives "front" and "front_sub".
            for (const QString &suffix : { QString(), QStringLiteral("_sub") }) {
                const Json producer { { QStringLiteral("url"), host + camera + suffix },
                    { QStringLiteral("medias"),
                        QJsonArray { QStringLiteral("video, recvonly, H264"),
                            QStringLiteral("audio, recvonly, MPEG4-GENERIC/16000"),
                            QStringLiteral("audio, sendonly, PCMA/8000") } },
                    { QStringLiteral("recv"), 123456 } };
                out.insert(camera + suffix,
                    Json { { QStringLiteral("producers"), QJsonArray { producer } },
                        { QStringLiteral("consumers"), QJsonValue() } });
            }
        }
        Q_UNUSED(r);
        return FakeResponse::json(out);
    });

    // Faces.
    route("GET", QStringLiteral("/api/faces"), [state](const FakeRequest &) {
        Json out;
        const auto &faces = state().faces;
        // Includes the "train" entry along with the names.
        for (auto it = faces.cbegin(); it != faces.cend(); ++it)
            out.insert(it.key(), QJsonArray::fromStringList(it.value()));
        return FakeResponse::json(out);
    });
    route("POST", QStringLiteral("/api/faces/.+/create"), [state](const FakeRequest &r) {
        auto &faces = state().faces;
        // The wide pattern allows a slash in the name. Segment 3 is taken from the path as sent,
        // where an encoded slash does not split it.
        const QString name = segmentAt(r, 3);
        // Creating a name that exists leaves its images alone and still succeeds.
        if (!faces.contains(name))
            faces.insert(name, {});
        return success(QStringLiteral("Successfully created face folder."));
    });
    route("POST", QStringLiteral("/api/faces/.+/register"), [state](const FakeRequest &r) {
        const auto parts = formParts(r);
        // The part has to be there, but its bytes are not kept; pictures are drawn from the file
        // name on request.
        if (!parts.contains(QStringLiteral("file")))
            return missingField(QStringLiteral("body"), QStringLiteral("file"));
        const QString name = segmentAt(r, 3);
        // Makes the entry if the name is new, so registering works without creating the face
        // first.
        QStringList &files = state().faces[name];
        // Numbered from the current count: with one image stored, "bob" gets "bob-2.webp".
        files << QStringLiteral("%1-%2.webp").arg(name).arg(files.size() + 1);
        return success(QStringLiteral("Successfully saved face image."));
    });
    route("POST", QStringLiteral("/api/faces/.+/delete"), [state](const FakeRequest &r) {
        const QString name = segmentAt(r, 3);
        const QJsonValue ids = r.json().toObject().value(QStringLiteral("ids"));
        // The body is checked before the name, so a missing list gives 422 even for an unknown
        // face. An empty list is accepted and deletes nothing.
        if (!ids.isArray())
            return missingField(QStringLiteral("body"), QStringLiteral("ids"));
        auto &faces = state().faces;
        if (!faces.contains(name))
            return failure(QStringLiteral("Face %1 not found").arg(name), 404);
        // The name stays in the list even when its last image is gone.
        for (const QString &id : listOf(ids))
            faces[name].removeAll(id);
        return success(QStringLiteral("Successfully deleted faces."));
    });
    route("PUT", QStringLiteral("/api/faces/.+/rename"), [state](const FakeRequest &r) {
        const QString name = segmentAt(r, 3);
        const QString newName = r.json().toObject().value(QStringLiteral("new_name")).toString();
        if (newName.isEmpty())
            return missingField(QStringLiteral("body"), QStringLiteral("new_name"));
        auto &faces = state().faces;
        if (!faces.contains(name))
            return failure(QStringLiteral("Face %1 not found").arg(name), 404);
        // take() removes the old entry and hands over its files before the insert. An entry
        // already stored under the new name is replaced, not merged.
        faces.insert(newName, faces.take(name));
        return success(QStringLiteral("Successfully renamed face to %1.").arg(newName));
    });

    // Training images, as the server stores them: /clips/faces/<name>/<file>.
    route("GET", QStringLiteral("/clips/faces/.+"), [state](const FakeRequest &r) {
        const QString name = segmentAt(r, 3);
        const QString file = segmentAt(r, 4);
        // "/clips/faces/bob/bob-1.webp" has four slashes, and deeper paths are refused. An encoded
        // slash in the name does not count, as rawPath is the path as sent. value() gives an empty
        // list for an unknown name without adding it.
        if (r.rawPath.count(QLatin1Char('/')) != 4 || !state().faces.value(name).contains(file))
            return FakeResponse::html("<html><body>404 Not Found</body></html>", 404);
        // Name and file together form the key, so equal file names under two faces look different.
        // The image type follows the extension.
        return facePicture(name + QLatin1Char('/') + file, file.endsWith(QLatin1String(".webp")));
    });

    // Classification models.
    route("GET", QStringLiteral("/api/classification/attributes"), [state](const FakeRequest &) {
        Json out;
        const auto &datasets = state().datasets;
        // Gives the category names of each model, without their files.
        for (auto it = datasets.cbegin(); it != datasets.cend(); ++it)
            out.insert(it.key(), QJsonArray::fromStringList(it.value().keys()));
        return FakeResponse::json(out);
    });
    route("GET", QStringLiteral("/api/classification/([^/]+)/dataset"), [state](const FakeRequest &r) {
        const QString model = segmentAt(r, 3);
        const ApiData &d = state();
        if (!d.datasets.contains(model))
            return failure(QStringLiteral("Model %1 not found").arg(model), 404);
        Json categories;
        int count = 0;
        const auto &dataset = d.datasets.value(model);
        for (auto it = dataset.cbegin(); it != dataset.cend(); ++it) {
            categories.insert(it.key(), QJsonArray::fromStringList(it.value()));
            // Sums the files over all categories; the seeded "bird" model has one in each of two,
            // so 2.
            count += static_cast<int>(it.value().size());
        }
        // The model counts as untrained, so all its images are new and both counts are the same.
        const Json meta { { QStringLiteral("has_trained"), false },
            { QStringLiteral("last_training_date"), QJsonValue() },
            { QStringLiteral("last_training_image_count"), 0 },
            { QStringLiteral("current_image_count"), count },
            { QStringLiteral("new_images_count"), count },
            { QStringLiteral("dataset_changed"), true } };
        return FakeResponse::json(
            Json { { QStringLiteral("categories"), categories }, { QStringLiteral("training_metadata"), meta } });
    });
    route("GET", QStringLiteral("/api/classification/([^/]+)/train"), [state](const FakeRequest &r) {
        // An unknown model gives an empty list here, not a 404.
        return FakeResponse::json(QJsonArray::fromStringList(state().trainImages.value(segmentAt(r, 3))));
    });
    route("POST", QStringLiteral("/api/classification/([^/]+)/train"), [state](const FakeRequest &r) {
        // Checks the model and nothing more: no training runs, and the dataset answer goes on
        // showing an untrained model.
        if (!state().datasets.contains(segmentAt(r, 3)))
            return failure(QStringLiteral("Model not found"), 404);
        return success(QStringLiteral("Started classification model training."));
    });
    // The server takes these bodies as plain dictionaries: without "ids" it deletes nothing and
    // still answers 200.
    route("POST", QStringLiteral("/api/classification/([^/]+)/train/delete"), [state](const FakeRequest &r) {
        const QJsonValue ids = r.json().toObject().value(QStringLiteral("ids"));
        // An unknown model gets an empty entry here, so the loop has a list to work on and the
        // answer is the same.
        QStringList &images = state().trainImages[segmentAt(r, 3)];
        for (const QString &id : listOf(ids))
            images.removeAll(id);
        return success(QStringLiteral("Successfully deleted training images."));
    });
    route("POST", QStringLiteral("/api/classification/([^/]+)/dataset/([^/]+)/delete"), [state](const FakeRequest &r) {
        const QJsonValue ids = r.json().toObject().value(QStringLiteral("ids"));
        // Segment 3 is the model and segment 5 the category; names not known yet get an empty
        // entry.
        QStringList &images = state().datasets[segmentAt(r, 3)][segmentAt(r, 5)];
        for (const QString &id : listOf(ids))
            images.removeAll(id);
        return success(QStringLiteral("Successfully deleted dataset images."));
    });
    route("POST", QStringLiteral("/api/classification/([^/]+)/dataset/categorize"), [state](const FakeRequest &r) {
        const Json body = r.json().toObject();
        // Without "training_file" the server fails to read the picture and answers 500.
        const QString image = body.value(QStringLiteral("training_file")).toString();
        const QString category = body.value(QStringLiteral("category")).toString();
        if (image.isEmpty() || category.isEmpty())
            return FakeResponse::text("Internal Server Error", 500);
        ApiData &d = state();
        const QString model = segmentAt(r, 3);
        // removeAll() returns how many it took out, so zero means the model had no such training
        // image. This comes before the dataset is touched, so a failed request adds nothing to it.
        if (!d.trainImages[model].removeAll(image))
            return failure(QStringLiteral("Image not found"), 404);
        // The image moves from the training list to the category, which is created on first use.
        // Putting "1718987131.5-open-0.73.webp" in "open" leaves the seeded model one training
        // image and gives that category two files.
        d.datasets[model][category] << image;
        return success(QStringLiteral("Successfully categorized image."));
    });

    // Pictures, as the server stores them: /clips/<model>/train/<file> and
    // /clips/<model>/dataset/<category>/<file>.
    route("GET", QStringLiteral("/clips/[^/]+/(train|dataset)/.+"), [state](const FakeRequest &r) {
        const int slashes = static_cast<int>(r.rawPath.count(QLatin1Char('/')));
        const QString model = r.segment(2);
        const ApiData &d = state();
        bool known = false;
        if (r.segment(3) == QLatin1String("train") && slashes == 4)
            known = d.trainImages.value(model).contains(r.segment(4));
        else if (r.segment(3) == QLatin1String("dataset") && slashes == 5)
            known = d.datasets.value(model).value(r.segment(4)).contains(r.segment(5));
        if (!known)
            return FakeResponse::html("<html><body>404 Not Found</body></html>", 404);
        // The path is the key, so a picture looks the same each time it is fetched. It is sent as
        // JPEG even when the file name ends in ".webp".
        return classificationPicture(r.path);
    });
}
