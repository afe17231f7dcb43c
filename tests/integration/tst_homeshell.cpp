/*
 * Starts the application once, over a fake Frigate server and a fake push backend, and lets the
 * test functions use that one window in turn. The cameras, the stored server and the push mode are
 * written before the start, so the shell comes up with them. The functions find items by object
 * name, read the page state off the current screen and change the width through one helper that
 * waits for the picture to settle. Since state carries over, a function undoes what would disturb
 * a later one: a toggled sidebar is closed again, push is made available again and the language
 * returns to English.
 */
#include "camerastate.h"
#include "fakepush.h"
#include "fcmservice.h"
#include "frigatenotifypoller.h"
#include "homeshellstate.h"
#include "notificationcontroller.h"
#include "notificationsstate.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "themeprefsnotifier.h"

#include <QDir>
#include <QSettings>

/// The home shell in a real window: layout by width, the sidebar, section switching and the
/// notification start. Screenshots land in the build tree for a look.
class TestHomeShell : public QObject
{
    Q_OBJECT

private:
    // One session walked through in order: the functions follow one user in one window after one start-up.
    ShellHarness *m_h = nullptr;
    // Held here as well as by the platform services, so its listener lists can still be read after
    // the harness is deleted.
    std::shared_ptr<FakePushState> m_push = std::make_shared<FakePushState>();
    // Has to listen before the markup name is built, because that name contains its base URL.
    FakeFrigateServer m_bait; // named in a camera's markup; must never be asked for anything
    QString m_markupName;

    // Several items can carry one name while some are hidden, so the first match by name is not
    // enough. Null is an ordinary answer: the layout test reads it as "this bar is not shown".
    QQuickItem *visibleNamed(const QString &name) const
    {
        const auto items = m_h->window()->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible() && item->window())
                return item;
        }
        return nullptr;
    }
    // Asked of the current screen on each call and dereferenced unchecked by the callers, so it is
    // for use once HomeShell is the screen.
    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    QQuickItem *sectionPage() const
    {
        auto *host = visibleNamed("sectionHost");
        return host ? host->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    // The steps build on each other: first the window has its width, then the section host is
    // idle, then frames are drawn. A caller can measure items or take a picture right after it.
    void resize(int width)
    {
        m_h->window()->resize(width, 820);
        QTRY_COMPARE(m_h->window()->width(), width);
        // The cross-fade between section pages has ended and the new width is on screen.
        QTRY_VERIFY(!visibleNamed("sectionHost") || !visibleNamed("sectionHost")->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
    }
    void shoot(const QString &name)
    {
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/shell-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        QVERIFY(m_bait.listen());
        m_markupName = QStringLiteral("<b>yard</b><img src=\"%1/api/bait.png\">").arg(m_bait.baseUrl().toString());
        m_h->server.setCameras({ "front", "garage", m_markupName });
        m_h->storeServer();
        // Push mode with a backend that can start: the shell subscribes instead of polling.
        QSettings(m_h->world.settingsFile(), QSettings::IniFormat)
            .setValue(QString::fromLatin1(NotificationController::NotifyModeKey), QStringLiteral("fcm"));
        // The fake backend is added before the start, since the services are handed over with it.
        auto platform = std::make_shared<PlatformServices>();
        addFakePush(*platform, m_push);
        m_h->start(platform);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }
    // Runs after the last function. The listeners are checked after the delete, when only this
    // class still needs the push state.
    void cleanupTestCase()
    {
        delete m_h;
        // The shell's controller let go of push when the shell went.
        QTRY_VERIFY(m_push->messageListeners.isEmpty() && m_push->tokenListeners.isEmpty());
    }

    void shellSubscribesThePushTopicsOnce()
    {
        // The waiting check comes first: that a foreign topic is absent means something only after
        // the subscribing has happened.
        QTRY_VERIFY(m_push->topics.contains(QStringLiteral("frigate_all")));
        // Nothing of another sender's topics.
        QVERIFY(!m_push->topics.contains(QStringLiteral("aqara_event")));
        QVERIFY(NotificationsState::of(AppServices::installed())->push()->isStarted());
        // Push runs, so the poller was never started.
        auto *services = AppServices::installed();
        QVERIFY(!NotificationsState::of(services)->poller()->isRunning());
        // Further frames start nothing again.
        resize(900);
        resize(1180);
        QCOMPARE(m_push->topics.count(QStringLiteral("frigate_all")), 1);
    }

    void cameraSectionListsTheCameras()
    {
        auto *list = visibleNamed("cameraList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        // A name with markup is shown literally and fetches nothing.
        QStringList shown;
        QList<QQuickItem *> labels;
        // Walks the visual tree with childItems, because the delegates of a list hang below its
        // content item and need not be found as its QObject children.
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *from) {
            if (from->objectName() == QStringLiteral("cameraName"))
                labels << from;
            for (QQuickItem *child : from->childItems())
                collect(child);
        };
        // The comma expression empties the list before each try. Without that, a retry would add
        // the same labels again and the count of 3 could be missed or reached wrongly.
        QTRY_VERIFY((labels.clear(), collect(list), labels.size() == 3));
        for (auto *label : labels) {
            shown << label->property("text").toString();
            QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QVERIFY2(shown.contains(m_markupName), qPrintable(shown.join(u'|')));
        // Meaningful only after the labels exist: by then an image in the markup would have had
        // its chance to load.
        QCOMPARE(m_bait.requests().size(), 0);
    }

    void layoutFollowsTheWidth_data()
    {
        // The widths sit on both sides of each limit: 699 and 700 for bar against sidebar, 979 and
        // 980 for a collapsed width of 78 against 86. Where there is no sidebar, the collapsed
        // width is not looked at.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<int>("collapsed");
        QTest::newRow("600") << 600 << false << 0;
        QTest::newRow("699") << 699 << false << 0;
        QTest::newRow("700") << 700 << true << 78;
        QTest::newRow("979") << 979 << true << 78;
        QTest::newRow("980") << 980 << true << 86;
        QTest::newRow("1400") << 1400 << true << 86;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        QFETCH(int, collapsed);
        auto *prefs = m_h->window()->property("themePrefs").value<ThemePrefsNotifier *>();
        for (const auto mode : { ThemeMode::Light, ThemeMode::Dark }) {
            const QString theme = mode == ThemeMode::Dark ? "dark" : "light";
            QVERIFY(prefs->setMode(mode));
            resize(width);
            QTRY_COMPARE(visibleNamed("bottomBar") != nullptr, !sidebar);
            QTRY_COMPARE(visibleNamed("sidebar") != nullptr, sidebar);
            if (!sidebar) {
                QCOMPARE(visibleNamed("bottomBar")->height(), 80.0);
                shoot(QStringLiteral("shell-%1-%2").arg(width).arg(theme));
                continue;
            }
            // Holds on each pass because the pass before ended with a second toggle. Leaving the
            // sidebar open would fail the dark theme or the next row here.
            QCOMPARE(shell()->sidebarExpanded(), false);
            QTRY_COMPARE(visibleNamed("sidebar")->width(), qreal(collapsed));
            shoot(QStringLiteral("shell-%1-%2-collapsed").arg(width).arg(theme));
            shell()->toggleSidebar();
            QTRY_COMPARE(visibleNamed("sidebar")->width(), 220.0);
            shoot(QStringLiteral("shell-%1-%2-expanded").arg(width).arg(theme));
            shell()->toggleSidebar();
            QTRY_COMPARE(visibleNamed("sidebar")->width(), qreal(collapsed));
        }
    }

    // A sidebar entry's tip stands beside it, clear of the entry above, and goes by itself while the
    // pointer rests.
    void sidebarTipsStandBeside()
    {
        resize(1180);
        QList<QQuickItem *> entries;
        // Goes through the visible items level by level. A hidden item is dropped with its whole
        // subtree, so entries of a layout that is not shown are not counted.
        QList<QQuickItem *> pending { m_h->window()->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (!item->isVisible())
                continue;
            if (item->objectName() == u"sectionEntry")
                entries << item;
            pending << item->childItems();
        }
        QVERIFY(entries.size() == 5);
        // The walk does not promise an order from top to bottom, so the entries are sorted by
        // their place in the scene before "above" is taken from them.
        std::sort(entries.begin(), entries.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        QQuickItem *above = entries.at(0);
        QQuickItem *entry = entries.at(1);
        QTest::mouseMove(m_h->window(), entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
        auto *tip = entry->findChild<QObject *>(QStringLiteral("sectionTip"));
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("opened").toBool());
        QCOMPARE(tip->property("text").toString(), entry->property("label").toString());
        const QRectF at(tip->property("x").toReal(),
            tip->property("y").toReal(),
            tip->property("width").toReal(),
            tip->property("height").toReal());
        QVERIFY2(at.left() >= entry->width(), qPrintable(QString::number(at.left())));
        // Brought into the coordinates of the hovered entry, in which the tip's own x and y are
        // read too. Otherwise the two rectangles could not be compared.
        const QRectF aboveAt = above->mapRectToItem(entry, QRectF(0, 0, above->width(), above->height()));
        QVERIFY(!at.intersects(aboveAt));
        QVERIFY(waitForFrames(m_h->window()));
        shoot(QStringLiteral("sidebar-tip"));
        QTRY_VERIFY_WITH_TIMEOUT(!tip->property("visible").toBool(), scaledMs(10000));
        // The pointer is still on the entry, so the tip closed on its own and not because the
        // hover ended.
        QVERIFY(entry->property("hovered").toBool());
    }

    void switchingSectionsMakesPagesAnew()
    {
        resize(1180);
        // A QPointer turns null when its object is destroyed, which is how the test sees that an
        // old page was discarded and not just hidden.
        QPointer<QQuickItem> cameras = sectionPage();
        QVERIFY(cameras);
        shell()->select(0); // the selected one again: the page stays
        QVERIFY(waitForFrames(m_h->window()));
        QVERIFY(staysFalse(
            [&] {
                return sectionPage() != cameras.data();
            },
            scaledMs(300)));
        QCOMPARE(sectionPage(), cameras.data());

        // Index 3 is Exports in the order Cameras, Review, Explore, Exports, Settings.
        shell()->select(3);
        QTRY_VERIFY(sectionPage() != cameras.data());
        QTRY_VERIFY(cameras.isNull()); // discarded once the fade ends
        QVERIFY(QString::fromLatin1(sectionPage()->metaObject()->className()).startsWith("ExportsPage"));
        shell()->select(0);
        QTRY_VERIFY(QString::fromLatin1(sectionPage()->metaObject()->className()).startsWith("CameraPage"));
        QVERIFY(sectionPage() != cameras.data());

        // Crossing 700 keeps the section and makes its page anew.
        QPointer<QQuickItem> before = sectionPage();
        resize(650);
        QTRY_VERIFY(before.isNull());
        QCOMPARE(shell()->selectedIndex(), 0);
        QVERIFY(QString::fromLatin1(sectionPage()->metaObject()->className()).startsWith("CameraPage"));
    }

    // Once the camera list is in, a start subscribes one topic per camera; without push the
    // poller takes over, and it stops with the controller.
    void controllerFollowsTheModeAndTheCameras()
    {
        auto *services = AppServices::installed();
        auto *cameras = CameraState::of(services)->camerasProvider();
        QTRY_COMPARE(cameras->loadedNames().size(), 3);
        // Drops the topics of the shell's own start, so that what follows was subscribed by the
        // controller made here.
        m_push->topics.clear();
        {
            NotificationController controller;
            controller.setServices(services);
            controller.start();
            QStringList expected { "frigate_all" };
            // The comparison covers the order too: the common topic first, then one per camera in
            // the order of the loaded names, 1 + 3 = 4 in all.
            for (const QString &name : cameras->loadedNames())
                expected << QStringLiteral("frigate_") + FcmService::sanitizeTopicName(name);
            QTRY_COMPARE(m_push->topics, expected);
            QCOMPARE(expected.size(), 4);
        }
        // The controller ended with the block above, and push stopped with it.
        QVERIFY(!NotificationsState::of(AppServices::installed())->push()->isStarted());

        // With the backend unavailable the mode is still push, yet the start has to end in
        // polling. It is switched back at the end of the function.
        m_push->available = false;
        const auto poller = NotificationsState::of(services)->poller();
        {
            NotificationController controller;
            controller.setServices(services);
            controller.start();
            QTRY_VERIFY(poller->isRunning());
        }
        QVERIFY(!poller->isRunning());
        m_push->available = true;
    }

    void labelsFollowTheLanguage()
    {
        auto *controller = m_h->window()->property("localeController").value<LocaleController *>();
        QVERIFY(controller->setLocale(QStringLiteral("zh-Hant")));
        QTRY_COMPARE(shell()->labels().first(), QString::fromUtf8("攝像頭"));
        // The tip offers to expand, as the layout test left the sidebar collapsed.
        QCOMPARE(shell()->sidebarToggleTooltip(), QString::fromUtf8("展開側欄"));
        QVERIFY(controller->setLocale(QStringLiteral("en")));
        QTRY_COMPARE(shell()->labels(), (QStringList { "Cameras", "Review", "Explore", "Exports", "Settings" }));
        QCOMPARE(shell()->sidebarToggleTooltip(), QStringLiteral("Expand sidebar"));
    }
};

QTEST_MAIN(TestHomeShell)
#include "tst_homeshell.moc"
