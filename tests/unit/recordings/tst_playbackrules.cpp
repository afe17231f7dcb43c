#include "daytimelineitem.h"
#include "playbackrules.h"

#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace PlaybackRules;

namespace
{
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString fmt(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
qint64 sec(const QString &text)
{
    return at(text).toSecsSinceEpoch();
}
QJsonObject segment(const QJsonValue &start, const QJsonValue &end)
{
    return { { QStringLiteral("start_time"), start }, { QStringLiteral("end_time"), end } };
}
} // namespace

// The recordings screen's rules, in Europe/Berlin (set in main) so that the clock change of
// 2026-03-29 falls inside the cases. "Now" is always given.
class TestPlaybackRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hoursGroupByLocalHour()
    {
        const qint64 a = sec("2026-05-04 10:59:00");
        const qint64 b = sec("2026-05-04 11:01:00");
        QJsonArray answer;
        answer << segment(double(b), double(b + 10)) // unsorted
               << segment(double(a) + 0.9, double(a + 10)) // fractions are truncated
               << QJsonObject { { QStringLiteral("start"), QString::number(a + 20) },
                      { QStringLiteral("end"), a + 30 } }
               << segment(QStringLiteral("%1.5").arg(b + 20), double(b + 30)) // text with a fraction: left out
               << QJsonObject { { QStringLiteral("start_time"), double(b + 40) } } // no end: left out
               << segment(double(b + 5), double(b + 50)) // overlapping the first of 11:00
               << QJsonValue(QStringLiteral("garbage"));
        const auto hours = hoursFromRecordings(answer);
        QCOMPARE(hours.size(), 2);
        QCOMPARE(fmt(hours.at(0).hour), QStringLiteral("2026-05-04 10:00:00"));
        QCOMPARE(hours.at(0).count, 2);
        QCOMPARE(hours.at(0).start, a);
        QCOMPARE(hours.at(0).end, a + 30);
        QCOMPARE(fmt(hours.at(1).hour), QStringLiteral("2026-05-04 11:00:00"));
        QCOMPARE(hours.at(1).count, 2);
        QCOMPARE(hours.at(1).start, b);
        // The end of the segment that starts last, not the latest end.
        QCOMPARE(hours.at(1).end, b + 50);
    }

    void eventBodiesAndChunks()
    {
        QVERIFY(eventsFromBody(QJsonValue(QStringLiteral("<html>"))) == std::nullopt);
        QCOMPARE(eventsFromBody(QJsonObject { { QStringLiteral("events"), QJsonArray { QJsonObject {}, 3 } } })->size(),
            1);
        QCOMPARE(eventsFromBody(QJsonObject { { QStringLiteral("detail"), QStringLiteral("x") } })->size(), 0);

        QCOMPARE(chunks(0, 6 * 3600).size(), 12);
        QCOMPARE(chunks(0, 1801).last(), (QPair<qint64, qint64>(1800, 1801)));

        auto ev = [](const QJsonValue &id, const QJsonValue &start) {
            return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("start_time"), start } };
        };
        const auto merged = mergeChunks({ ev("a", 10),
            ev("b", QStringLiteral("30.5")),
            ev(QJsonValue(), 99), // no id: dropped
            ev("a", 20), // replaces the first "a"
            ev("c", QStringLiteral("nope")) });
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged.at(0).value("id").toString(), QStringLiteral("b"));
        QCOMPARE(merged.at(1).value("start_time").toDouble(), 20.0);
        QCOMPARE(merged.at(2).value("id").toString(), QStringLiteral("c"));
        QList<QJsonObject> many;
        for (int i = 0; i < 260; ++i)
            many << ev(QString::number(i), i);
        const auto capped = mergeChunks(many);
        QCOMPARE(capped.size(), kMaxEvents);
        QCOMPARE(capped.first().value("id").toString(), QStringLiteral("259"));

        QVERIFY(isTimeoutText(QStringLiteral("Receiving timed out after 25000 ms")));
        QVERIFY(isTimeoutText(QStringLiteral("Operation aborted")));
        QVERIFY(!isTimeoutText(QStringLiteral("Events failed (401): Unauthorized")));
    }

    void candidateOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("clipFirst");
        QTest::newRow("auto 3600 s") << int(SourceMode::Auto) << qint64(3600) << true;
        QTest::newRow("auto 3601 s") << int(SourceMode::Auto) << qint64(3601) << false;
        QTest::newRow("recordings 24 h") << int(SourceMode::Recordings) << qint64(86400) << true;
        QTest::newRow("preview 50 s") << int(SourceMode::Preview) << qint64(50) << false;
    }
    void candidateOrder()
    {
        QFETCH(int, mode);
        QFETCH(qint64, length);
        QFETCH(bool, clipFirst);
        const auto order = PlaybackRules::candidateOrder(static_cast<SourceMode>(mode), length);
        QCOMPARE(order.size(), 2);
        QCOMPARE(order.first() == Candidate::Clip, clipFirst);
        QVERIFY(order.first() != order.last());
    }

    void cursorPlayback_data()
    {
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        const QString later = QStringLiteral("2026-05-06 09:00:00");
        QTest::newRow("noon") << "2026-05-04 12:00:00" << later << "2026-05-04 11:55:00"
                              << "2026-05-04 12:05:00";
        QTest::newRow("00:02") << "2026-05-04 00:02:00" << later << "2026-05-04 00:00:00"
                               << "2026-05-04 00:10:00";
        QTest::newRow("23:58") << "2026-05-04 23:58:00" << later << "2026-05-04 23:50:00"
                               << "2026-05-05 00:00:00";
        QTest::newRow("at now") << "2026-05-06 09:00:00" << later << "2026-05-06 08:55:00"
                                << "2026-05-06 09:00:00";
        QTest::newRow("just after midnight") << "2026-05-06 00:00:03"
                                             << "2026-05-06 00:00:05"
                                             << "2026-05-06 00:00:00"
                                             << "2026-05-06 00:00:05";
        // The short day of the clock change still ends at the next local midnight.
        QTest::newRow("clock change 23:58") << "2026-03-29 23:58:00" << later << "2026-03-29 23:50:00"
                                            << "2026-03-30 00:00:00";
    }
    void cursorPlayback()
    {
        QFETCH(QString, cursor);
        QFETCH(QString, now);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const Range r = PlaybackRules::cursorPlayback(at(cursor), 600, at(now));
        QCOMPARE(fmt(r.start), start);
        QCOMPARE(fmt(r.end), end);
    }

    void detailWindows_data()
    {
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("label");
        const QString later = QStringLiteral("2026-05-06 09:00:00");
        QTest::newRow("2h at 23:30") << "2026-05-04 23:30:00" << 7200 << later << "05-04 22:00 - 05-05 00:00";
        QTest::newRow("2h at 10:00") << "2026-05-04 10:00:00" << 7200 << later << "09:00 - 11:00";
        QTest::newRow("6h on today at 04:00") << "2026-05-06 04:00:00" << 21600 << "2026-05-06 04:00:00"
                                              << "00:00 - 04:00";
        QTest::newRow("24h") << "2026-05-04 13:00:00" << 86400 << later << "05-04 00:00 - 05-05 00:00";
        QTest::newRow("12h at 01:00") << "2026-05-04 01:00:00" << 43200 << later << "00:00 - 12:00";
    }
    void detailWindows()
    {
        QFETCH(QString, cursor);
        QFETCH(int, zoom);
        QFETCH(QString, now);
        QFETCH(QString, label);
        const Range w = detailWindow(at(cursor), zoom, at(now));
        QCOMPARE(rangeLabel(w.start, w.end), label);
    }

    void localDays()
    {
        // Yesterday is the previous local date, also across the clock change.
        for (const auto &[now, day] : { std::pair { "2026-05-06 09:00:00", "2026-05-05" },
                 std::pair { "2026-03-29 12:00:00", "2026-03-28" },
                 std::pair { "2026-03-30 00:30:00", "2026-03-29" } }) {
            const Range y = yesterday(at(QString::fromLatin1(now)));
            QCOMPARE(fmt(y.start), QString::fromLatin1(day) + QStringLiteral(" 00:00:00"));
            QCOMPARE(fmt(y.end), QString::fromLatin1(day) + QStringLiteral(" 23:59:59"));
        }
        // A whole past day runs to the next midnight; today runs to now.
        const Range shortDay = fullDay(at("2026-03-29 15:00:00"), at("2026-05-06 09:00:00"));
        QCOMPARE(shortDay.start.secsTo(shortDay.end), 23 * 3600);
        const Range today = fullDay(at("2026-05-06 09:00:00"), at("2026-05-06 09:00:00"));
        QCOMPARE(fmt(today.start), QStringLiteral("2026-05-06 00:00:00"));
        QCOMPARE(fmt(today.end), QStringLiteral("2026-05-06 09:00:00"));

        // The right end of a past day's timeline is the next day's midnight; of today, now.
        const QDateTime now = at("2026-05-06 09:00:00");
        QCOMPARE(fmt(cursorForDayFraction(at("2026-05-04 00:00:00"), 1.0, now)), QStringLiteral("2026-05-05 00:00:00"));
        QCOMPARE(fmt(cursorForDayFraction(at("2026-03-29 00:00:00"), 1.0, now)), QStringLiteral("2026-03-30 00:00:00"));
        QCOMPARE(fmt(cursorForDayFraction(at("2026-05-06 00:00:00"), 0.9, now)), QStringLiteral("2026-05-06 09:00:00"));
        QCOMPARE(fmt(cursorForDayFraction(at("2026-05-04 00:00:00"), 0.5, now)), QStringLiteral("2026-05-04 12:00:00"));
        QVERIFY(!cursorForWindowFraction({ now, now }, 0.5, now));
    }

    void barsAndMarks()
    {
        const QDateTime day = at("2026-05-04 00:00:00");
        const Range whole { day, nextDayStart(day) };
        // One hour row with a gap inside is one bar from its first start to its last end.
        const HourItem row { at("2026-05-04 10:00:00"), sec("2026-05-04 10:05:00"), sec("2026-05-04 10:55:00"), 2 };
        const auto bars = segments({ row }, whole);
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first().start, (10 * 60 + 5) / 1440.0);
        QCOMPARE(bars.first().end, (10 * 60 + 55) / 1440.0);
        // A row of the day before is cut at midnight; one outside the day is not drawn.
        const HourItem overnight { at("2026-05-03 23:00:00"),
            sec("2026-05-03 23:50:00"),
            sec("2026-05-04 00:30:00"),
            3 };
        const HourItem elsewhere { at("2026-05-02 10:00:00"),
            sec("2026-05-02 10:00:00"),
            sec("2026-05-02 10:10:00"),
            1 };
        QCOMPARE(segments({ overnight, elsewhere }, whole).size(), 1);
        QCOMPARE(segments({ overnight }, whole).first().start, 0.0);

        const double t = double(sec("2026-05-04 06:00:00"));
        const QList<QJsonObject> events { { { "start_time", QString::number(t, 'f', 3) } },
            { { "label", "no time" } },
            { { "start_time", t + 86400 } } };
        QCOMPARE(markers(events, whole), (QList<double> { 0.25 }));

        // A ten-second row on a 1000-pixel day is drawn 8 pixels wide; an empty one not at all.
        const auto rects = DayTimelineItem::barRects({ 0.5, 0.5 + 10 / 86400.0, 0.7, 0.7 }, 1000, false);
        QCOMPARE(rects.size(), 1);
        QCOMPARE(rects.first().width(), 8.0);
        QCOMPARE(rects.first().left(), 500.0);
        QCOMPARE(DayTimelineItem::barRects({ 0.0, 1.5 }, 300, true).first().width(), 300.0);
        // Bars and marks that cover each other are drawn as one shape; apart, they stay apart.
        const auto joined = DayTimelineItem::barRects({ 0.1, 0.2, 0.15, 0.3, 0.5, 0.6 }, 1000, false);
        QCOMPARE(joined.size(), 2);
        QCOMPARE(joined.first().left(), 100.0);
        QCOMPARE(joined.first().right(), 300.0);
        const auto marks = DayTimelineItem::markRects({ 0.5, 0.501, 0.9 }, 1000, false);
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks.first().width(), 6.0);
    }
};

int main(int argc, char **argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    QCoreApplication app(argc, argv);
    TestPlaybackRules t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_playbackrules.moc"
