#include "autostreamplayerstate.h"
#include "cameragridpagestate.h"
#include "camerapagestate.h"
#include "camerastate.h"
#include "cameraviewmodenotifier.h"
#include "fakemedia.h"
#include "localnotifications.h"
#include "notificationsstate.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QJsonArray>
#include <QtTest>

namespace
{
CameraDeviceEntity cam(const QString &name)
{
    return CameraDeviceEntity::fromServerName(name);
}
QStringList ids(const QList<CameraDeviceEntity> &cameras)
{
    QStringList out;
    for (const auto &c : cameras)
        out << c.id;
    return out;
}

/// Why the picture in `area` of `shot` is not the fake's test pattern, or "" when it is: sampled
/// over the upper part (names and shades sit at the bottom), most points must be coloured, lit,
/// and unlike the page behind.
QString notThePattern(const QImage &shot, const QRectF &area, const QColor &background)
{
    int colourful = 0, samples = 0;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QPointF at(area.left() + area.width() * (0.1 + 0.8 * column / 6.0),
                area.top() + area.height() * (0.1 + 0.45 * row / 4.0));
            const QColor c = shot.pixelColor(at.toPoint());
            const int high = std::max({ c.red(), c.green(), c.blue() });
            const int low = std::min({ c.red(), c.green(), c.blue() });
            const int fromBackground = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue());
            colourful += high >= 60 && high - low >= 50 && fromBackground >= 40;
            ++samples;
        }
    }
    if (colourful * 2 >= samples)
        return {};
    return QStringLiteral("%1 of %2 points coloured").arg(colourful).arg(samples);
}
} // namespace

/// The Cameras section as a user reaches it: the camera page in the shell against the fake
/// server, and the grid it opens.
class TestCameraPages : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    QQuickItem *cameraPage() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    CameraPageState *pageState() const
    {
        auto *page = cameraPage();
        return page ? page->property("pageState").value<CameraPageState *>() : nullptr;
    }
    /// The live players under `root` that are on screen and playing.
    static QList<QQuickItem *> runningPlayers(QQuickItem *root)
    {
        QList<QQuickItem *> out;
        if (root->property("playerState").value<AutoStreamPlayerState *>() && root->property("running").toBool())
            out << root;
        for (auto *child : root->childItems())
            out += runningPlayers(child);
        return out;
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    /// Shoots the window once every running player under `root` shows the test pattern; fails
    /// naming the first that does not.
    void shootPattern(QQuickItem *root, const QString &name, int atLeast)
    {
        const QColor background = m_h->window()->color();
        QString problem;
        const auto allShowIt = [&] {
            if (!waitForFrames(m_h->window()))
                return false;
            const QImage shot = m_h->window()->grabWindow();
            const QRectF window(0, 0, shot.width(), shot.height());
            const auto players = runningPlayers(root);
            int checked = 0;
            for (auto *player : players) {
                const QRectF area = player->mapRectToScene(QRectF(0, 0, player->width(), player->height()));
                if (!window.contains(area))
                    continue;
                ++checked;
                problem = notThePattern(shot, area, background);
                if (!problem.isEmpty()) {
                    problem =
                        player->property("playerState").value<AutoStreamPlayerState *>()->camera().id + ": " + problem;
                    return false;
                }
            }
            if (checked < atLeast) {
                problem = QStringLiteral("%1 players fully in view").arg(checked);
                return false;
            }
            const QString dir = QStringLiteral(TEST_BUILD_DIR "/camera-shots");
            QDir().mkpath(dir);
            return shot.save(dir + "/" + name + ".png");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allShowIt(), qPrintable(name + ": " + problem), scaledMs(15000));
    }
    /// The items named `name` under `root` in the visual tree, where delegates hang.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const char *name)
    {
        QList<QQuickItem *> out;
        QList<QQuickItem *> pending { root };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QLatin1String(name))
                out << item;
            pending << item->childItems();
        }
        return out;
    }
    /// An empty cell of the grid's page in view, once the pager has placed it.
    QQuickItem *shownEmptyCell(QQuickItem *grid) const
    {
        const QRectF window(0, 0, m_h->window()->width(), m_h->window()->height());
        for (auto *cell : itemsNamed(grid, "emptyTile")) {
            const QRectF area = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
            if (cell->isVisible() && cell->width() > 0 && window.contains(area))
                return cell;
        }
        return nullptr;
    }
    void chooseViewMode(const char *key)
    {
        tap(cameraPage()->findChild<QQuickItem *>("viewModeButton"));
        auto *choice = cameraPage()->findChild<QQuickItem *>(QByteArray("viewMode_") + key);
        QTRY_VERIFY(choice && choice->isVisible() && popupsSettled(m_h->window()));
        tap(choice);
        QTRY_VERIFY(popupsSettled(m_h->window()));
    }
    QList<AutoStreamPlayerState *> playersUnder(QQuickItem *root) const
    {
        QList<AutoStreamPlayerState *> out;
        if (auto *s = root->property("playerState").value<AutoStreamPlayerState *>())
            out << s;
        for (auto *child : root->childItems())
            out += playersUnder(child);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoStreamPlayerState::setOpenLimitMs(60000);
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage", "yard", "porch", "side" });
        QJsonObject stats;
        stats.insert("front", QJsonObject { { "camera_fps", 0 } });
        stats.insert("garage", QJsonObject { { "camera_fps", 0.5 } });
        stats.insert("yard", QJsonObject { { "camera_fps", "1" } });
        stats.insert("porch", QJsonObject {});
        m_h->server.script("GET", "/api/stats", FakeResponse::json(QJsonObject { { "cameras", stats } }));
        m_h->storeServer();
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(pageState());
        QTRY_COMPARE(pageState()->body(), CameraPageState::Ready);
    }
    void cleanupTestCase() { delete m_h; }

    void statusesComeFromTheStatistics()
    {
        auto *state = pageState();
        const auto statusOf = [&](const QString &id) {
            for (const CameraItem &item : state->allCameras()->items()) {
                if (item.camera.id == id)
                    return item.status;
            }
            return CameraStatus::Class(-1);
        };
        // fps 0, 0.5, "1" (a string), an entry without fps, no entry at all.
        QTRY_COMPARE(statusOf("garage"), CameraStatus::Online);
        QCOMPARE(statusOf("front"), CameraStatus::Offline);
        QCOMPARE(statusOf("yard"), CameraStatus::Offline);
        QCOMPARE(statusOf("porch"), CameraStatus::Offline);
        QCOMPARE(statusOf("side"), CameraStatus::Offline);
    }

    void statusClassification_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("online") << "Status: Online" << int(CameraStatus::Online);
        QTest::newRow("offline") << "Status: Offline" << int(CameraStatus::Offline);
        // Only the Traditional language's own offline text holds the compatibility ideograph; in
        // English it is recognised by nothing.
        QTest::newRow("traditional offline, English")
            << QString::fromUtf16(u"狀態：\uF9EA線") << int(CameraStatus::Other);
        QTest::newRow("traditional short offline") << QString::fromUtf16(u"離線") << int(CameraStatus::Offline);
        QTest::newRow("simplified online") << QString::fromUtf16(u"状态：在线") << int(CameraStatus::Online);
        QTest::newRow("checking") << QString::fromUtf16(u"Status: Checking…") << int(CameraStatus::Other);
        QTest::newRow("error") << "Status: Error" << int(CameraStatus::Other);
        QTest::newRow("birdseye") << "Birdseye" << int(CameraStatus::Other);
    }
    void statusClassification()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(CameraPageState::classify(nullptr, text)), expected);
    }

    void dashboardGeometry_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("aspect");
        QTest::addColumn<qreal>("gap");
        QTest::newRow("1000/18") << 1000.0 << 18.0 << 3 << 16.0 / 9.4 << 14.0;
        QTest::newRow("1548/24") << 1548.0 << 24.0 << 5 << 16.0 / 9.2 << 16.0;
        QTest::newRow("narrow") << 500.0 << 10.0 << 2 << 16.0 / 9.4 << 14.0;
        QTest::newRow("1180 content") << 1216.0 << 18.0 << 4 << 16.0 / 9.2 << 16.0;
    }
    void dashboardGeometry()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, padding);
        QFETCH(int, columns);
        QFETCH(qreal, aspect);
        QFETCH(qreal, gap);
        const auto g = CameraPageState::dashboardGeometry(width, padding);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.aspect, aspect);
        QCOMPARE(g.gap, gap);
    }

    void unreadBadge_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("250") << 250 << "99+";
    }
    void unreadBadge()
    {
        QFETCH(int, unread);
        QFETCH(QString, shown);
        pageState()->setUnreadCount(unread);
        auto *badge = cameraPage()->findChild<QQuickItem *>("unreadBadge");
        auto *text = cameraPage()->findChild<QQuickItem *>("unreadBadgeText");
        QVERIFY(badge && text);
        QCOMPARE(badge->isVisible(), unread > 0);
        QCOMPARE(text->property("text").toString(), shown);
    }

    void bellCountsTheInboxAndOpensIt()
    {
        QCoro::waitFor(LocalNotifications::clearAll());
        auto *badge = cameraPage()->findChild<QQuickItem *>("unreadBadge");
        auto *text = cameraPage()->findChild<QQuickItem *>("unreadBadgeText");
        QVERIFY(badge && text);
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(LocalNotifications::show(QStringLiteral("Yard %1").arg(i), "person", "alert"));
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("3"));
        QVERIFY(badge->isVisible());

        QTRY_VERIFY(popupsSettled(m_h->window()) && waitForFrames(m_h->window()));
        tap(cameraPage()->findChild<QQuickItem *>("bellButton"));
        auto *stack = m_h->window()->findChild<QQuickItem *>("rootStack");
        QTRY_VERIFY2_WITH_TIMEOUT(m_h->screen() == QLatin1String("NotificationInboxPage")
                && !stack->property("busy").toBool(),
            qPrintable(m_h->screen()),
            scaledMs(15000));
        // The inbox marks what it shows as read: the bell follows when the page closes.
        tap(m_h->currentScreen()->findChild<QQuickItem *>("backButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(!badge->isVisible());
    }

    void birdseyeTestAndOrder()
    {
        CameraDeviceEntity spaced = cam("x");
        spaced.id = "  BIRDSEYE ";
        QVERIFY(CameraPageState::isBirdseye(spaced));
        QVERIFY(!CameraPageState::isBirdseye(cam("birdseye_2")));
        QCOMPARE(ids(CameraPageState::ordered({ cam("a"), cam("birdseye"), cam("b") })),
            (QStringList { "birdseye", "a", "b" }));
        // The grid's test is containment, and the pinned camera follows Birdseye.
        QCOMPARE(ids(CameraGridPageState::order({ cam("a"), cam("b"), cam("birdseye_2"), cam("c") }, "c")),
            (QStringList { "birdseye_2", "c", "a", "b" }));
        QCOMPARE(ids(CameraGridPageState::order({ cam("a"), cam("b") }, "gone")), (QStringList { "a", "b" }));
    }

    void gridShapesAndPages()
    {
        QCOMPARE(CameraGridPageState::pageCountFor(5, 4), 2);
        QCOMPARE(CameraGridPageState::pageCountFor(9, 9), 1);
        QCOMPARE(CameraGridPageState::pageCountFor(0, 4), 1);
        const QList<std::tuple<int, int, int>> landscape { { 1, 1, 1 },
            { 2, 1, 2 },
            { 4, 2, 2 },
            { 8, 2, 4 },
            { 9, 3, 3 },
            { 12, 3, 4 },
            { 14, 2, 7 },
            { 5, 2, 2 } };
        for (const auto &[count, rows, columns] : landscape) {
            QCOMPARE(CameraGridPageState::gridShape(count, true).rows, rows);
            QCOMPARE(CameraGridPageState::gridShape(count, true).columns, columns);
            QCOMPARE(CameraGridPageState::gridShape(count, false).rows, columns);
            QCOMPARE(CameraGridPageState::gridShape(count, false).columns, rows);
        }
    }

    // The Cameras section as a user sees it in each view mode, and the 4-cell grid a tap on a
    // card opens: every picture on screen is the fake server's test pattern.
    void everyTileShowsThePattern()
    {
        QQuickItem *page = cameraPage();
        QCOMPARE(pageState()->viewMode(), CameraViewModeNotifier::Grid);
        QCOMPARE(pageState()->form(), CameraPageState::Dashboard);
        shootPattern(page, "grid-mode", 5);

        chooseViewMode("camera.modeList");
        QCOMPARE(pageState()->form(), CameraPageState::List);
        shootPattern(page, "list-mode", 5);

        chooseViewMode("camera.modeLargeList");
        QCOMPARE(pageState()->form(), CameraPageState::LargeList);
        shootPattern(page, "large-list-mode", 1);

        chooseViewMode("camera.modeGrid");
        QCOMPARE(pageState()->form(), CameraPageState::Dashboard);
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(4);
        // Repeaters' delegates hang in the item tree, not always under the page as objects.
        const std::function<QQuickItem *(QQuickItem *)> visibleCard = [&](QQuickItem *under) -> QQuickItem * {
            for (auto *child : under->childItems()) {
                if (child->objectName() == QLatin1String("cameraCard") && child->isVisible() && child->width() > 0)
                    return child;
                if (auto *found = visibleCard(child))
                    return found;
            }
            return nullptr;
        };
        QTRY_VERIFY(visibleCard(page));
        tap(visibleCard(page));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        auto *grid = m_h->currentScreen();
        QTRY_COMPARE(grid->property("gridState").value<CameraGridPageState *>()->body(), CameraGridPageState::Ready);
        shootPattern(grid, "grid-4", 4);
        QCOMPARE(runningPlayers(grid).size(), 4);

        tap(grid->findChild<QQuickItem *>("gridBackButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(pageState()->liveEnabled());
    }

    // On a wide window (sidebar at the left) the view-mode sheet spans the window and dims all
    // of it, the page's right side included.
    void viewModeSheetOnAWideWindow()
    {
        const QSize size = m_h->window()->size();
        m_h->window()->resize(1600, 1000);
        QTRY_COMPARE(m_h->window()->width(), 1600);
        QVERIFY(waitForFrames(m_h->window()));
        const QImage before = m_h->window()->grabWindow();
        tap(cameraPage()->findChild<QQuickItem *>("viewModeButton"));
        auto *sheet = cameraPage()->findChild<QObject *>("viewModeSheet");
        QTRY_VERIFY(sheet->property("opened").toBool() && popupsSettled(m_h->window()));
        QVERIFY(waitForFrames(m_h->window()));
        const QImage shot = m_h->window()->grabWindow();
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/camera-shots");
        QDir().mkpath(dir);
        shot.save(dir + "/view-mode-sheet-wide.png");

        auto *panel = sheet->property("contentItem").value<QQuickItem *>()->parentItem();
        const QRectF area = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        QCOMPARE(area.left(), 0.0);
        QCOMPARE(area.width(), 1600.0);
        for (const char *key : { "camera.modeGrid", "camera.modeList", "camera.modeLargeList" }) {
            auto *choice = cameraPage()->findChild<QQuickItem *>(QByteArray("viewMode_") + key);
            QVERIFY2(choice && choice->isVisible()
                    && area.contains(choice->mapRectToScene(QRectF(0, 0, choice->width(), choice->height()))),
                key);
        }
        // Above the sheet, at both ends of the window: darker than before.
        for (const QPoint at : { QPoint(20, 20), QPoint(1580, 20), QPoint(1580, int(area.top()) - 20) }) {
            QVERIFY2(shot.pixelColor(at).lightness() + 40 < before.pixelColor(at).lightness(),
                qPrintable(QStringLiteral("(%1, %2): %3 then %4")
                               .arg(at.x())
                               .arg(at.y())
                               .arg(before.pixelColor(at).lightness())
                               .arg(shot.pixelColor(at).lightness())));
        }
        QTest::keyClick(m_h->window(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTRY_VERIFY(popupsSettled(m_h->window()));
        m_h->window()->resize(size);
        QTRY_COMPARE(m_h->window()->size(), size);
    }

    // The grid opened from the page: its tiles play, the list's thumbnails stop meanwhile, the
    // fullscreen controls hide and come back, and a reload that leaves fewer pages goes to page 0.
    void gridOpenedFromThePage()
    {
        QQuickItem *page = cameraPage();
        QTRY_VERIFY(!playersUnder(page).isEmpty());
        const auto anyRunning = [&] {
            const auto players = playersUnder(page);
            return std::any_of(players.cbegin(), players.cend(), [](auto *s) {
                return s->property("active").toBool();
            });
        };
        QTRY_VERIFY(anyRunning());
        // The list has settled: each of its five cameras holds its stream.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->server.media()->liveMjpegStreams(), 5, scaledMs(10000));
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(2);
        // From here on the log holds only what was asked while the grid opens and is shown.
        m_h->server.clearRequests();
        QVERIFY(QMetaObject::invokeMethod(page, "openCamera", Q_ARG(CameraDeviceEntity, cam("yard"))));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        auto *grid = m_h->currentScreen();
        auto *gridState = grid->property("gridState").value<CameraGridPageState *>();
        QVERIFY(gridState);
        QCOMPARE(ids(gridState->orderedCameras()).first(), QStringLiteral("yard"));
        QCOMPARE(gridState->pageCount(), 3);
        QTRY_VERIFY(!anyRunning());
        // The list and the grid ask for the same MJPEG paths: while the grid is open, the only
        // streams asked for and held are those of the tiles on the page shown.
        const QStringList shown { gridState->tileAt(0, 0).id, gridState->tileAt(0, 1).id };
        QCOMPARE(shown, (QStringList { "yard", "front" }));
        const auto streamsAskedFor = [&] {
            QSet<QString> out;
            for (const FakeRequest &r : m_h->server.requests()) {
                const QString camera = r.path.section(QLatin1Char('/'), 2);
                if (r.path.count(QLatin1Char('/')) == 2 && m_h->server.cameras().contains(camera))
                    out.insert(camera);
            }
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(streamsAskedFor(), (QSet<QString> { "yard", "front" }), scaledMs(10000));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->server.media()->liveMjpegStreams(), 2, scaledMs(10000));

        // In fullscreen the controls fade; a tap on a gap brings them back and another hides them.
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        tap(grid->findChild<QQuickItem *>("fullscreenButton"));
        QTRY_VERIFY(gridState->fullscreen());
        QVERIFY(gridState->hudVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!gridState->hudVisible(), scaledMs(6000));
        QTRY_VERIFY(!grid->findChild<QQuickItem *>("fullscreenHud")->isVisible());
        QVERIFY(waitForFrames(m_h->window()));
        const auto tapGap = [&] {
            // The margin left of the first tile, halfway down: no tile and no control there.
            auto *pager = grid->findChild<QQuickItem *>("gridPager");
            auto *page = pager->property("currentItem").value<QQuickItem *>();
            QQuickItem *first = nullptr;
            for (auto *tile : itemsNamed(page, "gridTile"))
                first = first && first->x() <= tile->x() ? first : tile;
            QVERIFY(first);
            const QPointF left = first->mapToScene(QPointF(0, first->height() / 2));
            QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, QPoint(int(left.x()) - 2, int(left.y())));
        };
        tapGap();
        QTRY_VERIFY(gridState->hudVisible());
        QTRY_VERIFY(grid->findChild<QQuickItem *>("hudExit")->isVisible());
        tapGap();
        QTRY_VERIFY(!gridState->hudVisible());
        tapGap();
        QTRY_VERIFY(gridState->hudVisible());
        tap(grid->findChild<QQuickItem *>("hudExit"));
        QTRY_VERIFY(!gridState->fullscreen());

        gridState->setPageIndex(2);
        m_h->server.setCameras({ "front", "garage", "yard" });
        CameraState::of(AppServices::installed())->camerasProvider()->invalidate();
        QTRY_COMPARE(gridState->pageCount(), 2);
        QCOMPARE(gridState->pageIndex(), 0);

        QCOMPARE(streamsAskedFor(), (QSet<QString> { "yard", "front" }));

        // An empty cell (the second page holds one camera in two cells) is such a gap too.
        tap(grid->findChild<QQuickItem *>("fullscreenButton"));
        QTRY_VERIFY(gridState->fullscreen());
        QTRY_VERIFY(grid->findChild<QQuickItem *>("hudNext")->isVisible());
        tap(grid->findChild<QQuickItem *>("hudNext"));
        QTRY_COMPARE(gridState->pageIndex(), 1);
        QQuickItem *empty = nullptr;
        QTRY_VERIFY((empty = shownEmptyCell(grid)));
        QTRY_VERIFY_WITH_TIMEOUT(!gridState->hudVisible(), scaledMs(6000));
        tap(empty);
        QTRY_VERIFY(gridState->hudVisible());
        tap(grid->findChild<QQuickItem *>("hudExit"));
        QTRY_VERIFY(!gridState->fullscreen());

        // Back on the camera page the thumbnails play again.
        auto *back = grid->findChild<QObject *>("gridBackButton");
        QVERIFY(back && QMetaObject::invokeMethod(back, "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(anyRunning());
        QTRY_VERIFY(pageState()->liveEnabled());
    }

    // Last: the stalled route stays on the server.
    void closingTheGridEndsItsStalledStream()
    {
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(2);
        // The camera page's own streams have settled, so no request of its own is still on its way.
        QTRY_COMPARE_WITH_TIMEOUT(m_h->server.media()->liveMjpegStreams(), 3, scaledMs(10000));
        // Shared: the route outlives this function, and the camera page asks it again afterwards.
        auto stalled = std::make_shared<QList<QPointer<QTcpSocket>>>();
        m_h->server.streamRoute("GET", QStringLiteral("/api/yard"), [stalled](const FakeRequest &, QTcpSocket *socket) {
            *stalled << socket; // and never a byte
        });
        // Opening turns the camera page's thumbnails to stills first: only the grid's tile asks now.
        QVERIFY(QMetaObject::invokeMethod(cameraPage(), "openCamera", Q_ARG(CameraDeviceEntity, cam("yard"))));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        QPointer<CameraGridPageState> gridState =
            m_h->currentScreen()->property("gridState").value<CameraGridPageState *>();
        QVERIFY(gridState);
        // A tile made anew drops its first request: the connections held once the grid settled.
        const auto held = [stalled] {
            QList<QPointer<QTcpSocket>> out;
            for (const auto &socket : *stalled) {
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    out << socket;
            }
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!held().isEmpty(), scaledMs(10000));
        const auto grids = held();
        auto *back = m_h->currentScreen()->findChild<QObject *>("gridBackButton");
        QVERIFY(back && QMetaObject::invokeMethod(back, "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(!gridState);
        QTRY_VERIFY(std::none_of(grids.cbegin(), grids.cend(), [](const QPointer<QTcpSocket> &socket) {
            return socket && socket->state() == QAbstractSocket::ConnectedState;
        }));
    }
};

QTEST_MAIN(TestCameraPages)
#include "tst_camerapages.moc"
