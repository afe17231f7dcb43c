#include "autostreamplayerstate.h"
#include "camerafullscreenstate.h"
#include "cameragridpagestate.h"
#include "camerapagestate.h"
#include "cameraplayerpagestate.h"
#include "camerastate.h"
#include "quickwaits.h"
#include "shellharness.h"
#include "streammode.h"
#include "viewportzoom.h"

#include <QSettings>
#include <QtTest>

namespace
{
CameraDeviceEntity cam(const QString &name)
{
    return CameraDeviceEntity::fromServerName(name);
}

/// Why `area` of `shot` does not show the fake's coloured test pattern, "" when it does.
QString notThePattern(const QImage &shot, const QRectF &area)
{
    int colourful = 0, samples = 0;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QPointF at(area.left() + area.width() * (0.1 + 0.8 * column / 6.0),
                area.top() + area.height() * (0.1 + 0.45 * row / 4.0));
            const QColor c = shot.pixelColor(at.toPoint());
            const int high = std::max({ c.red(), c.green(), c.blue() });
            const int low = std::min({ c.red(), c.green(), c.blue() });
            colourful += high >= 60 && high - low >= 50;
            ++samples;
        }
    }
    return colourful * 2 >= samples ? QString()
                                    : QStringLiteral("%1 of %2 points coloured").arg(colourful).arg(samples);
}
} // namespace

/// The camera player as a user reaches it: opened from the Cameras section in the real shell,
/// against the fake server, in a real window.
class TestCameraPlayerPage : public QObject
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
    QQuickItem *player() const
    {
        auto *screen = m_h->currentScreen();
        return screen && screen->objectName() == QLatin1String("cameraPlayerPage") ? screen : nullptr;
    }
    CameraPlayerPageState *state() const { return player()->property("pageState").value<CameraPlayerPageState *>(); }
    QQuickItem *find(QQuickItem *root, const char *name) const { return root->findChild<QQuickItem *>(name); }
    /// An item of a sheet or dialog, which live in the window's overlay.
    QQuickItem *popupItem(const char *name) const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>(name)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    /// The viewport the pager shows now.
    QQuickItem *shownViewport(QQuickItem *page, const char *pagerName) const
    {
        auto *pager = find(page, pagerName);
        return pager ? pager->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    ViewportZoom *zoomOf(QQuickItem *viewport) const { return viewport->property("zoom").value<ViewportZoom *>(); }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
    }
    /// A mouse drag across `item` by `dx`, in small steps as a hand would.
    void drag(QQuickItem *item, int dx, int dy = 0)
    {
        const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(m_h->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_h->window(), from + QPoint(dx * step / 10, dy * step / 10), 16);
        QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, from + QPoint(dx, dy), 16);
    }
    void resize(int width, int height)
    {
        m_h->window()->resize(width, height);
        QTRY_COMPARE(m_h->window()->width(), width);
        QTRY_COMPARE(m_h->window()->height(), height);
    }
    /// Shoots the window once the shown viewport plays the test pattern.
    void shoot(QQuickItem *viewport, const QString &name)
    {
        QString problem;
        const auto showsIt = [&] {
            if (!waitForFrames(m_h->window()))
                return false;
            const QImage shot = m_h->window()->grabWindow();
            // The picture keeps its shape: sample its middle, clear of any letterbox.
            const qreal width = std::min(viewport->width(), viewport->height() * 1.2);
            const QRectF area =
                viewport->mapRectToScene(QRectF((viewport->width() - width) / 2, 0, width, viewport->height()));
            problem = notThePattern(shot, area);
            const QString dir = QStringLiteral(TEST_BUILD_DIR "/player-shots");
            QDir().mkpath(dir);
            if (!problem.isEmpty()) {
                shot.save(dir + "/" + name + "-failed.png");
                return false;
            }
            return shot.save(dir + "/" + name + ".png");
        };
        QVERIFY2(QTest::qWaitFor(showsIt, 30000), qPrintable(name + ": " + problem));
    }
    /// The root stack has ended its transition.
    bool settled() const
    {
        auto *stack = m_h->window()->findChild<QQuickItem *>(QStringLiteral("rootStack"));
        if (!stack || stack->property("busy").toBool())
            return false;
        for (const char *sheet : { "modeSheet", "layoutSheet", "cameraSheet", "switchConfirm" }) {
            auto *popup = player() ? player()->findChild<QObject *>(sheet) : nullptr;
            if (popup && popup->property("visible").toBool())
                return false;
        }
        return true;
    }
    void openPlayer(const QString &camera)
    {
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(1);
        QVERIFY(QMetaObject::invokeMethod(cameraPage(), "openCamera", Q_ARG(CameraDeviceEntity, cam(camera))));
        QTRY_VERIFY(player());
        QTRY_COMPARE(state()->body(), CameraPlayerPageState::Ready);
        QTRY_VERIFY(shownViewport(player(), "cameraPager"));
        QTRY_VERIFY(settled());
    }
    void closePlayer()
    {
        QTRY_VERIFY(settled());
        tap(find(player(), "playerBackButton"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("HomeShell"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoStreamPlayerState::setOpenLimitMs(60000);
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage", "yard" });
        m_h->storeServer();
        // The fake's MJPEG: a picture without a video decoder in the way.
        for (const char *camera : { "front", "garage", "yard" })
            QSettings().setValue(QStringLiteral("camera_player.stream_mode.") + camera, QStringLiteral("mjpeg"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), 5000);
        QTRY_VERIFY(cameraPage());
        resize(1000, 800);
    }
    void cleanupTestCase() { delete m_h; }

    // Wide and narrow layouts with a live picture; a drag at normal size turns the page, a drag
    // zoomed in pans the picture; the title follows the pager.
    void swipeZoomAndLayouts()
    {
        openPlayer("garage");
        QCOMPARE(state()->currentIndex(), 1);
        auto *name = find(player(), "playerCameraName");
        QCOMPARE(name->property("text").toString(), QStringLiteral("garage"));
        auto *pane = find(player(), "videoPane");
        QCOMPARE(pane->height(), 496.0);
        shoot(shownViewport(player(), "cameraPager"), "player-wide");

        drag(pane, -int(pane->width() * 0.6));
        QTRY_COMPARE(state()->currentIndex(), 2);
        QCOMPARE(name->property("text").toString(), QStringLiteral("yard"));

        QTRY_VERIFY(shownViewport(player(), "cameraPager"));
        auto *viewport = shownViewport(player(), "cameraPager");
        QTRY_COMPARE(viewport->property("camera").value<CameraDeviceEntity>().id, QStringLiteral("yard"));
        const QPoint centre = viewport->mapToScene(QPointF(viewport->width() / 2, viewport->height() / 2)).toPoint();
        QTest::mouseDClick(m_h->window(), Qt::LeftButton, {}, centre);
        auto *zoom = zoomOf(viewport);
        QTRY_COMPARE(zoom->scale(), 2.2);
        const qreal offsetBefore = zoom->offsetX();
        drag(pane, int(pane->width() * 0.3));
        QTRY_VERIFY(zoom->offsetX() > offsetBefore);
        QCOMPARE(state()->currentIndex(), 2);
        shoot(viewport, "player-zoomed");
        QTest::mouseDClick(m_h->window(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(zoom->scale(), 1.0);

        resize(899, 600);
        QTRY_COMPARE(pane->height(), 330.0);
        shoot(shownViewport(player(), "cameraPager"), "player-narrow");
        resize(1000, 800);
        closePlayer();
    }

    // A chosen mode reaches the viewport and is kept for the next visit.
    void modeSheet()
    {
        openPlayer("front");
        state()->chooseMode(state()->currentCamera().id, StreamMode::Snapshot);
        QTRY_COMPARE(state()->currentMode(), int(StreamMode::Snapshot));
        QTRY_COMPARE(shownViewport(player(), "cameraPager")->property("mode").toInt(), int(StreamMode::Snapshot));
        QCOMPARE(find(player(), "streamModeButton")->property("text").toString(), QStringLiteral("SNAP"));
        closePlayer();
        openPlayer("front");
        QTRY_COMPARE(state()->currentMode(), int(StreamMode::Snapshot));
        state()->chooseMode("front", StreamMode::Mjpeg);
        closePlayer();
    }

    // Turning detection off through the bar: the question first, then the change.
    void switchThroughTheBar()
    {
        openPlayer("front");
        QTRY_VERIFY(m_h->server.count("/api/config", "GET") > 0);
        auto *detect = find(player(), "actionDetect");
        QTRY_VERIFY(detect->isEnabled());
        QCOMPARE(find(player(), "actionPlayback")->isVisible(), true);
        tap(detect);
        auto *confirm = player()->findChild<QObject *>("switchConfirm");
        QTRY_VERIFY(confirm->property("visible").toBool());
        QCOMPARE(m_h->server.count("/api/config/set"), 0);
        QQuickItem *accept = nullptr;
        QTRY_VERIFY(confirm->property("visible").toBool() && (accept = popupItem("confirmAccept")));
        tap(accept);
        QTRY_COMPARE(m_h->server.count("/api/config/set", "PUT"), 1);
        QTRY_VERIFY(!state()->detectEnabled());
        QTRY_VERIFY(detect->property("active").toBool());
        auto *snack = find(find(player(), "playerSnack"), "snackText");
        QTRY_COMPARE(snack->property("text").toString(), QStringLiteral("Detection disabled"));
        // Back on for the next test, without a question.
        QTRY_VERIFY(detect->isEnabled() && !confirm->property("visible").toBool());
        tap(detect);
        QTRY_COMPARE(m_h->server.count("/api/config/set", "PUT"), 2);
        QTRY_VERIFY(state()->detectEnabled());
        closePlayer();
    }

    // Three swipes in fullscreen give three reports, and the page shows that camera on return.
    void fullscreenAndBack()
    {
        openPlayer("front");
        tap(find(player(), "actionFullscreen"));
        QTRY_COMPARE(m_h->currentScreen()->objectName(), QStringLiteral("cameraFullscreenPage"));
        QTRY_VERIFY(settled());
        auto *fullscreen = m_h->currentScreen();
        auto *fs = fullscreen->property("fullscreenState").value<CameraFullscreenState *>();
        QSignalSpy reports(fs, &CameraFullscreenState::indexReported);
        auto *pager = find(fullscreen, "fullscreenPager");
        QTRY_VERIFY(pager->width() > 0);
        drag(pager, -int(pager->width() * 0.6));
        QTRY_COMPARE(fs->index(), 1);
        drag(pager, -int(pager->width() * 0.6));
        QTRY_COMPARE(fs->index(), 2);
        drag(pager, int(pager->width() * 0.6));
        QTRY_COMPARE(fs->index(), 1);
        QCOMPARE(reports.size(), 3);
        tap(find(fullscreen, "exitFullscreenButton"));
        QTRY_VERIFY(player());
        QTRY_VERIFY(settled());
        QCOMPARE(state()->currentIndex(), 1);
        QCOMPARE(find(player(), "playerCameraName")->property("text").toString(), QStringLiteral("garage"));
        QTRY_COMPARE(shownViewport(player(), "cameraPager")->property("camera").value<CameraDeviceEntity>().id,
            QStringLiteral("garage"));
        closePlayer();
    }

    // Layout 9 puts a 9-cell grid in the page's place.
    void layoutNineOpensTheGrid()
    {
        openPlayer("yard");
        QVERIFY(QMetaObject::invokeMethod(player(), "pickLayout", Q_ARG(int, 9)));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        QTRY_VERIFY(settled());
        auto *grid = m_h->currentScreen();
        QCOMPARE(grid->property("cellCount").toInt(), 9);
        QCOMPARE(grid->property("initialId").toString(), QStringLiteral("yard"));
        // The grid's tile opens the player again.
        auto *gridState = grid->property("gridState").value<CameraGridPageState *>();
        QTRY_COMPARE(gridState->body(), CameraGridPageState::Ready);
        QVERIFY(QMetaObject::invokeMethod(grid, "openCamera", Q_ARG(CameraDeviceEntity, cam("front"))));
        QTRY_VERIFY(player());
        QCOMPARE(state()->currentCamera().id, QStringLiteral("front"));
        QTRY_VERIFY(settled());
        tap(find(player(), "playerBackButton"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        QTRY_VERIFY(settled());
        tap(find(m_h->currentScreen(), "gridBackButton"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("HomeShell"));
    }
};

QTEST_MAIN(TestCameraPlayerPage)
#include "tst_cameraplayerpage.moc"
