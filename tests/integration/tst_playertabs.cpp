#include "autostreamplayerstate.h"
#include "cameraplayerpagestate.h"
#include "camerastate.h"
#include "ptzpanelstate.h"
#include "ptztabstate.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "todaypanelstate.h"

#include <QSettings>
#include <QtTest>

/// The Today, PTZ and Talk tabs of the camera player as a user reaches them: the shell's camera
/// list opens the player, the tabs follow the camera the pager shows, against the fake server.
class TestPlayerTabs : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    // Set while the fake should hold its event answers back, so that a refresh stays visible.
    bool m_slowEvents = false;

    QQuickItem *cameraPage() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    QQuickItem *player() const
    {
        auto *screen = m_h->currentScreen();
        return screen && screen->objectName() == QLatin1String("cameraPlayerPage") ? screen : nullptr;
    }
    CameraPlayerPageState *state() const { return player()->property("pageState").value<CameraPlayerPageState *>(); }
    QQuickItem *find(const char *name) const { return player() ? player()->findChild<QQuickItem *>(name) : nullptr; }
    /// The item a tab's loader shows now, null while none.
    QQuickItem *hosted(const char *host) const
    {
        auto *loader = find(host);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    TodayPanelState *today() const
    {
        auto *panel = hosted("todayHost");
        return panel ? panel->property("panelState").value<TodayPanelState *>() : nullptr;
    }
    /// The ids the Today list shows, top to bottom.
    QStringList todayRows() const
    {
        auto *list = find("todayList");
        if (!list || !list->isVisible())
            return {};
        // Delegates hang in the visual tree, not always in the object tree.
        QList<QQuickItem *> labels;
        QList<QQuickItem *> pending { list };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->objectName() == QLatin1String("todayDetail") && item->isVisible())
                labels << item;
            pending << item->childItems();
        }
        std::sort(labels.begin(), labels.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({}).y() < b->mapToScene({}).y();
        });
        QStringList ids;
        for (auto *label : std::as_const(labels))
            ids << label->property("text").toString();
        return ids;
    }
    QList<FakeRequest> eventRequests() const
    {
        QList<FakeRequest> out;
        for (const auto &r : m_h->server.requests()) {
            if (r.path == QLatin1String("/api/events/search") || r.path == QLatin1String("/api/events"))
                out << r;
        }
        return out;
    }
    QString lastEventCameras() const
    {
        const auto all = eventRequests();
        return all.isEmpty() ? QString() : all.last().queryValue(QStringLiteral("cameras"));
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    void tapTab(const char *name)
    {
        tap(find(name));
        if (QTest::currentTestFailed())
            return;
        const int index = QByteArrayList { "tabToday", "tabPtz", "tabTalk" }.indexOf(name);
        QTRY_COMPARE(find("playerTabsPanel")->property("tabIndex").toInt(), index);
    }
    /// A mouse drag across `item` by `dx`, in small steps as a hand would.
    void drag(QQuickItem *item, int dx)
    {
        const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_h->window(), from + QPoint(dx * step / 10, 0), 16);
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, from + QPoint(dx, 0), 16);
    }
    bool settled() const
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        return stack && !stack->property("busy").toBool() && popupsSettled(m_h->window());
    }
    void openPlayer(const QString &camera)
    {
        QVERIFY(QMetaObject::invokeMethod(cameraPage(),
            "openCamera",
            Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(camera))));
        QTRY_VERIFY(player());
        QTRY_COMPARE(state()->body(), CameraPlayerPageState::Ready);
        QTRY_COMPARE(state()->currentCamera().id, camera);
        QTRY_VERIFY(settled());
    }
    void closePlayer()
    {
        QTRY_VERIFY(settled());
        tap(find("playerBackButton"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("HomeShell"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoStreamPlayerState::setOpenLimitMs(60000);
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage" });
        m_h->server.setBirdseyeEnabled(true);
        // One event of today per camera asked for, named after it.
        m_h->server.route("GET", "/api/events(/search)?", [this](const FakeRequest &r) {
            QString cameras = r.queryValue(QStringLiteral("cameras"));
            if (cameras.isEmpty())
                cameras = r.queryValue(QStringLiteral("camera"));
            QJsonArray events;
            for (const QString &camera : cameras.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                events.append(QJsonObject { { "id", camera + "-today" },
                    { "camera", camera },
                    { "label", "person" },
                    { "start_time", double(QDateTime::currentSecsSinceEpoch()) } });
            }
            FakeResponse answer = FakeResponse::json(events);
            if (m_slowEvents)
                answer.withDelay(1500);
            return answer;
        });
        // The garage's PTZ reports no capability at all.
        m_h->server.script("GET",
            QStringLiteral("/api/garage/ptz/info"),
            FakeResponse::json(QJsonObject { { "name", "garage" }, { "features", QJsonArray {} } }));
        m_h->storeServer();
        // The fake's MJPEG: a picture without a video decoder in the way.
        for (const char *camera : { "birdseye", "front", "garage" })
            QSettings().setValue(QStringLiteral("camera_player.stream_mode.") + camera, QStringLiteral("mjpeg"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), 5000);
        QTRY_VERIFY(cameraPage());
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(1);
        m_h->window()->resize(1000, 800);
        QTRY_COMPARE(m_h->window()->width(), 1000);
    }
    void cleanupTestCase() { delete m_h; }
    // A failed test leaves the player open: the next one starts from the camera list again.
    void cleanup()
    {
        m_slowEvents = false;
        if (player())
            closePlayer();
    }

    // Today lists the shown camera's events, the strip's Refresh asks again, the silent refresh
    // keeps going behind another tab, and paging to the next camera lists that camera's.
    void todayFollowsThePage()
    {
        openPlayer("front");
        QTRY_COMPARE(todayRows(), QStringList { "front-today" });
        QCOMPARE(lastEventCameras(), QStringLiteral("front"));

        const auto before = eventRequests().size();
        m_slowEvents = true;
        tap(find("today_refresh_fab"));
        QTRY_VERIFY(eventRequests().size() > before);
        QCOMPARE(lastEventCameras(), QStringLiteral("front"));
        // A refresh the user asked for shows its pill over the rows it keeps.
        QTRY_VERIFY(find("todayRefreshPill")->isVisible());
        QCOMPARE(todayRows(), QStringList { "front-today" });
        QTRY_VERIFY(!today()->refreshing());
        m_slowEvents = false;

        // The Refresh button belongs to Today alone; the 8 s refresh does not.
        tapTab("tabPtz");
        QVERIFY(!find("today_refresh_fab")->isVisible());
        const auto behind = eventRequests().size();
        QTRY_VERIFY_WITH_TIMEOUT(eventRequests().size() > behind, 3 * TodayPanelState::kSilentIntervalMs);
        QCOMPARE(lastEventCameras(), QStringLiteral("front"));
        tapTab("tabToday");
        QTRY_VERIFY(find("today_refresh_fab")->isVisible());

        drag(find("videoPane"), -int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("garage"));
        QTRY_COMPARE(todayRows(), QStringList { "garage-today" });
        QCOMPARE(lastEventCameras(), QStringLiteral("garage"));
        closePlayer();
    }

    // The PTZ tab shows the panel working for a camera with PTZ, and its pad off for one without.
    void ptzFollowsTheCamera()
    {
        openPlayer("front");
        tapTab("tabPtz");
        QTRY_VERIFY(hosted("ptzHost") && hosted("ptzHost")->isVisible());
        auto *panel = hosted("ptzHost");
        QPointer<QQuickItem> frontPanel = panel;
        auto *controls = panel->findChild<QQuickItem *>(QStringLiteral("ptzPanel"));
        QVERIFY(controls && controls->isVisible());
        auto *ptzState = controls->property("panelState").value<PtzPanelState *>();
        QTRY_VERIFY(!ptzState->loading());
        QVERIFY(ptzState->padEnabled());
        QVERIFY(panel->findChild<QQuickItem *>(QStringLiteral("ptzPad"))->isEnabled());
        QCOMPARE(ptzState->ptPill(), QStringLiteral("PT ✓"));

        // Paged on to the garage: the tab stays on PTZ with the garage's answer.
        drag(find("videoPane"), -int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("garage"));
        QTRY_VERIFY(m_h->server.count(QStringLiteral("/api/garage/ptz/info")) > 0);
        QCOMPARE(find("playerTabsPanel")->property("tabIndex").toInt(), 1);
        QTRY_VERIFY(!frontPanel);
        QTRY_VERIFY(hosted("ptzHost"));
        panel = hosted("ptzHost");
        controls = panel->findChild<QQuickItem *>(QStringLiteral("ptzPanel"));
        QTRY_VERIFY(controls->isVisible());
        ptzState = controls->property("panelState").value<PtzPanelState *>();
        QTRY_VERIFY(!ptzState->loading());
        QVERIFY(!ptzState->padEnabled());
        QVERIFY(!panel->findChild<QQuickItem *>(QStringLiteral("ptzPad"))->isEnabled());
        QCOMPARE(ptzState->ptPill(), QStringLiteral("PT ×"));
        QVERIFY(ptzState->showPtTip());
        tapTab("tabToday");
        closePlayer();
    }

    // Talk shows the talk panel for a camera and the card for Birdseye, which has nobody to hear.
    void talkOrTheBirdseyeCard()
    {
        openPlayer("front");
        tapTab("tabTalk");
        QTRY_VERIFY(hosted("talkHost") && hosted("talkHost")->isVisible());
        auto *start = hosted("talkHost")->findChild<QQuickItem *>(QStringLiteral("talkMainButton"));
        QTRY_VERIFY(start && start->isVisible());
        QCOMPARE(start->property("text").toString(), QStringLiteral("Start Talk"));
        QVERIFY(!find("talkUnavailable")->isVisible());

        drag(find("videoPane"), int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("birdseye"));
        QTRY_VERIFY(find("talkUnavailable")->isVisible());
        QTRY_VERIFY(!hosted("talkHost"));
        QCOMPARE(find("playerTabsPanel")->property("tabIndex").toInt(), 2);

        // Back to a camera: a fresh talk view again.
        drag(find("videoPane"), -int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("front"));
        QTRY_VERIFY(hosted("talkHost") && hosted("talkHost")->isVisible());
        QVERIFY(!find("talkUnavailable")->isVisible());
        tapTab("tabToday");
        closePlayer();
    }
};

QTEST_MAIN(TestPlayerTabs)
#include "tst_playertabs.moc"
