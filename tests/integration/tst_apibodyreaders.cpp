/*
 * Checks the functions that turn a decoded response body into maps, lists, names and ids, in two
 * ways. A table of named rows pairs one reader and one body with the exact JSON or failure message
 * it must give. A fuzz run then fetches real answers from a fake server through the client,
 * damages their bytes with a seeded generator and feeds the results to the readers. There the
 * outcome may be anything, as long as a reader that fails does so with an ApiException and a
 * non-empty message.
 */
#include "apibodyreaders.h"
#include "fakefrigateserver.h"
#include "frigateapiclient.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace
{

// Wraps the text in brackets so that a bare scalar such as "42" parses as a document too, then
// takes the first element. Text that does not parse gives an empty array, and at(0) on that yields
// an Undefined value.
QJsonValue parse(const QString &text)
{
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
}

// An error of another kind comes back with a prefix that no expected message has, so the
// comparison fails and prints what arrived.
QString failureOf(const ApiError &e)
{
    return e.kind == ApiError::Kind::ApiException ? e.message : QStringLiteral("wrong kind: ") + e.toString();
}

/// A random JSON value: the shapes servers send, and the ones they should not.
QJsonValue randomValue(QRandomGenerator &rng, int depth)
{
    // Serves both as member names and as string values, so lookups by name often hit a member of
    // the wrong type. The empty and the padded entry exercise blank checks and trimming.
    static const QStringList keys = { "events",
        "review",
        "items",
        "data",
        "results",
        "cameras",
        "streams",
        "name",
        "stream",
        "id",
        "event_id",
        "version",
        "images",
        "train",
        "message",
        "",
        " x " };
    // Arrays and objects are cases 5 and 6, so beyond depth 3 only the five scalar cases can be
    // drawn. That bounds the recursion: a container at depth 3 holds scalars at depth 4.
    switch (rng.bounded(depth > 3 ? 5 : 7)) {
    case 0:
        return QJsonValue();
    case 1:
        return rng.bounded(2) == 1;
    case 2:
        return rng.bounded(2) ? rng.generateDouble() * 1e12 : static_cast<double>(rng.bounded(100));
    case 3:
        return keys.at(rng.bounded(keys.size()));
    case 4:
        // JSON text that is never closed, for example {"events":[1,7 for readers that try to parse
        // strings.
        return QStringLiteral("{\"events\":[1,") + QString::number(rng.bounded(9));
    case 5: {
        QJsonArray a;
        for (int i = rng.bounded(4); i > 0; --i)
            a << randomValue(rng, depth + 1);
        return a;
    }
    default: {
        QJsonObject o;
        // Keys may repeat, and insert() then replaces the earlier member, so the object can end up
        // smaller than the number drawn.
        for (int i = rng.bounded(4); i > 0; --i)
            o.insert(keys.at(rng.bounded(keys.size())), randomValue(rng, depth + 1));
        return o;
    }
    }
}

QByteArray mutate(QRandomGenerator &rng, QByteArray text)
{
    static const QByteArray noise = "{}[],:\"\\ 0e-.nulltrue\x00\xff\xc3";
    switch (rng.bounded(4)) {
    case 0:
        // The + 1 lets the full length be drawn, so the text sometimes stays whole, and it keeps
        // the bound above zero for empty text.
        return text.left(rng.bounded(text.size() + 1)); // truncated
    case 1:
        for (int i = rng.bounded(1, 6); i > 0 && !text.isEmpty(); --i)
            text[rng.bounded(text.size())] = noise.at(rng.bounded(noise.size()));
        return text;
    case 2:
        // Each pass cuts 1 to 7 bytes, and remove() stops at the end of the text. The text can run
        // empty midway, so emptiness is tested before every pass, not once.
        for (int i = rng.bounded(1, 4); i > 0 && !text.isEmpty(); --i)
            text.remove(rng.bounded(text.size()), rng.bounded(1, 8));
        return text;
    default:
        return text.insert(rng.bounded(text.size() + 1), noise.mid(rng.bounded(noise.size()), 3));
    }
}

} // namespace

class TestApiBodyReaders : public QObject
{
    Q_OBJECT

private:
    /// Runs every reader on one body; readers that can fail must fail with a message of their own.
    static void readAll(const QJsonValue &body)
    {
        using namespace ApiBodyReaders;
        // QVERIFY returns from this lambda only, so the remaining readers still run after a
        // failure. Callers see it through QTest::currentTestFailed().
        const auto check = [](const auto &result) {
            QVERIFY(result.ok()
                || (result.error().kind == ApiError::Kind::ApiException && !result.error().message.isEmpty()));
        };
        check(asJsonMap(body));
        check(asJsonList(body, { "recordings", "results", "data" }));
        check(versionObject(body));
        check(faces(body));
        // From here on the results are dropped: these calls are only required to come back for
        // whatever body they get.
        statsCameras(body);
        manualEventId(body);
        streamNames(body);
        modelNames(body);
        trainImages(body);
        bodyText(body);
        FrigateApiClient::extractServerMessage(body, QStringLiteral("fallback"));
    }

private Q_SLOTS:
    void readsTheShapesServersSend_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("expected"); // JSON, or "!" + the failure's message

        const auto text = [](const char *t) {
            return QJsonValue(QString::fromUtf8(t));
        };
        QTest::newRow("map of nothing") << "map" << QJsonValue(QJsonValue::Undefined) << "!Empty response body";
        QTest::newRow("map of null") << "map" << QJsonValue() << "!Empty response body";
        QTest::newRow("map of JSON text") << "map" << text(R"({"a":1})") << R"({"a":1})";
        // The body is a string holding a JSON string that in turn holds the object, so it has to
        // be unwrapped twice.
        QTest::newRow("map of JSON text in a JSON string") << "map" << text("\"{\\\"a\\\":1}\"") << R"({"a":1})";
        QTest::newRow("map of plain text") << "map" << text("0.17.2") << "!Invalid JSON object response: 0.17.2";
        QTest::newRow("map of a list") << "map" << parse("[1]") << "!Unexpected response type: array";
        QTest::newRow("map of a number") << "map" << QJsonValue(3) << "!Unexpected response type: number";
        // "recordings" is the key the test passes in, and it wins over "events" although both hold
        // lists.
        QTest::newRow("list under a caller's key first")
            << "list" << parse(R"({"events":[2],"recordings":[1]})") << "[1]";
        // "items" holds a string and is passed over; of the three members with lists, "review"
        // comes before "data" and "results".
        QTest::newRow("list under the default keys in order")
            << "list" << parse(R"({"results":[3],"data":[2],"items":"x","review":[1]})") << "[1]";
        QTest::newRow("list of JSON text") << "list" << text("[1,2]") << "[1,2]";
        QTest::newRow("list of truncated text") << "list" << text("[1,") << "!Invalid JSON array response: [1,";
        QTest::newRow("list of an object without one")
            << "list" << parse(R"({"data":{}})") << "!Unexpected response type: object";
        QTest::newRow("version text") << "version" << text(" 0.17.2-abc1234\n") << R"({"version":"0.17.2-abc1234"})";
        QTest::newRow("version page") << "version" << text("<html>401</html>")
                                      << "!Invalid JSON object response: <html>401</html>";
        QTest::newRow("streams of an object, descending")
            << "streams" << parse(R"({"garage":{},"front_door":{}})") << R"(["front_door","garage"])";
        // A name is trimmed, an id stands in for a missing name as text, and a bare string counts
        // as a name. The object with only "x" and the empty string add nothing, and the result is
        // sorted.
        QTest::newRow("streams of named objects")
            << "streams" << parse(R"([{"name":"b"},{"name":"a"},{"stream":" c "},{"id":4},"d",{"x":1},""])")
            << R"(["4","a","b","c","d"])";
        // The key "streams" is itself taken as a name, next to the names inside its list, where
        // the repeated "cam" counts once.
        QTest::newRow("streams under a streams member")
            << "streams" << parse(R"({"streams":[{"name":"cam"},"cam"]})") << R"(["cam","streams"])";
        QTest::newRow("faces with a member that is no list")
            << "faces" << parse(R"({"bob":["bob-1.webp"],"count":3})") << R"({"bob":["bob-1.webp"],"count":[]})";
        // Unlike the decoded object in the row above, where "count" became an empty list, text
        // input drops it. The number 7 inside a list is kept as "7".
        QTest::newRow("faces as text leave such members out")
            << "faces" << text(R"({"bob":["b.webp",7],"count":3})") << R"({"bob":["b.webp","7"]})";
        QTest::newRow("faces of a list") << "faces" << parse("[]") << "!Unexpected response type: array";
        QTest::newRow("event id as a number") << "eventId" << parse(R"({"id":42})") << R"("42")";
        QTest::newRow("event id of a blank event_id")
            << "eventId" << parse(R"({"event_id":" ","id":"e1"})") << R"("e1")";
    }

    void readsTheShapesServersSend()
    {
        QFETCH(QString, reader);
        QFETCH(QJsonValue, body);
        QFETCH(QString, expected);
        using namespace ApiBodyReaders;
        // Both stay empty when a row names a reader that the chain below does not know, which the
        // final check reports as "no reader".
        std::optional<QJsonValue> value;
        std::optional<ApiError> error;
        const auto take = [&](const auto &result) {
            if (result)
                value = QJsonValue(*result);
            else
                error = result.error();
        };
        if (reader == QLatin1String("map")) {
            take(asJsonMap(body));
        } else if (reader == QLatin1String("list")) {
            take(asJsonList(body, { "recordings" }));
        } else if (reader == QLatin1String("version")) {
            take(versionObject(body));
        } else if (reader == QLatin1String("streams")) {
            value = QJsonArray::fromStringList(streamNames(body));
        } else if (reader == QLatin1String("eventId")) {
            value = manualEventId(body);
        } else if (reader == QLatin1String("faces")) {
            // The result is a map of string lists, so it is rebuilt as a JSON object to be
            // comparable with the expected text.
            const auto result = faces(body);
            if (result) {
                QJsonObject o;
                for (auto it = result->cbegin(); it != result->cend(); ++it)
                    o.insert(it.key(), QJsonArray::fromStringList(it.value()));
                value = o;
            } else {
                error = result.error();
            }
        }
        // No JSON text begins with "!", so the marker cannot be confused with an expected value.
        if (expected.startsWith(QLatin1Char('!'))) {
            QVERIFY(error);
            QCOMPARE(failureOf(*error), expected.mid(1));
        } else {
            QVERIFY2(value, error ? qPrintable(error->toString()) : "no reader");
            // Comparing parsed values makes spacing and member order in the row irrelevant, while
            // list order still counts.
            QCOMPARE(*value, parse(expected));
        }
    }

    void survivesMangledAnswers()
    {
        // The corpus: the fake server's own answers, as the client's connection decodes them.
        FakeFrigateServer fake;
        QVERIFY(fake.listen());
        auto api = FrigateApiClient::create([&] {
            FrigateServerConfig c;
            c.httpBase = fake.baseUrl().toString();
            return c;
        }());
        const QStringList paths = { "/api/config",
            "/api/stats",
            "/api/version",
            "/api/events",
            "/api/review",
            "/api/faces",
            "/api/go2rtc/streams",
            "/api/classification/bird/dataset",
            "/api/classification/attributes",
            "/api/logs/frigate",
            "/api/exports",
            "/api/recordings/storage",
            "/api/front_door/ptz/info",
            "/api/events/none" };
        QList<QByteArray> corpus;
        for (const QString &path : paths) {
            HttpRequest request;
            request.path = path;
            // waitFor() runs an event loop until the coroutine finishes, so the requests go out
            // one after another.
            const auto response = QCoro::waitFor(api->send(request, FrigateApiClient::Login::None));
            QVERIFY2(response && !response->raw.isEmpty(), qPrintable(path));
            // The raw bytes are kept for mangling, while the decoded form goes through the readers
            // undamaged first.
            corpus << response->raw;
            readAll(response->data);
        }
        // A window of 100 seconds that starts four hours ago. This request needs a query, so it
        // stands apart from the path loop.
        const qint64 afterFrom = QDateTime::currentSecsSinceEpoch() - 4 * 3600;
        HttpRequest recordings;
        recordings.path = QStringLiteral("/api/front_door/recordings");
        recordings.query = { { "after", QString::number(afterFrom) }, { "before", QString::number(afterFrom + 100) } };
        corpus << QCoro::waitFor(api->send(recordings, FrigateApiClient::Login::None))->raw;

        // The fixed seed repeats the same draws on every run, so a reported round can be reached
        // again with the same corpus.
        QRandomGenerator rng(20240621);
        for (int round = 0; round < 4000; ++round) {
            const QByteArray mangled = mutate(rng, corpus.at(rng.bounded(corpus.size())));
            // As an answer with a JSON content type (decoded, or text when it no longer parses) ...
            readAll(decodeBody(mangled, "application/json", HttpRequest::ResponseType::Json));
            // ... as one in plain text ...
            readAll(QJsonValue(QString::fromUtf8(mangled)));
            // ... and as any JSON value at all.
            readAll(randomValue(rng, 0));
            // Stops at the first bad round instead of flooding the log. The message shows the
            // mangled bytes; if the random value was to blame, the round number and the seed lead
            // back to it.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("round " + QString::number(round) + ": " + QString::fromUtf8(mangled.left(200))));
        }
    }
};

QTEST_GUILESS_MAIN(TestApiBodyReaders)
#include "tst_apibodyreaders.moc"
