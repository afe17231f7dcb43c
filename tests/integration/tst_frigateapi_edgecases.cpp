/*
 * Runs the Frigate API client against an in-process fake HTTP server and checks how it treats
 * unusual arguments, odd answers and refusals. Most tests are pairs: a slot ending in _data fills
 * a table, and the slot of the same name runs once per row, with a new server and client built
 * before it and torn down after it. A typical row scripts an answer on the server, drives one
 * client call to its Outcome through run(), then compares the value or error text and the requests
 * the server recorded. Scripts must therefore be in place before the call is made. The request
 * checks matter as much as the results, since they show which calls retry, which stop and which
 * never reach the network.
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

using Call = std::function<Outcome(FrigateApiClient &)>;

} // namespace

// Table columns travel through QVariant, so both types must be known to the meta-type system
// before addColumn or QFETCH names them. The macro specializes a template and has to stand at
// global scope, outside the anonymous namespace that holds the alias.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FakeResponse)

class TestFrigateApiEdgeCases : public QObject
{
    Q_OBJECT

private:
    // Both are rebuilt by init() for each row, so scripts and recorded requests never carry over
    // from one row to the next.
    std::unique_ptr<FakeFrigateServer> m_fake;
    std::shared_ptr<FrigateApiClient> m_api;

    // Gives the recorded requests as text such as "GET /api/events?limit=5", in the order the
    // server holds them. Comparing the whole list checks the number, order and query of the
    // requests in one step.
    QStringList apiRequestLines() const
    {
        QStringList out;
        for (const FakeRequest &r : m_fake->requests()) {
            out << lineOf(r);
        }
        return out;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The server has to listen before its base
    // URL goes into the client's configuration.
    void init()
    {
        m_fake = std::make_unique<FakeFrigateServer>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs against a
        // server that did not start.
        QVERIFY(m_fake->listen());
        // No credentials: every operation is one request, with no login around it.
        m_api = FrigateApiClient::create(configFor(m_fake->baseUrl().toString(), false));
        m_api->setTimeouts(2s, 2s, 4s);
    }

    void cleanup()
    {
        // The client is let go first, while the server it talks to still exists.
        m_api.reset();
        m_fake.reset();
    }

    // Describes the ladder of request forms behind searchEvents: the search path with "cameras"
    // ahead of "camera", the same path with the two keys swapped, then the plain events path. The
    // rows show that 404 and 422 move on to the next form, while 403 and 500 end the search at the
    // first answer.
    void searchEventsForms_data()
    {
        QTest::addColumn<int>("searchStatus"); // scripted on "/api/events/search"; 0 = the fake's own answer
        QTest::addColumn<int>("eventsStatus"); // scripted on "/api/events"
        QTest::addColumn<QStringList>("cameras");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("failure"); // empty: a list of events comes back

        // Both spellings of the camera key are sent with the same comma-joined list, and only
        // their order differs between the forms. The "after" text goes out as given, so the
        // trailing zeros of 1700000000.500 must survive; a trip through a number would lose them.
        const QString both =
            QStringLiteral("limit=5&cameras=front_door,garage&camera=front_door,garage&after=1700000000.500");
        const QString bothSwapped =
            QStringLiteral("limit=5&camera=front_door,garage&cameras=front_door,garage&after=1700000000.500");
        const QStringList two = { QStringLiteral("front_door"), QStringLiteral("garage") };
        // Both statuses are 0, so nothing is scripted and the first form succeeds, which must
        // leave a single request.
        QTest::newRow("first form answers")
            << 0 << 0 << two << "1700000000.500" << QStringList { "GET /api/events/search?" + both } << "";
        // The 404 covers both forms on the search path because that script has no use limit. The
        // third request goes to the unscripted events path and succeeds, so the two earlier
        // refusals leave no error behind.
        QTest::newRow("404 falls back to /api/events") << 404 << 0 << two << "1700000000.500"
                                                       << QStringList { "GET /api/events/search?" + both,
                                                              "GET /api/events/search?" + bothSwapped,
                                                              "GET /api/events?" + bothSwapped }
                                                       << "";
        // A 500 says nothing about the form of the request, so no other form is tried. Its text is
        // the general "Bad response" one, not the wording specific to the search.
        QTest::newRow("500 stops at once") << 500 << 0 << two << "1700000000.500"
                                           << QStringList { "GET /api/events/search?" + both } << "Bad response: 500";
        // Like 500 this stops after one request, but the message names the operation.
        QTest::newRow("403 is a failure of its own")
            << 403 << 0 << two << "1700000000.500" << QStringList { "GET /api/events/search?" + both }
            << "Events search failed: 403";
        // Without cameras the first two forms have the same text, yet both are still sent. The
        // search path answers 422 twice and the events path 405; the error carries 405, the status
        // of the last form tried.
        QTest::newRow("every form refused") << 422 << 405 << QStringList {} << ""
                                            << QStringList { "GET /api/events/search?limit=5",
                                                   "GET /api/events/search?limit=5",
                                                   "GET /api/events?limit=5" }
                                            << "Events search failed: 405";
        // An empty "after" leaves the parameter out altogether instead of sending it blank. A
        // single camera is still sent under both keys.
        QTest::newRow("one camera, no after")
            << 0 << 0 << QStringList { "garage" } << ""
            << QStringList { "GET /api/events/search?limit=5&cameras=garage&camera=garage" } << "";
    }

    // Scripts the refusals of the row, runs one search, and checks the requests before it looks at
    // the outcome, so that success and failure rows are both held to the exact sequence.
    void searchEventsForms()
    {
        QFETCH(int, searchStatus);
        QFETCH(int, eventsStatus);
        QFETCH(QStringList, cameras);
        QFETCH(QString, after);
        QFETCH(QStringList, sent);
        QFETCH(QString, failure);
        const auto refusal = [](int status) {
            return FakeResponse::json(QJsonObject { { "detail", "refused" } }, status);
        };
        // A status of 0 adds no script, which leaves the fake's own answer for that path in place.
        if (searchStatus)
            m_fake->script("GET", "/api/events/search", refusal(searchStatus));
        if (eventsStatus)
            m_fake->script("GET", "/api/events", refusal(eventsStatus));

        // An empty list in the table stands for no camera filter, so it is passed as nullopt and
        // not as a filter that holds no cameras.
        const Outcome o =
            run(m_api->searchEvents(after, 5, cameras.isEmpty() ? std::nullopt : std::optional<QStringList>(cameras)));
        QCOMPARE(apiRequestLines(), sent);
        if (!failure.isEmpty()) {
            // QVERIFY returns from the slot when it fails, so the lines below can dereference the
            // error.
            QVERIFY(o.error);
            QCOMPARE(o.error->kind, ApiError::Kind::BadResponse);
            QCOMPARE(o.error->message, failure);
            return;
        }
        QVERIFY(o.value);
        // The seeded events are older than the fixed "after", so each camera brings its two.
        const QJsonArray events = o.value->toArray();
        // Two cameras must bring four events and one camera two. Both totals stay below the limit
        // of 5, so the limit itself cuts nothing here.
        QCOMPARE(events.size(), 2 * cameras.size());
        for (const QJsonValue &e : events)
            QVERIFY(cameras.contains(e[QStringLiteral("camera")].toString()));
    }

    // Covers where the id of a new event is taken from: "event_id" first, then "id", then a body
    // that is plain text. Text ids are trimmed, and an answer that gives no id is an error even
    // though the request itself was accepted.
    void manualEventIds_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("failure");
        // The id must come back as the string "42". QJsonValue::toString() yields an empty string
        // for a number, so passing the number through unchanged would fail the comparison.
        QTest::newRow("numeric id") << FakeResponse::json(QJsonObject { { "id", 42 } }) << "42"
                                    << "";
        // Shows three rules at once: "event_id" has precedence over "id", the blanks around it are
        // removed, and 201 counts as success.
        QTest::newRow("event_id wins over id")
            << FakeResponse::json(QJsonObject { { "event_id", " 1718990000.1-abc123 " }, { "id", "x" } }, 201)
            << "1718990000.1-abc123"
            << "";
        // A key that is present but null counts as absent, so the lookup goes on to "id" instead
        // of ending with an empty text.
        QTest::newRow("null event_id falls back to id")
            << FakeResponse::json(QJsonObject { { "event_id", QJsonValue() }, { "id", "e-7" } }) << "e-7"
            << "";
        // The body is no JSON, so the whole text, less the leading blank and the newline, becomes
        // the id.
        QTest::newRow("plain text body") << FakeResponse::text(" 1718990000.2-def456\n") << "1718990000.2-def456"
                                         << "";
        // The error quotes the body that was received, here "{}", so that the reader sees what the
        // server sent.
        QTest::newRow("empty object") << FakeResponse::json(QJsonObject {}) << ""
                                      << "createManualEvent: missing event id: {}";
        // A refusal is reported by its status and never gets as far as the search for an id.
        QTest::newRow("refused") << FakeResponse::json(QJsonObject { { "success", false } }, 404) << ""
                                 << "createManualEvent failed: 404";
    }

    void manualEventIds()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, id);
        QFETCH(QString, failure);
        m_fake->script("POST", "/api/events/front_door/on_demand/create", answer);
        const Outcome o = run(m_api->createManualEvent("front_door", "on_demand"));
        // Exactly one request is expected in the failure rows too. Sending the POST again could
        // create a second event on a real server.
        QCOMPARE(m_fake->count("/api/events/front_door/on_demand/create", "POST"), 1);
        if (failure.isEmpty()) {
            // The error text is read only when there is an error, because a passing row has none
            // to dereference.
            QVERIFY2(o.value, o.error ? qPrintable(o.error->toString()) : "");
            QCOMPARE(o.value->toString(), id);
        } else {
            QVERIFY(o.error);
            QCOMPARE(o.error->message, failure);
        }
    }

    // Lists calls that the client settles by itself. The first group has arguments that are an
    // error; the second asks for work on nothing, which counts as done and gives true or an empty
    // list. Arguments made only of blanks are treated like empty ones in both groups.
    void checksBeforeAnyRequest_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("outcome"); // "ok <json>" or the failure's text

        // The parameter type turns each lambda into a Call, which the table needs: a lambda has a
        // type of its own that does not match the column.
        const auto row = [](const char *name, Call call, const QString &outcome) {
            QTest::newRow(name) << call << outcome;
        };
        row(
            "manual event without camera",
            [](FrigateApiClient &a) {
                return run(a.createManualEvent(" ", "on_demand"));
            },
            "FrigateApiException: createManualEvent: cameraName is empty");
        row(
            "manual event without label",
            [](FrigateApiClient &a) {
                return run(a.createManualEvent("front_door", "  "));
            },
            "FrigateApiException: createManualEvent: label is empty");
        row(
            "ptz without camera",
            [](FrigateApiClient &a) {
                return run(a.getPtzInfo(" "));
            },
            "FrigateApiException: getPtzInfo: cameraName is empty");
        row(
            "export without camera",
            [](FrigateApiClient &a) {
                return run(a.startRecordingExport("", 1, 2));
            },
            "FrigateApiException: startRecordingExport: camera is empty");
        // The end must lie strictly after the start, so 1718990000 to 1718990000 is refused just
        // like a range that runs backwards.
        row(
            "export with equal start and end",
            [](FrigateApiClient &a) {
                return run(a.startRecordingExport("front_door", 1718990000, 1718990000));
            },
            "FrigateApiException: startRecordingExport: endEpoch must be greater than startEpoch");
        row(
            "export ending before its start",
            [](FrigateApiClient &a) {
                return run(a.startRecordingExport("front_door", 20, 10));
            },
            "FrigateApiException: startRecordingExport: endEpoch must be greater than startEpoch");
        row(
            "export lookup without id",
            [](FrigateApiClient &a) {
                return run(a.getExport("  "));
            },
            "FrigateApiException: getExport: exportId is empty");
        row(
            "face without name",
            [](FrigateApiClient &a) {
                return run(a.createFace(" "));
            },
            "FrigateApiException: createFace: name is empty");
        // The file does not exist either, so the expected text also fixes the order: the name is
        // checked before the file is opened.
        row(
            "face file without name",
            [](FrigateApiClient &a) {
                return run(a.registerFaceFile("", "/nonexistent/a.jpg"));
            },
            "FrigateApiException: registerFaceFile: name is empty");
        row(
            "face file without path",
            [](FrigateApiClient &a) {
                return run(a.registerFaceFile("bob", " "));
            },
            "FrigateApiException: registerFaceFile: filePath is empty");
        row(
            "dataset without model",
            [](FrigateApiClient &a) {
                return run(a.getClassificationDataset(" "));
            },
            "FrigateApiException: getClassificationDataset: name is empty");
        row(
            "train images without model",
            [](FrigateApiClient &a) {
                return run(a.getClassificationTrainImages(""));
            },
            "FrigateApiException: getClassificationTrainImages: name is empty");
        // Name and category are both blank and the error mentions the name, which pins the order
        // of the two checks.
        row(
            "dataset delete checks the name before the category",
            [](FrigateApiClient &a) {
                return run(a.deleteClassificationDatasetImages(" ", " ", { "a.webp" }));
            },
            "FrigateApiException: deleteClassificationDatasetImages: name is empty");
        // The list of images is empty as well. The category is checked first, so this is an error
        // and not the quiet success that an empty list gets with a valid category further down.
        row(
            "dataset delete without category",
            [](FrigateApiClient &a) {
                return run(a.deleteClassificationDatasetImages("bird", " ", {}));
            },
            "FrigateApiException: deleteClassificationDatasetImages: category is empty");
        row(
            "train delete without model",
            [](FrigateApiClient &a) {
                return run(a.deleteClassificationTrainImages(" ", { "a" }));
            },
            "FrigateApiException: deleteClassificationTrainImages: name is empty");
        row(
            "categorize without image",
            [](FrigateApiClient &a) {
                return run(a.categorizeClassificationImage("bird", "open", " "));
            },
            "FrigateApiException: categorizeClassificationImage: imageId is empty");
        // Category and image id are both empty, and the category is the one reported.
        row(
            "categorize without category",
            [](FrigateApiClient &a) {
                return run(a.categorizeClassificationImage("bird", "", ""));
            },
            "FrigateApiException: categorizeClassificationImage: category is empty");
        // A tab counts as blank, so the check covers whitespace in general and not just spaces.
        row(
            "train without model",
            [](FrigateApiClient &a) {
                return run(a.trainClassificationModel("\t"));
            },
            "FrigateApiException: trainClassificationModel: name is empty");
        // The arguments pass the blank checks and the failure comes from opening the file, which
        // happens before a request is sent. The text after the last colon is the system's reason,
        // so the row depends on the wording of the platform.
        row(
            "unreadable face file",
            [](FrigateApiClient &a) {
                return run(a.registerFaceFile("bob", "/nonexistent/dir/face.jpg"));
            },
            "FrigateApiException: registerFaceFile: cannot read file: No such file or directory");

        // Both ids are blank and are dropped, which leaves nothing to mark. That is success
        // without a request.
        row(
            "only blank review ids",
            [](FrigateApiClient &a) {
                return run(a.setReviewsViewed({ " ", "" }));
            },
            "ok true");
        row(
            "ending no event",
            [](FrigateApiClient &a) {
                return run(a.endManualEvent("  "));
            },
            "ok true");
        row(
            "deleting no face images",
            [](FrigateApiClient &a) {
                return run(a.deleteFaceImages("bob", { " " }));
            },
            "ok true");
        // An image is named here, but the blank face alone is enough to end the call as a success.
        // Creating a face with a blank name is an error instead, as a row above shows.
        row(
            "deleting from a blank face",
            [](FrigateApiClient &a) {
                return run(a.deleteFaceImages(" ", { "a.webp" }));
            },
            "ok true");
        // A blank new name leaves the face as it is and reports success, in contrast to the strict
        // check in createFace.
        row(
            "renaming to a blank name",
            [](FrigateApiClient &a) {
                return run(a.renameFace("bob", " "));
            },
            "ok true");
        row(
            "deleting no train images",
            [](FrigateApiClient &a) {
                return run(a.deleteClassificationTrainImages("bird", { "", " " }));
            },
            "ok true");
        row(
            "deleting no dataset images",
            [](FrigateApiClient &a) {
                return run(a.deleteClassificationDatasetImages("bird", "open", {}));
            },
            "ok true");
        // A read with nothing to look up gives an empty list, the type a caller of getRecordings
        // would iterate over, and not true.
        row(
            "recordings without camera",
            [](FrigateApiClient &a) {
                return run(a.getRecordings("", 1, 2));
            },
            "ok []");
    }

    // Runs the stored call on the client of this row and compares the outcome with its text form
    // in the table.
    void checksBeforeAnyRequest()
    {
        QFETCH(Call, call);
        QFETCH(QString, outcome);
        const Outcome o = call(*m_api);
        // This is the point of the whole table: zero requests, for the rows that fail and for
        // those that succeed.
        QCOMPARE(m_fake->requests().size(), 0);
        if (outcome.startsWith(QLatin1String("ok "))) {
            QVERIFY2(o.value, o.error ? qPrintable(o.error->toString()) : "");
            // mid(3) cuts off "ok " and parses the rest as JSON, so "ok []" is compared as an
            // empty array and "ok true" as a boolean.
            QCOMPARE(*o.value, parse(outcome.mid(3)));
        } else {
            QVERIFY(o.error);
            // Argument errors are of the ApiException kind, whose toString() puts
            // "FrigateApiException: " ahead of the message. That is why the table holds the
            // prefix.
            QCOMPARE(o.error->kind, ApiError::Kind::ApiException);
            QCOMPARE(o.error->toString(), outcome);
        }
    }

    // Pins the text and kind of each failure. The "exception" column chooses between two families:
    // false expects a BadResponse that keeps the HTTP status, as in "Config failed: 403"; true
    // expects an ApiException whose text can quote the server, as in "getExport failed (404):
    // Export not found".
    void failureTexts_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("exception");
        QTest::addColumn<QString>("message");

        // The body carries a message of its own. The BadResponse rows that use it do not expect
        // "Not allowed" anywhere, which shows that their text is built from the status alone.
        const auto refusal = [](int status) {
            return FakeResponse::json(QJsonObject { { "success", false }, { "message", "Not allowed" } }, status);
        };
        // The lambda is wrapped in Call by hand because the stream operator stores a value under
        // its own type, and that has to match the column.
        QTest::newRow("config") << Call([](FrigateApiClient &a) {
            return run(a.getConfig());
        }) << QByteArray("GET") << "/api/config"
                                << refusal(403) << false << "Config failed: 403";
        QTest::newRow("review item") << Call([](FrigateApiClient &a) {
            return run(a.getReviewItem("r1"));
        }) << QByteArray("GET") << "/api/review/r1"
                                     << refusal(404) << false << "Review item failed: 404";
        QTest::newRow("restart") << Call([](FrigateApiClient &a) {
            return run(a.restartSystem());
        }) << QByteArray("POST") << "/api/restart"
                                 << refusal(403) << false << "Restart failed: 403";
        QTest::newRow("recordings storage") << Call([](FrigateApiClient &a) {
            return run(a.getRecordingsStorage());
        }) << QByteArray("GET") << "/api/recordings/storage"
                                            << refusal(401) << false << "recordings/storage failed: 401";
        QTest::newRow("latest frame") << Call([](FrigateApiClient &a) {
            return run(a.getLatestFrameBytes("front_door"));
        }) << QByteArray("GET") << "/api/front_door/latest.jpg"
                                      << refusal(404) << false << "Bytes failed: 404";
        QTest::newRow("export lookup with a message")
            << Call([](FrigateApiClient &a) {
                   return run(a.getExport("x1"));
               })
            << QByteArray("GET") << "/api/exports/x1"
            << FakeResponse::json(QJsonObject { { "success", false }, { "message", "Export not found" } }, 404) << true
            << "getExport failed (404): Export not found";
        // With no body to quote, the client puts its own fallback text after the status.
        QTest::newRow("export lookup with an empty body") << Call([](FrigateApiClient &a) {
            return run(a.getExport("x1"));
        }) << QByteArray("GET") << "/api/exports/x1" << FakeResponse::text("", 404)
                                                          << true << "getExport failed (404): Get export failed";
        // The body is valid JSON but not an object, so the lookup fails and quotes what it got. No
        // status appears, since the shape of the answer is the problem.
        QTest::newRow("export lookup of a list") << Call([](FrigateApiClient &a) {
            return run(a.getExport("x1"));
        }) << QByteArray("GET") << "/api/exports/x1"
                                                 << FakeResponse::json(QJsonArray { 1 }) << true
                                                 << "getExport: invalid response: [1]";
        // The "error" field holds only a blank and is passed over, and the text comes from
        // "detail". A blank field must not hide a useful one behind it.
        QTest::newRow("export start") << Call([](FrigateApiClient &a) {
            return run(a.startRecordingExport("front_door", 10, 20));
        }) << QByteArray("POST") << "/api/export/front_door/start/10/end/20"
                                      << FakeResponse::json(QJsonObject { { "success", false },
                                                                { "error", " " },
                                                                { "detail", "No recordings found" } },
                                             400)
                                      << true << "startRecordingExport failed (400): No recordings found";
        // The message may also stand under "msg", and this call reports it as an exception with
        // the status in parentheses.
        QTest::newRow("stream names refused")
            << Call([](FrigateApiClient &a) {
                   return run(a.getGo2RtcStreamNames());
               })
            << QByteArray("GET") << "/api/go2rtc/streams"
            << FakeResponse::json(QJsonObject { { "msg", "Missing CSRF header" } }, 401) << true
            << "Get go2rtc streams failed (401): Missing CSRF header";
        // A body of two spaces counts as no message, so the fallback text is used here too.
        QTest::newRow("stream names refused without a message")
            << Call([](FrigateApiClient &a) {
                   return run(a.getGo2RtcStreamNames());
               })
            << QByteArray("GET") << "/api/go2rtc/streams" << FakeResponse::text("  ", 404) << true
            << "Get go2rtc streams failed (404): Unable to read go2rtc streams";
        QTest::newRow("recordings that are no list") << Call([](FrigateApiClient &a) {
            return run(a.getRecordings("front_door", 1, 2));
        }) << QByteArray("GET") << "/api/front_door/recordings"
                                                     << FakeResponse::text("not json") << true
                                                     << "Invalid JSON array response: not json";
        QTest::newRow("version refused") << Call([](FrigateApiClient &a) {
            return run(a.getVersion());
        }) << QByteArray("GET") << "/api/version"
                                         << refusal(404) << false << "Version failed: 404";
        QTest::newRow("log refused") << Call([](FrigateApiClient &a) {
            return run(a.getLog("frigate"));
        }) << QByteArray("GET") << "/api/logs/frigate"
                                     << refusal(404) << false << "Log failed: 404";
        // The status is 200, but an HTML page is no log. The call must fail instead of showing the
        // markup as log lines.
        QTest::newRow("log as an HTML page")
            << Call([](FrigateApiClient &a) {
                   return run(a.getLog("nginx"));
               })
            << QByteArray("GET") << "/api/logs/nginx"
            << FakeResponse::html("<!DOCTYPE html><html><body>502 Bad Gateway</body></html>") << false
            << "Log failed: 200";

        // What a captive portal or a login proxy in front of the server answers with 200.
        const QByteArray portal = "<html>\n<body>Sign in to the guest network</body>\n</html>";
        // A page with status 200 ends the search at once. The single request checked in
        // failureTexts() shows that the other forms are not tried, unlike after a 404.
        QTest::newRow("events from a portal page") << Call([](FrigateApiClient &a) {
            return run(a.searchEvents({}, 5));
        }) << QByteArray("GET") << "/api/events/search"
                                                   << FakeResponse::html(portal) << false
                                                   << "Events search failed: 200, unreadable answer from the server";
        QTest::newRow("review from a portal page") << Call([](FrigateApiClient &a) {
            return run(a.getReview());
        }) << QByteArray("GET") << "/api/review" << FakeResponse::html(portal)
                                                   << false << "Review failed: 200, unreadable answer from the server";
        // The same call that gives an ApiException on a 401 or 404 gives a BadResponse here,
        // because the status was fine and only the body could not be read.
        QTest::newRow("stream names from garbage")
            << Call([](FrigateApiClient &a) {
                   return run(a.getGo2RtcStreamNames());
               })
            << QByteArray("GET") << "/api/go2rtc/streams" << FakeResponse::text("\x01\x02garbage") << false
            << "Get go2rtc streams failed: 200, unreadable answer from the server";
        // An empty array is valid JSON, but storage must be an object, so it counts as unreadable
        // and not as empty storage.
        QTest::newRow("storage that is no object")
            << Call([](FrigateApiClient &a) {
                   return run(a.getRecordingsStorage());
               })
            << QByteArray("GET") << "/api/recordings/storage" << FakeResponse::json(QJsonArray {}) << false
            << "recordings/storage failed: 200, unreadable answer from the server";
        // Image bytes are handed on without JSON parsing, so the page has to be recognized
        // separately, or the markup would be returned as a picture.
        QTest::newRow("latest frame that is a page") << Call([](FrigateApiClient &a) {
            return run(a.getLatestFrameBytes("garage"));
        }) << QByteArray("GET") << "/api/garage/latest.jpg"
                                                     << FakeResponse::html(portal) << false
                                                     << "Bytes failed: 200, unreadable answer from the server";
        // A page's bytes never reach the text a user reads.
        const QByteArray noise = "<p>\n" + QByteArray(200000, 'x') + "\n</p>";
        QTest::newRow("a huge page is not quoted") << Call([](FrigateApiClient &a) {
            return run(a.getReview());
        }) << QByteArray("GET") << "/api/review" << FakeResponse::html(noise)
                                                   << false << "Review failed: 200, unreadable answer from the server";
        // The quoted part is 200 characters long: "<p> " makes 4, with the newline turned into a
        // space, and 196 times x fills the rest before the ellipsis.
        QTest::newRow("a huge error body is quoted short")
            << Call([](FrigateApiClient &a) {
                   return run(a.getExport("e1"));
               })
            << QByteArray("GET") << "/api/exports/e1" << FakeResponse::html(noise, 404) << true
            << "getExport failed (404): <p> " + QString(196, QLatin1Char('x')) + QStringLiteral("…");
    }

    // Scripts the answer, runs the call, and checks the kind, the message and the detail that
    // belongs to the kind.
    void failureTexts()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(FakeResponse, answer);
        QFETCH(bool, exception);
        QFETCH(QString, message);
        m_fake->script(method, path, answer);
        const Outcome o = call(*m_api);
        QVERIFY(o.error);
        QCOMPARE(o.error->kind, exception ? ApiError::Kind::ApiException : ApiError::Kind::BadResponse);
        QCOMPARE(o.error->message, message);
        // An exception is also checked in its printed form with the prefix. A bad response must
        // instead keep the numeric status, including 200 for a page that arrived with a good
        // status.
        if (exception)
            QCOMPARE(o.error->toString(), "FrigateApiException: " + message);
        else
            QCOMPARE(o.error->httpStatus, answer.status);
        // A failed call is not repeated. The count goes by the path without its query, so a search
        // sent with "limit=5" is still found under the bare path.
        QCOMPARE(m_fake->count(path, method), 1);
    }

    // Holds answers whose shape differs from the usual one but from which the client still makes a
    // value. The last column is the expected result as JSON text.
    void bodiesOfOtherShapes_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("result");

        const auto versionCall = Call([](FrigateApiClient &a) {
            return run(a.getVersion());
        });
        // An answer that is already an object with a version is returned as it is.
        QTest::newRow("version as JSON") << versionCall << "/api/version"
                                         << FakeResponse::json(QJsonObject { { "version", "0.18.0-e3fa701" } })
                                         << R"({"version":"0.18.0-e3fa701"})";
        // A bare JSON string is wrapped into an object with a "version" key, so callers read both
        // answers in the same way.
        QTest::newRow("version as a JSON string")
            << versionCall << "/api/version" << FakeResponse::json(QStringLiteral("0.16.1"))
            << R"({"version":"0.16.1"})";
        // The log comes back as one JSON string with its line breaks kept, including the one at
        // the end.
        QTest::newRow("log as text") << Call([](FrigateApiClient &a) {
            return run(a.getLog("frigate"));
        }) << "/api/logs/frigate" << FakeResponse::text("line one\nline two\n")
                                     << R"("line one\nline two\n")";
        // The list may come wrapped in an object. The client takes it out, so the caller sees a
        // plain array.
        QTest::newRow("review list under a key")
            << Call([](FrigateApiClient &a) {
                   return run(a.getReview());
               })
            << "/api/review"
            << FakeResponse::json(QJsonObject { { "review", QJsonArray { QJsonObject { { "id", "r1" } } } } })
            << R"([{"id":"r1"}])";
        // The value under "cameras" is an array and cannot serve as a map of cameras, so the
        // result is an empty object and no error.
        QTest::newRow("stats cameras that are no object") << Call([](FrigateApiClient &a) {
            return run(a.getStatsCameras());
        }) << "/api/stats" << FakeResponse::json(QJsonObject { { "cameras", QJsonArray { 1 } } })
                                                          << "{}";
        // This call reads the body whatever the refusal says: the status is 403, yet the camera
        // map inside is returned.
        QTest::newRow("stats cameras on a refusal")
            << Call([](FrigateApiClient &a) {
                   return run(a.getStatsCameras());
               })
            << "/api/stats"
            << FakeResponse::json(QJsonObject { { "cameras", QJsonObject { { "x", QJsonObject {} } } } }, 403)
            << R"({"x":{}})";
        // The request was accepted with 201 but the body is plain text. The client builds an
        // object that reports success and keeps the text under "raw".
        QTest::newRow("export started without an object") << Call([](FrigateApiClient &a) {
            return run(a.startRecordingExport("garage", 1, 2, {}, " hls ", "x"));
        }) << "/api/export/garage/start/1/end/2" << FakeResponse::text("queued", 201)
                                                          << R"({"success":true,"raw":"queued"})";
        // The list is picked by its key; the number under "items" is ignored.
        QTest::newRow("train images under a key")
            << Call([](FrigateApiClient &a) {
                   return run(a.getClassificationTrainImages("bird"));
               })
            << "/api/classification/bird/train"
            << FakeResponse::json(QJsonObject { { "items", 3 }, { "train", QJsonArray { "t.webp" } } })
            << R"(["t.webp"])";
        // Model names are the keys of an object. A list has no keys, so the result is empty, even
        // though it contains a text that looks like a name.
        QTest::newRow("model names of a list") << Call([](FrigateApiClient &a) {
            return run(a.getClassificationModelNames());
        }) << "/api/classification/attributes" << FakeResponse::json(QJsonArray { "bird" })
                                               << "[]";
        // The four keys shrink to two names: " zebra" and "zebra" become the same text after
        // trimming and are kept once, the blank key is dropped, and "Bird" sorts ahead of "zebra".
        // The numbers play no part.
        QTest::newRow("model names trimmed and sorted")
            << Call([](FrigateApiClient &a) {
                   return run(a.getClassificationModelNames());
               })
            << "/api/classification/attributes"
            << FakeResponse::json(QJsonObject { { " zebra", 1 }, { "Bird", 2 }, { " ", 3 }, { "zebra", 4 } })
            << R"(["Bird","zebra"])";
    }

    void bodiesOfOtherShapes()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, result);
        // The method is left empty so that one script serves the GET rows and the export row,
        // which is a POST.
        m_fake->script({}, path, answer);
        const Outcome o = call(*m_api);
        QVERIFY2(o.value, o.error ? qPrintable(o.error->toString()) : "");
        // Compared as parsed JSON, so key order and spacing in the table do not matter.
        QCOMPARE(*o.value, parse(result));
    }

    // Follows the calls that have a second request form for servers that answer 422 to the first.
    // Each section checks both forms, or checks that no second request is made.
    void retriesOn422()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("face.png"));
        {
            // The inner block closes the file and writes out its buffer before the client reads
            // it. The file lives as long as the temporary directory, which is removed at the end
            // of the slot.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The first byte, 0x89, is not valid on its own in UTF-8, so an upload that passed the
            // content through text would change it and fail the check on the body below.
            f.write("\x89PNG face");
        }
        // The part names in order; a malformed form shows as such.
        const auto parts = [this](const QString &path) {
            QStringList names;
            for (const FakeRequest &r : m_fake->requestsTo(path, "POST")) {
                // Checks the bytes of the form: the file name, the content type, the empty line
                // before the content and the line break after it. Any difference puts "malformed"
                // in the list, which makes the comparison fail with a readable value.
                const bool wellFormed = r.header("Content-Type").startsWith("multipart/form-data; boundary=")
                    && r.body.contains("filename=\"face.png\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                                       "\x89PNG face\r\n");
                // The 6 is the length of the text searched for, so the rest begins with the part
                // name, which is then cut at its closing quote. The same text also occurs inside
                // "filename=", so this relies on the part name coming first.
                const QByteArray name = r.body.mid(r.body.indexOf("name=\"") + 6);
                names << (wellFormed ? QString::fromUtf8(name.left(name.indexOf('"'))) : QStringLiteral("malformed"));
            }
            return names;
        };

        // A server that wants the part under "image".
        // Scripts stack: the last one answers first.
        m_fake->script("POST", "/api/faces/bob/register", FakeResponse::json(QJsonObject {}, 200), 1);
        // Each script is good for one use. The 422 was added last and answers the first request;
        // once spent, it uncovers the 200 for the second.
        m_fake->script("POST", "/api/faces/bob/register", FakeResponse::json(QJsonObject {}, 422), 1);
        Outcome o = run(m_api->registerFaceFile("bob", file));
        QVERIFY2(o.value, o.error ? qPrintable(o.error->toString()) : "");
        QCOMPARE(parts(QStringLiteral("/api/faces/bob/register")), (QStringList { "file", "image" }));
        // Both the recorded requests and the scripts are cleared, so the next section counts its
        // own uploads only.
        m_fake->clearRequests();
        m_fake->clearScripts();

        // Both refused: the second answer's status is the failure.
        m_fake->script("POST", "/api/faces/bob/register", FakeResponse::json(QJsonObject {}, 422));
        // The script above has no use limit and refuses both forms, so the upload ends after two
        // tries instead of going on.
        o = run(m_api->registerFaceFile("bob", file));
        QVERIFY(o.error);
        QCOMPARE(o.error->message, QStringLiteral("Register face failed: 422"));
        QCOMPARE(parts(QStringLiteral("/api/faces/bob/register")), (QStringList { "file", "image" }));
        m_fake->clearScripts();

        // The older rename form: the bare name as the body, still sent as JSON.
        m_fake->script("PUT", "/api/faces/bob/rename", FakeResponse::json(QJsonObject {}, 204), 1);
        // As with the upload, the 422 answers first and the 204 second, and an answer without
        // content counts as a successful rename.
        m_fake->script("PUT", "/api/faces/bob/rename", FakeResponse::json(QJsonObject {}, 422), 1);
        QVERIFY(run(m_api->renameFace("bob", "Robert")).value);
        const auto renames = m_fake->requestsTo(QStringLiteral("/api/faces/bob/rename"), "PUT");
        QCOMPARE(renames.size(), 2);
        // The first form is an object with "new_name"; only the request after the 422 carries the
        // bare name.
        QCOMPARE(renames.at(0).body, QByteArray(R"({"new_name":"Robert"})"));
        QCOMPARE(renames.at(1).body, QByteArray("Robert"));
        // The bare name is no valid JSON, but the header still declares it as such, and this check
        // keeps that from being tidied away.
        QCOMPARE(renames.at(1).header("Content-Type"), QByteArray("application/json"));

        // Only a 422 earns the second request; the second's status alone decides.
        o = run(m_api->deleteFaceImages("nobody", { "a.webp" }));
        QVERIFY(o.error);
        QCOMPARE(o.error->message, QStringLiteral("Delete face images failed: 404"));
        // Nothing is scripted for this face, so both answers come from the fake itself. The two
        // requests show that the second form was tried, and the 404 in the message is its answer.
        QCOMPARE(m_fake->count(QStringLiteral("/api/faces/nobody/delete")), 2);
        // Training has a single request form, so even a 422 is final here and the count stays at
        // 1.
        m_fake->script("POST", "/api/classification/bird/train", FakeResponse::json(QJsonObject {}, 422));
        o = run(m_api->trainClassificationModel("bird"));
        QCOMPARE(o.error->message, QStringLiteral("Train classification model failed: 422"));
        QCOMPARE(m_fake->count(QStringLiteral("/api/classification/bird/train")), 1);
        // Deleting images does have a second form, but a 400 does not lead to it: one request, and
        // the 400 is reported.
        m_fake->script("POST", "/api/faces/bob/delete", FakeResponse::json(QJsonObject {}, 400));
        o = run(m_api->deleteFaceImages("bob", { "a.webp" }));
        QCOMPARE(o.error->message, QStringLiteral("Delete face images failed: 400"));
        QCOMPARE(m_fake->count(QStringLiteral("/api/faces/bob/delete")), 1);
    }

    void statsCamerasWithoutSession()
    {
        // Turned on after init() has made a client without credentials, so that client meets a
        // server that now wants a session.
        m_fake->setAuthEnabled(true);
        // No credentials: no login, the proxy's 401 page comes back, and the map is empty.
        const Outcome o = run(m_api->getStatsCameras());
        QVERIFY2(o.value, o.error ? qPrintable(o.error->toString()) : "");
        QCOMPARE(*o.value, QJsonValue(QJsonObject {}));
        // One request also means that the refusal was not followed by another try.
        QCOMPARE(m_fake->count(QStringLiteral("/api/stats")), 1);
        // The same request with a session reads the cameras.
        auto withLogin = FrigateApiClient::create(configFor(m_fake->baseUrl().toString()));
        const Outcome logged = run(withLogin->getStatsCameras());
        // This client's configuration leaves out the "false" that init() passes, and it gets the
        // seeded cameras. QJsonObject returns its keys sorted, so the order in the comparison is
        // stable.
        QCOMPARE(logged.value->toObject().keys(), (QStringList { "front_door", "garage" }));
    }

    // Identifiers that would change the address of a request if they were pasted into the path as
    // they are. The runner expects each to fill exactly one path segment or to be refused.
    void identifiersStayInTheirSegment_data()
    {
        QTest::addColumn<QString>("id");
        // Unescaped, the slashes would split the id into segments, and the dots would climb from
        // there to another endpoint.
        QTest::newRow("slash and dots") << "a/../../config";
        // The "?" and "#" would end the path and begin a query or a fragment; "limit" is the word
        // the runner later looks for in the query.
        QTest::newRow("query and fragment") << "x?limit=1#frag";
        // The percent sign has to be escaped again, so "%2F" is sent as "%252F". Otherwise the
        // server would decode it to a slash that the id does not contain.
        QTest::newRow("encoded already") << "%2F..%2Fconfig";
        // Letters outside ASCII are escaped by their UTF-8 bytes and the space as "%20", which
        // gives "Zo%C3%AB%20Ann".
        QTest::newRow("spaces and unicode") << "Zoë Ann";
        // Percent encoding leaves dots alone, and a segment of one or two dots has a special
        // meaning in a path. These two ids therefore cannot be sent as ordinary segments.
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
    }

    // Passes one id through many client calls and compares the path that arrives with a fixed
    // prefix, the encoded id and a fixed suffix. A new call with an identifier in its path belongs
    // in this list.
    void identifiersStayInTheirSegment()
    {
        QFETCH(QString, id);
        // Only an id that is exactly "." or ".." is refused. Dots inside a longer id are fine,
        // because its slashes are escaped and the whole stays one segment.
        const bool addressable = id != QLatin1String(".") && id != QLatin1String("..");
        // For "a/../../config" this gives "a%2F..%2F..%2Fconfig", in which no slash is left to
        // split the segment.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(id));
        struct Case {
            Call call;
            QString prefix;
            QString suffix;
        };
        // The lambdas copy the id, so each entry is a complete call that needs only the client.
        const QList<Case> cases = {
            { [id](FrigateApiClient &a) {
                 return run(a.getEvent(id));
             },
                "/api/events/",
                "" },
            { [id](FrigateApiClient &a) {
                 return run(a.endManualEvent(id));
             },
                "/api/events/",
                "/end" },
            { [id](FrigateApiClient &a) {
                 return run(a.getReviewItem(id));
             },
                "/api/review/",
                "" },
            { [id](FrigateApiClient &a) {
                 return run(a.getLog(id));
             },
                "/api/logs/",
                "" },
            { [id](FrigateApiClient &a) {
                 return run(a.getPtzInfo(id));
             },
                "/api/",
                "/ptz/info" },
            { [id](FrigateApiClient &a) {
                 return run(a.getRecordings(id, 1, 2));
             },
                "/api/",
                "/recordings" },
            { [id](FrigateApiClient &a) {
                 return run(a.getLatestFrameBytes(id));
             },
                "/api/",
                "/latest.jpg" },
            { [id](FrigateApiClient &a) {
                 return run(a.getExport(id));
             },
                "/api/exports/",
                "" },
            { [id](FrigateApiClient &a) {
                 return run(a.createFace(id));
             },
                "/api/faces/",
                "/create" },
            { [id](FrigateApiClient &a) {
                 return run(a.getClassificationDataset(id));
             },
                "/api/classification/",
                "/dataset" },
            { [id](FrigateApiClient &a) {
                 // Here the id is the label and not the camera, so it sits in the middle of a
                 // longer path behind a fixed camera.
                 return run(a.createManualEvent("front_door", id));
             },
                "/api/events/front_door/",
                "/create" },
        };
        for (const Case &c : cases) {
            // Clearing before each call makes the single recorded line below belong to this case
            // alone.
            m_fake->clearRequests();
            const Outcome o = c.call(*m_api);
            const QStringList lines = apiRequestLines();
            // A refused id must send nothing and quote itself in the error, so the caller can see
            // which value was turned down.
            if (!addressable) {
                QCOMPARE(lines, QStringList {});
                QVERIFY(o.error);
                QCOMPARE(o.error->message, QStringLiteral("Invalid path segment: \"%1\"").arg(id));
                continue;
            }
            QCOMPARE(lines.size(), 1);
            const FakeRequest &r = m_fake->requests().constLast();
            // The raw path shows what was sent, escapes included. The decoded path below must give
            // back the original id, which rules out both a missing escape and a double one.
            QCOMPARE(r.rawPath, c.prefix + encoded + c.suffix);
            QCOMPARE(r.path, c.prefix + id + c.suffix);
            // Looks for "limit" and not for an empty query, so a call may still send parameters of
            // its own as long as none come from the id.
            QVERIFY(!r.rawQuery.contains(QLatin1String("limit")));
        }
        QCOMPARE(m_fake->count(QStringLiteral("/api/config")), 0);

        // The address builders follow the same rule without sending anything. They return a string
        // and have no error to give, so an id that cannot be addressed yields an empty one.
        const QString clip = m_api->eventClipUrl(id);
        if (addressable)
            QCOMPARE(QUrl(clip).path(QUrl::FullyEncoded), "/api/events/" + encoded + "/clip.mp4");
        else
            QCOMPARE(clip, QString());
    }

    // Builds the addresses here, while the table is filled, and stores the finished strings; the
    // runner only compares them.
    void mediaUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // Repeats the same set of addresses for one base. "base" is the configured text and "root"
        // is what must stand in front of every path.
        const auto rows = [](const char *tag, const QString &base, const QString &root) {
            FrigateServerConfig c;
            c.httpBase = base;
            // This client lives only until the lambda returns. The table keeps strings, so nothing
            // in it refers to the client.
            auto api = FrigateApiClient::create(c);
            // The live stream address is just the camera's path with nothing after it. The last
            // entry passes a path without a leading slash, and exactly one slash must join it to
            // the base.
            const QList<QPair<QString, QString>> urls = {
                { api->mjpegUrl("front_door"), "/api/front_door" },
                { api->latestFrameUrl("front_door"), "/api/front_door/latest.jpg" },
                { api->eventSnapshotUrl("1718987128.947436-g92ztx"),
                    "/api/events/1718987128.947436-g92ztx/snapshot.jpg" },
                { api->eventClipUrl("1718987128.947436-g92ztx"), "/api/events/1718987128.947436-g92ztx/clip.mp4" },
                { api->reviewPreviewUrl("r1"), "/api/review/r1/preview" },
                { api->recordingClipUrl("garage", 1718982000, 1718982600),
                    "/api/garage/start/1718982000/end/1718982600/clip.mp4" },
                { api->recordingPreviewUrl("garage", 1718982000, 1718982600),
                    "/api/garage/start/1718982000/end/1718982600/preview.mp4" },
                { api->vodHlsUrl("garage", 1718982000, 1718982600),
                    "/api/vod/garage/start/1718982000/end/1718982600/master.m3u8" },
                { api->buildUrl("api/stats"), "/api/stats" },
            };
            // The row name combines the tag with the path, so a failure shows which base and which
            // address it concerns.
            for (const auto &[url, path] : urls)
                QTest::addRow("%s %s", tag, qPrintable(path)) << base << url << root + path;
        };
        rows("plain", "http://127.0.0.1:5000", "http://127.0.0.1:5000");
        // The blanks around the base and its trailing slash must go, while the "/frigate" prefix
        // stays. Keeping the slash would double it in front of "/api".
        rows("behind a proxy", " http://127.0.0.1:8080/frigate/ ", "http://127.0.0.1:8080/frigate");
    }

    void mediaUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(url, expected);
    }
};

// Runs the slots under a QCoreApplication, which gives the event loop the network code needs
// without a display. The moc include below is required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestFrigateApiEdgeCases)
#include "tst_frigateapi_edgecases.moc"
