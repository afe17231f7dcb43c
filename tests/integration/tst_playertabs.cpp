#include "autostreamplayerstate.h"
#include "cameraplayerpagestate.h"
#include "camerastate.h"
#include "mosquittobroker.h"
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

    MosquittoBroker m_broker;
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
    /// A shown item of the player found through the visual tree, where delegates hang.
    QQuickItem *findShown(const char *name) const
    {
        QList<QQuickItem *> pending;
        if (player())
            pending << player();
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QLatin1String(name) && item->isVisible())
                return item;
            pending << item->childItems();
        }
        return nullptr;
    }
    /// The item a tab's loader shows now, null while none.
    QQuickItem *hosted(const char *host) const
    {
        auto *loader = find(host);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    TodayPanelState *today() const
    {
        auto *panel = find("todayPanel");
        return panel ? panel->property("panelState").value<TodayPanelState *>() : nullptr;
    }
    PtzTabState *ptzTab() const
    {
        auto *tab = find("ptzTab");
        return tab ? tab->property("tabState").value<PtzTabState *>() : nullptr;
    }
    PtzPanelState *ptzPanel() const
    {
        auto *panel = find("ptzPanel");
        return panel ? panel->property("panelState").value<PtzPanelState *>() : nullptr;
    }
    /// The Today rows shown, top to bottom.
    QList<QQuickItem *> todayDelegates() const
    {
        auto *list = find("todayList");
        if (!list || !list->isVisible())
            return {};
        // Delegates hang in the visual tree, not always in the object tree.
        QList<QQuickItem *> rows;
        QList<QQuickItem *> pending { list };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->property("itemKey").isValid() && item->isVisible())
                rows << item;
            else
                pending << item->childItems();
        }
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({}).y() < b->mapToScene({}).y();
        });
        return rows;
    }
    /// The ids of the items the Today list shows, top to bottom.
    QStringList todayRows() const
    {
        QStringList ids;
        for (auto *row : todayDelegates())
            ids << row->property("itemKey").toString().remove(QRegularExpression(QStringLiteral("^id_")));
        return ids;
    }
    /// What each Today row says to the user: its two lines.
    QStringList todayTexts() const
    {
        QStringList texts;
        for (auto *row : todayDelegates()) {
            const auto *summary = row->findChild<QQuickItem *>(QStringLiteral("todaySummary"));
            const auto *detail = row->findChild<QQuickItem *>(QStringLiteral("todayDetail"));
            texts << (summary ? summary->property("text").toString() : QString()) + QStringLiteral(" | ")
                    + (detail ? detail->property("text").toString() : QString());
        }
        return texts;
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
    /// How far the middle of the action bar's shown buttons lies from the middle of the bar.
    qreal barOffCentre() const
    {
        auto *bar = find("actionBar");
        QRectF row;
        for (auto *button : bar->findChildren<QQuickItem *>()) {
            if (button->objectName().startsWith(QLatin1String("action")) && button->isVisible())
                row = row.united(button->mapRectToScene(QRectF(0, 0, button->width(), button->height())));
        }
        return row.center().x() - bar->mapToScene(QPointF(bar->width() / 2, 0)).x();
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
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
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
        QVERIFY(m_broker.start());
        auto config = m_h->world.config(false);
        config.mqttHost = QStringLiteral("127.0.0.1");
        config.mqttPort = m_broker.port();
        config.mqttUsername = QString::fromLatin1(MosquittoBroker::kUser);
        config.mqttPassword = QString::fromLatin1(MosquittoBroker::kPassword);
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        // The fake's MJPEG: a picture without a video decoder in the way.
        QSettings prefs(m_h->world.settingsFile(), QSettings::IniFormat);
        for (const char *camera : { "birdseye", "front", "garage" })
            prefs.setValue(QStringLiteral("camera_player.stream_mode.") + camera, QStringLiteral("mjpeg"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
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

        // The kind the user chose stays when the camera changes.
        QPointer<TodayPanelState> panel = today();
        tap(findShown("todayKind1"));
        QTRY_COMPARE(today()->kind(), TodayPanelState::Alerts);
        drag(find("videoPane"), int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("front"));
        QTRY_COMPARE(today()->camera().id, QStringLiteral("front"));
        QCOMPARE(today(), panel.data());
        QCOMPARE(today()->kind(), TodayPanelState::Alerts);
        tap(findShown("todayKind0"));
        QTRY_COMPARE(today()->kind(), TodayPanelState::Events);
        closePlayer();
    }

    // A camera changed in fullscreen, while the page is covered, leaves Today knowing when it is
    // covered: an event opened from it afterwards stops its refresh, and closing it refreshes.
    void todayKnowsWhenItIsCovered()
    {
        openPlayer("front");
        QPointer<QQuickItem> page = player();
        QTRY_COMPARE(todayRows(), QStringList { "front-today" });
        QPointer<TodayPanelState> panel = today();
        QVERIFY(!panel->covered());
        tap(find("actionFullscreen"));
        QTRY_COMPARE(m_h->currentScreen()->objectName(), QStringLiteral("cameraFullscreenPage"));
        QTRY_VERIFY(settled());
        QTRY_VERIFY(panel->covered());
        auto *pager = m_h->currentScreen()->findChild<QQuickItem *>(QStringLiteral("fullscreenPager"));
        drag(pager, -int(pager->width() * 0.6));
        QTRY_COMPARE(page->property("pageState").value<CameraPlayerPageState *>()->currentCamera().id,
            QStringLiteral("garage"));
        // A look at the new camera before leaving: the change has been through the page by then.
        QTRY_VERIFY(settled());
        QVERIFY(waitForFrames(m_h->window()));
        tap(m_h->currentScreen()->findChild<QQuickItem *>(QStringLiteral("exitFullscreenButton")));
        QTRY_VERIFY(player());
        QTRY_VERIFY(settled());
        QTRY_COMPARE(todayRows(), QStringList { "garage-today" });
        QVERIFY(!today()->covered());

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = findShown("todaySummary")));
        auto *shown = today();
        tap(row);
        QTRY_COMPARE(m_h->screen(), QStringLiteral("EventDetailPage"));
        QTRY_VERIFY(shown->covered());
        QTRY_VERIFY(settled());
        const auto before = eventRequests().size();
        tap(m_h->currentScreen()->findChild<QQuickItem *>(QStringLiteral("backButton")));
        QTRY_VERIFY(player());
        QTRY_VERIFY(!shown->covered());
        QTRY_VERIFY(eventRequests().size() > before);
        closePlayer();
    }

    // A Today row says what was seen, on which camera and when, never the server's ids: for an
    // event its label, for a review item the objects it holds.
    void todayRowsReadAsAUserReads()
    {
        openPlayer("front");
        QTRY_COMPARE(todayRows(), QStringList { "front-today" });
        QString row = todayTexts().value(0);
        QVERIFY2(!row.contains(QLatin1String("front-today")), qPrintable(row));
        QVERIFY2(row.contains(QLatin1String("person")) && row.contains(QLatin1String("front")), qPrintable(row));
        QVERIFY2(row.contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"))), qPrintable(row));

        // The seeded alerts lie in the hours before this one, all yesterday's just after midnight.
        m_h->server.addActivity(QStringLiteral("front"), QStringLiteral("person"), true);
        tap(findShown("todayKind1"));
        QTRY_COMPARE(today()->kind(), TodayPanelState::Alerts);
        // The alerts come from another request; on a loaded machine its rows take a while.
        QTRY_VERIFY2_WITH_TIMEOUT(!todayRows().isEmpty() && !todayRows().contains(QLatin1String("front-today")),
            qPrintable(todayRows().join(u',') + QStringLiteral(" / ") + today()->errorText()),
            scaledMs(15000));
        const QStringList alerts = todayTexts();
        for (int i = 0; i < alerts.size(); ++i) {
            QVERIFY2(!alerts.at(i).contains(todayRows().value(i)), qPrintable(alerts.at(i)));
            QVERIFY2(alerts.at(i).contains(QRegularExpression(QStringLiteral("person|car|dog|bicycle"))),
                qPrintable(alerts.at(i)));
            QVERIFY2(alerts.at(i).contains(QLatin1String("front")), qPrintable(alerts.at(i)));
        }
        tap(findShown("todayKind0"));
        QTRY_COMPARE(today()->kind(), TodayPanelState::Events);
        closePlayer();
    }

    // The PTZ tab shows the panel working for a camera with PTZ, and its pad off for one without;
    // the panel, its mode and speed and its one MQTT connection stay across camera changes.
    void ptzFollowsTheCamera()
    {
        MqttSubscriber sub;
        QVERIFY(sub.start(m_broker, QStringLiteral("frigate/+/ptz")));
        openPlayer("front");
        tapTab("tabPtz");
        QTRY_VERIFY(find("ptzPanel") && find("ptzPanel")->isVisible());
        QPointer<PtzPanelState> panel = ptzPanel();
        QTRY_VERIFY(!panel->loading());
        QVERIFY(panel->padEnabled());
        QVERIFY(find("ptzPad")->isEnabled());
        QCOMPARE(panel->ptPill(), QStringLiteral("PT ✓"));
        const QString clientId = ptzTab()->clientId();

        // STEP and a faster speed, chosen in the settings sheet.
        tap(find("ptzSettings"));
        QQuickItem *step = nullptr;
        QTRY_VERIFY((step = m_h->window()->findChild<QQuickItem *>(QStringLiteral("ptzModeStep"))) && step->isVisible()
            && popupsSettled(m_h->window()));
        tap(step);
        QTRY_VERIFY(panel->stepMode());
        panel->setSpeed(0.9);
        QTest::keyClick(m_h->window(), Qt::Key_Escape);
        QTRY_VERIFY(settled());
        tap(find("ptzStripStop"));
        QTRY_VERIFY(sub.lines().contains("frigate/front/ptz STOP"));

        // Paged on to the garage: the tab stays on PTZ with the garage's answer.
        drag(find("videoPane"), -int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("garage"));
        QTRY_VERIFY(m_h->server.count(QStringLiteral("/api/garage/ptz/info")) > 0);
        QCOMPARE(find("playerTabsPanel")->property("tabIndex").toInt(), 1);
        QCOMPARE(ptzPanel(), panel.data());
        QTRY_COMPARE(ptzTab()->camera().id, QStringLiteral("garage"));
        QTRY_VERIFY(!panel->loading());
        QVERIFY(!panel->padEnabled());
        QVERIFY(!find("ptzPad")->isEnabled());
        QCOMPARE(panel->ptPill(), QStringLiteral("PT ×"));
        QVERIFY(panel->showPtTip());
        QVERIFY(panel->stepMode());
        QCOMPARE(panel->speed(), 0.9);

        // And back: the commands go to the front camera over the same connection.
        drag(find("videoPane"), int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("front"));
        QTRY_VERIFY(panel->padEnabled());
        const auto stops = sub.lines().count("frigate/front/ptz STOP");
        tap(find("ptzStripStop"));
        QTRY_VERIFY(sub.lines().count("frigate/front/ptz STOP") > stops);
        QCOMPARE(ptzTab()->clientId(), clientId);
        QCOMPARE(m_broker.connections("veveziz_iva_ptz").size(), 1);
        QVERIFY(panel->stepMode());
        QCOMPARE(panel->speed(), 0.9);
        tapTab("tabToday");
        closePlayer();
    }

    // The PTZ tab asks for PTZ information only once it knows its camera: opening the player
    // makes no attempt for a camera without a name, and the shown camera's answer arrives.
    void ptzWaitsForItsCamera()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("PtzInfo|ptz/info|cameraName is empty")));
        const auto asked = m_h->server.count(QStringLiteral("/api/front/ptz/info"));
        openPlayer("front");
        tapTab("tabPtz");
        QTRY_VERIFY(find("ptzPanel") && find("ptzPanel")->isVisible());
        QTRY_VERIFY(!ptzTab()->loading());
        QVERIFY(ptzTab()->infoPresent());
        QVERIFY(m_h->server.count(QStringLiteral("/api/front/ptz/info")) > asked);
        for (const auto &r : m_h->server.requests())
            QVERIFY2(!r.path.contains(QLatin1String("//ptz")), qPrintable(r.path));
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

        // Another camera: the same panel, now for that camera.
        QPointer<QQuickItem> talk = hosted("talkHost");
        const auto talkCamera = [&]() -> QString {
            if (!talk)
                return QStringLiteral("(panel gone)");
            return talk->property("panelState").value<QObject *>()->property("camera").value<CameraDeviceEntity>().id;
        };
        drag(find("videoPane"), -int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("garage"));
        QTRY_COMPARE(talkCamera(), QStringLiteral("garage"));
        QCOMPARE(hosted("talkHost"), talk.data());
        drag(find("videoPane"), int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("front"));
        QTRY_COMPARE(talkCamera(), QStringLiteral("front"));

        drag(find("videoPane"), int(find("videoPane")->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("birdseye"));
        QTRY_VERIFY(find("talkUnavailable")->isVisible());
        QTRY_VERIFY(!hosted("talkHost"));
        // Birdseye's bar has no recordings button; on a phone its row is still centred.
        QVERIFY(!find("actionPlayback")->isVisible());
        m_h->window()->resize(600, 900);
        QTRY_COMPARE(m_h->window()->width(), 600);
        QVERIFY(waitForFrames(m_h->window()));
        QVERIFY2(std::abs(barOffCentre()) <= 1, qPrintable(QString::number(barOffCentre())));
        m_h->window()->resize(1000, 800);
        QTRY_COMPARE(m_h->window()->width(), 1000);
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
