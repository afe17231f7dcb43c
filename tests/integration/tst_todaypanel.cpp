/*
 * Tests the day's activity panel of a camera, both its plain rules and the running panel. The
 * first tests call free functions that build picture addresses, queries and row lists, and compare
 * exact results. The others drive one panel inside a started program: a test sets what the fake
 * server answers, chooses a kind or refreshes, then waits until the panel's state, model or items
 * show the outcome. Harness, page, server routes and request log are shared by the whole suite and
 * outlive each test, so a test sets the answers it depends on itself and compares request counts
 * with an earlier reading.
 */
#include "frigateauthimage.h"
#include "mediapaths.h"
#include "shellharness.h"
#include "todayactivity.h"
#include "todaypanelstate.h"
#include "waits.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

using namespace TodayActivity;

namespace
{
// A key given twice keeps its last value, because insert replaces the earlier one.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> pairs)
{
    QJsonObject o;
    for (const auto &p : pairs)
        o.insert(p.first, p.second);
    return o;
}

} // namespace

// Qt Test runs initTestCase before the first test wherever it stands in the class, then the slots
// in the order they are declared, so the rule tests above it also run with the program already
// started.
class TestTodayPanel : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Set by initTestCase from the result of the push. The helpers that look up the panel or its
    // list dereference it unchecked, so they work only after that.
    QQuickItem *m_page = nullptr;

    // Null while the panel is not found or holds no state of this type. initTestCase waits until
    // it is not null, and the other helpers and tests rely on that and do not check again.
    TodayPanelState *panelState() const
    {
        auto *panel = m_page->findChild<QQuickItem *>(QStringLiteral("todayPanel"));
        return panel ? panel->property("panelState").value<TodayPanelState *>() : nullptr;
    }
    /// What a tap on a row hands the panel.
    QString keyOfRow(int row) const
    {
        // The row is not checked against the count. A refresh can move rows, so callers wait for
        // the expected count first and take the key just before using it.
        auto *items = panelState()->items();
        return items->data(items->index(row), TodayItemsModel::KeyRole).toString();
    }
    /// The list's delegate whose summary mentions `word`.
    QQuickItem *rowShowing(const QString &word) const
    {
        // List delegates are children of the list's content item, not of the list itself, so the
        // search starts there. The result is null when list, content or matching row is missing,
        // which lets callers poll it.
        auto *list = m_page->findChild<QQuickItem *>(QStringLiteral("todayList"));
        auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content)
            return nullptr;
        for (auto *row : content->childItems()) {
            // A child of the content item need not be a row; one without a summary is skipped. The
            // first visible match wins.
            auto *summary = row->findChild<QQuickItem *>(QStringLiteral("todaySummary"));
            if (summary && row->isVisible() && summary->property("text").toString().contains(word))
                return row;
        }
        return nullptr;
    }
    // Reads the model and not the delegates, so a row scrolled out of view is listed too.
    QStringList summaries() const
    {
        QStringList out;
        auto *model = panelState()->items();
        for (int i = 0; i < model->count(); ++i)
            out << model->data(model->index(i), TodayItemsModel::SummaryRole).toString();
        return out;
    }
    int requestsTo(const QString &path) const
    {
        int n = 0;
        // The comparison counts as 0 or 1. The path is matched exactly and holds no query, so
        // requests that differ only in their date count together.
        for (const auto &r : m_h->server.requests())
            n += r.path == path;
        return n;
    }
    // Searches from the end because requests are logged in order of arrival. Null means no such
    // request was made; callers read the result at once and ask again on each try instead of
    // keeping the pointer.
    const FakeRequest *lastRequestTo(const QString &path) const
    {
        const auto &all = m_h->server.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->path == path)
                return &*it;
        return nullptr;
    }
    // A wait that runs out returns from this helper only and the calling test carries on, so
    // callers check the rows or the error themselves afterwards.
    void choose(TodayPanelState::Kind kind)
    {
        panelState()->chooseKind(kind);
        QTRY_VERIFY(!panelState()->loading());
    }

private Q_SLOTS:
    void candidateRules_data()
    {
        // The kind travels as an int column and is cast back to Kind in candidateRules.
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("roots");
        QTest::addColumn<QStringList>("expected");

        const QStringList one { "http://nvr:5000" };
        // The same server three times is one root, so every path yields one address.
        QTest::newRow("event, three equal roots")
            << obj({ { "id", "e1" } }) << int(Kind::Events)
            << QStringList { "http://nvr:5000", "http://nvr:5000/", "http://nvr:5000/api" }
            << QStringList { "http://nvr:5000/api/events/e1/thumbnail.jpg",
                   "http://nvr:5000/api/events/e1/thumbnail.jpeg",
                   "http://nvr:5000/api/events/e1/thumbnail.webp",
                   "http://nvr:5000/api/events/e1/snapshot.jpg",
                   "snap:e1" };
        // The rewritten thumb path comes first; the review-thumb rule builds it again (dropped), and
        // the untouched path found under "thumb_path" later is a further candidate.
        QTest::newRow("review thumb path") << obj({ { "id", "r1" },
            { "camera", "door" },
            { "thumb_path", "/media/frigate/clips/review/thumb-door-r1.webp" } })
                                           << int(Kind::Alerts) << one
                                           << QStringList { "http://nvr:5000/clips/review/thumb-door-r1.webp",
                                                  "http://nvr:5000/clips/review/thumb-door-r1.jpg",
                                                  "http://nvr:5000/clips/review/thumb-door-r1.png",
                                                  "http://nvr:5000/api/review/r1/thumbnail",
                                                  "http://nvr:5000/api/review/r1/thumb",
                                                  "http://nvr:5000/api/review/r1/thumbnail.jpg",
                                                  "http://nvr:5000/api/review/r1/thumb.jpg",
                                                  "http://nvr:5000/api/review/r1/thumbnail.webp",
                                                  "http://nvr:5000/api/review/r1/thumb.webp",
                                                  "http://nvr:5000/media/frigate/clips/review/thumb-door-r1.webp" };
        // The start 100.25 gives the recording callback's address first, then frames at the start,
        // 0.2 s later (100.45), 0.5 s later (100.75) and at the whole second, written 100 without
        // a decimal. The camera's latest picture is the last resort.
        QTest::newRow("motion frames") << obj({ { "camera", "yard" }, { "start_time", 100.25 } }) << int(Kind::Motion)
                                       << one
                                       << QStringList { "rec:yard@100.25",
                                              "http://nvr:5000/api/yard/recordings/100.25/snapshot.jpg",
                                              "http://nvr:5000/api/yard/recordings/100.45/snapshot.jpg",
                                              "http://nvr:5000/api/yard/recordings/100.75/snapshot.jpg",
                                              "http://nvr:5000/api/yard/recordings/100/snapshot.jpg",
                                              "http://nvr:5000/api/yard/latest.jpg",
                                              "http://nvr:5000/api/yard/latest.webp" };
        // Without a start time even the latest picture is not offered, although the camera is
        // known.
        QTest::newRow("no start, no frames")
            << obj({ { "camera", "yard" } }) << int(Kind::Motion) << one << QStringList {};
        // With no root, only the address from the callback is left, since it does not depend on
        // one.
        QTest::newRow("no root, nothing relative")
            << obj({ { "id", "e1" } }) << int(Kind::Events) << QStringList {} << QStringList { "snap:e1" };
    }
    void candidateRules()
    {
        QFETCH(QJsonObject, item);
        QFETCH(int, kind);
        QFETCH(QStringList, roots);
        QFETCH(QStringList, expected);
        // The stub callbacks mark their results with snap: and rec:, so an expected list shows at
        // which place in the order each callback is asked.
        ThumbContext context;
        context.hostRoots = roots;
        context.eventSnapshotUrlFor = [](const QString &id) {
            return id == QLatin1String("0") ? QString() : QStringLiteral("snap:") + id;
        };
        context.recordingSnapshotUrlFor = [](const QString &camera, double t) {
            return QStringLiteral("rec:%1@%2").arg(camera, MediaPaths::secondsText(t));
        };
        // Comparing whole lists checks the order as well as the content; a repeated or additional
        // candidate fails too.
        QCOMPARE(thumbCandidates(item, Kind(kind), context), expected);
    }
    void numbersAndAttempts()
    {
        // A whole number keeps its decimal, so 12 becomes 12.0 here.
        QCOMPARE(MediaPaths::secondsText(12.0), QStringLiteral("12.0"));
        // In binary the sum 12.7 + 0.2 falls just below 12.9. The text must carry all the digits
        // of that double and not a rounded 12.9.
        QCOMPARE(MediaPaths::secondsText(12.7 + 0.2), QStringLiteral("12.899999999999999"));
        QCOMPARE(FrigateAuthImage::attemptUrl("http://h/a.jpg", 0, 0), QStringLiteral("http://h/a.jpg?t=0-0"));
        // An address that already has a query gets the attempt mark joined with & instead of a
        // second question mark.
        QCOMPARE(FrigateAuthImage::attemptUrl("http://h/a.jpg?x=1", 2, 1), QStringLiteral("http://h/a.jpg?x=1&t=2-1"));
        // The year is padded to four digits, so year 26 gives 0026.
        QCOMPARE(ymd(QDate(26, 3, 5)), QStringLiteral("0026-03-05"));
        QCOMPARE(numValue(QJsonValue("12.5")), 12.5);
        // Text that is no number and a null value both read as 0, which callers cannot tell from a
        // real 0.
        QCOMPARE(numValue(QJsonValue("x")), 0.0);
        QCOMPARE(numValue(QJsonValue()), 0.0);
    }
    void dayBoundaries()
    {
        // The rules count in local time, so the zone is fixed to one with a known clock change;
        // tzset makes the C library read the new value.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // A day that starts in winter time and ends in summer time still starts at local 00:00.
        const QDateTime dstDay(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime);
        // On this day the clocks skip from 02:00 to 03:00, so noon is only 11 hours after
        // midnight. Taking 12 hours off noon would land on 23:00 of the day before.
        QCOMPARE(QDateTime::fromSecsSinceEpoch(midnightSeconds(dstDay)).toLocalTime(),
            QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::LocalTime));
        // In the first second after midnight "before" is midnight + 2.
        const QDateTime justAfter(QDate(2026, 3, 29), QTime(0, 0, 0, 500), Qt::LocalTime);
        const auto query = reviewQuery("door", "alert", justAfter);
        const qint64 midnight = midnightSeconds(justAfter);
        // The pairs are checked by position, so their order is part of what is tested: both camera
        // names, the start, the end, the severity and the limit.
        QCOMPARE(query.at(0), (QPair<QString, QString>("cameras", "door")));
        QCOMPARE(query.at(1), (QPair<QString, QString>("camera", "door")));
        QCOMPARE(query.at(2).second, QString::number(midnight));
        QCOMPARE(query.at(3).second, QString::number(midnight + 2));
        QCOMPARE(query.at(4), (QPair<QString, QString>("severity", "alert")));
        QCOMPARE(query.at(5), (QPair<QString, QString>("limit", "200")));
        const auto later = reviewQuery("door", "detection", justAfter.addSecs(90));
        // Ninety seconds on, the end is the current second itself: midnight + 90, with the half
        // second dropped.
        QCOMPARE(later.at(3).second, QString::number(justAfter.addSecs(90).toSecsSinceEpoch()));
        // Without this the tests that follow would go on in Berlin time, as the environment
        // belongs to the whole process.
        qunsetenv("TZ");
        tzset();
    }
    void answerReaders()
    {
        // With the day starting at 1000, the entries at 1010 and at the text 1005.5 stay. The one
        // at 999, the one without a start and the one that is no object are dropped.
        const QJsonArray events { obj({ { "id", "late" }, { "start_time", 1010 } }),
            obj({ { "id", "before" }, { "start_time", 999 } }),
            obj({ { "id", "none" } }),
            QJsonValue("x"),
            obj({ { "id", "text" }, { "start_time", "1005.5" } }) };
        const QJsonArray kept = todayEvents(events, 1000);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).toObject().value("id").toString(), QStringLiteral("late"));
        QCOMPARE(kept.at(1).toObject().value("id").toString(), QStringLiteral("text"));

        // The later start comes first, whether it is given as start_time or as start: b at 2 goes
        // before a at 1.
        const QJsonArray list { obj({ { "id", "a" }, { "start_time", 1 } }), obj({ { "id", "b" }, { "start", 2 } }) };
        QCOMPARE(reviewItems(list).at(0).toObject().value("id").toString(), QStringLiteral("b"));
        QCOMPARE(reviewItems(obj({ { "review", list } })).size(), 2);
        QCOMPARE(reviewItems(obj({ { "items", "nope" } })).size(), 0);
        // A key whose value is no list is passed over, and the next known key is tried.
        QCOMPARE(reviewItems(obj({ { "items", "nope" }, { "review", list } })).size(), 2);

        // The rows take the camera that was asked for, even when the answer names another one. The
        // start is copied from start_time into start, and _source marks the row as motion.
        const QJsonArray motion =
            motionItems(QJsonArray { obj({ { "camera", "other" }, { "start_time", 5 }, { "end_time", 9 } }) }, "door");
        QCOMPARE(motion.size(), 1);
        QCOMPARE(motion.at(0).toObject().value("camera").toString(), QStringLiteral("door"));
        QCOMPARE(motion.at(0).toObject().value("start").toInt(), 5);
        QCOMPARE(motion.at(0).toObject().value("_source").toString(), QStringLiteral("motion"));
        QCOMPARE(motionItems(obj({ { "x", 1 } }), "door").size(), 0);
    }

    void initTestCase()
    {
        // The cameras and the stored server are in place before the start, after which HomeShell
        // is expected as the first screen.
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "yard" });
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));

        // The panel as the player shows it: a page of its own on the window's stack.
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        auto *component = new QQmlComponent(m_h->engine.get(), this);
        component->setData(R"(
            import QtQuick
            import QtQuick.Controls
            import App
            Page {
                id: page
                property cameraDeviceEntity cam
                TodayPanel { objectName: "todayPanel"; anchors.fill: parent; camera: page.cam }
            })",
            QUrl(QStringLiteral("qrc:/qt/qml/App/TodayTestPage.qml")));
        // The QML text is given inline, so the component is expected to be ready at once; a failed
        // import or a mistake in the text shows up here with its message.
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        CameraDeviceEntity front;
        // One text fills all three fields, so the request paths and the row texts in the tests
        // below can rely on "front".
        front.id = front.name = front.frigateCamera = QStringLiteral("front");
        auto *context = new QQmlContext(m_h->engine->rootContext(), this);
        context->setContextProperty(QStringLiteral("stack"), stack);
        context->setContextProperty(QStringLiteral("testComponent"), component);
        context->setContextProperty(QStringLiteral("frontCamera"), QVariant::fromValue(front));
        // The push is evaluated as QML in a context that holds the stack, the component and the
        // camera, so the page has its camera from the start. If it gives no item the cast is null,
        // and a failed initTestCase keeps the tests from running.
        QQmlExpression push(context, stack, QStringLiteral("stack.push(testComponent, {cam: frontCamera})"));
        m_page = qobject_cast<QQuickItem *>(push.evaluate().value<QObject *>());
        QVERIFY(m_page);
        QTRY_VERIFY(panelState());
        // The panel's first load has to end here, so that its answer does not mix with those of
        // the first panel test.
        QTRY_VERIFY(!panelState()->loading());
    }
    void cleanupTestCase() { delete m_h; }

    void onlyTheNewestRefreshApplies()
    {
        // The route outlives this function (the server is the suite's): it owns its counter.
        auto calls = std::make_shared<int>(0);
        m_h->server.route("GET", "/api/review", [calls](const FakeRequest &) {
            ++*calls;
            // Only the first request gets the stale row, held back by 1200 ms; later ones get the
            // fresh row at once. The id doubles as label, which is how it shows up in the
            // summaries.
            const QString id = *calls == 1 ? QStringLiteral("stale") : QStringLiteral("fresh");
            FakeResponse r = FakeResponse::json(QJsonArray {
                QJsonObject { { "id", id }, { "label", id }, { "start_time", QDateTime::currentSecsSinceEpoch() } } });
            // The first answer arrives last.
            return *calls == 1 ? r.withDelay(1200) : r;
        });
        // There is no wait between the two calls: the refresh has to go out while the first
        // request is still unanswered.
        panelState()->chooseKind(TodayPanelState::Alerts);
        panelState()->refresh();
        QTRY_VERIFY2(summaries().join(",").contains("fresh"),
            qPrintable(summaries().join(",") + " / " + panelState()->errorText() + " / " + QString::number(*calls)));
        // Proves that the server saw both requests, without which the check below would say
        // nothing.
        QTRY_VERIFY(*calls >= 2);
        // The watch lasts at least 2000 ms, longer than the 1200 ms delay, so the late answer
        // arrives while it is running.
        QVERIFY(staysFalse(
            [this] {
                return summaries().join(",").contains("stale");
            },
            scaledMs(2000)));
    }
    void aRefusalShowsAnErrorWithRetry()
    {
        // Every answer is the refusal until the check: a one-shot refusal could be taken by the
        // panel's own 8 s refresh, whose answer the user's choice then supersedes.
        m_h->server.route("GET", "/api/review", [](const FakeRequest &) {
            return FakeResponse::json(QJsonObject { { "detail", "nope" } }, 401);
        });
        choose(TodayPanelState::Detections);
        QTRY_VERIFY2(panelState()->errorText().contains("401"), qPrintable(panelState()->errorText()));
        // The error card may be made only once the error shows: look for it on each try.
        QQuickItem *error = nullptr;
        QTRY_VERIFY((error = m_page->findChild<QQuickItem *>(QStringLiteral("todayError"))) && error->isVisible());
        m_h->server.route("GET", "/api/review", [](const FakeRequest &) {
            return FakeResponse::json(QJsonArray { QJsonObject { { "id", "r9" },
                { "label", "car" },
                { "start_time", QDateTime::currentSecsSinceEpoch() } } });
        });
        // Emits the button's signal directly, so its position and size on screen do not matter.
        QMetaObject::invokeMethod(m_page->findChild<QQuickItem *>(QStringLiteral("todayRetry")), "clicked");
        QTRY_VERIFY(summaries().join(",").contains("car"));
        QVERIFY(panelState()->errorText().isEmpty());
        // This is the item found earlier: the card is expected to hide, not to be replaced by
        // another one.
        QVERIFY(!error->isVisible());
    }
    void anUnreadableAnswerIsAnErrorBesideTheRows()
    {
        const auto readable = [](const FakeRequest &) {
            return FakeResponse::json(QJsonArray { QJsonObject { { "id", "r7" },
                { "label", "bicycle" },
                { "start_time", QDateTime::currentSecsSinceEpoch() } } });
        };
        m_h->server.route("GET", "/api/review", readable);
        choose(TodayPanelState::Detections);
        QTRY_VERIFY(summaries().join(",").contains("bicycle"));
        // With rows on screen the error appears in this banner, not in the card used when there is
        // nothing else to show. It may be null, which is checked where it is used.
        auto *banner = m_page->findChild<QQuickItem *>(QStringLiteral("todayErrorBanner"));
        // One body is a web page, as a login portal would send with a good status; the other is
        // bytes that do not parse as JSON.
        for (const QByteArray &body : { QByteArray("<html><body>portal</body></html>"), QByteArray("\x01{[junk") }) {
            // Every answer is the bad one until the check: the panel's own 8 s refresh may ask too,
            // and only the newest refresh's answer counts.
            m_h->server.route("GET", "/api/review", [body](const FakeRequest &) {
                return FakeResponse::html(body);
            });
            panelState()->refresh();
            QTRY_VERIFY2(panelState()->errorText().contains("unreadable answer"),
                qPrintable(panelState()->errorText()));
            // The message must not quote the answer's body, so no word of either body may appear
            // in it.
            QVERIFY2(!panelState()->errorText().contains("portal") && !panelState()->errorText().contains("junk"),
                qPrintable(panelState()->errorText()));
            // The rows on screen stay, with the error beside them.
            QVERIFY(summaries().join(",").contains("bicycle"));
            QTRY_VERIFY(banner && banner->isVisible());
            m_h->server.route("GET", "/api/review", readable);
        }
    }
    void motionOfTheDayIsTheCamerasOwn()
    {
        // The answer names another camera, yet the row must carry the panel's own. Its start of
        // 1000 lies far from the clock's day, and the row is expected all the same.
        m_h->server.route("GET", "/api/front/histories", [](const FakeRequest &) {
            return FakeResponse::json(
                QJsonArray { QJsonObject { { "camera", "elsewhere" }, { "start_time", 1000 }, { "motion", 41.6 } } });
        });
        // The date is read anew at each refresh, so a page left open past midnight moves on.
        AppServices *services = panelState()->services();
        // The clock stops one second before midnight; the next one stands one second after it, so
        // only the date can tell the two requests apart.
        services->setClock([] {
            return QDateTime(QDate(2026, 5, 1), QTime(23, 59, 59));
        });
        choose(TodayPanelState::Motion);
        QCOMPARE(lastRequestTo("/api/front/histories")->queryValue("date"), QStringLiteral("2026-05-01"));
        QCOMPARE(lastRequestTo("/api/front/histories")->queryValue("require_motion"), QStringLiteral("true"));
        QTRY_VERIFY(summaries().join(",").contains("front · motion"));
        services->setClock([] {
            return QDateTime(QDate(2026, 5, 2), QTime(0, 0, 1));
        });
        panelState()->refresh();
        // The refresh is not waited for, so the newest request is looked up again on each try
        // until the one with the new date arrives.
        QTRY_COMPARE(lastRequestTo("/api/front/histories")->queryValue("date"), QStringLiteral("2026-05-02"));
        // The services are shared, so a clock left fixed on 2 May would carry over into the tests
        // that follow.
        services->setClock({});
    }
    void rowsOpenTheirScreens()
    {
        // An alert carrying only event_id cannot open the review player.
        m_h->server.route("GET", "/api/review", [](const FakeRequest &) {
            return FakeResponse::json(QJsonArray { QJsonObject { { "event_id", "ev7" },
                { "label", "person" },
                { "start_time", QDateTime::currentSecsSinceEpoch() } } });
        });
        choose(TodayPanelState::Alerts);
        QTRY_COMPARE(panelState()->items()->count(), 1);
        // Created after the load has ended, so that it records only what opening the row emits.
        QSignalSpy messages(panelState(), &TodayPanelState::message);
        panelState()->openItem(keyOfRow(0));
        // Checked without waiting: the message must be emitted before openItem returns.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Review ID is empty"));
        QCOMPARE(m_h->currentScreen(), m_page);

        // A motion row of an unknown camera opens the recordings of the panel's camera; coming
        // back refreshes the list silently.
        m_h->server.route("GET", "/api/front/histories", [](const FakeRequest &) {
            return FakeResponse::json(QJsonArray { QJsonObject { { "start_time", 1000 } } });
        });
        choose(TodayPanelState::Motion);
        QTRY_COMPARE(panelState()->items()->count(), 1);
        panelState()->openItem(keyOfRow(0));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraPlaybackPage"));
        QCOMPARE(m_h->currentScreen()->property("camera").value<CameraDeviceEntity>().name, QStringLiteral("front"));
        QVERIFY(panelState()->covered());
        // Read only once the other page is up, so the load made by choosing the kind is already
        // counted and the return must add exactly one.
        const int before = requestsTo("/api/front/histories");
        QMetaObject::invokeMethod(m_h->currentScreen()->findChild<QQuickItem *>("backButton"), "clicked");
        QTRY_COMPARE(m_h->currentScreen(), m_page);
        QTRY_COMPARE(requestsTo("/api/front/histories"), before + 1);
    }
    void aRefreshKeepsTheRowsThatStay()
    {
        // The silent refresh brings a newer event first; the rows that stay keep their delegates.
        const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        // (Scripted answers come before the routes.)
        QJsonArray events { QJsonObject { { "id", "k1" }, { "label", "dog" }, { "start_time", now - 100 } },
            QJsonObject { { "id", "k2" }, { "label", "cat" }, { "start_time", now - 200 } } };
        m_h->server.script("GET", "/api/events/search", FakeResponse::json(events));
        choose(TodayPanelState::Events);
        QTRY_VERIFY(rowShowing("dog") && rowShowing("cat"));
        // A guarded pointer turns null when its delegate is destroyed, so a rebuilt row cannot
        // pass for the old one, even at the same address.
        QPointer<QQuickItem> dog = rowShowing("dog");
        QPointer<QQuickItem> cat = rowShowing("cat");
        events.prepend(QJsonObject { { "id", "k0" }, { "label", "bird" }, { "start_time", now - 10 } });
        m_h->server.script("GET", "/api/events/search", FakeResponse::json(events));
        panelState()->refresh(false, true);
        // The count and the new row are awaited first; comparing sooner would look at the list
        // from before the refresh and prove nothing.
        QTRY_COMPARE(panelState()->items()->count(), 3);
        QTRY_VERIFY(rowShowing("bird"));
        QVERIFY(dog && cat);
        // The same delegate must still show the row. Replacing all rows in the model would build
        // new ones and lose what the old ones held.
        QCOMPARE(rowShowing("dog"), dog.data());
        QCOMPARE(rowShowing("cat"), cat.data());
    }
};

// Supplies main with the application object. The class is declared in a .cpp file, so the code moc
// makes for its Q_OBJECT has to be included after it.
QTEST_MAIN(TestTodayPanel)
#include "tst_todaypanel.moc"
