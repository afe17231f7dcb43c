// How the status page reads the server's objects: tolerant numbers, the uptime text, and the cards
// of the Storage and Cameras tabs built from answers with missing and odd values.
#include "statuscards.h"
#include "statusvalues.h"

#include <QJsonDocument>
#include <QtTest>

using namespace StatusValues;

namespace
{
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QString englishOf(const QString &key)
{
    static const QHash<QString, QString> texts { { "status.used", "%1 used" },
        { "status.free", "%1 free" },
        { "status.process", "Process" },
        { "status.capture", "Capture" },
        { "status.ffmpeg", "FFmpeg" },
        { "status.inference", "Inference" },
        { "status.cpu", "CPU" },
        { "status.memory", "Memory" },
        { "status.gpuUsage", "GPU Usage" },
        { "status.gpuMemory", "GPU Memory" } };
    return texts.value(key, key);
}

const StatusCards::Texts english = englishOf;
} // namespace

class TestStatusCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersAreReadTolerantly_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << QJsonValue(12.25) << "12.3";
        QTest::newRow("text") << QJsonValue("12.5") << "12.5";
        QTest::newRow("text with blanks") << QJsonValue(" 7 ") << "7.0";
        QTest::newRow("text with a unit") << QJsonValue("12.5%") << kDash;
        QTest::newRow("words") << QJsonValue("n/a") << kDash;
        QTest::newRow("empty text") << QJsonValue("") << kDash;
        QTest::newRow("bool") << QJsonValue(true) << kDash;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << kDash;
        QTest::newRow("object") << QJsonValue(QJsonObject { { "cpu", 1 } }) << kDash;
    }
    void numbersAreReadTolerantly()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(fixed1(asNum(value)), shown);
    }

    void uptimeText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("days") << qint64(200000) << "2d 7h 33m";
        QTest::newRow("hours") << qint64(3725) << "1h 2m";
        QTest::newRow("a whole day") << qint64(86400) << "1d 0h 0m";
        QTest::newRow("under a minute") << qint64(59) << "0m";
        QTest::newRow("zero") << qint64(0) << "0m";
    }
    void uptimeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatUptime(seconds), text);
    }

    void mountsInRankOrderWithTheirBars()
    {
        const auto cards = StatusCards::mounts(parse(R"({"service":{"storage":{
            "/tmp/cache":{"total":100,"used":25,"free":75},
            "/media/frigate/recordings":{"total":2048,"used":1536,"free":512},
            "/data":{"total":0,"used":512,"free":0},
            "/dev/shm":{"total":100,"used":150},
            "/boot":{"total":"100","used":"50","free":"50"}}}})"),
            english);
        QStringList order;
        for (const auto &c : cards)
            order << c.key;
        QCOMPARE(order, QStringList({ "/dev/shm", "/media/frigate/recordings", "/tmp/cache", "/boot", "/data" }));
        // Over 100 %: the figure as it is, the bar full. No "free": nothing at the end.
        QCOMPARE(cards[0].percentText, "150.0%");
        QCOMPARE(cards[0].fill, 1.0);
        QCOMPARE(cards[0].rightText, QString());
        // Sizes are MiB.
        QCOMPARE(cards[1].percentText, "75.0%");
        QCOMPARE(cards[1].leftText, "1.50 GiB used");
        QCOMPARE(cards[1].rightText, "512.0 MiB free");
        QCOMPARE(cards[3].percentText, "50.0%");
        // A total of 0 divides nothing.
        QCOMPARE(cards[4].percentText, "0.0%");
        QCOMPARE(cards[4].fill, 0.0);
        QCOMPARE(cards[4].leftText, "512.0 MiB used");
        QVERIFY(StatusCards::mounts(parse(R"({"service":{"storage":[]}})"), english).isEmpty());
    }

    void cameraStorageInGiBFromTheServersMiB()
    {
        const auto cards = StatusCards::cameraStorage(parse(R"({
            "yard":{"bandwidth":"310.25"},
            "Garage":{"usage":2560,"bandwidth":1234.5,"usage_percent":250},
            "front":{"usage":512,"usage_percent":12.5},
            "broken":"not an object"})"));
        QCOMPARE(cards.size(), 4);
        // Code-unit order: upper case first.
        QCOMPARE(cards[0].key, "Garage");
        QCOMPARE(cards[0].values, QStringList({ "2.50 GiB", "1234.5 MiB/hr" }));
        QCOMPARE(cards[0].fill, 1.0);
        QCOMPARE(cards[2].key, "front");
        QCOMPARE(cards[2].values, QStringList({ "0.50 GiB", kDash }));
        QCOMPARE(cards[2].fill, 0.125);
        QCOMPARE(cards[3].key, "yard");
        QCOMPARE(cards[3].values, QStringList({ kDash, "310.3 MiB/hr" }));
        QCOMPARE(cards[3].fill, 0.0);
        QCOMPARE(cards[1].values, QStringList({ kDash, kDash }));
    }

    void camerasWithRateFallbacksAndProcessRows()
    {
        const QJsonObject stats = parse(R"({
            "cameras":{
                "b_old":{"fps":5,"detect_fps":"2.5","pid":11,"capture_pid":"12"},
                "a_new":{"camera_fps":4,"fps":99,"detection_fps":1,"pid":21,"capture_pid":22,"ffmpeg_pid":23},
                "c_none":{}},
            "cpu_usages":{"11":{"cpu":"3.0","mem":"0.5"},"12":{"cpu":"x"},"21":{"cpu":1,"mem":2},"23":{"mem":"0.1"}}})");
        const auto totals = sumCameraFps(stats.value("cameras").toObject());
        QCOMPARE(totals.first, 9.0);
        QCOMPARE(totals.second, 3.5);

        const auto cards = StatusCards::cameras(stats, english);
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[0].key, "a_new");
        QCOMPARE(cards[0].values, QStringList({ "4.0", "1.0" }));
        QCOMPARE(cards[0].labels, QStringList({ "Process", "Capture", "FFmpeg" }));
        QCOMPARE(cards[0].pids, QStringList({ "pid 21", "pid 22", "pid 23" }));
        QCOMPARE(cards[0].cpus, QStringList({ "1.0%", kDash, kDash }));
        QCOMPARE(cards[0].mems, QStringList({ "2.0%", kDash, "0.1%" }));
        // A camera without an ffmpeg_pid: "pid —" and two dashes; a pid given as text still finds its usage.
        QCOMPARE(cards[1].values, QStringList({ "5.0", "2.5" }));
        QCOMPARE(cards[1].pids, QStringList({ "pid 11", "pid 12", "pid " + kDash }));
        QCOMPARE(cards[1].cpus, QStringList({ "3.0%", kDash, kDash }));
        QCOMPARE(cards[1].mems, QStringList({ "0.5%", kDash, kDash }));
        QCOMPARE(cards[2].values, QStringList({ kDash, kDash }));

        QCOMPARE(sumCameraFps(QJsonObject {}), qMakePair(0.0, 0.0));
    }

    void generalCardsKeepServerTextAndFallBack()
    {
        const QJsonObject stats = parse(R"({
            "detectors":{"cpu1":{"inference":8},"coral":{"inference_speed":"12.345","pid":300}},
            "gpu_usages":{"intel":{"gpu":"12.5%"}},
            "processes":{"go2rtc":{"pid":60},"orphan":{"pid":61},"nopid":{}},
            "cpu_usages":{"300":{"cpu":"2.0","mem":"1.1"},"60":{"cpu":"0.7","mem":"0.3"}}})");
        const auto detectors = StatusCards::detectors(stats, english);
        QCOMPARE(detectors[0].key, "coral");
        QCOMPARE(detectors[0].values, QStringList({ "12.35ms", "2.0%", "1.1%" }));
        QCOMPARE(detectors[1].values, QStringList({ "8.00ms", kDash, kDash }));
        const auto gpus = StatusCards::gpus(stats, english);
        QCOMPARE(gpus[0].values, QStringList({ "12.5%", kDash }));
        const auto processes = StatusCards::processes(stats, english);
        QCOMPARE(processes[0].values, QStringList({ "0.7%", "0.3%" }));
        QCOMPARE(processes[1].values, QStringList({ kDash, kDash }));
        QCOMPARE(processes[2].values, QStringList({ kDash, kDash }));
    }
};

QTEST_GUILESS_MAIN(TestStatusCards)
#include "tst_statuscards.moc"
