#include "camerapagestate.h"
#include "cameraplaybackpagestate.h"
#include "daytimelineitem.h"
#include "exportcreatedialogstate.h"
#include "httpconnection.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "timelimit.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <functional>

using namespace std::chrono_literals;

namespace
{
qint64 nowSec()
{
    return QDateTime::currentSecsSinceEpoch();
}
qint64 query(const FakeRequest &r, const char *key)
{
    return r.queryValue(QString::fromLatin1(key)).toLongLong();
}
/// An item by name under `root` in the visual tree (Repeater's items are not QObject children).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (auto *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

/// The recordings screen as a user reaches it: opened from the camera list in the real shell,
/// against the fake server's recordings, events and ffmpeg-made clips, in a real window.
class TestPlaybackPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Events of a range the fake answers with; tests replace it.
    std::function<FakeResponse(const FakeRequest &)> m_events;
    // The connection of a request the fake never answers.
    QPointer<QTcpSocket> m_stalled;

    QQuickItem *cameraPage() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    static FakeResponse eventsEvery(const FakeRequest &r, qint64 step, const QString &prefix = QStringLiteral("ev"))
    {
        QJsonArray out;
        for (qint64 t = query(r, "after") + 30; t < query(r, "before") && out.size() < query(r, "limit"); t += step) {
            out << QJsonObject { { "id", prefix + QString::number(t) },
                { "label", "person" },
                { "start_time", double(t) + 0.25 },
                { "score", 0.8125 } };
        }
        return FakeResponse::json(out);
    }
    /// Opens the page through the camera list's history action.
    CameraPlaybackPageState *openPage(const QString &camera = QStringLiteral("front"))
    {
        auto *cameras = cameraPage();
        if (!cameras)
            return nullptr;
        QMetaObject::invokeMethod(cameras,
            "openPlayback",
            Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(camera)));
        if (!QTest::qWaitFor([&] {
                return m_h->screen() == QLatin1String("CameraPlaybackPage");
            }))
            return nullptr;
        return m_h->currentScreen()->property("pageState").value<CameraPlaybackPageState *>();
    }
    bool settled(CameraPlaybackPageState *s) const { return !s->loading() && !s->opening(); }
    /// Pixels of the recording colour on `timeline` as the window shows it.
    int recordingPixels(QQuickItem *timeline, const QImage &shot) const
    {
        const QRect area = timeline->mapRectToScene(QRectF(0, 0, timeline->width(), timeline->height())).toRect();
        int n = 0;
        for (int y = area.top(); y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x)
                n += near(shot.pixelColor(x, y), CameraPlaybackPageState::recordingColor());
        }
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front" });
        m_h->server.setAuthEnabled(true);
        // One ten-second segment a minute, and whatever events m_events gives.
        m_h->server.route("GET", "/api/front/recordings", [](const FakeRequest &r) {
            QJsonArray out;
            const qint64 before = std::min(query(r, "before"), nowSec());
            for (qint64 t = (query(r, "after") / 60 + 1) * 60; t + 10 <= before && out.size() < 3000; t += 60)
                out << QJsonObject { { "start_time", double(t) }, { "end_time", double(t + 10) } };
            return FakeResponse::json(out);
        });
        m_h->server.route("GET", "/api/events", [this](const FakeRequest &r) {
            return m_events(r);
        });
        // A minute, as a real server's clip of the shortest jump window is.
        m_h->server.setRecordingLength(60);
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(cameraPage());
    }
    void init()
    {
        m_events = [](const FakeRequest &r) {
            return eventsEvery(r, 120);
        };
        m_h->server.clearScripts();
        m_h->server.clearRequests();
    }
    void cleanup()
    {
        if (m_h->screen() == QLatin1String("CameraPlaybackPage")) {
            QMetaObject::invokeMethod(m_h->currentScreen()->findChild<QQuickItem *>("backButton"), "clicked");
            QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        }
    }
    void cleanupTestCase() { delete m_h; }

    void opensOnTheLastTenMinutesAndPlays()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && settled(state), scaledMs(20000));

        const auto recordings = m_h->server.requestsTo("/api/front/recordings");
        QCOMPARE(recordings.size(), 1);
        QCOMPARE(query(recordings.first(), "before") - query(recordings.first(), "after"), 600);
        const auto events = m_h->server.requestsTo("/api/events");
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().queryValue("camera"), QStringLiteral("front"));
        QCOMPARE(query(events.first(), "limit"), 120);
        QCOMPARE(state->hoursModel()->count(), state->hourItems().size());
        QVERIFY(state->eventsModel()->count() >= 4);
        QCOMPARE(state->eventsModel()->rows().first().badge, QStringLiteral("0.81"));

        // A range of ten minutes plays the clip first, with the session cookie the API login made.
        QVERIFY(state->openedUrl().endsWith("/clip.mp4"));
        const auto clips = m_h->server.requestsTo(QUrl(state->openedUrl()).path());
        QVERIFY(!clips.isEmpty());
        QVERIFY(clips.first().cookie("frigate_token").size() > 0);
        QVERIFY(clips.first().header("Authorization").startsWith("Basic "));

        // The picture shows in its card.
        auto *video = m_h->currentScreen()->findChild<MpvVideoItem *>(QStringLiteral("playbackVideo"));
        QVERIFY(video);
        const auto pictured = [&] {
            return waitForFrames(m_h->window())
                && colourfulShare(m_h->window()->grabWindow(), video->mapRectToScene(video->boundingRect())) > 0.3;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pictured(), scaledMs(10000));
        // A paused seek's picture waits for a whole window frame of the page: no part of the page
        // draws a shader pass of its own in every frame (the bar's drop shadow was a blur as wide as
        // the window).
        QStringList effects;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->inherits("QQuickShaderEffect") || item->inherits("QQuickShaderEffectSource"))
                effects << QString::fromLatin1(item->parentItem()->metaObject()->className());
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_h->window()->contentItem());
        QVERIFY2(effects.isEmpty(), qPrintable(effects.join(QLatin1String(", "))));

        // The ten minutes on the day's bar: a short bar with the cursor at its start, and yet it
        // shows, most of it, as the user sees the page.
        auto *day = m_h->currentScreen()->findChild<QQuickItem *>("dayTimeline");
        QVERIFY(day);
        QTRY_VERIFY(!day->property("segments").value<QList<qreal>>().isEmpty());
        const auto tenMinutes = state->playingRange();
        if (tenMinutes.start.date() == tenMinutes.end.addMSecs(-1).date()) {
            qreal drawn = 0;
            for (const QRectF &bar :
                DayTimelineItem::barRects(day->property("segments").value<QList<qreal>>(), day->width(), false))
                drawn += bar.width() * bar.height();
            QVERIFY(waitForFrames(m_h->window()));
            const QImage shot = m_h->window()->grabWindow();
            const QString dir = QStringLiteral(TEST_BUILD_DIR "/recordings-shots");
            QDir().mkpath(dir);
            shot.save(dir + "/playback-page-ten-minutes.png");
            const int shown = recordingPixels(day, shot);
            QVERIFY2(shown >= drawn / 2, qPrintable(QStringLiteral("%1 of %2 bar pixels shown").arg(shown).arg(drawn)));
        }

        // The last two hours: the page on screen shows their bars and marks on the day timeline.
        m_h->server.clearRequests();
        state->applyQuickRange(7200);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && settled(state), scaledMs(20000));
        const auto twoHours = m_h->server.requestsTo("/api/front/recordings");
        QCOMPARE(twoHours.size(), 1);
        QCOMPARE(query(twoHours.first(), "before") - query(twoHours.first(), "after"), 7200);
        // More than an hour: the preview first.
        QVERIFY(state->openedUrl().endsWith("/preview.mp4"));
        auto *timeline = m_h->currentScreen()->findChild<QQuickItem *>("dayTimeline");
        QVERIFY(timeline);
        QTRY_VERIFY(!timeline->property("segments").value<QList<qreal>>().isEmpty());
        QVERIFY(!timeline->property("markers").value<QList<qreal>>().isEmpty());
        QVERIFY(waitForFrames(m_h->window()));
        const QImage shot = m_h->window()->grabWindow();
        const QRect area = timeline->mapRectToScene(QRectF(0, 0, timeline->width(), timeline->height())).toRect();
        int bar = 0, mark = 0;
        for (int y = area.top(); y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                bar += near(c, CameraPlaybackPageState::recordingColor());
                mark += near(c, CameraPlaybackPageState::eventColor());
            }
        }
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/recordings-shots");
        QDir().mkpath(dir);
        shot.save(dir + "/playback-page.png");
        // Within two hours of midnight the bar shows the cursor's day, yesterday, which holds only
        // the range's first minutes: a sliver that the cursor's dot, at its start, may cover.
        const QList<qreal> segments = timeline->property("segments").value<QList<qreal>>();
        qreal shown = 0;
        for (qsizetype i = 0; i + 1 < segments.size(); i += 2)
            shown += segments.at(i + 1) - segments.at(i);
        const bool wideEnough = shown * timeline->width() >= 12;
        const auto range = state->playingRange();
        const bool withinOneDay = range.start.date() == range.end.addMSecs(-1).date();
        QVERIFY2((bar > 0 || !wideEnough) && (mark > 0 || !withinOneDay),
            qPrintable(QStringLiteral("bar pixels %1 of %3 wide, mark pixels %2")
                           .arg(bar)
                           .arg(mark)
                           .arg(shown * timeline->width())));
    }

    void aRefusalShowsAnErrorWithRetry()
    {
        m_h->server.script("GET",
            "/api/events",
            FakeResponse::json(QJsonObject { { "success", false }, { "message", "Unauthorized" } }, 401));
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QCOMPARE(state->eventsPanel(), CameraPlaybackPageState::Error);
        QVERIFY2(state->eventsError().contains("401"), qPrintable(state->eventsError()));
        auto *retry = m_h->currentScreen()->findChild<QQuickItem *>("eventsRetry");
        QVERIFY(retry && retry->isVisible());

        m_h->server.clearScripts();
        QMetaObject::invokeMethod(retry, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(state->eventsPanel() == CameraPlaybackPageState::Rows, scaledMs(10000));
        QVERIFY(state->eventsError().isEmpty());
    }

    void aStalledRangeLoadsInChunks()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        const auto connection = AppServices::installed()->apiClient()->connection();
        QList<std::chrono::milliseconds> sharedLimitWhileStalled;
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 failing = now.toSecsSinceEpoch() - 6 * 3600 + 2 * 1800;
        int chunk = 0;
        m_events = [&](const FakeRequest &r) {
            if (query(r, "before") - query(r, "after") > 1800) {
                sharedLimitWhileStalled << connection->receiveTimeout();
                FakeResponse silent;
                silent.neverAnswer = true;
                return silent;
            }
            ++chunk;
            if (query(r, "after") == failing) {
                FakeResponse dropped;
                dropped.closeWithoutAnswer = true;
                return dropped;
            }
            FakeResponse ok = eventsEvery(r, 300);
            // Every chunk also names one event that another chunk has too.
            QJsonArray list = QJsonDocument::fromJson(ok.body).array();
            list << QJsonObject { { "id", "shared" }, { "start_time", QString::number(query(r, "after") + 1) } };
            return FakeResponse::json(list);
        };
        // Long enough for every answered chunk on a busy machine; the stalled whole range still runs out.
        state->setEventsTimeLimit(std::chrono::milliseconds(scaledMs(2000)));
        m_h->server.clearRequests();
        state->playRange(now.addSecs(-6 * 3600), now);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && chunk >= 12, scaledMs(20000));

        // Twelve half-hour chunks (the transport may send a dropped one twice).
        QSet<QPair<qint64, qint64>> chunkRanges;
        for (const FakeRequest &r : m_h->server.requestsTo("/api/events")) {
            if (query(r, "limit") == 50)
                chunkRanges.insert({ query(r, "after"), query(r, "before") });
        }
        QCOMPARE(chunkRanges.size(), 12);
        for (const auto &[after, before] : chunkRanges)
            QVERIFY(before - after <= 1800);
        // Meanwhile the shared connection kept its own limits for every other request.
        const auto own = TimeLimit::stretched(HttpConnection::kReceiveTimeout);
        QCOMPARE(sharedLimitWhileStalled, (QList<std::chrono::milliseconds> { own }));
        QCOMPARE(connection->receiveTimeout(), own);

        const auto &events = state->eventItems();
        QCOMPARE(state->eventsPanel(), CameraPlaybackPageState::Rows);
        int shared = 0;
        for (qsizetype i = 0; i < events.size(); ++i) {
            shared += events.at(i).value("id").toString() == QLatin1String("shared");
            if (i > 0)
                QVERIFY(events.at(i - 1).value("start_time").toVariant().toDouble()
                    >= events.at(i).value("start_time").toVariant().toDouble());
        }
        QCOMPARE(shared, 1);
        // Six events a chunk from the eleven that answered, and the shared one once.
        QCOMPARE(events.size(), 11 * 6 + 1);
    }

    void onlyTheNewestLoadAndPlayLand()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime olderStart = now.addSecs(-7200);
        const QDateTime newerStart = now.addSecs(-900);
        // The older range's media never answers.
        FakeResponse silent;
        silent.neverAnswer = true;
        for (const char *kind : { "clip", "preview" })
            m_h->server.script("GET",
                QStringLiteral("/api/front/start/%1/end/%2/%3.mp4")
                    .arg(olderStart.toSecsSinceEpoch())
                    .arg(now.toSecsSinceEpoch())
                    .arg(QLatin1String(kind)),
                silent);
        state->setOpenTimeLimit(2000ms);
        m_events = [=](const FakeRequest &r) {
            return eventsEvery(r, 120, "new");
        };
        state->playRange(olderStart, now);
        QTRY_VERIFY_WITH_TIMEOUT(state->opening(), scaledMs(10000));
        // A play asked for while the older range opens is kept and wins.
        state->playRange(newerStart, now);
        state->retry(); // a reload of the same range on top
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && settled(state), scaledMs(20000));
        QCOMPARE(state->playingRange().start, newerStart);
        QVERIFY(state->openedUrl().contains(QStringLiteral("/start/%1/").arg(newerStart.toSecsSinceEpoch())));
        auto *pill = m_h->currentScreen()->findChild<QQuickItem *>("rangePill");
        QCOMPARE(pill->property("text").toString(), newerStart.toString("MM-dd HH:mm:ss"));
        for (const QJsonObject &e : state->eventItems())
            QVERIFY(e.value("id").toString().startsWith("new"));
    }

    void aStaleLoadIsDropped()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime olderStart = now.addSecs(-7200);
        m_events = [=](const FakeRequest &r) {
            if (query(r, "after") == olderStart.toSecsSinceEpoch())
                return eventsEvery(r, 60, "old").withDelay(1200);
            return eventsEvery(r, 120, "new");
        };
        state->playRange(olderStart, now);
        state->playRange(now.addSecs(-600), now);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        // The older answer comes after the newer one and is not applied.
        QVERIFY(staysFalse(
            [&] {
                return state->eventItems().isEmpty()
                    || !state->eventItems().first().value("id").toString().startsWith("new");
            },
            scaledMs(2000)));
    }

    void theToolsSheetAndTheExportDialog()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QQuickItem *page = m_h->currentScreen();

        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("toolsButton"), "clicked");
        QQuickItem *overlay = m_h->window()->contentItem(); // the popups' layer is under it
        QQuickItem *hour = nullptr;
        QTRY_VERIFY((hour = findItem(overlay, "quick_3600")) && hour->isVisible() && popupsSettled(m_h->window()));
        QMetaObject::invokeMethod(hour, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && state->player()->isFileLoaded(), scaledMs(20000));
        QCOMPARE(state->rangeStart().secsTo(state->rangeEnd()), 3600);
        QVERIFY(state->openedUrl().endsWith("/clip.mp4"));
        // A quick range keeps the sheet open; the quality source closes it and plays again.
        auto *fast = findItem(overlay, QStringLiteral("source_%1").arg(CameraPlaybackPageState::Preview));
        QVERIFY(fast && fast->isVisible());
        QMetaObject::invokeMethod(fast, "clicked");
        QTRY_VERIFY(popupsSettled(m_h->window()) && !fast->isVisible());
        QCOMPARE(state->sourceMode(), CameraPlaybackPageState::Preview);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && state->openedUrl().endsWith("/preview.mp4"), scaledMs(20000));

        // Export hands the range to the export dialog in epoch seconds.
        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("exportButton"), "clicked");
        QObject *dialog = page->findChild<QObject *>(QStringLiteral("exportCreateDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        const qint64 s = state->rangeStart().toSecsSinceEpoch();
        const qint64 e = state->rangeEnd().toSecsSinceEpoch();
        QCOMPARE(dialog->property("startTime").toLongLong(), s);
        QCOMPARE(dialog->property("endTime").toLongLong(), e);

        // While the server is asked, the export action is busy and cannot open a second dialog;
        // the outcome shows on the playback screen.
        auto *exportButton = page->findChild<QQuickItem *>("exportButton");
        m_h->server.script("POST",
            QStringLiteral("/api/export/front/start/%1/end/%2").arg(s).arg(e),
            FakeResponse::json(QJsonObject { { "success", true },
                                   { "message", "Starting export of recording." },
                                   { "export_id", "front_x1" } })
                .withDelay(800),
            1);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(!exportButton->isEnabled());
        QVERIFY(exportButton->findChild<QQuickItem *>("exportBusy")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), scaledMs(10000));
        auto *snack = dialog->findChild<QQuickItem *>("exportCreateSnack");
        QVERIFY(snack);
        QTRY_COMPARE(snack->findChild<QQuickItem *>("snackText")->property("text").toString(),
            QStringLiteral("Starting export of recording. (id: front_x1)"));
        QCOMPARE(
            m_h->server.requestsTo(QStringLiteral("/api/export/front/start/%1/end/%2").arg(s).arg(e), "POST").size(),
            1);
    }

    /// The export dialog's custom range names its two ends: the day pickers and the times say
    /// which is the start and which the end.
    void theCustomRangeNamesItsStartAndEnd()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QQuickItem *page = m_h->currentScreen();
        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("exportButton"), "clicked");
        QObject *dialog = page->findChild<QObject *>(QStringLiteral("exportCreateDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool() && popupsSettled(m_h->window()));
        const auto tap = [&](QQuickItem *item) {
            QVERIFY(item && item->isVisible());
            QVERIFY(waitForFrames(m_h->window()));
            QTest::mouseClick(m_h->window(),
                Qt::LeftButton,
                {},
                item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        tap(dialog->findChild<QQuickItem *>(
            QStringLiteral("exportRange_%1").arg(int(ExportCreateDialogState::Custom))));
        QQuickItem *pick = nullptr;
        QTRY_VERIFY((pick = dialog->findChild<QQuickItem *>(QStringLiteral("exportPickRange"))) && pick->isVisible());
        tap(pick);
        QObject *startPicker = dialog->findChild<QObject *>(QStringLiteral("exportStartPicker"));
        QObject *endPicker = dialog->findChild<QObject *>(QStringLiteral("exportEndPicker"));
        QObject *times = dialog->findChild<QObject *>(QStringLiteral("exportTimeDialog"));
        QVERIFY(startPicker && endPicker && times);
        QTRY_VERIFY(startPicker->property("visible").toBool() && popupsSettled(m_h->window()));
        QCOMPARE(startPicker->property("title").toString(), QStringLiteral("Start"));
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        QMetaObject::invokeMethod(startPicker, "pick", Q_ARG(QVariant, QVariant(today)));
        QTRY_VERIFY(endPicker->property("visible").toBool() && popupsSettled(m_h->window()));
        QCOMPARE(endPicker->property("title").toString(), QStringLiteral("End"));
        QMetaObject::invokeMethod(endPicker, "pick", Q_ARG(QVariant, QVariant(today)));
        QTRY_VERIFY(times->property("visible").toBool() && popupsSettled(m_h->window()));
        auto *startLabel = times->findChild<QQuickItem *>(QStringLiteral("exportTimeStart"));
        auto *endLabel = times->findChild<QQuickItem *>(QStringLiteral("exportTimeEnd"));
        QVERIFY(startLabel && startLabel->isVisible() && endLabel && endLabel->isVisible());
        QCOMPARE(startLabel->property("text").toString(), QStringLiteral("Start"));
        QCOMPARE(endLabel->property("text").toString(), QStringLiteral("End"));
        // The start's row comes first.
        QVERIFY(startLabel->mapToScene({}).y() < endLabel->mapToScene({}).y());
        QMetaObject::invokeMethod(times, "reject");
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool() && popupsSettled(m_h->window()));
    }

    void dayNavigationAndTheTimeline()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        // In the first ten minutes after midnight the opening range starts yesterday, so the page
        // shows yesterday; the steps below are written for a page that opens on today.
        if (state->rangeStart().date() != QDate::currentDate())
            QSKIP("the opening range starts on the previous day");
        QQuickItem *page = m_h->currentScreen();
        auto *next = page->findChild<QQuickItem *>("nextDay");
        QVERIFY(!next->isEnabled());

        // Previous day: yesterday from midnight to midnight, the cursor at its start.
        m_h->server.clearRequests();
        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("previousDay"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && !m_h->server.requestsTo("/api/front/recordings").isEmpty(),
            scaledMs(20000));
        const QDate yesterday = QDate::currentDate().addDays(-1);
        const QDateTime midnight(yesterday, QTime(0, 0));
        QCOMPARE(state->rangeStart(), midnight);
        QCOMPARE(state->rangeEnd(), QDateTime(yesterday.addDays(1), QTime(0, 0)));
        QCOMPARE(state->cursor(), midnight);
        QTRY_VERIFY(next->isEnabled());
        QCOMPARE(page->findChild<QQuickItem *>("dayLabel")->property("text").toString(),
            yesterday.toString("yyyy-MM-dd"));

        // A drag moves only the cursor; the release plays ten minutes around it, once.
        auto *timeline = page->findChild<QQuickItem *>("dayTimeline");
        QVERIFY(timeline);
        QVERIFY(waitForFrames(m_h->window()));
        const auto point = [&](qreal f) {
            return timeline->mapToScene(QPointF(timeline->width() * f, timeline->height() / 2)).toPoint();
        };
        m_h->server.clearRequests();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, point(0.5));
        QTest::mouseMove(m_h->window(), point(0.4));
        QTest::mouseMove(m_h->window(), point(0.25));
        QVERIFY(state->dragging());
        QCOMPARE(state->cursor().date(), yesterday);
        QVERIFY(std::abs(state->cursor().secsTo(QDateTime(yesterday, QTime(6, 0)))) < 300);
        QCOMPARE(state->rangeStart(), midnight);
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, point(0.25));
        QVERIFY(!state->dragging());
        const QDateTime cursor = state->cursor();
        QCOMPARE(state->rangeStart(), cursor.addSecs(-300));
        QCOMPARE(state->rangeEnd(), cursor.addSecs(300));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QCOMPARE(m_h->server.requestsTo("/api/front/recordings").size(), 1);
        QCOMPARE(page->findChild<QQuickItem *>("rangePill")->property("text").toString(),
            cursor.addSecs(-300).toString("MM-dd HH:mm:ss"));

        // Next day comes back to today, where it is disabled again.
        QMetaObject::invokeMethod(next, "clicked");
        QTRY_VERIFY(!next->isEnabled());
        QCOMPARE(state->cursor(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
    }

    /// A tap on the day bar plays from the tapped moment, not from the start of the range around
    /// it: playing on when it played or had played to its end, paused where the user paused it.
    /// The cursor stays on the moment meanwhile.
    void aTapPlaysFromTheTappedMoment()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QQuickItem *page = m_h->currentScreen();
        const QDate yesterday = QDate::currentDate().addDays(-1);
        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("previousDay"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && state->rangeStart() == QDateTime(yesterday, QTime(0, 0)),
            scaledMs(20000));
        // The shortest jump window: a minute around the moment, the clip's length.
        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("timelineOptions"), "clicked");
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = findItem(page, QStringLiteral("jump_60"))) && chip->isVisible());
        QMetaObject::invokeMethod(chip, "clicked");
        QCOMPARE(state->jumpWindow(), 60);
        MpvController *player = state->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), scaledMs(20000));

        auto *timeline = page->findChild<QQuickItem *>("dayTimeline");
        QVERIFY(timeline);
        QDateTime earliest;
        const QMetaObject::Connection watch = connect(state, &CameraPlaybackPageState::timelineChanged, this, [&] {
            if (earliest.isValid() && state->cursor() < earliest)
                earliest = state->cursor();
        });
        const auto unwatch = qScopeGuard([&] {
            disconnect(watch);
        });
        const auto tapAndPlay = [&](qreal f, bool plays) {
            QVERIFY(waitForFrames(m_h->window()));
            earliest = QDateTime();
            QTest::mouseClick(m_h->window(),
                Qt::LeftButton,
                {},
                timeline->mapToScene(QPointF(timeline->width() * f, timeline->height() / 2)).toPoint());
            const QDateTime tapped = state->cursor();
            earliest = tapped;
            QCOMPARE(state->rangeStart(), tapped.addSecs(-30));
            QTRY_VERIFY2_WITH_TIMEOUT(settled(state) && player->isFileLoaded() && player->playing() == plays
                    && player->position() >= 29 && player->position() <= 33,
                qPrintable(QStringLiteral("at %1, playing %2").arg(player->position()).arg(player->playing())),
                scaledMs(20000));
            QVERIFY2(std::abs(state->cursor().secsTo(tapped)) <= 3, qPrintable(state->cursor().toString()));
            QVERIFY2(earliest.secsTo(tapped) <= 1, qPrintable(earliest.toString()));
        };
        tapAndPlay(0.5, true);
        if (QTest::currentTestFailed())
            return;

        // Held at its end, as a range that played through: a tap plays the moment.
        player->seekTo(player->duration() - 0.3);
        QTRY_VERIFY_WITH_TIMEOUT(player->atEnd() && !player->playing(), scaledMs(20000));
        tapAndPlay(0.25, true);
        if (QTest::currentTestFailed())
            return;

        // Paused by the user: the moment waits, paused.
        state->togglePlayPause();
        QTRY_VERIFY(!player->playing());
        tapAndPlay(0.75, false);
    }

    /// A zoom chip shows the minute-detail strip over its span around the cursor.
    void zoomChipsShowTheirSpan()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QQuickItem *page = m_h->currentScreen();
        auto *strip = page->findChild<QQuickItem *>("minuteDetail");
        QVERIFY(strip && !strip->isVisible());
        QMetaObject::invokeMethod(page->findChild<QQuickItem *>("timelineOptions"), "clicked");
        auto *detail = page->findChild<QQuickItem *>("detailTimeline");
        for (const int seconds : { 7200, 86400, 21600 }) {
            QQuickItem *chip = nullptr;
            QTRY_VERIFY((chip = findItem(page, QStringLiteral("zoom_%1").arg(seconds))) && chip->isVisible());
            QMetaObject::invokeMethod(chip, "clicked");
            QTRY_VERIFY(strip->isVisible());
            // Asked again while the clock turns a minute.
            QTRY_VERIFY([&] {
                const PlaybackRules::Range span =
                    PlaybackRules::detailWindow(state->cursor(), seconds, QDateTime::currentDateTime());
                return detail->property("startLabel").toString() == span.start.toString("HH:mm")
                    && detail->property("endLabel").toString() == span.end.toString("HH:mm");
            }());
        }
    }

    void badAnswersAndRanges()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state), scaledMs(20000));
        QSignalSpy messages(state, &CameraPlaybackPageState::message);

        // The clip answers with an HTML page: it is not played, the preview is.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime start = now.addSecs(-300);
        m_h->server.script("GET",
            QStringLiteral("/api/front/start/%1/end/%2/clip.mp4")
                .arg(start.toSecsSinceEpoch())
                .arg(now.toSecsSinceEpoch()),
            FakeResponse::html("<html><body>Please log in</body></html>"));
        state->playRange(start, now);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && settled(state)
                && state->playingRange().start == start,
            scaledMs(20000));
        QVERIFY(state->openedUrl().endsWith("/preview.mp4"));

        // A range inside one whole second opens nothing.
        const QString opened = state->openedUrl();
        const QDateTime second = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 100);
        state->playRange(second.addMSecs(100), second.addMSecs(900));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && !messages.isEmpty(), scaledMs(10000));
        QCOMPARE(messages.last().first().toString(), QStringLiteral("Invalid range: end must be after start"));
        QCOMPARE(state->openedUrl(), opened);

        // No recordings and no events: both tabs show their empty states; no media at all: a message.
        m_h->server.script("GET", "/api/front/recordings", FakeResponse::json(QJsonArray {}));
        m_events = [](const FakeRequest &) {
            return FakeResponse::json(QJsonArray {});
        };
        const QString noMedia = QStringLiteral("/api/front/start/%1/end/%2/%3.mp4");
        const QDateTime empty = now.addSecs(-3 * 86400);
        for (const char *kind : { "clip", "preview" })
            m_h->server.script("GET",
                noMedia.arg(empty.toSecsSinceEpoch())
                    .arg(empty.addSecs(600).toSecsSinceEpoch())
                    .arg(QLatin1String(kind)),
                FakeResponse::json(QJsonObject { { "detail", "Not Found" } }, 404));
        messages.clear();
        state->playRange(empty, empty.addSecs(600));
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && !messages.isEmpty(), scaledMs(20000));
        QVERIFY2(messages.last().first().toString().startsWith("Play failed: "),
            qPrintable(messages.last().first().toString()));
        QCOMPARE(state->hoursPanel(), CameraPlaybackPageState::Empty);
        QCOMPARE(state->eventsPanel(), CameraPlaybackPageState::Empty);
    }

    void closingThePageEndsItsStalledLoad()
    {
        // Another camera's recordings never answer; "front" stays as the other cases need it.
        m_h->server.streamRoute("GET",
            QStringLiteral("/api/back/recordings"),
            [this](const FakeRequest &, QTcpSocket *socket) {
                m_stalled = socket; // and never a word
            });
        QPointer<CameraPlaybackPageState> state = openPage(QStringLiteral("back"));
        QVERIFY(state);
        QTRY_VERIFY(m_stalled);
        QVERIFY(state->loading());
        QCOMPARE(m_stalled->state(), QAbstractSocket::ConnectedState);
        QMetaObject::invokeMethod(m_h->currentScreen()->findChild<QQuickItem *>("backButton"), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(!state);
        QTRY_VERIFY(!m_stalled || m_stalled->state() != QAbstractSocket::ConnectedState);
    }

    // Last: the server goes away for good.
    void theServerDisappearsMidPlay()
    {
        auto *state = openPage();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && settled(state), scaledMs(20000));
        QSignalSpy messages(state, &CameraPlaybackPageState::message);
        m_h->server.close();
        state->applyQuickRange(1800);
        QTRY_VERIFY_WITH_TIMEOUT(settled(state) && !messages.isEmpty(), scaledMs(30000));
        QVERIFY2(messages.last().first().toString().startsWith("Play failed: "),
            qPrintable(messages.last().first().toString()));
        QCOMPARE(state->eventsPanel(), CameraPlaybackPageState::Error);
        QCOMPARE(state->hoursPanel(), CameraPlaybackPageState::Error);
        QVERIFY(m_h->currentScreen()->findChild<QQuickItem *>("eventsRetry")->isVisible());
    }
};

QTEST_MAIN(TestPlaybackPage)
#include "tst_playbackpage.moc"
