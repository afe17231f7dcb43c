/*
 * Checks pure rules with fixed inputs: which picture addresses a review item offers and in what
 * order, what a filter sheet reports when it closes, and how pointer positions and start times
 * turn into hours, marks and bar heights. Larger tests are table driven, with rows giving input
 * and expected output to a slot that makes one call and compares. The filter and rail tests also
 * drive live objects and count their signals, so there the order of calls matters. Nothing is
 * fetched: the addresses are compared as text.
 */
#include "reviewfilterstate.h"
#include "reviewitem.h"
#include "reviewmotionchart.h"
#include "reviewthumbcandidates.h"
#include "reviewtimelinerail.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using Result = ReviewFilterState::Result;
// Lets QVariant carry a Result, which addColumn and QFETCH need for the filter table. It has to
// stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(Result)

namespace
{
const QString kBase = QStringLiteral("http://nvr.local:5000");

// Works on a copy of the fields and sets "_source" last, so the source argument wins over a
// "_source" already among the fields.
QJsonObject item(const QString &source, const QJsonObject &fields)
{
    QJsonObject out = fields;
    out.insert(QStringLiteral("_source"), source);
    return out;
}

/// Epoch seconds of today's local `h:m:s`.
qreal localAt(int h, int m, int s)
{
    // Built in local time because the rail's marks are counted from local midnight: 01:30 today
    // must come out as 5400 whatever the machine's zone. Whole seconds of this size fit a qreal
    // exactly.
    return QDateTime(QDate::currentDate(), QTime(h, m, s)).toSecsSinceEpoch();
}
} // namespace

/// The rules behind the review list's covers, filter sheet, hour rail and motion chart.
class TestReviewThumbs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Order is part of each expectation, since the lists are compared element by element. An
    // address in the wrong place fails just like a missing one.
    void candidates_data()
    {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("expected");

        // Joins by plain concatenation, so the base given here must have no trailing slash and
        // each path must begin with one.
        const auto behind = [](const QString &base, const QStringList &paths) {
            QStringList out;
            for (const auto &p : paths)
                out << base + p;
            return out;
        };
        // Recording snapshots are tried at the start time, then 0.2 s and 0.5 s later: 123.456,
        // 123.656, 123.956. The whole second, 123, comes last.
        QTest::newRow("event: its own pictures, then the recording and the latest frame")
            << item("events", { { "id", "abc" }, { "camera", "door" }, { "start_time", 123.456 } }) << kBase
            << behind(kBase,
                   { "/api/events/abc/thumbnail.jpg",
                       "/api/events/abc/thumbnail.jpeg",
                       "/api/events/abc/thumbnail.webp",
                       "/api/events/abc/snapshot.jpg",
                       "/api/door/recordings/123.456/snapshot.jpg",
                       "/api/door/recordings/123.656/snapshot.jpg",
                       "/api/door/recordings/123.956/snapshot.jpg",
                       "/api/door/recordings/123/snapshot.jpg",
                       "/api/door/latest.jpg",
                       "/api/door/latest.webp" });
        // A motion item gets no event pictures even though it has an id. Spaces around the camera
        // name are dropped, and the base's trailing slash must not double up. 100.0 and 100 are
        // the same moment but different addresses, so both stay in the list.
        QTest::newRow("whole-number start; base with a trailing slash; start when no start_time")
            << item("motion", { { "id", " m1 " }, { "camera", " yard " }, { "start", 100 } }) << kBase + "/"
            << behind(kBase,
                   { "/api/yard/recordings/100.0/snapshot.jpg",
                       "/api/yard/recordings/100.2/snapshot.jpg",
                       "/api/yard/recordings/100.5/snapshot.jpg",
                       "/api/yard/recordings/100/snapshot.jpg",
                       "/api/yard/latest.jpg",
                       "/api/yard/latest.webp" });
        // 12.7 + 0.2 in double precision is 12.899999999999999, not 12.9. The address shows that
        // sum unrounded, so formatting with a fixed number of decimals would fail here.
        QTest::newRow("sum printed with every digit it needs")
            << item("motion", { { "camera", "gate" }, { "start_time", 12.7 } }) << kBase
            << behind(kBase,
                   { "/api/gate/recordings/12.7/snapshot.jpg",
                       "/api/gate/recordings/12.899999999999999/snapshot.jpg",
                       "/api/gate/recordings/13.2/snapshot.jpg",
                       "/api/gate/recordings/12/snapshot.jpg",
                       "/api/gate/latest.jpg",
                       "/api/gate/latest.webp" });
        // The .webp thumb path comes first, followed by the same name as .jpg and .png, then six
        // addresses built from the id. Of the remaining path keys, "notes.txt" is no picture, 42
        // is no string and "path" is blank, so all three are skipped. The full https address is
        // kept as it is, upper-case extension included. The camera adds no latest frame for this
        // source, and the unreadable start time adds no recording.
        QTest::newRow("review: thumbs, then path keys of the item and its data, once each")
            << item("review",
                   { { "id", "r9" },
                       { "camera", "door" },
                       { "start_time", "not a number" },
                       { "thumb_path", "/clips/review/thumb-door-r9.webp" },
                       { "thumbnail", "https://cdn.example/Pic.JPG" },
                       { "snapshot", "notes.txt" },
                       { "image", 42 },
                       { "path", "  " },
                       { "data", QJsonObject { { "snapshot_path", "/media/frigate/snapshots/x.png" } } } })
            << kBase
            << QStringList { kBase + "/clips/review/thumb-door-r9.webp",
                   kBase + "/clips/review/thumb-door-r9.jpg",
                   kBase + "/clips/review/thumb-door-r9.png",
                   kBase + "/api/review/r9/thumbnail",
                   kBase + "/api/review/r9/thumb",
                   kBase + "/api/review/r9/thumbnail.jpg",
                   kBase + "/api/review/r9/thumb.jpg",
                   kBase + "/api/review/r9/thumbnail.webp",
                   kBase + "/api/review/r9/thumb.webp",
                   "https://cdn.example/Pic.JPG",
                   kBase + "/media/frigate/snapshots/x.png" };
        // Left raw, the slash in the id would split the path and the # in the camera name would
        // start a fragment. They become %2F and %23, and spaces become %20. The whole start, 5, is
        // printed as 5.0 before the sums 5.2 and 5.5.
        QTest::newRow("names are percent-encoded into the paths")
            << item("events", { { "id", "a/b c" }, { "camera", "front door#2" }, { "start_time", 5 } }) << kBase
            << behind(kBase,
                   { "/api/events/a%2Fb%20c/thumbnail.jpg",
                       "/api/events/a%2Fb%20c/thumbnail.jpeg",
                       "/api/events/a%2Fb%20c/thumbnail.webp",
                       "/api/events/a%2Fb%20c/snapshot.jpg",
                       "/api/front%20door%232/recordings/5.0/snapshot.jpg",
                       "/api/front%20door%232/recordings/5.2/snapshot.jpg",
                       "/api/front%20door%232/recordings/5.5/snapshot.jpg",
                       "/api/front%20door%232/recordings/5/snapshot.jpg",
                       "/api/front%20door%232/latest.jpg",
                       "/api/front%20door%232/latest.webp" });
        // The three sums are one number there: one snapshot time, then the integer one.
        QTest::newRow("a start far beyond any date")
            << item("motion", { { "camera", "gate" }, { "start_time", 1e20 } }) << kBase
            << behind(kBase,
                   { "/api/gate/recordings/100000000000000000000.0/snapshot.jpg",
                       "/api/gate/recordings/100000000000000000000/snapshot.jpg",
                       "/api/gate/latest.jpg",
                       "/api/gate/latest.webp" });
        // A start time alone gives no recording address, because that path also needs a camera.
        QTest::newRow("no id, no camera, no paths: nothing")
            << item("review", { { "start_time", 5 } }) << kBase << QStringList();
        QTest::newRow("an events item ignores path keys")
            << item("events", { { "thumb_path", "/clips/x.jpg" } }) << kBase << QStringList();
    }
    // Runs each row along two routes, straight from the JSON and through the reduced item, and
    // both must give the same list. A field that the addresses need but the reduced item loses
    // shows up in the second comparison.
    void candidates()
    {
        QFETCH(QJsonObject, item);
        QFETCH(QString, base);
        QFETCH(QStringList, expected);
        const QStringList got = ReviewThumbCandidates::forItem(item, base);
        QCOMPARE(got, expected);
        // The list keeps only the item's facts; its tiles get the same addresses from them.
        const ReviewSource source = ReviewThumbCandidates::sourceOf(item);
        QCOMPARE(
            ReviewThumbCandidates::build(ReviewThumbCandidates::partsOf(ReviewItem::from(item, source)), source, base),
            expected);
        // Skips past the "://" of the scheme, then looks for a doubled slash in the rest, the mark
        // of a bad join between base and path. The failing address is printed.
        for (const auto &url : got)
            QVERIFY2(!url.mid(url.indexOf("://") + 3).contains("//"), qPrintable(url));
    }

    // Base and path meet with exactly one slash, whichever side brought it, and a path inside the
    // base is kept. A path that is already a full address replaces the base.
    void absUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("slash on both sides") << "http://h/"
                                             << "/a.jpg"
                                             << "http://h/a.jpg";
        QTest::newRow("slash on neither") << "http://h"
                                          << "a.jpg"
                                          << "http://h/a.jpg";
        QTest::newRow("base with a path") << "http://h/nvr/"
                                          << "api/x"
                                          << "http://h/nvr/api/x";
        QTest::newRow("full address kept") << "http://h"
                                           << "http://other/a.jpg"
                                           << "http://other/a.jpg";
    }
    void absUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(ReviewThumbCandidates::absUrl(base, path), expected);
    }

    // Each step is a small command split at colons: "cam:door:0" switches door off, "type:3" picks
    // type 3. A Result lists cameras, labels, type and the reset flag, in that order. An empty
    // camera list means no camera filter.
    void filterSequences_data()
    {
        QTest::addColumn<QStringList>("selectedCameras");
        QTest::addColumn<QStringList>("selectedLabels");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Result>("expected");

        const QStringList none;
        QTest::newRow("untouched: no filter") << none << none << QStringList { "apply" } << Result { {}, {}, 2, false };
        // Turning the All Cameras switch off without touching a camera leaves each one selected,
        // so the result names all three instead of being empty.
        QTest::newRow("All Cameras off, then Apply: every camera")
            << none << none << QStringList { "allCams:0", "apply" }
            << Result { { "door", "yard", "porch" }, {}, 2, false };
        // With the last single camera off, the list is empty again, which means no filter and not
        // "show nothing".
        QTest::newRow("every camera switched off: no filter")
            << none << none << QStringList { "allCams:0", "cam:door:0", "cam:yard:0", "cam:porch:0", "apply" }
            << Result { {}, {}, 2, false };
        // The earlier choice of yard and door does not survive the All Cameras switch going on and
        // off: porch is selected too.
        QTest::newRow("All Cameras on again after single changes")
            << QStringList { "yard" } << none << QStringList { "cam:door:1", "allCams:1", "allCams:0", "apply" }
            << Result { { "door", "yard", "porch" }, {}, 2, false };
        // Labels already chosen stay and the new one joins them: car, then person. The type moves
        // from the starting 2 to 3.
        QTest::newRow("starts from the list's filters")
            << QStringList { "yard" } << QStringList { "car" } << QStringList { "label:person:1", "type:3", "done" }
            << Result { { "yard" }, { "car", "person" }, 3, false };
        // Reset discards the type picked one step earlier: the result has type 0, neither the
        // chosen 1 nor the starting 2.
        QTest::newRow("Reset whatever the switches show")
            << QStringList { "yard" } << QStringList { "car" } << QStringList { "allCams:0", "type:1", "reset" }
            << Result { {}, {}, 0, true };
    }
    void filterSequences()
    {
        QFETCH(QStringList, selectedCameras);
        QFETCH(QStringList, selectedLabels);
        QFETCH(QStringList, steps);
        QFETCH(Result, expected);

        ReviewFilterState state;
        // Connected before the steps run, since a spy records only what is emitted after its
        // creation.
        QSignalSpy finished(&state, &ReviewFilterState::finished);
        state.start({ "door", "yard", "porch" }, selectedCameras, { "car", "person", "tree" }, selectedLabels, 2);
        // Any word not matched by the four branches ends the sheet, so "apply" and "done" behave
        // alike and only "reset" passes true. A misspelt step would therefore count as an apply.
        for (const QString &step : steps) {
            const QStringList p = step.split(':');
            if (p[0] == "allCams")
                state.setAllCamerasOn(p[1] == "1");
            else if (p[0] == "cam")
                state.setCamera(p[1], p[2] == "1");
            else if (p[0] == "label")
                state.setLabel(p[1], p[2] == "1");
            else if (p[0] == "type")
                state.setType(p[1].toInt());
            else
                state.finish(p[0] == "reset");
        }
        // Must pass before first() is called, because the list of recorded signals may be empty.
        // It also catches a sheet that reports twice.
        QCOMPARE(finished.count(), 1);
        const auto args = finished.first();
        const Result got { args[0].toStringList(), args[1].toStringList(), args[2].toInt(), args[3].toBool() };
        QCOMPARE(got.cameras, expected.cameras);
        QCOMPARE(got.labels, expected.labels);
        QCOMPARE(got.type, expected.type);
        QCOMPARE(got.reset, expected.reset);
    }

    // The answer follows the fixed order, not the order of the labels given: car comes before
    // person in the input but after it in the result. "tree" and "Dog" are not picked up. The
    // second start on the same object must replace the earlier labels.
    void quickLabelsAreTheFixedOnesPresent()
    {
        ReviewFilterState state;
        state.start({}, {}, { "tree", "car", "person", "Dog", "motion" }, {}, 0);
        QCOMPARE(state.quickLabels(), (QStringList { "person", "car", "motion" }));
        state.start({}, {}, { "tree", "Dog" }, {}, 0);
        QVERIFY(state.quickLabels().isEmpty());
    }

    // Marks are seconds since local midnight in ascending order, though the later item comes first
    // here. 01:30 gives 5400 and 13:00:05 gives 46805. "start" serves when "start_time" is absent;
    // a text time, a number beyond any date and an empty item give no mark.
    void railPoints()
    {
        const QList<QJsonObject> items { { { "start_time", localAt(13, 0, 5) } },
            { { "start", localAt(1, 30, 0) } },
            { { "start_time", "07:00" } },
            { { "start_time", 1e300 } },
            {} };
        const auto starts = ReviewTimelineRail::startTimesOf(items);
        QCOMPARE(ReviewTimelineRail::pointsFrom(starts), (QList<int> { 5400, 13 * 3600 + 5 }));
    }

    // The rail is 480 px high, so an hour is 20 px: 120 is the first pixel of hour 6, while 119.9
    // / 20 = 5.995 is still 5. The bottom edge would come out as 24 and is held at 23.
    void hourFromY_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("hour");
        QTest::newRow("top") << 0.0 << 0;
        QTest::newRow("bottom") << 480.0 << 23;
        QTest::newRow("below the rail") << 900.0 << 23;
        QTest::newRow("above the rail") << -5.0 << 0;
        QTest::newRow("just inside 6 a.m.") << 120.0 << 6;
        QTest::newRow("just before 6 a.m.") << 119.9 << 5;
    }
    void hourFromY()
    {
        QFETCH(double, y);
        QFETCH(int, hour);
        QCOMPARE(ReviewTimelineRail::hourFromY(y, 480), hour);
    }

    void hourFromNearestPoint_data()
    {
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("hour");
        // 480 px for 24 h: 20 px an hour. A mark at 05:50 sits at y = 116.67.
        const QList<int> one { 5 * 3600 + 50 * 60 };
        // 126.67 / 20 is 6.33, so the pointer itself is in hour 6. The mark at 05:50 is near
        // enough to pull the answer back to 5.
        QTest::newRow("10 px below the mark, inside the next hour") << one << 126.67 << 5;
        QTest::newRow("20 px below the mark: the hour under the pointer") << one << 136.67 << 6;
        // The mark at 01:30 sits at y = 30 and the pointer at 44, so the distance is just 14.
        // Without the snap the answer would be 2.
        QTest::newRow("exactly 14 px still snaps") << QList<int> { 5400 } << 44.0 << 1;
        QTest::newRow("no marks") << QList<int> {} << 479.0 << 23;
        // Marks at 01:30 (y 30) and 02:30 (y 50), the pointer halfway.
        QTest::newRow("equal distance: the earlier mark") << QList<int> { 5400, 9000 } << 40.0 << 1;
    }
    void hourFromNearestPoint()
    {
        QFETCH(QList<int>, points);
        QFETCH(double, y);
        QFETCH(int, hour);
        QCOMPARE(ReviewTimelineRail::hourFromNearestPoint(points, y, 480), hour);
    }

    void railRedrawsWhenAnyMarkMoves()
    {
        ReviewTimelineRail rail;
        QSignalSpy changed(&rail, &ReviewTimelineRail::pointsChanged);
        rail.setStartTimes({ localAt(1, 0, 0), localAt(5, 0, 0), localAt(9, 0, 0) });
        QCOMPARE(changed.count(), 1);
        // Same count, same first and last: only the middle mark moved.
        rail.setStartTimes({ localAt(1, 0, 0), localAt(6, 0, 0), localAt(9, 0, 0) });
        QCOMPARE(changed.count(), 2);
        // The same times again: an unchanged list must not emit, or each refresh would cause a
        // needless redraw.
        rail.setStartTimes({ localAt(1, 0, 0), localAt(6, 0, 0), localAt(9, 0, 0) });
        QCOMPARE(changed.count(), 2);
    }

    // Bars scale to the busiest hour, which gets the full 60: with a maximum of 10, a count of 5
    // gives 30. An hour with no count still gets 4 % of the height, 2.4.
    void barHeights()
    {
        QList<int> counts(24, 0);
        counts[3] = 5;
        counts[4] = 10;
        QCOMPARE(ReviewMotionChart::barHeight(counts, 3), 30.0);
        QCOMPARE(ReviewMotionChart::barHeight(counts, 4), 60.0);
        QCOMPARE(ReviewMotionChart::barHeight(counts, 5), 0.04 * 60);
        // No counts at all, or fewer than 24: faint stubs, never zero.
        QCOMPARE(ReviewMotionChart::barHeight({}, 0), 0.04 * 60);
        QCOMPARE(ReviewMotionChart::barHeight({ 1000, 1 }, 1), 0.04 * 60);
        // Index 23 lies beyond a list of two, so this also checks that a short list is not read
        // past its end.
        QCOMPARE(ReviewMotionChart::barHeight({ 1000, 1 }, 23), 0.04 * 60);
    }

    // Hours run left to right across the width: 240 of 480 is half of 24, so 12. Positions outside
    // the chart are held to 0 and 23. A width of zero gives hour 0 instead of a division by zero.
    void hourFromDx_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("w");
        QTest::addColumn<int>("hour");
        QTest::newRow("left edge") << 0.0 << 480.0 << 0;
        QTest::newRow("right edge") << 480.0 << 480.0 << 23;
        QTest::newRow("past the right edge") << 999.0 << 480.0 << 23;
        QTest::newRow("left of the chart") << -10.0 << 480.0 << 0;
        QTest::newRow("middle") << 240.0 << 480.0 << 12;
        QTest::newRow("no width") << 50.0 << 0.0 << 0;
    }
    void hourFromDx()
    {
        QFETCH(double, x);
        QFETCH(double, w);
        QFETCH(int, hour);
        QCOMPARE(ReviewMotionChart::hourFromDx(x, w), hour);
    }
};

// Qt Test runs the private slots, and a slot ending in _data fills the table for the slot of the
// same name, so the two must be renamed together. The .moc include has to follow the class because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestReviewThumbs)
#include "tst_reviewthumbs.moc"
