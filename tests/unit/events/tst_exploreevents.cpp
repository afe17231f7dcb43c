/*
 * Feeds small JSON events to the ExploreEvents functions and compares what comes back, with no
 * server or window involved. The same loose input is tried against the single-field readers first,
 * then against the functions that build on them: the query and filters, the shown list and the
 * cover addresses. Expected values are mostly written out as literals, while day limits are
 * computed from local midnight so that they hold in the time zone of the machine. The tests share
 * no state and can run in whatever order is chosen.
 */
#include "exploreevents.h"

#include <QJsonDocument>
#include <QtTest>

using namespace ExploreEvents;

namespace
{
// A text that does not parse, or whose root is not an object, gives an empty object. A typo in a
// row therefore looks like an event without fields, not like a parse error.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
} // namespace

/// The explorer's reading of server events, its query and filters and cover addresses.
class TestExploreEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The chip shows the largest whole unit and cuts off the rest: 3725 s is 1 h 2 min 5 s and
    // reads "1h", and 7140 s is 119 min and still reads "1h".
    void durations_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("chip");
        QTest::newRow("hours") << QByteArray(R"({"duration": 3725})") << "1h";
        QTest::newRow("minutes") << QByteArray(R"({"duration": 61.5})") << "1m";
        // Cut, not rounded: rounding would give 60 s and move the chip on to "1m".
        QTest::newRow("59.9 s") << QByteArray(R"({"duration": 59.9})") << "59s";
        QTest::newRow("119 min") << QByteArray(R"({"duration": 7140})") << "1h";
        QTest::newRow("text") << QByteArray(R"({"duration": "90"})") << "1m";
        // A null counts as missing, so the reader goes on to data.duration.
        QTest::newRow("in data") << QByteArray(R"({"duration": null, "data": {"duration": 5}})") << "5s";
        // Text that is no number does not end the search; the times give 130 - 100 = 30 s.
        QTest::newRow("bad text, from the times")
            << QByteArray(R"({"duration": "abc", "start_time": 100, "end_time": 130})") << "30s";
        // A negative span counts as no duration, so no chip is shown.
        QTest::newRow("end before start") << QByteArray(R"({"start_time": 130, "end_time": 100})") << "";
        // 25.5 - 10 = 15.5 s, cut to 15.
        QTest::newRow("alternative keys") << QByteArray(R"({"start": 10, "end": 25.5})") << "15s";
        // Without an end there is no duration; the current time does not stand in for it.
        QTest::newRow("nothing") << QByteArray(R"({"start_time": 100})") << "";
    }
    void durations()
    {
        QFETCH(QByteArray, event);
        QFETCH(QString, chip);
        // The result is tested before it is dereferenced, and a missing duration is compared as an
        // empty string. That is why the rows without a duration expect "".
        const auto ms = durationMs(obj(event));
        QCOMPARE(ms ? durationText(*ms) : QString(), chip);
    }

    void readers()
    {
        // Start: a number under start_time, else under start; a text is no time.
        QCOMPARE(startTime(obj(R"({"start_time": 100.0004})"))->toMSecsSinceEpoch(), 100000);
        // A null start_time does not hide start. Seconds become milliseconds: 7 gives 7000.
        QCOMPARE(startTime(obj(R"({"start_time": null, "start": 7})"))->toMSecsSinceEpoch(), 7000);
        QVERIFY(!startTime(obj(R"({"start_time": "100"})")));
        // Score: number or numeric text, falling back to data.score.
        QCOMPARE(*score(obj(R"({"score": "0.5"})")), 0.5);
        QCOMPARE(*score(obj(R"({"data": {"score": 0.87}})")), 0.87);
        // Unreadable text gives no score, which callers can tell apart from a score of 0.
        QVERIFY(!score(obj(R"({"score": "high"})")));
        // Sub label: trimmed, blank falls back to data; a [name, score] pair gives the name.
        QCOMPARE(subLabel(obj(R"({"sub_label": "  ", "data": {"sub_label": " Bob "}})")), "Bob");
        QCOMPARE(subLabel(obj(R"({"sub_label": ["Ann", 0.9]})")), "Ann");
        // A number is not turned into the text "5".
        QCOMPARE(subLabel(obj(R"({"sub_label": 5})")), "");
        // Ids, cameras and labels of other types read as empty.
        QCOMPARE(id(obj(R"({"id": 5})")), "");
        QCOMPARE(camera(obj(R"({"camera": " yard "})")), "yard");
    }

    // The rows fix an order of precedence: has_clip decides if it holds a value, then hasClip, and
    // a clip path counts when neither flag is there.
    void clipFlag_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("clip");
        // An explicit 0 wins over the path beside it.
        QTest::newRow("0 with a path") << QByteArray(R"({"has_clip": 0, "clip_path": "x"})") << false;
        QTest::newRow("only a path") << QByteArray(R"({"clip_path": "x"})") << true;
        QTest::newRow("null path") << QByteArray(R"({"clip_path": null})") << false;
        // The null is skipped in favour of the second spelling, and the text is compared without
        // regard to case.
        QTest::newRow("hasClip") << QByteArray(R"({"has_clip": null, "hasClip": "TRUE"})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"has_clip": "1"})") << true;
        // Text is not true merely for being non-empty; "1" and "true" are accepted here, "yes" is
        // not.
        QTest::newRow("text yes") << QByteArray(R"({"has_clip": "yes"})") << false;
        QTest::newRow("number 2") << QByteArray(R"({"has_clip": 2})") << true;
        QTest::newRow("object") << QByteArray(R"({"has_clip": {}})") << false;
    }
    void clipFlag()
    {
        QFETCH(QByteArray, event);
        QFETCH(bool, clip);
        QCOMPARE(hasClip(obj(event)), clip);
    }

    void queryAndFilters()
    {
        Filters f;
        // The whole list is compared, so a default filter must add nothing besides the limit.
        QCOMPARE(query(f), (QList<QPair<QString, QString>> { { "limit", "1200" } }));
        f.cameras = { "front" };
        f.label = " dog ";
        const auto one = query(f);
        QVERIFY(one.contains(QPair<QString, QString>("camera", "front")));
        QVERIFY(one.contains(QPair<QString, QString>("label", "dog")));
        // A single camera goes into the query, but with two the key is left out altogether. The
        // reply then holds other cameras too, and passes() has to drop them.
        f.cameras = { "front", "yard" };
        for (const auto &[key, value] : query(f))
            QVERIFY2(key != "camera", qPrintable(value));

        // The day runs from local midnight to the next one.
        f = {};
        // The upper limit comes from the next date's own midnight instead of adding 86400 s, which
        // would be an hour off on a day when the clocks change.
        f.day = QDate(2026, 3, 7);
        const auto day = query(f);
        QVERIFY(day.contains(
            QPair<QString, QString>("after", QString::number(QDate(2026, 3, 7).startOfDay().toSecsSinceEpoch()))));
        QVERIFY(day.contains(
            QPair<QString, QString>("before", QString::number(QDate(2026, 3, 8).startOfDay().toSecsSinceEpoch()))));
        QCOMPARE(dayText(f.day), "03/07");

        // Label case counts; two cameras narrow on the client.
        Filters dog;
        dog.label = "dog";
        QVERIFY(passes(dog, obj(R"({"label": "dog"})")));
        QVERIFY(!passes(dog, obj(R"({"label": "Dog"})")));
        Filters two;
        two.cameras = { "front", "yard" };
        // The camera name is trimmed before it is looked up among the chosen ones.
        QVERIFY(passes(two, obj(R"({"camera": " yard"})")));
        QVERIFY(!passes(two, obj(R"({"camera": "garage"})")));

        // With a day: a text start_time is dropped, a numeric start on that day is kept.
        Filters onDay;
        onDay.day = QDate(2026, 3, 7);
        // Noon lies well away from both ends of the day, and adding 86400 s to it lands on the
        // following date.
        const double noon = QDate(2026, 3, 7).startOfDay().addSecs(12 * 3600).toSecsSinceEpoch();
        QVERIFY(!passes(onDay, QJsonObject { { "start_time", QString::number(noon) } }));
        QVERIFY(passes(onDay, QJsonObject { { "start", noon } }));
        QVERIFY(!passes(onDay, QJsonObject { { "start", noon + 86400 } }));
    }

    void shownEventsDeduplicateAndSort()
    {
        // The blank, missing and numeric ids all read as empty and are dropped, although their
        // times 99, 98 and 97 would put them first. " b " is trimmed before ids are compared, so
        // the later "b" is a duplicate and loses despite its newer start of 50. What remains is
        // sorted newest first: 30, 20, 10.
        const auto body = QJsonDocument::fromJson(R"([
            {"id": "a", "start_time": 10},
            {"id": " ", "start_time": 99},
            {"start_time": 98},
            {"id": 7, "start_time": 97},
            "not an object",
            {"id": " b ", "start_time": 30},
            {"id": "b", "start_time": 50},
            {"id": "c"},
            {"id": "d", "start_time": 20}
        ])")
                              .array();
        QStringList ids;
        for (const Shown &shown : shownEvents({}, body)) {
            QCOMPARE(shown.id, id(shown.event));
            ids << shown.id;
        }
        // Only the first "b" (start 30) survives; the event without a time comes last.
        QCOMPARE(ids, (QStringList { "b", "d", "a", "c" }));
        // A reply that is not an array, such as an error page or an error object, gives an empty
        // list.
        QVERIFY(shownEvents({}, QJsonValue(QStringLiteral("<html>"))).isEmpty());
        QVERIFY(shownEvents({}, QJsonObject { { "detail", "x" } }).isEmpty());
    }

    void coverCandidates_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QStringList>("urls");
        const QString b = "http://h:5000";
        // The comparison covers order as well: thumbnails come before snapshots. The start 100.9
        // is cut to 100 in the timestamp.
        QTest::newRow("five") << QByteArray(R"({"id": "e1", "camera": "yard", "start_time": 100.9})")
                              << QStringList { b + "/api/events/e1/thumbnail.jpg",
                                     b + "/api/events/e1/thumbnail.png",
                                     b + "/api/events/e1/thumbnail.webp",
                                     b + "/api/yard/snapshot.jpg?timestamp=100",
                                     b + "/api/yard/snapshot?timestamp=100" };
        // The snapshot addresses need a camera, the thumbnail addresses an id; a missing one
        // removes its own group and leaves the other.
        QTest::newRow("no camera") << QByteArray(R"({"id": "e1", "start_time": 100})")
                                   << QStringList { b + "/api/events/e1/thumbnail.jpg",
                                          b + "/api/events/e1/thumbnail.png",
                                          b + "/api/events/e1/thumbnail.webp" };
        QTest::newRow("no id") << QByteArray(R"({"camera": "yard", "start": 5})")
                               << QStringList { b + "/api/yard/snapshot.jpg?timestamp=5",
                                      b + "/api/yard/snapshot?timestamp=5" };
        QTest::newRow("neither") << QByteArray(R"({"label": "person"})") << QStringList {};
        // A text start is no time, so the camera alone yields no snapshot address.
        QTest::newRow("text start") << QByteArray(R"({"camera": "yard", "start_time": "5"})") << QStringList {};
        // Server text stays inside its own path segment.
        QTest::newRow("encoded") << QByteArray(R"({"id": "a/../b?x", "camera": "back yard", "start_time": 1})")
                                 << QStringList { b + "/api/events/a%2F..%2Fb%3Fx/thumbnail.jpg",
                                        b + "/api/events/a%2F..%2Fb%3Fx/thumbnail.png",
                                        b + "/api/events/a%2F..%2Fb%3Fx/thumbnail.webp",
                                        b + "/api/back%20yard/snapshot.jpg?timestamp=1",
                                        b + "/api/back%20yard/snapshot?timestamp=1" };
        // Percent-encoding leaves dots as they are, and a ".." segment would climb out of the
        // events path, so such an id gives no address.
        QTest::newRow("dot dot id") << QByteArray(R"({"id": ".."})") << QStringList {};
        // An encoded "/" is "%2F": the time must not be put in place of its "%2".
        QTest::newRow("slash in camera") << QByteArray(R"({"camera": "a/b", "start_time": 7})")
                                         << QStringList { b + "/api/a%2Fb/snapshot.jpg?timestamp=7",
                                                b + "/api/a%2Fb/snapshot?timestamp=7" };
    }
    void coverCandidates()
    {
        QFETCH(QByteArray, event);
        QFETCH(QStringList, urls);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function inside the class.
        QCOMPARE(ExploreEvents::coverCandidates("http://h:5000", obj(event)), urls);
        // A base ending in "/" gives the same addresses.
        QCOMPARE(ExploreEvents::coverCandidates("http://h:5000/", obj(event)), urls);
    }

    void enabledCamerasOfConfig()
    {
        // A camera is left out when enabled is the boolean false; a missing value or the text "no"
        // keeps it. Names are trimmed, and an empty name is dropped.
        const auto config = obj(R"({"cameras": {"b": {}, " a ": {"enabled": true}, "off": {"enabled": false},
                                   "odd": {"enabled": "no"}, "": {}}})");
        QCOMPARE(enabledCameras(config), (QStringList { "a", "b", "odd" }));
        QVERIFY(enabledCameras(obj(R"({"cameras": []})")).isEmpty());
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExploreEvents)
#include "tst_exploreevents.moc"
