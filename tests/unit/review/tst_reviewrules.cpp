#include "revieweventspagestate.h"
#include "reviewitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace
{
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
QJsonValue val(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}
QStringList ids(const QList<ReviewItem> &items)
{
    QStringList out;
    for (const auto &i : items)
        out << i.id;
    return out;
}
/// Noon of 2026-03-29, local, in epoch seconds: inside that day's range.
double noonOf(const QDate &day, int hour = 12)
{
    return static_cast<double>(QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch());
}
} // namespace

/// The review list's pure rules: readers, range, queries, merges, tabs and time texts.
class TestReviewRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The range tests are about Berlin's clock changes.
        QCOMPARE(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
    }

    void textOfAnyValue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("trimmed text") << R"(" abc ")"
                                      << "abc";
        QTest::newRow("whole number") << "42"
                                      << "42";
        QTest::newRow("fraction") << "1718987128.947436"
                                  << "1718987128.947436";
        QTest::newRow("bool") << "true"
                              << "true";
        QTest::newRow("null") << "null"
                              << "";
        QTest::newRow("list") << R"(["a"])"
                              << R"(["a"])";
    }
    void textOfAnyValue()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(ReviewRules::textOf(val(json.toUtf8().constData())), text);
    }

    void startIsANumberOnly_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("start"); // -1: absent
        QTest::newRow("start_time") << R"({"start_time": 100.25, "start": 5})" << 100.25;
        QTest::newRow("start when start_time is text") << R"({"start_time": "100", "start": 5})" << 5.0;
        QTest::newRow("text only") << R"({"start_time": "100"})" << -1.0;
        QTest::newRow("null") << R"({"start_time": null})" << -1.0;
        QTest::newRow("missing") << R"({})" << -1.0;
    }
    void startIsANumberOnly()
    {
        QFETCH(QString, json);
        QFETCH(double, start);
        const auto read = ReviewRules::startOf(obj(json.toUtf8().constData()));
        QCOMPARE(read.has_value(), start >= 0);
        if (read)
            QCOMPARE(*read, start);
    }

    void reviewTypeInference_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("type");
        QTest::newRow("alert") << R"({"severity": "alert"})" << int(ReviewType::Alerts);
        QTest::newRow("detection") << R"({"severity": "Detection"})" << int(ReviewType::Detections);
        QTest::newRow("type when no severity") << R"({"type": "motion"})" << int(ReviewType::Motion);
        QTest::newRow("severity wins over type")
            << R"({"severity": "detection", "type": "alert"})" << int(ReviewType::Detections);
        QTest::newRow("data severity") << R"({"data": {"severity": "alert"}})" << int(ReviewType::Alerts);
        QTest::newRow("data not an object") << R"({"data": "alert"})" << int(ReviewType::Events);
        QTest::newRow("nothing") << R"({"severity": "other"})" << int(ReviewType::Events);
    }
    void reviewTypeInference()
    {
        QFETCH(QString, json);
        QFETCH(int, type);
        QCOMPARE(int(ReviewRules::inferReviewType(obj(json.toUtf8().constData()))), type);
    }

    void reviewedRule_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("reviewed");
        QTest::newRow("has_been_reviewed") << R"({"has_been_reviewed": true})" << true;
        QTest::newRow("has_been_reviewed false wins") << R"({"has_been_reviewed": false, "reviewed": true})" << false;
        QTest::newRow("reviewed bool") << R"({"has_been_reviewed": 1, "reviewed": true})" << true;
        QTest::newRow("time number") << R"({"reviewed_at": 17})" << true;
        QTest::newRow("time zero") << R"({"reviewed_time": 0})" << false;
        QTest::newRow("time text") << R"({"review_time": " 2026 "})" << true;
        QTest::newRow("blank text") << R"({"reviewed_at": "  ", "data": {"reviewed": true}})" << false;
        QTest::newRow("data decides") << R"({"data": {"reviewed": true}})" << true;
        QTest::newRow("other kind, data decides") << R"({"reviewed_at": [], "data": {"reviewed": true}})" << true;
        QTest::newRow("nothing") << R"({"data": "x"})" << false;
    }
    void reviewedRule()
    {
        QFETCH(QString, json);
        QFETCH(bool, reviewed);
        const QJsonObject o = obj(json.toUtf8().constData());
        QCOMPARE(ReviewRules::isReviewed(o, ReviewSource::Review), reviewed);
        QVERIFY(!ReviewRules::isReviewed(o, ReviewSource::Events));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("event") << R"({"label": "person", "sub_label": " Bob ", "data": {"type": "object"}})"
                               << int(ReviewSource::Events) << QStringList { "Bob", "person" };
        // As the server sends them: "detections" holds the ids of the item's events.
        QTest::newRow("review lists")
            << R"({"data": {"objects": ["car", "person", "car"], "detections": ["1718-ab", 7], "type": "x"}})"
            << int(ReviewSource::Review) << QStringList { "car", "person" };
        QTest::newRow("objects as a string")
            << R"({"objects": "car", "label": ""})" << int(ReviewSource::Review) << QStringList {};
        QTest::newRow("data not an object")
            << R"({"label": "dog", "data": ["cat"]})" << int(ReviewSource::Review) << QStringList { "dog" };
        QTest::newRow("motion") << R"({})" << int(ReviewSource::Motion) << QStringList { "motion" };
    }
    void labels()
    {
        QFETCH(QString, json);
        QFETCH(int, source);
        QFETCH(QStringList, labels);
        QCOMPARE(ReviewRules::labelsOf(obj(json.toUtf8().constData()), ReviewSource(source)), labels);
    }

    void queries()
    {
        ReviewQuery q;
        q.day = QDate(2026, 7, 1);
        const QString after = QString::number(QDate(2026, 7, 1).startOfDay().toSecsSinceEpoch());
        const QString before = QString::number(QDate(2026, 7, 2).startOfDay().toSecsSinceEpoch());
        QCOMPARE(ReviewRules::eventsQuery(q, 160),
            (QueryPairs { { "limit", "160" }, { "after", after }, { "before", before } }));

        // Two cameras: no "camera" key on events; the review query sends each key once, joined.
        q.cameras = { "front", "yard" };
        q.labels = { "person" };
        QCOMPARE(ReviewRules::eventsQuery(q, 800),
            (QueryPairs { { "limit", "800" }, { "after", after }, { "before", before }, { "label", "person" } }));
        QCOMPARE(ReviewRules::reviewQuery(q, 160, true),
            (QueryPairs { { "limit", "160" },
                { "after", after },
                { "before", before },
                { "reviewed", "1" },
                { "cameras", "front,yard" },
                { "camera", "front,yard" },
                { "labels", "person" },
                { "label", "person" } }));

        // One camera, two labels: "camera" on events, no "label".
        q.cameras = { "front" };
        q.labels = { "person", "car" };
        QCOMPARE(ReviewRules::eventsQuery(q, 1),
            (QueryPairs { { "limit", "1" }, { "after", after }, { "before", before }, { "camera", "front" } }));
        QCOMPARE(ReviewRules::reviewQuery(q, 1, false),
            (QueryPairs { { "limit", "1" },
                { "after", after },
                { "before", before },
                { "reviewed", "0" },
                { "cameras", "front" },
                { "camera", "front" },
                { "labels", "person,car" },
                { "label", "person,car" } }));
        QCOMPARE(ReviewRules::motionQuery(q),
            (QueryPairs { { "after", after }, { "before", before }, { "require_motion", "true" } }));
    }

    void rangeOfClockChangeDays_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hours");
        QTest::newRow("spring forward") << QDate(2026, 3, 29) << 23;
        QTest::newRow("fall back") << QDate(2026, 10, 25) << 25;
        QTest::newRow("plain") << QDate(2026, 3, 28) << 24;
    }
    void rangeOfClockChangeDays()
    {
        QFETCH(QDate, day);
        QFETCH(int, hours);
        ReviewQuery q;
        q.day = day;
        const ReviewRange range = ReviewRules::rangeFor(q);
        QCOMPARE(range.start, day.startOfDay());
        QCOMPARE(range.endExclusive, day.addDays(1).startOfDay());
        QCOMPARE(range.before - range.after, qint64(hours) * 3600);
    }

    void dayStepsFollowTheCalendar()
    {
        ReviewEventsPageState state;
        state.setDay(QDate(2026, 3, 28));
        state.nextDay();
        QCOMPARE(state.day(), QDate(2026, 3, 29));
        state.nextDay();
        QCOMPARE(state.day(), QDate(2026, 3, 30));
        state.setDay(QDate(2026, 10, 26));
        state.prevDay();
        QCOMPARE(state.day(), QDate(2026, 10, 25));
        state.prevDay();
        QCOMPARE(state.day(), QDate(2026, 10, 24));
    }

    void timeWindow()
    {
        ReviewQuery q;
        q.day = QDate(2026, 7, 1);
        q.from = QTime(8, 30);
        q.to = QTime(23, 59);
        ReviewRange range = ReviewRules::rangeFor(q);
        QCOMPARE(range.start, QDateTime(q.day, QTime(8, 30)));
        QCOMPARE(range.endExclusive, QDate(2026, 7, 2).startOfDay());

        // An end not after the start asks for two seconds and matches nothing.
        q.to = QTime(8, 29);
        range = ReviewRules::rangeFor(q);
        QCOMPARE(range.before, range.after + 2);
        const ReviewItem inside = ReviewItem::from(QJsonObject { { "id", "a" }, { "start_time", double(range.after) } },
            ReviewSource::Events);
        QVERIFY(!ReviewRules::timeMatches(inside, range));

        // The sheet refuses such a window and keeps the day whole.
        ReviewEventsPageState state;
        QVERIFY(!state.setTimeWindow("10:00", "09:59").isEmpty());
        QVERIFY(!state.hasTimeWindow());
        QCOMPARE(state.rangeText(), QStringLiteral("00:00-23:59"));
        QVERIFY(state.setTimeWindow("08:30", "").isEmpty());
        QCOMPARE(state.rangeText(), QStringLiteral("08:30-23:59"));
    }

    void parsingBadBodies()
    {
        // Events: a list only; elements that are not objects are skipped; ids may be numbers.
        QCOMPARE(ReviewRules::parseEvents(obj(R"({"events": [{"id": "a"}]})")).size(), 0);
        const auto events = ReviewRules::parseEvents(val(R"([{"id": 17, "start_time": 5}, "x", 3, {"id": " b "}])"));
        QCOMPARE(ids(events), (QStringList { "17", "b" }));
        QCOMPARE(events.first().source, ReviewSource::Events);

        // Review: a list, or a list under "review".
        QCOMPARE(ids(ReviewRules::parseReview(obj(R"({"review": [{"id": "r"}]})"))), QStringList { "r" });
        QCOMPARE(ReviewRules::parseReview(obj(R"({"items": [{"id": "r"}]})")).size(), 0);
        QCOMPARE(ReviewRules::parseReview(val(R"("garbage")")).size(), 0);

        // Motion: a list only; every entry takes the camera of its request and is labelled
        // "motion" whatever it says itself.
        QCOMPARE(ReviewRules::parseMotion(obj(R"({"histories": [{"start_time": 1}]})"), "front").size(), 0);
        const auto motion = ReviewRules::parseMotion(
            val(R"([{"start_time": 10, "end": 12, "camera": "x", "label": "car"}, {"start": 20.5}])"),
            " front");
        QCOMPARE(motion.size(), 2);
        QCOMPARE(motion[0].camera, QStringLiteral("front"));
        QCOMPARE(*motion[0].start, 10.0);
        QCOMPARE(motion[0].startText(), QStringLiteral("10"));
        QCOMPARE(motion[0].labels, QStringList { "motion" });
        QCOMPARE(motion[1].labels, QStringList { "motion" });
        QCOMPARE(*motion[1].start, 20.5);
        QCOMPARE(motion[1].startText(), QStringLiteral("20.5"));
        QCOMPARE(motion[1].inferredType, ReviewType::Motion);
    }

    void reviewAnswersMerge()
    {
        const auto unreviewed =
            ReviewRules::parseReview(val(R"([{"id": "a"}, {"id": ""}, {"id": "b"}, {"id": "c", "camera": "old"}])"));
        const auto reviewed =
            ReviewRules::parseReview(val(R"([{"id": "c", "camera": "new", "has_been_reviewed": true}, {"id": "d"}])"));
        const auto merged = ReviewRules::mergeReviewAnswers(unreviewed, reviewed);
        QCOMPARE(ids(merged), (QStringList { "a", "b", "c", "d" }));
        QCOMPARE(merged[2].camera, QStringLiteral("new"));
        QVERIFY(merged[2].reviewed);
    }

    void motionMerge()
    {
        const auto front = ReviewRules::parseMotion(
            val(R"([{"start_time": 10}, {"start_time": 10, "sub_label": "late"}, {"id": "m", "start_time": 30}])"),
            "front");
        const auto yard =
            ReviewRules::parseMotion(val(R"([{"id": "m", "start_time": 5}, {"start_time": 20}])"), "yard");
        auto merged = ReviewRules::mergeMotion({ front, yard }, 0);
        // "front@10" collapses into its later copy; id "m" takes the yard entry in front's place.
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[0].camera, QStringLiteral("yard"));
        QCOMPARE(*merged[0].start, 20.0);
        QCOMPARE(merged[1].labels, (QStringList { "late", "motion" }));
        QCOMPARE(*merged[2].start, 5.0);
        QCOMPARE(ReviewRules::mergeMotion({ front, yard }, 2).size(), 2);
    }

    void tabMembership()
    {
        const QDate day(2026, 7, 1);
        ReviewQuery q;
        q.day = day;
        const double noon = noonOf(day);
        const QString at = QString::number(noon, 'f', 1);
        const QList<ReviewItem> reviews {
            ReviewItem::from(QJsonObject { { "id", "alert" },
                                 { "camera", "front" },
                                 { "start_time", noon },
                                 { "severity", "alert" },
                                 { "data", QJsonObject { { "objects", QJsonArray { "person" } } } } },
                ReviewSource::Review),
            ReviewItem::from(QJsonObject { { "id", "seen" },
                                 { "camera", "yard" },
                                 { "start_time", noon + 60 },
                                 { "severity", "alert" },
                                 { "has_been_reviewed", true } },
                ReviewSource::Review),
            ReviewItem::from(QJsonObject { { "id", "nostart" }, { "start_time", at }, { "severity", "alert" } },
                ReviewSource::Review),
            ReviewItem::from(
                QJsonObject { { "id", "yesterday" }, { "start_time", noon - 86400 }, { "severity", "alert" } },
                ReviewSource::Review),
        };
        auto range = ReviewRules::rangeFor(q);
        QCOMPARE(ids(ReviewRules::itemsForTab(reviews, ReviewType::Alerts, q, range)), QStringList { "alert" });
        QVERIFY(ReviewRules::itemsForTab(reviews, ReviewType::Detections, q, range).isEmpty());
        QVERIFY(ReviewRules::itemsForTab(reviews, ReviewType::Events, q, range).isEmpty());

        // Reviewed items shown: newest first.
        q.showReviewed = true;
        QCOMPARE(ids(ReviewRules::itemsForTab(reviews, ReviewType::Alerts, q, range)),
            (QStringList { "seen", "alert" }));
        // The label filter ignores case; the camera filter does not.
        q.labels = { "Person" };
        QCOMPARE(ids(ReviewRules::itemsForTab(reviews, ReviewType::Alerts, q, range)), QStringList { "alert" });
        q.labels.clear();
        q.cameras = { "Front" };
        QVERIFY(ReviewRules::itemsForTab(reviews, ReviewType::Alerts, q, range).isEmpty());
        q.cameras = { "yard", "front" };
        QCOMPARE(ReviewRules::itemsForTab(reviews, ReviewType::Alerts, q, range).size(), 2);

        // An item without a numeric start is on no tab.
        for (int tab = 0; tab < ReviewType::kCount; ++tab)
            QVERIFY(!ReviewRules::matchTab(reviews[2], ReviewType::Value(tab), q, range));
    }

    void motionHours()
    {
        const QDate day(2026, 7, 1);
        QList<QList<ReviewItem>> perCamera;
        for (int c = 0; c < 7; ++c) {
            const QString camera = QStringLiteral("cam%1").arg(c);
            perCamera << ReviewRules::parseMotion(QJsonArray { QJsonObject { { "start_time", noonOf(day) + 60 * c } },
                                                      QJsonObject { { "start_time", noonOf(day) + 60 * c + 600 } },
                                                      QJsonObject { { "start_time", noonOf(day, 9) } } },
                camera);
        }
        const auto merged = ReviewRules::mergeMotion(perCamera, 0);
        const auto groups = ReviewRules::motionHourGroups(merged);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].hour.time().hour(), 12);
        QCOMPARE(groups[0].items.size(), 6);
        QCOMPARE(groups[0].cameraCount, 7);
        QCOMPARE(groups[0].totalSegments, 14);
        // The newest representative first, carrying its camera's count; cam0 (the oldest) is cut.
        QCOMPARE(groups[0].items[0].camera, QStringLiteral("cam6"));
        QCOMPARE(groups[0].items[0].motionGroupCount, 2);
        QCOMPARE(groups[1].hour.time().hour(), 9);
        const QList<int> counts = ReviewRules::motionHourCounts(merged);
        QCOMPARE(counts[12], 14);
        QCOMPARE(counts[9], 7);
    }

    void timeTexts_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("header");
        QTest::newRow("midnight") << QTime(0, 5, 9) << "12:05:09 AM"
                                  << "12:00 AM";
        QTest::newRow("morning") << QTime(9, 0, 0) << "9:00:00 AM"
                                 << "9:00 AM";
        QTest::newRow("noon") << QTime(12, 30, 1) << "12:30:01 PM"
                              << "12:00 PM";
        QTest::newRow("evening") << QTime(23, 59, 59) << "11:59:59 PM"
                                 << "11:00 PM";
    }
    void timeTexts()
    {
        QFETCH(QTime, time);
        QFETCH(QString, item);
        QFETCH(QString, header);
        const double start = static_cast<double>(QDateTime(QDate(2026, 7, 1), time).toSecsSinceEpoch());
        QCOMPARE(ReviewRules::formatItemTime(start), item);
        QCOMPARE(ReviewRules::fmtHourHeader(time.hour()), header);
        QCOMPARE(ReviewRules::formatItemTime(std::nullopt), QString());
        QCOMPARE(ReviewRules::dayText(QDate(2026, 3, 29)), QStringLiteral("Mar 29, 2026"));
    }

    void layout_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("listAspect");
        QTest::addColumn<qreal>("motionAspect");
        QTest::newRow("phone narrow") << 360.0 << 2 << 1.0 << 1.18;
        QTest::newRow("phone") << 600.0 << 2 << 1.08 << 1.28;
        QTest::newRow("900") << 900.0 << 3 << 1.18 << 1.34;
        QTest::newRow("1450") << 1450.0 << 4 << 1.28 << 1.44;
        QTest::newRow("1500") << 1500.0 << 5 << 1.28 << 1.44;
    }
    void layout()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(qreal, listAspect);
        QFETCH(qreal, motionAspect);
        QCOMPARE(ReviewEventsPageState::columnsFor(width), columns);
        QCOMPARE(ReviewEventsPageState::listAspectFor(width), listAspect);
        QCOMPARE(ReviewEventsPageState::motionAspectFor(width), motionAspect);
    }
};

QTEST_GUILESS_MAIN(TestReviewRules)
#include "tst_reviewrules.moc"
