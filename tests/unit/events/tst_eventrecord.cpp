/*
 * Checks the logic behind the event detail screen without showing it. Event records are built from
 * short JSON texts, and their readers are compared for labels, scores, frame times and formatted
 * times. Separate tests cover the paths built for API calls and pictures, and the widths at which
 * the layout changes. The reader tests mostly pin which key wins when several are present, and
 * whether an empty or wrongly typed value ends the search or lets the next key answer.
 */
#include "eventdetailpagestate.h"
#include "eventdetailurls.h"
#include "eventrecord.h"

#include <QJsonDocument>
#include <QtTest>

namespace
{
// Text that does not parse gives an empty object, so a typing mistake in a row shows up as a
// record without values and not as a parse error.
EventRecord record(const char *json)
{
    return EventRecord(QJsonDocument::fromJson(json).object());
}
} // namespace

/// The event's readers, the frame times, the formats and the URL rules of the event detail screen.
class TestEventRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Five times are spread evenly from start to end, both included. For 1000 to 1100 the step is
    // 100 / 4 = 25.
    void frameTimes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<double>>("frames");
        QTest::newRow("start and end") << QByteArray(R"({"start_time":1000,"end_time":1100})")
                                       << QList<double> { 1000, 1025, 1050, 1075, 1100 };
        // Without a usable end the span is taken as one second, so the step is 0.25. An end before
        // the start is handled the same way.
        QTest::newRow("running") << QByteArray(R"({"start_time":1000,"end_time":null})")
                                 << QList<double> { 1000, 1000.25, 1000.5, 1000.75, 1001 };
        QTest::newRow("end before start") << QByteArray(R"({"start_time":1000,"end_time":900})")
                                          << QList<double> { 1000, 1000.25, 1000.5, 1000.75, 1001 };
        QTest::newRow("no start") << QByteArray(R"({"end_time":900})") << QList<double> {};
        // A start given as text is not converted, although a score given as text is. Zero and
        // negative starts likewise give no frames.
        QTest::newRow("start as text") << QByteArray(R"({"start_time":"1000","end_time":1100})") << QList<double> {};
        QTest::newRow("zero") << QByteArray(R"({"start_time":0,"end_time":1100})") << QList<double> {};
        QTest::newRow("negative") << QByteArray(R"({"start_time":-5,"end_time":1100})") << QList<double> {};
    }
    void frameTimes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<double>, frames);
        QCOMPARE(record(json.constData()).lifeFrameTimes(), frames);
    }

    void labelCameraAndKeys()
    {
        QCOMPARE(record("{}").label(), QStringLiteral("-"));
        // An empty label ends the search and is shown as "-", even though "object" has a value. A
        // null label, in the next line, lets "object" answer.
        QCOMPARE(record(R"({"label":"","object":"car"})").label(), QStringLiteral("-"));
        QCOMPARE(record(R"({"label":null,"object":"car"})").label(), QStringLiteral("car"));
        QCOMPARE(record(R"({"type":"dog"})").label(), QStringLiteral("dog"));
        QCOMPARE(record(R"({"camera_name":"yard"})").camera(), QStringLiteral("yard"));
        QCOMPARE(record(R"({"camera":""})").camera(), QStringLiteral("-"));
        // Here a blank value does not end the search: the reader goes on to the key under "data"
        // and trims what it finds.
        QCOMPARE(record(R"({"sub_label":"  ","data":{"sub_label":" Bob "}})").subLabel(), QStringLiteral("Bob"));
        QCOMPARE(record(R"({"plus_id":" ","data":{"plus_id":"p1"}})").plusId(), QStringLiteral("p1"));
        QVERIFY(record(R"({"plus_id":"p1"})").alreadySubmittedToPlus());
        // The text "true" does not count; it has to be a JSON boolean.
        QVERIFY(!record(R"({"false_positive":"true"})").falsePositive());
        QVERIFY(record(R"({"false_positive":true})").falsePositive());
        QCOMPARE(record(R"({"description":"","data":{"description":"seen"}})").description(), QStringLiteral("seen"));
    }

    void scores_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("thumb");
        QTest::newRow("fraction") << QByteArray(R"({"top_score":0.876})") << "88%"
                                  << "-";
        // The two scores treat values above 1 differently. A top score of 85 is capped at 100%,
        // while a thumb score of 85 in the next row is read as a percentage and gives 85%.
        QTest::newRow("top over 1 not rescaled") << QByteArray(R"({"top_score":85})") << "100%"
                                                 << "-";
        QTest::newRow("thumb over 1 rescaled") << QByteArray(R"({"thumb_score":85})") << "-"
                                               << "85%";
        QTest::newRow("text score") << QByteArray(R"({"score":"0.5"})") << "50%"
                                    << "-";
        // The null passes the search on to "data", where top_score is asked before score;
        // otherwise the result would be 10%.
        QTest::newRow("data keys") << QByteArray(R"({"top_score":null,"data":{"top_score":0.92,"score":0.1}})") << "92%"
                                   << "-";
        QTest::newRow("thumbnail object") << QByteArray(R"({"thumbnail":{"score":0.4}})") << "-"
                                          << "40%";
        QTest::newRow("thumbnails list") << QByteArray(R"({"thumbnails":[{"thumb_score":0.3}]})") << "-"
                                         << "30%";
        // A top score that is present but unreadable ends the search, so the valid 0.5 beside it
        // is not used.
        QTest::newRow("not a number") << QByteArray(R"({"top_score":"high","score":0.5})") << "-"
                                      << "-";
        // 0.125 is exact in binary, so this is a true half: 12.5 becomes 13. Rounding halves to
        // even would give 12.
        QTest::newRow("half rounds up") << QByteArray(R"({"top_score":0.125})") << "13%"
                                        << "-";
    }
    void scores()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, top);
        QFETCH(QString, thumb);
        const EventRecord e = record(json.constData());
        QCOMPARE(EventRecord::pct(e.topScore()), top);
        QCOMPARE(EventRecord::pct(e.thumbScore()), thumb);
    }

    void timeText()
    {
        // Rounding to the millisecond comes before the cut to the second.
        const double justBefore = 1700000000.9996;
        // The expected text is made with the same local time conversion, so the test does not
        // depend on the machine's time zone. The fraction .9996 rounds to 1000 ms and moves to the
        // next second, while .9994 below rounds to 999 ms and is cut.
        const QString expected = QDateTime::fromSecsSinceEpoch(1700000001).toString("yyyy-MM-dd HH:mm:ss");
        QCOMPARE(EventRecord::fmtDateTime(justBefore), expected);
        QCOMPARE(EventRecord::fmtDateTime(1700000000.9994),
            QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyy-MM-dd HH:mm:ss"));
        // Text that is no time is shown as it stands; an empty text or a null becomes "-".
        QCOMPARE(EventRecord::fmtDateTime(QStringLiteral("yesterday")), QStringLiteral("yesterday"));
        QCOMPARE(EventRecord::fmtDateTime(QString()), QStringLiteral("-"));
        QCOMPARE(EventRecord::fmtDateTime(QJsonValue()), QStringLiteral("-"));
    }

    void paths()
    {
        using namespace EventDetailUrls;
        // "/api" is put in front unless the base already ends in it, in any letter case and with
        // or without a trailing slash. Otherwise the segment would appear twice in the final
        // address.
        QCOMPARE(apiPath(QUrl("http://h:5000"), "events/1"), QStringLiteral("/api/events/1"));
        QCOMPARE(apiPath(QUrl("http://h:5000/API"), "/events/1"), QStringLiteral("/events/1"));
        QCOMPARE(apiPath(QUrl("http://h/frigate/api/"), "/events/1"), QStringLiteral("/events/1"));
        QCOMPARE(apiUrl(QUrl("http://h:5000"), "https://o/x.jpg"), QStringLiteral("https://o/x.jpg"));
        // The extra parameter starts a query with "?" or joins an existing one with "&".
        QCOMPARE(bust("/a.jpg", 42), QStringLiteral("/a.jpg?_=42"));
        QCOMPARE(bust("/a.jpg?h=1", 42), QStringLiteral("/a.jpg?h=1&_=42"));
        // Ids from lists and notifications stay one segment.
        QCOMPARE(eventPath("a/b?c#d", "/plus"), QStringLiteral("/events/a%2Fb%3Fc%23d/plus"));
        QVERIFY(!eventPath(".."));
        // Times are written with exactly six decimals in plain notation: the seventh digit rounds
        // .1234567 to .123457, and the next case pads .5 with zeros.
        QCOMPARE(recordingSnapshotPath("front", 1700000000.1234567),
            QStringLiteral("/front/recordings/1700000000.123457/snapshot.jpg"));
        QCOMPARE(recordingSnapshotPath("front", 1700000000.5),
            QStringLiteral("/front/recordings/1700000000.500000/snapshot.jpg"));
        QCOMPARE(recordingSnapshotPath("a/b", 1), QStringLiteral("/a%2Fb/recordings/1.000000/snapshot.jpg"));
    }

    // Width alone does not decide: 1000 passes at height 800 but not at 1200. The pair 979 and 980
    // marks the exact limit at a height of 600.
    void layoutThresholds_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("tablet");
        QTest::newRow("1000x800") << 1000 << 800 << true;
        QTest::newRow("1000x1200") << 1000 << 1200 << false;
        QTest::newRow("979x600") << 979 << 600 << false;
        QTest::newRow("980x600") << 980 << 600 << true;
    }
    void layoutThresholds()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, tablet);
        QCOMPARE(EventDetailPageState::isTabletLayout(width, height), tablet);
    }
    void headerCardThreshold()
    {
        // 420 is the first width that puts the picture beside the text, so both sides of the limit
        // are tested.
        QVERIFY(!EventDetailPageState::headerImageBeside(419));
        QVERIFY(EventDetailPageState::headerImageBeside(420));
    }
};

QTEST_GUILESS_MAIN(TestEventRecord)
#include "tst_eventrecord.moc"
