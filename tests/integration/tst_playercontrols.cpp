#include "cameraplaybackpagestate.h"
#include "exportcaches.h"
#include "exportroutes.h"
#include "exportstate.h"
#include "homeshellstate.h"
#include "mpvcontroller.h"
#include "playbackrules.h"
#include "playertransport.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

#include <functional>

namespace
{
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (auto *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

/// The controls over every player of a file, and the recordings page's day timeline, as a user
/// reaches them through the shell, against the fake server's ffmpeg-made media.
class TestPlayerControls : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    QQuickItem *stack() const { return m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack")); }
    QQuickItem *cameraPage() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    bool openScreen(const QString &expression, const QString &screen)
    {
        QQmlExpression e(qmlContext(stack()), stack(), expression);
        e.evaluate();
        if (e.hasError())
            qWarning() << e.error();
        return QTest::qWaitFor(
            [&] {
                return m_h->screen() == screen && !stack()->property("busy").toBool();
            },
            scaledMs(10000));
    }
    CameraPlaybackPageState *openRecordings()
    {
        auto *cameras = cameraPage();
        if (!cameras)
            return nullptr;
        QMetaObject::invokeMethod(cameras,
            "openPlayback",
            Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(QStringLiteral("front"))));
        if (!QTest::qWaitFor([&] {
                return m_h->screen() == QLatin1String("CameraPlaybackPage");
            }))
            return nullptr;
        return m_h->currentScreen()->property("pageState").value<CameraPlaybackPageState *>();
    }
    QPoint scenePoint(QQuickItem *item, qreal fx, qreal fy = 0.5) const
    {
        return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
    }
    void shoot(const QString &name)
    {
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/playercontrols-shots");
        QDir().mkpath(dir);
        m_h->window()->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    void back()
    {
        auto *button = m_h->currentScreen()->findChild<QQuickItem *>("backButton");
        QVERIFY(button);
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }
    /// Shows the bar when it has hidden itself, by a tap on the video as a user would.
    void showBar(QQuickItem *controls, PlayerTransport *t)
    {
        if (t->controlsVisible())
            return;
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, scenePoint(controls, 0.5, 0.3));
        QTRY_VERIFY(t->controlsVisible());
    }
    /// Drags the seek slider's handle to fraction `f` of its track and lets go.
    void dragSeek(QQuickItem *controls, PlayerTransport *t, qreal f)
    {
        showBar(controls, t);
        auto *slider = findItem(controls, QStringLiteral("playerSeekSlider"));
        QVERIFY(slider);
        QTRY_VERIFY(slider->isEnabled());
        QVERIFY(waitForFrames(m_h->window()));
        const qreal pos = slider->property("visualPosition").toReal();
        auto *handle = slider->property("handle").value<QQuickItem *>();
        const qreal left = slider->property("leftPadding").toReal();
        const qreal track = slider->property("availableWidth").toReal();
        const QPoint from =
            slider->mapToScene(QPointF(left + pos * track, handle->y() + handle->height() / 2)).toPoint();
        const QPoint to = slider->mapToScene(QPointF(left + f * track, handle->y() + handle->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(m_h->window(), from + (to - from) * i / 5);
        // Nothing moves the player before the release.
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, to);
    }
    /// The shared checks of a player's controls: visible with position and length, the position
    /// advances, a seek lands where released, and play after the end starts again.
    /// Taps play/pause once the bar shows it (it fades in after a tap or at the end).
    void clickPlayPause(QQuickItem *controls)
    {
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = findItem(controls, QStringLiteral("playerPlayPause"))) != nullptr);
        QMetaObject::invokeMethod(button, "clicked");
    }
    void exerciseControls(QQuickItem *page, const QString &shot)
    {
        // The player shows once the page has loaded what it plays.
        QQuickItem *controls = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((controls = findItem(page, QStringLiteral("playerControls"))) != nullptr,
            scaledMs(30000));
        auto *t = controls->property("transport").value<PlayerTransport *>();
        QVERIFY(t && t->player());
        MpvController *player = t->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->isFileLoaded() && t->canSeek(), scaledMs(30000));
        showBar(controls, t);
        for (const char *name : { "playerPlayPause", "playerPosition", "playerSeekSlider", "playerDuration" })
            QVERIFY2(findItem(controls, QString::fromLatin1(name)), name);
        QVERIFY(findItem(controls, QStringLiteral("playerDuration"))->property("text").toString() != "00:00");
        shoot(shot);

        // Playing: the position moves on and the text with it.
        if (!t->playing())
            t->togglePlay();
        const double at = player->position();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > at + 0.3, scaledMs(10000));
        QTRY_VERIFY(t->positionText() == PlayerTransport::fmtClock(qint64(player->position() * 1000)));

        // Paused, so the drag target is not overtaken; the seek lands where the handle let go.
        clickPlayPause(controls);
        QTRY_VERIFY(!t->playing());
        const double length = player->duration();
        dragSeek(controls, t, 0.6);
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(player->position() - 0.6 * length) < std::max(0.6, 0.08 * length),
            qPrintable(QStringLiteral("at %1 of %2").arg(player->position()).arg(length)),
            scaledMs(10000));

        // To the end; play starts again from the start.
        clickPlayPause(controls);
        QTRY_VERIFY(t->playing());
        QTRY_VERIFY_WITH_TIMEOUT(player->atEnd(), scaledMs(30000));
        QTRY_VERIFY(!t->playing());
        QVERIFY(player->isFileLoaded());
        QTRY_VERIFY(t->controlsVisible());
        clickPlayPause(controls);
        QTRY_VERIFY2_WITH_TIMEOUT(t->playing() && !player->atEnd() && player->position() < 0.5 * length,
            qPrintable(QStringLiteral("playing %1, at end %2, at %3 of %4")
                           .arg(t->playing())
                           .arg(player->atEnd())
                           .arg(player->position())
                           .arg(length)),
            scaledMs(10000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front" });
        m_h->server.setAuthEnabled(true);
        m_h->server.setRecordingLength(6);
        m_h->server.setLiveActivity(true);
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1200, 900);
        QTRY_VERIFY(cameraPage());
    }
    void cleanup()
    {
        if (m_h->screen() != QLatin1String("HomeShell"))
            back();
        // Back to the Cameras section, where the recordings are opened.
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (auto *shell = item->property("pageState").value<HomeShellState *>();
                shell && shell->selectedIndex() != 0)
                shell->select(0);
        }
        QTRY_VERIFY(cameraPage());
    }
    void cleanupTestCase()
    {
        QTRY_COMPARE_WITH_TIMEOUT(ExportState::of(AppServices::installed())->warmup()->downloadsRunning(),
            0,
            scaledMs(30000));
        delete m_h;
    }

    void recordingsPlayerHasControls()
    {
        auto *state = openRecordings();
        QVERIFY(state);
        exerciseControls(m_h->currentScreen(), QStringLiteral("recordings-controls"));
    }
    void reviewPlayerHasControls()
    {
        const double start = double(QDateTime::currentSecsSinceEpoch() - 3600);
        m_h->server.script("GET",
            "/api/review/R1",
            FakeResponse::json(QJsonObject { { "id", "R1" },
                { "camera", "front" },
                { "start_time", start },
                { "end_time", start + 4 },
                { "has_been_reviewed", true } }));
        QVERIFY(openScreen(QStringLiteral("AppNavigator.open(\"ReviewDetailPage\", { reviewId: \"R1\" })"),
            QStringLiteral("ReviewDetailPage")));
        exerciseControls(m_h->currentScreen(), QStringLiteral("review-controls"));
    }
    void exportPlayerHasControls()
    {
        const QString id = FakeExports::of(m_h->server)->exports().first().value("id").toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(openScreen(QStringLiteral("AppNavigator.open(\"ExportPlayerPage\", { exportId: \"%1\" })").arg(id),
            QStringLiteral("ExportPlayerPage")));
        exerciseControls(m_h->currentScreen(), QStringLiteral("export-controls"));
    }

    /// The event screen's clip, as reached from an Explore tile, has the same controls.
    void eventClipHasControls()
    {
        HomeShellState *shell = nullptr;
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if ((shell = item->property("pageState").value<HomeShellState *>()))
                break;
        }
        QVERIFY(shell);
        shell->select(2);
        // The grid's delegates are in the visual tree only.
        std::function<QQuickItem *(QQuickItem *)> firstTile = [&](QQuickItem *root) -> QQuickItem * {
            if (root->objectName().startsWith(QLatin1String("eventTile_")) && root->isVisible())
                return root;
            for (auto *child : root->childItems()) {
                if (auto *found = firstTile(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tile = firstTile(m_h->window()->contentItem())) != nullptr, scaledMs(20000));
        QTRY_VERIFY(!findItem(m_h->window()->contentItem(), "sectionHost")->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, scenePoint(tile, 0.5));
        QTRY_VERIFY_WITH_TIMEOUT(m_h->screen() == QLatin1String("EventDetailPage")
                && !stack()->property("busy").toBool(),
            scaledMs(10000));
        QQuickItem *tab = nullptr;
        QTRY_VERIFY((tab = findItem(m_h->currentScreen(), QStringLiteral("tabVideo"))) != nullptr);
        QVERIFY(waitForFrames(m_h->window()));
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, scenePoint(tab, 0.5));
        exerciseControls(m_h->currentScreen(), QStringLiteral("event-clip-controls"));
    }

    /// The fake server records all the time, like a real one: the last ten minutes the page opens
    /// on show their recording and events on the day timeline while the clip plays, and the cursor
    /// follows the playback.
    void recordingsShowOnTheTimelineAndTheCursorFollows()
    {
        auto *state = openRecordings();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && !state->loading() && !state->opening(),
            scaledMs(30000));
        QVERIFY(!state->hourItems().isEmpty());
        auto *timeline = m_h->currentScreen()->findChild<QQuickItem *>("dayTimeline");
        QVERIFY(timeline);
        QTRY_VERIFY(!timeline->property("segments").value<QList<qreal>>().isEmpty());
        QVERIFY(!state->eventItems().isEmpty());
        QCOMPARE(state->eventsModel()->count(), state->eventItems().size());
        // Just after local midnight a range reaches back into yesterday, and the day's bar shows
        // only yesterday's part of it: the events may all lie past its end.
        const auto withinOneDay = [state] {
            const auto range = state->playingRange();
            return range.start.date() == range.end.addMSecs(-1).date();
        };
        if (withinOneDay())
            QVERIFY(!timeline->property("markers").value<QList<qreal>>().isEmpty());

        // On the bar: the last hour is wide enough to show beside the cursor's dot.
        state->applyQuickRange(3600);
        QTRY_VERIFY_WITH_TIMEOUT(state->player()->isFileLoaded() && !state->loading() && !state->opening(),
            scaledMs(30000));
        QTRY_VERIFY(!stack()->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
        const QImage shot = m_h->window()->grabWindow();
        const QRect area = timeline->mapRectToScene(QRectF(0, 0, timeline->width(), timeline->height())).toRect();
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
        };
        int bar = 0, mark = 0;
        for (int y = area.top(); y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x) {
                bar += near(shot.pixelColor(x, y), CameraPlaybackPageState::recordingColor());
                mark += near(shot.pixelColor(x, y), CameraPlaybackPageState::eventColor());
            }
        }
        shoot(QStringLiteral("recordings-timeline"));
        // Just after midnight the bar shows the cursor's day, yesterday, which holds only the
        // range's first minutes: a sliver that the cursor's dot, at its start, covers.
        const QList<qreal> segments = timeline->property("segments").value<QList<qreal>>();
        qreal shown = 0;
        for (qsizetype i = 0; i + 1 < segments.size(); i += 2)
            shown += segments.at(i + 1) - segments.at(i);
        const bool wideEnough = shown * timeline->width() >= 12;
        QVERIFY2((bar > 0 || !wideEnough) && (mark > 0 || !withinOneDay()),
            qPrintable(QStringLiteral("bar pixels %1 of %3 wide, mark pixels %2")
                           .arg(bar)
                           .arg(mark)
                           .arg(shown * timeline->width())));

        const QString before = state->cursorLabel();
        if (!state->playing())
            state->togglePlayPause();
        QTRY_VERIFY_WITH_TIMEOUT(state->cursorLabel() != before, scaledMs(10000));
        QCOMPARE(state->cursor(),
            state->playingRange().start.addMSecs(std::llround(state->player()->position() * 1000.0)));
    }

    /// Runs with TZ=Europe/Berlin: 2026-10-25 has 25 hours. The hour ticks are the local hours, and
    /// a tap on the "12:00" tick plays around 12:00.
    void aLongDayHasItsRealHours()
    {
        // The short day of spring has its 24 ticks, 12:00 at eleven of its 23 hours.
        const QDateTime spring(QDate(2026, 3, 29), QTime(0, 0));
        QCOMPARE(PlaybackRules::hourTicks(spring).size(), 24);
        QCOMPARE(PlaybackRules::noonFraction(spring), 11.0 / 23.0);
        QCOMPARE(PlaybackRules::hourTicks(QDateTime(QDate(2026, 6, 1), QTime(0, 0))).size(), 25);

        const QDate day(2026, 10, 25);
        const QDateTime midnight(day, QTime(0, 0));
        QCOMPARE(midnight.secsTo(QDateTime(day.addDays(1), QTime(0, 0))), 25 * 3600);
        auto *state = openRecordings();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && !state->opening(), scaledMs(30000));
        state->playRange(midnight, QDateTime(day, QTime(23, 59, 59)));
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && !state->opening(), scaledMs(30000));
        auto *timeline = m_h->currentScreen()->findChild<QQuickItem *>("dayTimeline");
        QVERIFY(timeline);
        QTRY_COMPARE(state->dayLabel(), QStringLiteral("2026-10-25"));

        const auto ticks = timeline->property("hourTicks").value<QList<qreal>>();
        QCOMPARE(ticks.size(), 26);
        const qreal noon = timeline->property("noon").toReal();
        QCOMPARE(noon, 13.0 / 25.0);

        // The strong 12:00 tick is drawn where 12:00 is; at the middle only a half-hour tick
        // (shorter, so absent from the top row of the hour ticks).
        QVERIFY(waitForFrames(m_h->window()));
        const QImage shot = m_h->window()->grabWindow();
        shoot(QStringLiteral("long-day"));
        const qreal dpr = shot.devicePixelRatio();
        const auto inkAt = [&](qreal f) {
            const QPointF p = timeline->mapToScene(QPointF(timeline->width() * f, 28 - 9));
            // Half-way between the first two hours only the shorter half-hour tick is drawn.
            const QPointF bg = timeline->mapToScene(QPointF(timeline->width() * 0.5 / 25, 28 - 9));
            const QColor back = shot.pixelColor(int(bg.x() * dpr), int(bg.y() * dpr));
            int best = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = shot.pixelColor(int(p.x() * dpr) + dx, int(p.y() * dpr));
                best = std::max(best,
                    std::abs(c.red() - back.red()) + std::abs(c.green() - back.green())
                        + std::abs(c.blue() - back.blue()));
            }
            return best;
        };
        QVERIFY2(inkAt(noon) > 60, qPrintable(QString::number(inkAt(noon))));
        QVERIFY2(inkAt(0.5) < 30, qPrintable(QString::number(inkAt(0.5))));

        m_h->server.clearRequests();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, scenePoint(timeline, noon));
        const QDateTime cursor = state->rangeStart().addSecs(300);
        const qint64 secondsPerPixel = 25 * 3600 / qint64(timeline->width()) + 1;
        QVERIFY2(std::abs(cursor.secsTo(QDateTime(day, QTime(12, 0)))) <= secondsPerPixel,
            qPrintable(cursor.toString(Qt::ISODate)));
        QCOMPARE(state->rangeEnd(), cursor.addSecs(300));
        QTRY_VERIFY_WITH_TIMEOUT(!state->loading() && !state->opening(), scaledMs(30000));
        QVERIFY(state->openedUrl().contains(QStringLiteral("/start/%1/end/%2/")
                                                .arg(cursor.addSecs(-300).toSecsSinceEpoch())
                                                .arg(cursor.addSecs(300).toSecsSinceEpoch())));
    }
};

QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
