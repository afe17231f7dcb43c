/*
 * Drives the API client's operations, one after another, against a fake server that the fixture
 * owns, and checks both what went over the wire and what came back. A table of steps supplies for
 * each operation the call, the requests it must send and a JSON pattern for its result. A context
 * shared by the steps carries ids found by earlier calls into later calls and into the
 * placeholders of the expectations. The order of the table matters, because later steps read or
 * change what earlier ones left on the server.
 */
#include "apioutcome.h"
#include "fakefrigateserver.h"
#include "frigateapiclient.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace std::chrono_literals;

namespace
{

/// Expected values name their parts; objects and lists in `actual` may hold more.
bool matches(const QJsonValue &expected, const QJsonValue &actual)
{
    // Each expected member must be present and match in turn, while further members in the actual
    // object are ignored. So {"a":1} accepts {"a":1,"b":2}, and {} accepts any object, which the
    // table uses for list entries it does not care about.
    if (expected.isObject()) {
        const QJsonObject e = expected.toObject();
        const QJsonObject a = actual.toObject();
        // toObject() gives an empty object for a value of another type, so without this test an
        // expected {} would also accept a number or a string.
        if (!actual.isObject())
            return false;
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (!a.contains(it.key()) || !matches(it.value(), a.value(it.key())))
                return false;
        }
        return true;
    }
    if (expected.isArray()) {
        const QJsonArray e = expected.toArray();
        const QJsonArray a = actual.toArray();
        // The lengths must agree, so [{},{},{}] asserts exactly three entries; tolerance for
        // extras exists only inside objects.
        if (!actual.isArray() || e.size() != a.size())
            return false;
        for (qsizetype i = 0; i < e.size(); ++i) {
            if (!matches(e.at(i), a.at(i)))
                return false;
        }
        return true;
    }
    // qFuzzyCompare works relative to the size of its arguments and is no use next to zero. Adding
    // 1.0 to both sides turns a comparison of 0 with 0 into 1 with 1.
    if (expected.isDouble() && actual.isDouble())
        return qFuzzyCompare(expected.toDouble() + 1.0, actual.toDouble() + 1.0);
    // Strings, booleans and null need equality, and values of different types end here as unequal,
    // for example 5 against "5".
    return expected == actual;
}

// State handed by reference from step to step. The ids start empty and are set by the step that
// first learns them, so a step using one must come later in the table.
struct Context {
    std::shared_ptr<FrigateApiClient> api;
    QString faceFile;
    QString eventId;
    QString reviewId;
    QString exportId;
    // Seconds since the epoch, on a multiple of ten; the end of the window is derived as this plus
    // 60.
    qint64 windowStart = 0;

    // Takes the text by value because replace() edits in place, which leaves the table untouched.
    // With windowStart 1000, "after={t0}&before={t1}" becomes "after=1000&before=1060". Unset ids
    // are filled in as empty text, so call this after the step has run.
    QString fill(QString text) const
    {
        return text.replace(QLatin1String("{event}"), eventId)
            .replace(QLatin1String("{review}"), reviewId)
            .replace(QLatin1String("{export}"), exportId)
            .replace(QLatin1String("{t0}"), QString::number(windowStart))
            .replace(QLatin1String("{t1}"), QString::number(windowStart + 60));
    }
};

/// One request the operation must send: "METHOD raw-path?raw-query" and its body ("" for none;
/// JSON is compared as JSON, "~text" means the body contains text).
struct Sent {
    QString line;
    QString body;
};

// One row of the table, initialised by position, so the order of the fields is part of its format.
struct Step {
    QString name;
    std::function<Outcome(Context &)> call;
    // Compared by position and by count: a missing, extra or reordered request fails the step.
    QList<Sent> sent;
    QString result; // JSON that the result must match, or "" when a later step checks it
};

} // namespace

// Qt Test calls init() and cleanup() around each test function, so each one starts with its own
// server and client.
class TestFrigateApiOperations : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeFrigateServer> m_fake;
    std::shared_ptr<FrigateApiClient> m_api;

    /// The requests since the last call, without the logins.
    QList<FakeRequest> takeRequests()
    {
        // The logins are left out because they belong to the session and not to the operation
        // under test, so the table need not say which step triggers one.
        QList<FakeRequest> out;
        for (const FakeRequest &r : m_fake->requests()) {
            if (r.path != QLatin1String("/api/login"))
                out << r;
        }
        // Forgetting the recorded requests makes the next call return only what was sent after
        // this one.
        m_fake->clearRequests();
        return out;
    }

private Q_SLOTS:
    // With authentication on, the operations run through the client's login as well. A failed
    // QVERIFY here makes Qt Test skip the test function. The base URL is read only once the server
    // listens.
    void init()
    {
        m_fake = std::make_unique<FakeFrigateServer>();
        m_fake->setAuthEnabled(true);
        QVERIFY(m_fake->listen());
        m_api = FrigateApiClient::create(configFor(m_fake->baseUrl().toString()));
        m_api->setTimeouts(2s, 2s, 4s);
    }

    void cleanup()
    {
        // The client goes before the server it talks to. The copy held by the test's local Context
        // is already gone at this point.
        m_api.reset();
        m_fake.reset();
    }

    void walksEveryOperation()
    {
        // Must outlive all the steps, since the directory and the face file in it are deleted with
        // this object.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Only the first two fields are given; the ids stay empty and windowStart stays 0 until
        // set below.
        Context ctx { m_api, dir.filePath(QStringLiteral("ann.jpg")) };
        {
            // The inner scope closes the file and so flushes it before a step uploads it.
            QFile f(ctx.faceFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\xFF\xD8\xFF\xE0 face \xFF\xD9");
        }
        // A minute well inside the six seeded hours, on a segment boundary.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Integer division rounds down to ten seconds: with now = 1718987137, three hours earlier
        // is 1718976337, which becomes 1718976330. The minute from there then holds six whole
        // segments of ten seconds, as the getRecordings step expects.
        ctx.windowStart = (now - 3 * 3600) / 10 * 10;

        const QList<Step> steps = {
            { "searchEvents",
                [](Context &c) {
                    // The empty search text leaves no parameter in the query, and the single
                    // camera goes out under both cameras and camera.
                    return run(c.api->searchEvents(QString(), 10, QStringList { "front_door" }));
                },
                { { "GET /api/events/search?limit=10&cameras=front_door&camera=front_door", "" } },
                R"([{"camera":"front_door","label":"person","sub_label":"Bob"},{"camera":"front_door","label":"car"}])" },
            { "getReview",
                [](Context &c) {
                    auto o = run(c.api->getReview());
                    // The fallback value keeps a failed call from dereferencing an empty optional:
                    // the lookups then yield an empty id, and the loop reports the error itself.
                    c.reviewId = o.value.value_or(QJsonValue()).toArray().at(0)[QStringLiteral("id")].toString();
                    return o;
                },
                { { "GET /api/review?limit=50", "" } },
                R"([{"camera":"front_door","severity":"alert","has_been_reviewed":false},{},{},{}])" },
            { "getReviewItem",
                [](Context &c) {
                    return run(c.api->getReviewItem(c.reviewId));
                },
                { { "GET /api/review/{review}", "" } },
                R"({"id":"{review}","camera":"front_door","data":{"objects":["person"]}})" },
            { "setReviewsViewed",
                [](Context &c) {
                    // The padded id must arrive trimmed and the blank one must be dropped, so two
                    // inputs leave one id in the body.
                    return run(c.api->setReviewsViewed({ " " + c.reviewId + " ", "  " }));
                },
                { { "POST /api/reviews/viewed", R"({"ids":["{review}"]})" } },
                "true" },
            { "createManualEvent",
                [](Context &c) {
                    auto o = run(c.api->createManualEvent(" front_door ", " on_demand ", " Bob "));
                    // The result is the new id itself, which cannot be known beforehand. The row
                    // therefore expects nothing here, and getEvent checks the id next.
                    c.eventId = o.value.value_or(QJsonValue()).toString();
                    return o;
                },
                { { "POST /api/events/front_door/on_demand/create",
                    R"({"include_recording":true,"source_type":"api","sub_label":"Bob"})" } },
                "" },
            { "getEvent",
                [](Context &c) {
                    // The pattern requires end_time to be present and null, which holds only while
                    // the event is open, so this step has to precede endManualEvent.
                    return run(c.api->getEvent(c.eventId));
                },
                { { "GET /api/events/{event}", "" } },
                R"({"id":"{event}","camera":"front_door","label":"on_demand","sub_label":"Bob","end_time":null})" },
            { "endManualEvent",
                [](Context &c) {
                    // "{}" demands an empty JSON object as the body, which differs from "", where
                    // no body may be sent at all.
                    return run(c.api->endManualEvent(c.eventId));
                },
                { { "PUT /api/events/{event}/end", "{}" } },
                "true" },
            { "getConfig",
                [](Context &c) {
                    return run(c.api->getConfig());
                },
                { { "GET /api/config", "" } },
                R"({"version":"0.17-0","cameras":{"front_door":{"name":"front_door"},"garage":{"name":"garage"}}})" },
            { "getStats",
                [](Context &c) {
                    return run(c.api->getStats());
                },
                { { "GET /api/stats", "" } },
                R"({"service":{"version":"0.17.2-abc1234"},"cameras":{"garage":{"camera_fps":5}}})" },
            { "getStatsCameras",
                [](Context &c) {
                    // Uses the same endpoint as getStats, but the cameras must sit at the top
                    // level of the result.
                    return run(c.api->getStatsCameras());
                },
                { { "GET /api/stats", "" } },
                R"({"front_door":{"camera_fps":5},"garage":{"detection_fps":1.2}})" },
            { "getVersion",
                [](Context &c) {
                    return run(c.api->getVersion());
                },
                { { "GET /api/version", "" } },
                R"({"version":"0.17.2-abc1234"})" },
            { "getRecordingsStorage",
                [](Context &c) {
                    return run(c.api->getRecordingsStorage());
                },
                { { "GET /api/recordings/storage", "" } },
                R"({"front_door":{"usage":25000,"bandwidth":1234.5},"garage":{"usage":26000}})" },
            { "getLog",
                [](Context &c) {
                    // The line breaks inside the raw string fall between array entries, where JSON
                    // allows white space.
                    return run(c.api->getLog("go2rtc"));
                },
                { { "GET /api/logs/go2rtc", "" } },
                R"({"totalLines":3,"lines":["2024-06-21 13:00:00.100 [INFO] go2rtc starting",
                    "2024-06-21 13:00:00.200 [INFO] serving 2 cameras",
                    "2024-06-21 13:00:01.000 [WARNING] go2rtc is a test double"]})" },
            { "restartSystem",
                [](Context &c) {
                    return run(c.api->restartSystem());
                },
                { { "POST /api/restart", "" } },
                "true" },
            { "updateFcmTokens",
                [](Context &c) {
                    // The token comes first and the user name second; swapping them would still
                    // compile, and only the body check would show it.
                    return run(c.api->updateFcmTokens("tok-1", "admin"));
                },
                { { "POST /api/users/update_fcm_tokens",
                    R"({"username":"admin","fcm_token":"tok-1","replace_existing":true})" } },
                "true" },
            { "getGo2RtcStreamNames",
                [](Context &c) {
                    return run(c.api->getGo2RtcStreamNames());
                },
                { { "GET /api/go2rtc/streams", "" } },
                R"(["front_door","front_door_sub","garage","garage_sub"])" },
            { "getPtzInfo",
                [](Context &c) {
                    return run(c.api->getPtzInfo(" garage "));
                },
                { { "GET /api/garage/ptz/info", "" } },
                R"({"name":"garage","presets":["home","gate"]})" },
            { "getRecordings",
                [](Context &c) {
                    // The end of the window is sent twice, as before and as end. Sixty seconds of
                    // ten-second segments give six entries, of which the first start and the last
                    // end are pinned.
                    return run(c.api->getRecordings("front_door", c.windowStart, c.windowStart + 60));
                },
                { { "GET /api/front_door/recordings?after={t0}&before={t1}&end={t1}", "" } },
                R"([{"start_time":{t0},"duration":10},{},{},{},{},{"end_time":{t1}}])" },
            { "getLatestFrameBytes",
                [](Context &c) {
                    // The caller names no height, yet h=1080 must be in the query.
                    return run(c.api->getLatestFrameBytes("front_door"));
                },
                { { "GET /api/front_door/latest.jpg?h=1080", "" } },
                R"("JPEG")" },
            { "startRecordingExport",
                [](Context &c) {
                    auto o = run(c.api->startRecordingExport(" front_door ",
                        c.windowStart,
                        c.windowStart + 60,
                        QStringLiteral(" Porch ")));
                    // The export id is kept for the next step; the pattern omits it because its
                    // value is not known in advance.
                    c.exportId = o.value.value_or(QJsonValue())[QStringLiteral("export_id")].toString();
                    return o;
                },
                { { "POST /api/export/front_door/start/{t0}/end/{t1}",
                    R"({"playback":"realtime","source":"recordings","name":"Porch"})" } },
                R"({"success":true,"message":"Starting export of recording."})" },
            { "getExport",
                [](Context &c) {
                    return run(c.api->getExport(" " + c.exportId + " "));
                },
                { { "GET /api/exports/{export}", "" } },
                R"({"id":"{export}","camera":"front_door","name":"Porch","in_progress":false})" },
            { "getFaces",
                [](Context &c) {
                    return run(c.api->getFaces());
                },
                { { "GET /api/faces", "" } },
                R"({"bob":["bob-1.webp"],"train":["1718987128.947436-g92ztx-1718987131.5-bob-0.82.webp"]})" },
            { "createFace",
                [](Context &c) {
                    return run(c.api->createFace(" Ann Lee "));
                },
                { { "POST /api/faces/Ann%20Lee/create", "" } },
                "true" },
            { "registerFaceFile",
                [](Context &c) {
                    // A multipart body is checked by one contained line rather than as a whole.
                    // The file name sent is the last part of the path, without the temporary
                    // directory.
                    return run(c.api->registerFaceFile("Ann Lee", c.faceFile));
                },
                { { "POST /api/faces/Ann%20Lee/register",
                    "~Content-Disposition: form-data; name=\"file\"; filename=\"ann.jpg\"" } },
                "true" },
            { "deleteFaceImages",
                [](Context &c) {
                    // One call must produce two requests, the first naming the images as image_ids
                    // and the second as ids, with the blank name dropped from both.
                    return run(c.api->deleteFaceImages("Ann Lee", { " Ann Lee-1.webp ", " " }));
                },
                { { "POST /api/faces/Ann%20Lee/delete", R"({"image_ids":["Ann Lee-1.webp"]})" },
                    { "POST /api/faces/Ann%20Lee/delete", R"({"ids":["Ann Lee-1.webp"]})" } },
                "true" },
            { "renameFace",
                [](Context &c) {
                    return run(c.api->renameFace("Ann Lee", " Ann "));
                },
                { { "PUT /api/faces/Ann%20Lee/rename", R"({"new_name":"Ann"})" } },
                "true" },
            { "getFaces after the edits",
                [](Context &c) {
                    // Shows the combined effect of the face steps above: the renamed entry exists
                    // and its list is empty, because lists must agree in length.
                    return run(c.api->getFaces());
                },
                { { "GET /api/faces", "" } },
                R"({"Ann":[],"bob":["bob-1.webp"]})" },
            { "getClassificationModelNames",
                [](Context &c) {
                    return run(c.api->getClassificationModelNames());
                },
                { { "GET /api/classification/attributes?group_by_model=true", "" } },
                R"(["bird"])" },
            { "getClassificationDataset",
                [](Context &c) {
                    return run(c.api->getClassificationDataset(" bird "));
                },
                { { "GET /api/classification/bird/dataset", "" } },
                R"({"categories":{"open":["a.webp"],"closed":["b.webp"]},"training_metadata":{"has_trained":false}})" },
            { "getClassificationTrainImages",
                [](Context &c) {
                    return run(c.api->getClassificationTrainImages("bird"));
                },
                { { "GET /api/classification/bird/train", "" } },
                R"(["1718987131.5-open-0.73.webp","1718987140.1-closed-0.64.webp"])" },
            { "categorizeClassificationImage",
                [](Context &c) {
                    // The trimmed image name goes out under two keys, image and training_file.
                    return run(c.api->categorizeClassificationImage("bird", " open ", " 1718987131.5-open-0.73.webp "));
                },
                { { "POST /api/classification/bird/dataset/categorize",
                    R"({"category":"open","image":"1718987131.5-open-0.73.webp","training_file":"1718987131.5-open-0.73.webp"})" } },
                "true" },
            { "deleteClassificationTrainImages",
                [](Context &c) {
                    // Here both key names travel in a single body, unlike deleteFaceImages, which
                    // sends two requests.
                    return run(c.api->deleteClassificationTrainImages("bird", { "1718987140.1-closed-0.64.webp" }));
                },
                { { "POST /api/classification/bird/train/delete",
                    R"({"ids":["1718987140.1-closed-0.64.webp"],"image_ids":["1718987140.1-closed-0.64.webp"]})" } },
                "true" },
            { "deleteClassificationDatasetImages",
                [](Context &c) {
                    return run(c.api->deleteClassificationDatasetImages("bird", "closed", { "b.webp" }));
                },
                { { "POST /api/classification/bird/dataset/closed/delete",
                    R"({"ids":["b.webp"],"image_ids":["b.webp"]})" } },
                "true" },
            { "getClassificationDataset after the edits",
                [](Context &c) {
                    // Confirms the two edits: the categorised image has joined open after a.webp,
                    // and closed has lost its only image.
                    return run(c.api->getClassificationDataset("bird"));
                },
                { { "GET /api/classification/bird/dataset", "" } },
                R"({"categories":{"open":["a.webp","1718987131.5-open-0.73.webp"],"closed":[]}})" },
            { "trainClassificationModel",
                [](Context &c) {
                    // Posts without a body to the same path from which
                    // getClassificationTrainImages reads.
                    return run(c.api->trainClassificationModel("bird"));
                },
                { { "POST /api/classification/bird/train", "" } },
                "true" },
        };

        for (const Step &step : steps) {
            const QByteArray where = step.name.toUtf8();
            // The call has to run before any expectation is filled in, since it may set the id
            // that its own row refers to.
            const Outcome outcome = step.call(ctx);
            QVERIFY2(outcome.value, where + ": " + (outcome.error ? outcome.error->toString().toUtf8() : QByteArray()));
            const QList<FakeRequest> seen = takeRequests();
            // Comparing the counts first also keeps the index into step.sent within range below.
            QCOMPARE(seen.size(), step.sent.size());
            for (qsizetype i = 0; i < seen.size(); ++i) {
                const FakeRequest &r = seen.at(i);
                QCOMPARE(lineOf(r), ctx.fill(step.sent.at(i).line));
                // Request bodies are compared whole as JSON: the order of keys is irrelevant, but
                // an extra member fails, which is stricter than the matching of results.
                const QString body = ctx.fill(step.sent.at(i).body);
                if (body.startsWith(QLatin1Char('~')))
                    QVERIFY2(r.body.contains(body.mid(1).toUtf8()), where);
                else if (body.isEmpty())
                    QVERIFY2(r.body.isEmpty(), where + ": " + r.body);
                else
                    QVERIFY2(r.json() == parse(body), where + ": " + r.body);
                QCOMPARE(r.header("Accept"), QByteArray("application/json"));
            }
            if (!step.result.isEmpty()) {
                // The placeholders must be replaced before parsing, as a bare {t0} in a number's
                // place is not JSON.
                const QJsonValue expected = parse(ctx.fill(step.result));
                QVERIFY2(!expected.isUndefined(), where + ": the expected result is not JSON");
                // The value is wrapped in an array for the message because a QJsonDocument holds
                // only an object or an array at its top level.
                QVERIFY2(matches(expected, *outcome.value),
                    where + ": " + QJsonDocument(QJsonArray { *outcome.value }).toJson(QJsonDocument::Compact));
            }
        }
        // Both ids were read with fallbacks to empty text, so this makes sure that the steps using
        // them worked on real ones.
        QVERIFY(!ctx.eventId.isEmpty() && !ctx.exportId.isEmpty());
    }
};

// Runs with an event loop but without a GUI, so no display is needed. The generated moc file is
// included because the Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestFrigateApiOperations)
#include "tst_frigateapi_operations.moc"
