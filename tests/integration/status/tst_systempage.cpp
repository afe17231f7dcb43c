// The server status page as a user reaches it: opened by name through the navigator, as the
// settings row opens it, in the real shell window against the fake server.
#include "fakefrigateserver.h"
#include "homeshellstate.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "systempagestate.h"
#include "waits.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QTcpSocket>
#include <QtTest>

// Runs all its tests in one shell against one fake server, so what a test changes there outlives
// it. A test scripts the answers, calls openPage() and reads the page through state() and item();
// init() and cleanup() bring back the slow timer, the default answers, the window size and the
// home screen. Qt Test runs the slots in the order they are declared, which the last test relies
// on.
class TestSystemPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    static QJsonObject fixture()
    {
        QFile file(QStringLiteral(FIXTURES_DIR "/stats.json"));
        // A fixture that cannot be opened gives an empty object and no failure here; it shows
        // later as figures that are missing.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Returns a copy of `stats` whose full-system entry holds just the given figures. An undefined
    // value leaves its key out, while a JSON null is stored as null, so tests can tell an absent
    // figure from an unusable one.
    static QJsonObject withSystem(QJsonObject stats, const QJsonValue &cpu, const QJsonValue &mem)
    {
        QJsonObject usages = stats.value("cpu_usages").toObject();
        QJsonObject system;
        if (!cpu.isUndefined())
            system.insert("cpu", cpu);
        if (!mem.isUndefined())
            system.insert("mem", mem);
        usages.insert("frigate.full_system", system);
        // toObject() hands out a copy, so the changed usages have to be put back into stats.
        stats.insert("cpu_usages", usages);
        return stats;
    }
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        // With no page on screen the root is null; the empty list lets item() answer null instead
        // of failing.
        if (!root)
            return out;
        for (auto *child : root->childItems()) {
            // Hidden children are walked as well, but visibility includes the ancestors, so
            // nothing below a hidden item gets into the list.
            if (child->objectName() == name && child->isVisible())
                out << child;
            out += itemsNamed(child, name);
        }
        return out;
    }
    QQuickItem *page() const
    {
        const auto pages = itemsNamed(m_h->window()->contentItem(), QStringLiteral("systemPage"));
        return pages.isEmpty() ? nullptr : pages.first();
    }
    QQuickItem *item(const QString &name) const
    {
        const auto found = itemsNamed(page(), name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Looked up afresh on each call and null while no page is shown, so it can be polled while the
    // page opens or closes.
    SystemPageState *state() const
    {
        auto *p = page();
        return p ? p->property("pageState").value<SystemPageState *>() : nullptr;
    }
    // What a row of the settings screen does.
    void runInQml(const QByteArray &script)
    {
        QQmlComponent component(m_h->engine.get());
        component.setData("import QtQuick\nimport App\nQtObject { Component.onCompleted: " + script + " }", QUrl());
        // The script has run by the time create() returns, since completing the object is part of
        // it.
        std::unique_ptr<QObject> object(component.create());
        // A failing check returns from this helper only; the calling test goes on, although it is
        // marked as failed.
        QVERIFY2(object, qPrintable(component.errorString()));
    }
    void openPage()
    {
        // Opening the page starts its first load, so a test must script its answers and set its
        // refresh interval before calling this.
        runInQml(R"(AppNavigator.open("SystemPage", {}))");
        QTRY_VERIFY(state());
        QTRY_COMPARE(m_h->screen(), QStringLiteral("SystemPage"));
        // Taps reach the page once the push has ended.
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
    }
    void tap(QQuickItem *target)
    {
        QVERIFY(target && target->isVisible());
        // Lets pending layout reach the screen before the position is worked out; otherwise the
        // click could land where the item used to be.
        QVERIFY(waitForFrames(m_h->window()));
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    bool waitLoads(int count, int timeoutMs = 10000)
    {
        // Counts only loads that finish after this call, since the spy is created here. The
        // timeout is taken as given, without scaledMs().
        QSignalSpy finished(state(), &SystemPageState::loadFinished);
        return QTest::qWaitFor(
            [&] {
                return finished.size() >= count;
            },
            timeoutMs);
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        // The tab bar's indicator slides to a tapped tab: the picture is taken once it has stopped.
        QImage shot = m_h->window()->grabWindow();
        // Each poll grabs the window and compares it with the grab before; two equal pictures in a
        // row end the wait, and the last one is saved. Something that keeps moving makes this time
        // out.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage next = m_h->window()->grabWindow();
                const bool still = next == shot;
                shot = next;
                return still;
            },
            scaledMs(5000)));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/status-shots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ QStringLiteral("front_door"), QStringLiteral("garage") });
        m_h->world.withLogin();
        // The server is stored before start(), so the application comes up on HomeShell.
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1100, 760);
        // The page is opened from the Settings section; the live camera pictures stay away.
        auto *home = m_h->currentScreen()->property("pageState").value<HomeShellState *>();
        QVERIFY(home);
        home->select(4);
    }
    void init()
    {
        // One minute is longer than these tests need, so the timer adds no load of its own. Tests
        // that want ticks set a shorter interval before opening the page.
        SystemPageState::setRefreshIntervalForTests(60000);
        m_h->server.clearScripts();
    }
    void cleanup()
    {
        // A test may have closed the page itself; going back only when it is shown keeps the shell
        // on HomeShell.
        if (page()) {
            runInQml("AppNavigator.back()");
            QTRY_VERIFY(!page());
        }
        m_h->server.clearScripts();
        // The window is shared, and some tests resize it.
        m_h->window()->resize(1100, 760);
    }
    void cleanupTestCase() { delete m_h; }

    void firstFailureShowsItThenRefreshBringsTheTabs()
    {
        // Scripted before the page opens, because the first load must be the one that fails: with
        // no earlier figures to show, the body becomes Failed.
        m_h->server.script("GET", "/api/stats", FakeResponse::json(QJsonObject { { "message", "down" } }, 500));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Failed);
        auto *error = item("statusError");
        QVERIFY(error);
        QVERIFY2(error->property("text").toString().startsWith("Load failed: "),
            qPrintable(error->property("text").toString()));
        QVERIFY(error->property("text").toString().contains("500"));

        m_h->server.clearScripts();
        // The delay holds the retry open long enough for the loading indicator to be seen.
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()).withDelay(400));
        tap(item("refreshButton"));
        // The indicator comes back while the retry runs; the old error goes with its success.
        QTRY_VERIFY(item("statusLoading"));
        QVERIFY(!item("statusError"));
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        QCOMPARE(state()->errorText(), QString());
        QTRY_VERIFY(item("generalTab"));
        QVERIFY(!item("statusLoading"));
    }

    void laterFailuresLeaveTheLastValues()
    {
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        QCOMPARE(state()->systemCpuText(), "12.0%");
        // One successful load gives one point; the counts below build on this.
        QCOMPARE(state()->cpuPointCount(), 1);

        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/stats", FakeResponse::text("<html>proxy</html>", 502, "text/html"));
        tap(item("refreshButton"));
        // loadFinished comes for a failed load too, so this wait ends although the answer is a
        // 502.
        QVERIFY(waitLoads(1));
        QCOMPARE(state()->body(), SystemPageState::Ready);
        QCOMPARE(state()->errorText(), QString());
        QVERIFY(!item("statusError"));
        QCOMPARE(state()->systemCpuText(), "12.0%");
        // The failed load added no point and took none away.
        QCOMPARE(state()->cpuPointCount(), 1);

        m_h->server.clearScripts();
        // The figures are texts here, and they count like numbers: the second point is 20.0 for
        // CPU and 41.0 for memory.
        m_h->server.script("GET", "/api/stats", FakeResponse::json(withSystem(fixture(), "20.0", "41.0")));
        tap(item("refreshButton"));
        QTRY_COMPARE(state()->systemCpuText(), "20.0%");
        QCOMPARE(state()->cpuPointCount(), 2);
        QCOMPARE(state()->trendLatest(), "20.0%  /  41.0%");
    }

    // Figures no row can hold show the dash: never hundreds of digits, "inf" or a negative size.
    void figuresOutOfBoundsShowTheDash()
    {
        // Both are valid JSON numbers, so they pass the parser and have to be turned down by their
        // size and sign.
        QJsonObject stats = withSystem(fixture(), 1e300, -3);
        QJsonObject service = stats.value("service").toObject();
        // Replaces the whole storage table, leaving a single mount and so a single mountCard. Its
        // used share would be 1e305 / 1e-300, which is beyond what a double holds and becomes
        // infinity.
        service.insert("storage",
            QJsonObject { { "/media/frigate/recordings",
                QJsonObject { { "total", 1e-300 }, { "used", 1e305 }, { "free", -5 } } } });
        stats.insert("service", service);
        QJsonObject cameras = stats.value("cameras").toObject();
        // Changes each camera through a copy that is written back by the iterator; the cameras
        // object is itself a copy and goes back into stats after the loop.
        for (auto it = cameras.begin(); it != cameras.end(); ++it) {
            QJsonObject camera = it.value().toObject();
            camera.insert("camera_fps", 1e300);
            *it = camera;
        }
        stats.insert("cameras", cameras);
        m_h->server.script("GET", "/api/stats", FakeResponse::json(stats));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        const QString dash = QStringLiteral("—");
        QCOMPARE(state()->systemCpuText(), dash);
        QCOMPARE(state()->systemMemText(), dash);
        QCOMPARE(state()->trendLatest(), dash + "  /  " + dash);
        QCOMPARE(state()->framesTotal(), dash);
        tap(item("tabStorage"));
        QTRY_VERIFY(item("mountCard"));
        QCOMPARE(item("mountPercent")->property("text").toString(), dash);
        QCOMPARE(item("mountUsed")->property("text").toString(), dash + " used");
        QCOMPARE(item("mountFree")->property("text").toString(), dash + " free");
        shoot(QStringLiteral("status-out-of-bounds"));
    }

    // After the server stops the figures stay, saying since when; Refresh shows that it works, and
    // the next load that succeeds takes the note away.
    void staleFiguresSaySinceWhen()
    {
        // A fixed clock makes the time in the note predictable: a load at 14:03:12 must be quoted
        // with exactly that time.
        AppServices::installed()->setClock([] {
            return QDateTime(QDate(2026, 3, 4), QTime(14, 3, 12));
        });
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        QVERIFY(!item("statusStale"));
        QVERIFY(!item("statusRefreshing"));

        m_h->server.clearScripts();
        FakeResponse gone;
        // The connection closes with no HTTP answer at all, unlike the 502 of the earlier test,
        // where a server did reply.
        gone.closeWithoutAnswer = true;
        m_h->server.script("GET", "/api/stats", gone);
        QSignalSpy finished(state(), &SystemPageState::loadFinished);
        // Calls the timer's step directly, as the interval is a minute here. The spy is created
        // first so that the end of the load cannot be missed.
        state()->tick();
        QVERIFY(finished.wait(scaledMs(10000)));
        QTRY_VERIFY(item("statusStale"));
        QCOMPARE(item("statusStale")->property("text").toString(),
            QStringLiteral("The server is not answering: figures from 14:03:12"));
        QCOMPARE(state()->systemCpuText(), "12.0%");
        shoot(QStringLiteral("status-stale"));

        m_h->server.clearScripts();
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()).withDelay(scaledMs(600)));
        tap(item("refreshButton"));
        QTRY_VERIFY(item("statusRefreshing"));
        // The refreshing note takes the place of the button while the load runs, and the button
        // comes back below.
        QVERIFY(!item("refreshButton"));
        QTRY_VERIFY(!item("statusStale"));
        QTRY_VERIFY(item("refreshButton"));
        QVERIFY(!item("statusRefreshing"));
        // Replaces the fixed clock, so that it does not stay in force for the tests that follow.
        AppServices::installed()->setClock({});
    }

    void pointsComeFromNumbersAndNumberTextsOnly()
    {
        const QJsonObject stats = fixture();
        QJsonObject noUsages = stats;
        noUsages.remove("cpu_usages");
        // One answer and what the page must show after it. The counts are totals over the steps so
        // far, not what the step adds.
        struct Step {
            QJsonObject answer;
            int cpu;
            int mem;
            QString latest;
        };
        // The text " 12.5 " is read despite its spaces and gives the first CPU point. "busy" adds
        // none, while "41" brings memory to two, so the header pairs the older 12.5 with the new
        // 41.0. The last two steps, one without usages and one with null and true, add nothing and
        // leave the header as it was.
        const QList<Step> steps {
            { withSystem(stats, " 12.5 ", 40), 1, 1, "12.5%  /  40.0%" },
            { withSystem(stats, "busy", "41"), 1, 2, "12.5%  /  41.0%" },
            { noUsages, 1, 2, "12.5%  /  41.0%" },
            { withSystem(stats, QJsonValue(), true), 1, 2, "12.5%  /  41.0%" },
        };
        m_h->server.script("GET", "/api/stats", FakeResponse::json(steps.first().answer));
        openPage();
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step &step = steps.at(i);
            // The first answer is loaded by opening the page; the later ones need a refresh of
            // their own.
            if (i > 0) {
                m_h->server.clearScripts();
                m_h->server.script("GET", "/api/stats", FakeResponse::json(step.answer));
                QSignalSpy finished(state(), &SystemPageState::loadFinished);
                state()->refresh();
                QVERIFY(finished.wait(scaledMs(5000)));
            }
            QTRY_COMPARE(state()->body(), SystemPageState::Ready);
            QCOMPARE(state()->cpuPointCount(), step.cpu);
            QCOMPARE(state()->memPointCount(), step.mem);
            QCOMPARE(state()->trendLatest(), step.latest);
        }
        // Only memory: the chart is there, its header has a dash for CPU.
        QVERIFY(state()->hasTrend());
    }

    void sixtyOneLoadsKeepTheLatestSixty()
    {
        // The fake's own answer moves with every request.
        SystemPageState::setRefreshIntervalForTests(5);
        openPage();
        // Collected apart from the page's own series, to compare the two at the end. Points that
        // came before the connection below are missing here, which does no harm because only the
        // latest sixty are compared.
        QList<double> seen;
        connect(state(), &SystemPageState::seriesChanged, this, [&] {
            if (state() && !state()->cpuSeries().isEmpty())
                seen << state()->cpuSeries().last().value;
        });
        // Sixty-one points seen means that at least one had to be dropped from a series of sixty.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 61, scaledMs(30000));
        SystemPageState::setRefreshIntervalForTests(60000);
        auto *s = state();
        // From the end of the wait to the comparison no event loop runs, so no further load can
        // come between `seen` and this copy.
        const auto series = s->cpuSeries();
        QCOMPARE(series.size(), SystemPageState::kMaxPoints);
        QCOMPARE(s->memPointCount(), SystemPageState::kMaxPoints);
        QList<double> values;
        for (qsizetype i = 0; i < series.size(); ++i) {
            values << series.at(i).value;
            // Equal times are allowed, as two quick loads can fall within the same millisecond.
            if (i > 0)
                QVERIFY(series.at(i).timeMs >= series.at(i - 1).timeMs);
        }
        // The oldest points must be the ones dropped: with 61 seen, mid(1) leaves out the first
        // value and keeps the other sixty in order.
        QCOMPARE(values, seen.mid(seen.size() - 60));
        // The lambda holds a reference to the local `seen`, and the page outlives this function
        // until cleanup(), so the connection has to end here.
        disconnect(s, &SystemPageState::seriesChanged, this, nullptr);
    }

    void versionAndStorageFailuresDoNotFailTheLoad()
    {
        // The fake answers /api/version in plain text, as the real server does.
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        QCOMPARE(state()->versionText(), m_h->server.version());
        // One row for each of the two cameras set in initTestCase; the failing request below has
        // to empty this list.
        QCOMPARE(state()->cameraStorage()->rowCount(), 2);

        m_h->server.script("GET", "/api/version", FakeResponse::text("", 500));
        m_h->server.script("GET", "/api/recordings/storage", FakeResponse::json(QJsonObject {}, 404));
        QJsonObject stats = fixture();
        QJsonObject service = stats.value("service").toObject();
        // Takes the version out of the stats answer as well, so the text checked below cannot come
        // from this field.
        service.remove("version");
        stats.insert("service", service);
        m_h->server.script("GET", "/api/stats", FakeResponse::json(stats));
        QSignalSpy finished(state(), &SystemPageState::loadFinished);
        state()->refresh();
        QVERIFY(finished.wait(scaledMs(5000)));
        QCOMPARE(state()->body(), SystemPageState::Ready);
        QCOMPARE(state()->versionText(), "0.17.2");
        // Unlike the figures from stats, which survive a failed load, the camera storage rows go
        // when their request fails.
        QCOMPARE(state()->cameraStorage()->rowCount(), 0);
        tap(item("tabStorage"));
        QTRY_VERIFY(item("noCameraStorage"));
    }

    void aStalledServerHasOneRequestInFlight()
    {
        SystemPageState::setRefreshIntervalForTests(20);
        // Far longer than the check below on a busy machine, and within the receive limit (12 s):
        // the answer must not end the stall while the check still looks.
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()).withDelay(scaledMs(3000)));
        // Cleared before the page opens, so that the count starts with this page's first request.
        m_h->server.clearRequests();
        openPage();
        QTRY_COMPARE(m_h->server.count("/api/stats"), 1);
        // The first load is still waiting for its answer, so this tap asks for a refresh in the
        // middle of it.
        tap(item("refreshButton"));
        // Ticks and the Refresh tap meanwhile send nothing more.
        QVERIFY(staysFalse(
            [&] {
                return m_h->server.count("/api/stats") > 1;
            },
            scaledMs(1000)));
        // The stalled answer is still used when it arrives: the page becomes Ready from that one
        // request.
        QTRY_COMPARE_WITH_TIMEOUT(state()->body(), SystemPageState::Ready, scaledMs(10000));
        // Once it answered, the timer goes on.
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.count("/api/stats") >= 2, scaledMs(5000));
        SystemPageState::setRefreshIntervalForTests(60000);
    }

    void aClosedPageChangesNothing()
    {
        SystemPageState::setRefreshIntervalForTests(30);
        // Longer than closing the page takes on a busy machine: the answer must find it gone.
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()).withDelay(scaledMs(4000)));
        m_h->server.clearRequests();
        openPage();
        // Turns null when the state object is destroyed, which is how the test sees that closing
        // the page really removed it.
        QPointer<SystemPageState> s = state();
        QTRY_COMPARE(m_h->server.count("/api/stats"), 1);
        // The spy can still be read after its sender is gone, so the count below covers the whole
        // time until the state was destroyed.
        QSignalSpy finished(s.data(), &SystemPageState::loadFinished);
        runInQml("AppNavigator.back()");
        QTRY_VERIFY(!s);
        QCOMPARE(finished.size(), 0);
        // At an interval of 30 ms this window covers at least twenty ticks, so a timer left
        // running would show.
        QVERIFY(staysFalse(
            [&] {
                return m_h->server.count("/api/stats") > 1;
            },
            scaledMs(600)));
        QCOMPARE(m_h->screen(), QStringLiteral("HomeShell"));
        SystemPageState::setRefreshIntervalForTests(60000);
    }

    void coveredPageSendsNothing()
    {
        SystemPageState::setRefreshIntervalForTests(20);
        m_h->server.script("GET", "/api/stats", FakeResponse::json(fixture()));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        QPointer<SystemPageState> s = state();
        runInQml(R"(AppNavigator.open("NotificationInboxPage", {}))");
        QTRY_VERIFY(s->covered());
        // A load begun before the page was covered may still be running; the log is cleared only
        // after it ends, so that its requests are not taken for new ones.
        QTRY_VERIFY(!s->loadRunning());
        m_h->server.clearRequests();
        // At least fifteen intervals of 20 ms pass in this window without a request.
        QVERIFY(staysFalse(
            [&] {
                return m_h->server.count("/api/stats") > 0;
            },
            scaledMs(300)));
        runInQml("AppNavigator.back()");
        QTRY_VERIFY(!s->covered());
        // Coming back into view starts the loads again, without a tap on Refresh.
        QTRY_VERIFY(m_h->server.count("/api/stats") > 0);
        SystemPageState::setRefreshIntervalForTests(60000);
    }

    void cardGridsFollowTheAvailableWidth_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("sideBySide");
        // The two widths lie on either side of the limit: at 519 the cards are stacked, and from
        // 520 they stand side by side.
        QTest::newRow("519") << 519 << false;
        QTest::newRow("520") << 520 << true;
    }
    void cardGridsFollowTheAvailableWidth()
    {
        QFETCH(int, available);
        QFETCH(bool, sideBySide);
        // Two detectors: the grid then has two cards to place.
        QJsonObject stats = fixture();
        QJsonObject detectors = stats.value("detectors").toObject();
        // Added next to the detector that the fixture already has, hence the two cards expected
        // below.
        detectors.insert("cpu1", QJsonObject { { "inference_speed", 20.5 } });
        stats.insert("detectors", detectors);
        m_h->server.script("GET", "/api/stats", FakeResponse::json(stats));
        openPage();
        QTRY_COMPARE(state()->body(), SystemPageState::Ready);
        auto *section = item("detectorsSection");
        QVERIFY(section);
        QTRY_COMPARE(itemsNamed(section, "metricCard").size(), 2);
        // The window width that leaves the grid exactly `available`: what the page's body and
        // paddings take is read from the layout, not assumed.
        auto *grid = itemsNamed(section, "grid").value(0);
        QVERIFY(grid);
        // Resizes the window by what the grid is off. With a window of 1100 and a grid of 1000, a
        // target of 520 gives 1100 + 520 - 1000 = 620. Should the paddings change with the window,
        // the next round takes up the remaining difference.
        for (int attempt = 0; attempt < 3 && qRound(grid->width()) != available; ++attempt) {
            const int width = m_h->window()->width() + available - qRound(grid->width());
            m_h->window()->resize(width, 760);
            QTRY_COMPARE(m_h->window()->width(), width);
            QVERIFY(waitForFrames(m_h->window()));
        }
        // The loop compares rounded widths; this check demands the exact one, because the card
        // widths below are worked out from it.
        QCOMPARE(grid->width(), qreal(available));
        const auto cards = itemsNamed(section, "metricCard");
        // At 520 two cards share what the gap of 10 leaves, (520 - 10) / 2 = 255 each; at 519 a
        // card takes the full 519.
        QTRY_COMPARE(cards.at(0)->width(), sideBySide ? (available - 10) / 2.0 : qreal(available));
        QCOMPARE(cards.at(1)->width(), cards.at(0)->width());
        if (sideBySide) {
            QCOMPARE(cards.at(1)->y(), cards.at(0)->y());
            QCOMPARE(cards.at(1)->x(), cards.at(0)->width() + 10);
        } else {
            QCOMPARE(cards.at(1)->x(), cards.at(0)->x());
            QCOMPARE(cards.at(1)->y(), cards.at(0)->height() + 10);
        }
    }

    void screenshotsOfTheThreeTabsAfterThreeLoads_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1100, 760);
        QTest::newRow("narrow") << QSize(420, 820);
    }
    void screenshotsOfTheThreeTabsAfterThreeLoads()
    {
        QFETCH(QSize, size);
        m_h->window()->resize(size);
        SystemPageState::setRefreshIntervalForTests(50);
        openPage();
        // The short interval is there only to gather three points quickly, enough for a line in
        // the chart; then the slow timer is put back.
        QTRY_VERIFY_WITH_TIMEOUT(state()->cpuPointCount() >= 3, scaledMs(10000));
        SystemPageState::setRefreshIntervalForTests(60000);
        state()->stopReloads(); // hold the figures still for the pictures
        // Stopping the reloads does not count as the end of a load under way, so that is waited
        // for before the two series are compared.
        QTRY_VERIFY(!state()->loadRunning());
        QCOMPARE(state()->memPointCount(), state()->cpuPointCount());

        auto *chart = item("trendChart");
        QVERIFY(chart);
        QVERIFY(waitForFrames(m_h->window()));
        // The row name goes into the file names, so the wide and narrow runs do not overwrite each
        // other's pictures.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        shoot("general-" + tag);
        // Both lines are drawn: pixels of each series' colour lie inside the chart.
        const QImage shot = m_h->window()->grabWindow();
        const QRectF box = chart->mapRectToScene(QRectF(0, 0, chart->width(), chart->height()));
        const auto countNear = [&](const QColor &colour) {
            int n = 0;
            // The grab is in device pixels and the box in scene units. At a ratio of 2, a chart
            // from 100 to 300 is searched in rows 200 to 599.
            const qreal dpr = shot.devicePixelRatio();
            for (int y = int(box.top() * dpr); y < int(box.bottom() * dpr); ++y) {
                for (int x = int(box.left() * dpr); x < int(box.right() * dpr); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Allows a difference of up to 11 in each channel, so pixels slightly blended
                    // with the background still count as part of the line.
                    if (qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12
                        && qAbs(c.blue() - colour.blue()) < 12)
                        ++n;
                }
            }
            return n;
        };
        const QColor cpu = chart->property("firstColor").value<QColor>();
        const QColor mem = chart->property("secondColor").value<QColor>();
        QVERIFY(countNear(cpu) > 20);
        QVERIFY(countNear(mem) > 20);
        // The two lines are told apart at a glance: far apart in hue or in lightness.
        const int hueGap = qAbs(cpu.hslHue() - mem.hslHue());
        const bool apartInHue =
            cpu.hslSaturation() > 40 && mem.hslSaturation() > 40 && qMin(hueGap, 360 - hueGap) >= 90;
        const bool apartInLightness = qAbs(cpu.lightness() - mem.lightness()) >= 70;
        QVERIFY2(apartInHue || apartInLightness, qPrintable(cpu.name() + QLatin1Char(' ') + mem.name()));
        // The axis names its values, in the series' unit, from the top line down.
        QStringList axis;
        // Called by name, as the method belongs to the QML item; the call gives false if no method
        // fits the name and return type.
        QVERIFY(QMetaObject::invokeMethod(chart, "axisLabels", Q_RETURN_ARG(QStringList, axis)));
        QCOMPARE(axis.size(), 5);
        QVERIFY(axis.first().endsWith(QLatin1Char('%')));
        QVERIFY2(axis.first().chopped(1).toDouble() > axis.last().chopped(1).toDouble(), qPrintable(axis.join(u' ')));
        tap(item("tabStorage"));
        QTRY_VERIFY(item("storageTab"));
        // The tab's content is created after the tap, so its cards are waited for before the
        // picture is taken.
        QTRY_VERIFY(!itemsNamed(page(), "mountCard").isEmpty());
        shoot("storage-" + tag);
        tap(item("tabCameras"));
        QTRY_VERIFY(item("camerasTab"));
        QTRY_COMPARE(itemsNamed(page(), "cameraCard").size(), 2);
        // The usage columns carry their captions, right over their values.
        for (auto *card : itemsNamed(page(), "cameraCard")) {
            const auto cpuHeader = itemsNamed(card, "pidCpuHeader");
            const auto memHeader = itemsNamed(card, "pidMemHeader");
            QCOMPARE(cpuHeader.size(), 1);
            QCOMPARE(memHeader.size(), 1);
            QCOMPARE(cpuHeader.first()->property("text").toString(), QStringLiteral("CPU"));
            QCOMPARE(memHeader.first()->property("text").toString(), QStringLiteral("Memory"));
            const auto cpuValue = itemsNamed(card, "pidCpu").value(0);
            QVERIFY(cpuValue);
            // Compares right edges in scene coordinates, which holds even if header and value have
            // different parents.
            QCOMPARE(cpuHeader.first()->mapToScene(QPointF(cpuHeader.first()->width(), 0)).x(),
                cpuValue->mapToScene(QPointF(cpuValue->width(), 0)).x());
        }
        shoot("cameras-" + tag);
    }

    // Closing the page while its load is unanswered ends the request: the server sees the
    // connection closed. Only this page asks for the recording storage. (Last: the stall stays
    // routed.)
    void closingThePageEndsItsStalledLoad()
    {
        // The server may delete the socket once it is disconnected; the pointer then turns null,
        // which the last check accepts as closed.
        QPointer<QTcpSocket> stalled;
        m_h->server.streamRoute("GET",
            QStringLiteral("/api/recordings/storage"),
            [&stalled](const FakeRequest &, QTcpSocket *socket) {
                // The handler writes to a local of this function and stays routed after it
                // returns, so no later test may ask for this path.
                stalled = socket; // and never a word
            });
        openPage();
        QPointer<SystemPageState> s = state();
        QTRY_VERIFY(stalled);
        // A single unanswered request is enough to keep the whole load running, even though stats
        // has its answer.
        QVERIFY(s->loadRunning());
        QCOMPARE(stalled->state(), QAbstractSocket::ConnectedState);
        runInQml("AppNavigator.back()");
        QTRY_VERIFY(!s);
        QTRY_VERIFY(!stalled || stalled->state() != QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(TestSystemPage)
#include "tst_systempage.moc"
