#include "autostreamplayerstate.h"
#include "camerafullscreenstate.h"
#include "cameragridpagestate.h"
#include "camerapagestate.h"
#include "cameraplaybackpagestate.h"
#include "cameraplayerpagestate.h"
#include "camerastate.h"
#include "mpvcontroller.h"
#include "mpvvideoitem.h"
#include "quickwaits.h"
#include "rtsptestsource.h"
#include "shellharness.h"
#include "streammode.h"
#include "viewportzoom.h"

#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace
{
// Markup, a "/" and a blank: the name must reach the server as one path segment. Sorted last, so
// the other cameras keep their places.
const QString kMarkupCamera = QStringLiteral("zone <b>Front</b> door");

CameraDeviceEntity cam(const QString &name)
{
    return CameraDeviceEntity::fromServerName(name);
}

/// The lines logged while it lives.
struct LogLines {
    LogLines()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler(keep);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_previous);
        const QMutexLocker lock(&s_mutex);
        s_lines = nullptr;
    }
    bool any(const QString &part) const
    {
        const QMutexLocker lock(&s_mutex);
        return std::any_of(lines.cbegin(), lines.cend(), [&part](const QString &line) {
            return line.contains(part);
        });
    }
    QStringList lines;

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        const QMutexLocker lock(&s_mutex);
        if (s_lines)
            s_lines->append(text);
    }
    static inline QMutex s_mutex;
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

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
        // Through the visual tree: a sheet's delegates hang there, not always in the object tree.
        QList<QQuickItem *> pending { m_h->window()->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == QLatin1String(name) && item->isVisible())
                return item;
            pending << item->childItems();
        }
        return nullptr;
    }
    /// The viewport the pager shows now.
    QQuickItem *shownViewport(QQuickItem *page, const char *pagerName) const
    {
        auto *pager = find(page, pagerName);
        return pager ? pager->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    /// The scene graph draws with a software OpenGL (Mesa's llvmpipe under Xvfb), not the software backend.
    static bool softwareOpenGl()
    {
        if (qgetenv("QT_QUICK_BACKEND") == "software")
            return false;
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext probe;
        if (!probe.create() || !probe.makeCurrent(&surface))
            return false;
        const QByteArray renderer(reinterpret_cast<const char *>(probe.functions()->glGetString(GL_RENDERER)));
        probe.doneCurrent();
        return renderer.contains("llvmpipe") || renderer.contains("softpipe");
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
        QVERIFY2(QTest::qWaitFor(showsIt, scaledMs(30000)), qPrintable(name + ": " + problem));
    }
    /// The text of the tool tip on screen, "" while none shows.
    QString shownToolTip() const
    {
        QList<QQuickItem *> pending { m_h->window()->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (!item->isVisible() || item->opacity() <= 0)
                continue;
            if (item->inherits("QQuickPopupItem") && item->parent() && item->parent()->inherits("QQuickToolTip"))
                return item->parent()->property("text").toString();
            pending << item->childItems();
        }
        return {};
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
    /// Why the action bar's buttons are out of place, "" when they are not: each lies within the
    /// video column and clear of the tabs; on a phone the row is centred under the video.
    QString barProblem() const
    {
        auto *pane = find(player(), "videoPane");
        auto *tabs = find(player(), "playerTabsPanel");
        const QRectF column = pane->mapRectToScene(QRectF(0, 0, pane->width(), pane->height()));
        const QRectF tabArea = tabs->mapRectToScene(QRectF(0, 0, tabs->width(), tabs->height()));
        QRectF row;
        for (auto *button : find(player(), "actionBar")->findChildren<QQuickItem *>()) {
            if (!button->objectName().startsWith(QLatin1String("action")) || !button->isVisible())
                continue;
            const QRectF area = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            if (area.left() < column.left() - 0.5 || area.right() > column.right() + 0.5 || area.intersects(tabArea))
                return button->objectName()
                    + QStringLiteral(" at x %1..%2, column %3..%4, tabs from x %5")
                          .arg(area.left())
                          .arg(area.right())
                          .arg(column.left())
                          .arg(column.right())
                          .arg(tabArea.left());
            row = row.united(area);
        }
        if (m_h->window()->width() < 700 && std::abs(row.center().x() - column.center().x()) > 1)
            return QStringLiteral("row centred at %1, column at %2").arg(row.center().x()).arg(column.center().x());
        return {};
    }
    /// A camera's card in the list (the first one shown without `id`), once the list has stopped
    /// moving (a status line above it may have just appeared); null when none shows.
    QQuickItem *tappableCard(const QString &id = {})
    {
        // Through the visual tree, where the page's delegates hang.
        const auto shownCard = [this, &id]() -> QQuickItem * {
            QList<QQuickItem *> pending { cameraPage() };
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (item->objectName() == QLatin1String("cameraCard") && item->isVisible() && item->width() > 0
                    && (id.isEmpty() || item->property("camera").value<CameraDeviceEntity>().id == id))
                    return item;
                pending << item->childItems();
            }
            return nullptr;
        };
        QQuickItem *card = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return (card = shownCard()) && settled();
                },
                scaledMs(5000)))
            return nullptr;
        const bool still = QTest::qWaitFor(
            [&] {
                const QPointF before = card->mapToScene(QPointF());
                return waitForFrames(m_h->window()) && card->mapToScene(QPointF()) == before;
            },
            scaledMs(5000));
        return still ? card : nullptr;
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
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AutoStreamPlayerState::setOpenLimitMs(60000);
        m_h = new ShellHarness;
        // On a loopback address of its own, with RTSP's port held free there for the test source.
        m_h->server.close();
        bool listening = false;
        for (int tries = 0; tries < 50 && !listening; ++tries) {
            const QHostAddress address = privateLoopback();
            listening = m_h->world.rtspPort.take(address, 8554) && m_h->server.listen(address);
        }
        QVERIFY(listening);
        m_h->server.setCameras({ "front", "garage", "yard", kMarkupCamera });
        m_h->world.withLogin();
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        // The fake's MJPEG: a picture without a video decoder in the way.
        QSettings prefs(m_h->world.settingsFile(), QSettings::IniFormat);
        for (const QString &camera : QStringList { "front", "garage", "yard", kMarkupCamera })
            prefs.setValue(QStringLiteral("camera_player.stream_mode.") + camera, QStringLiteral("mjpeg"));
        // A grid of 4 kept from an earlier run.
        prefs.setValue(QStringLiteral("camera.layout_count"), 4);
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(cameraPage());
        resize(1000, 800);
    }
    void cleanupTestCase() { delete m_h; }

    // The first tap on a camera already knows the stored count, and opens the grid.
    void storedLayoutOnTheFirstTap()
    {
        QQuickItem *card = tappableCard();
        QVERIFY(card);
        const QString id = card->property("camera").value<CameraDeviceEntity>().id;
        tap(card);
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraGridPage"));
        QCOMPARE(m_h->currentScreen()->property("cellCount").toInt(), 4);
        QCOMPARE(m_h->currentScreen()->property("initialId").toString(), id);
        QTRY_VERIFY(settled());
        tap(find(m_h->currentScreen(), "gridBackButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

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

    // The server ended the session: the switches' read and a change each log in again once and
    // go through, and no refusal's page reaches the log.
    void switchesAfterTheSessionEnded()
    {
        LogLines log;
        openPlayer("front");
        QTRY_VERIFY(find(player(), "actionDetect")->isEnabled());
        QVERIFY(state()->detectEnabled());
        QJsonObject config = m_h->server.config();
        QJsonObject cameras = config.value("cameras").toObject();
        QJsonObject garage = cameras.value("garage").toObject();
        garage.insert("detect", QJsonObject { { "enabled", false } });
        cameras.insert("garage", garage);
        config.insert("cameras", cameras);
        m_h->server.setConfig(config);
        // The proxy's page for a session it no longer knows, whoever logged in meanwhile.
        const FakeResponse refused = FakeResponse::html("<html><head><title>401 Authorization Required</title>"
                                                        "</head><body>nginx</body></html>",
            401);
        m_h->server.invalidateSessions();
        m_h->server.script("GET", "/api/config", refused, 1);
        m_h->server.clearRequests();

        auto *pane = find(player(), "videoPane");
        drag(pane, -int(pane->width() * 0.6));
        QTRY_COMPARE(state()->currentCamera().id, QStringLiteral("garage"));
        QTRY_VERIFY(!state()->detectEnabled());
        QVERIFY(m_h->server.count("/api/config", "GET") >= 2);
        QVERIFY(m_h->server.count("/api/login", "POST") >= 1);

        m_h->server.invalidateSessions();
        m_h->server.script("PUT", "/api/config/set", refused, 1);
        m_h->server.clearRequests();
        auto *detect = find(player(), "actionDetect");
        QTRY_VERIFY(detect->isEnabled());
        tap(detect);
        QTRY_VERIFY(state()->detectEnabled());
        QCOMPARE(m_h->server.count("/api/config/set", "PUT"), 2);
        const QJsonObject stored = m_h->server.config().value("cameras").toObject().value("garage").toObject();
        QVERIFY(stored.value("detect").toObject().value("enabled").toBool());
        QVERIFY(!log.any("<html") && !log.any("Authorization Required"));
        m_h->server.setConfig({});
        QTRY_VERIFY(detect->isEnabled());
        closePlayer();
    }

    // The bar follows the window across 700 px (phone: one centred row; tablet: rows from the
    // left) and back into the wide layout, where it must stay out from under the tabs.
    void actionBarAfterResizes()
    {
        openPlayer("front");
        QString problem;
        for (const QSize size :
            { QSize(1000, 800), QSize(600, 900), QSize(1000, 800), QSize(600, 900), QSize(800, 900) }) {
            resize(size.width(), size.height());
            // Judged once the new size has been laid out and drawn: right after the resize the
            // old place can still look fine for a moment.
            QVERIFY(waitForFrames(m_h->window()));
            problem = barProblem();
            QVERIFY2(problem.isEmpty(),
                qPrintable(QStringLiteral("%1x%2: ").arg(size.width()).arg(size.height()) + problem));
        }
        resize(1000, 800);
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

    // A tool tip goes with its page: the Playback tip shown by hovering the button does not stay
    // over the recordings page that button opened, nor does the page's Back tip over the player.
    void noToolTipOutlivesItsPage()
    {
        openPlayer("front");
        auto *button = find(player(), "actionPlayback");
        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseMove(m_h->window(), at - QPoint(0, 4));
        QTest::mouseMove(m_h->window(), at);
        QTRY_COMPARE(shownToolTip(), QStringLiteral("Playback"));
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraPlaybackPage"));
        QTRY_VERIFY(settled());
        QCOMPARE(shownToolTip(), QString());

        auto *back = find(m_h->currentScreen(), "backButton");
        const QPoint backAt = back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint();
        QTest::mouseMove(m_h->window(), backAt);
        QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, backAt);
        QTRY_VERIFY(player());
        QTRY_VERIFY(settled());
        QTRY_COMPARE(shownToolTip(), QString());
        QVERIFY(waitForFrames(m_h->window()));
        closePlayer();
        QTRY_COMPARE(shownToolTip(), QString());
    }

    // A camera whose name holds markup, a "/" and a blank plays as pictures and on its recordings
    // page (through the video player): the name reaches the server as one segment, never with a
    // bare blank.
    void aNameWithMarkupPlays()
    {
        openPlayer(kMarkupCamera);
        QCOMPARE(find(player(), "playerCameraName")->property("text").toString(), kMarkupCamera);
        for (const auto mode : { StreamMode::Mjpeg, StreamMode::Snapshot }) {
            state()->chooseMode(kMarkupCamera, mode);
            QTRY_COMPARE(shownViewport(player(), "cameraPager")->property("mode").toInt(), int(mode));
            shoot(shownViewport(player(), "cameraPager"), QStringLiteral("markup-name-") + StreamMode::name(mode));
        }
        state()->chooseMode(kMarkupCamera, StreamMode::Mjpeg);
        for (const char *tail : { "", "/latest.jpg" })
            QVERIFY2(m_h->server.count(QStringLiteral("/api/") + kMarkupCamera + QLatin1String(tail)) > 0, tail);

        tap(find(player(), "actionPlayback"));
        QTRY_COMPARE(m_h->screen(), QStringLiteral("CameraPlaybackPage"));
        auto *recordings = m_h->currentScreen()->property("pageState").value<CameraPlaybackPageState *>();
        QTRY_VERIFY_WITH_TIMEOUT(recordings->player()->isFileLoaded(), scaledMs(30000));
        QVERIFY(recordings->openedUrl().endsWith(QLatin1String("/clip.mp4")));
        QVERIFY(!m_h->server.requestsTo(QUrl(recordings->openedUrl()).path()).isEmpty());
        QTRY_VERIFY(settled());
        tap(find(m_h->currentScreen(), "backButton"));
        QTRY_VERIFY(player());
        closePlayer();
    }

    // The bar's layout button opens a sheet of seven counts: 1 keeps the page, 9 puts a 9-cell
    // grid in its place.
    void layoutSheetOpensTheGrid()
    {
        openPlayer("yard");
        const auto openSheet = [this] {
            tap(find(player(), "actionLayout"));
            QTRY_VERIFY(popupItem("layout_9") && popupsSettled(m_h->window()));
        };
        openSheet();
        const QRectF window(0, 0, m_h->window()->width(), m_h->window()->height());
        for (const int count : { 1, 2, 4, 8, 9, 12, 14 }) {
            auto *chip = popupItem(qPrintable(QStringLiteral("layout_%1").arg(count)));
            QVERIFY2(chip, qPrintable(QString::number(count)));
            const QRectF area = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            QVERIFY2(chip->width() > 0 && chip->height() > 0 && window.contains(area),
                qPrintable(QString::number(count)));
            QCOMPARE(chip->property("text").toString(), QStringLiteral("%1 cells").arg(count));
            QCOMPARE(chip->property("checked").toBool(), count == 1);
        }
        QVERIFY(waitForFrames(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/player-shots");
        QDir().mkpath(dir);
        m_h->window()->grabWindow().save(dir + "/layout-sheet.png");

        tap(popupItem("layout_1"));
        QTRY_VERIFY(settled());
        QVERIFY(player());
        QCOMPARE(CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->count(), 1);

        openSheet();
        tap(popupItem("layout_9"));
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
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

    // A camera on its RTSP main stream, opened from the list: the stream stops and the page says it
    // is connecting again, and plays again by itself once the stream is back; stopped for good,
    // after its reconnects, it says the camera is offline, and Retry plays it once it is back.
    void aStoppedStreamReconnectsThenSaysOffline()
    {
        AutoStreamPlayerState::setReconnectTiming(scaledMs(3000), 200);
        const auto restore = qScopeGuard([] {
            AutoStreamPlayerState::setReconnectTiming(AutoStreamPlayerState::kStallLimitMs,
                AutoStreamPlayerState::kReconnectFirstMs);
        });
        const QString camera = QStringLiteral("yard");
        AppServices::installed()->preferences()->setValue(CameraPlayerPageState::modePrefKeyFor(cam(camera)),
            StreamMode::name(StreamMode::Main));
        const auto mjpegAgain = qScopeGuard([&] {
            AppServices::installed()->preferences()->setValue(CameraPlayerPageState::modePrefKeyFor(cam(camera)),
                QStringLiteral("mjpeg"));
        });
        const std::string address = m_h->server.address().toString().toStdString();
        m_h->world.rtspPort.release();
        auto rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/yard", "/yard_sub" }));

        // A tap on the camera's card in the list, with a layout of one camera.
        CameraState::of(AppServices::installed())->cameraLayoutCountProvider()->value().value()->setCount(1);
        QQuickItem *card = tappableCard(cam(camera).id);
        QVERIFY(card);
        tap(card);
        QTRY_VERIFY(player());
        QTRY_COMPARE(state()->body(), CameraPlayerPageState::Ready);
        QTRY_VERIFY(shownViewport(player(), "cameraPager"));
        QTRY_VERIFY(settled());
        QQuickItem *viewport = shownViewport(player(), "cameraPager");
        QQuickItem *view = nullptr;
        for (auto *item : viewport->findChildren<QQuickItem *>()) {
            if (item->property("playerState").value<AutoStreamPlayerState *>())
                view = item;
        }
        QVERIFY(view);
        QPointer<AutoStreamPlayerState> live = view->property("playerState").value<AutoStreamPlayerState *>();
        QCOMPARE(live->kind(), StreamMode::Main);
        QTRY_VERIFY_WITH_TIMEOUT(live->videoVisible(), scaledMs(30000));
        shoot(viewport, QStringLiteral("rtsp-playing"));
        // Visible items under the viewport, by a property they show.
        const auto shown = [viewport](const char *property, const QString &value) {
            QList<QQuickItem *> pending { viewport };
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (!item->isVisible() || item->opacity() <= 0)
                    continue;
                if (item->property(property).toString() == value)
                    return item;
                pending << item->childItems();
            }
            return static_cast<QQuickItem *>(nullptr);
        };
        const QString connecting = qtTrId("player.connecting");
        const auto saved = [this](const QString &name) {
            QVERIFY(waitForFrames(m_h->window()));
            const QString dir = QStringLiteral(TEST_BUILD_DIR "/player-shots");
            QDir().mkpath(dir);
            QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
        };

        // Stopped and back: the page says it connects again, then plays by itself.
        rtsp.reset();
        QTRY_VERIFY_WITH_TIMEOUT(live->stalled() && shown("text", connecting), scaledMs(30000));
        saved(QStringLiteral("rtsp-reconnecting"));
        rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/yard", "/yard_sub" }));
        QTRY_VERIFY_WITH_TIMEOUT(live->videoVisible() && !live->stalled(), scaledMs(30000));
        QTRY_VERIFY(!shown("text", connecting));

        // Stopped for good: offline, said on the page, with Retry.
        rtsp.reset();
        QTRY_VERIFY_WITH_TIMEOUT(live->offline(), scaledMs(60000));
        QCOMPARE(live->kind(), StreamMode::Main);
        QQuickItem *offline = nullptr;
        QTRY_VERIFY((offline = shown("objectName", QStringLiteral("liveError"))));
        QCOMPARE(offline->property("title").toString(), qtTrId("player.stale"));
        QQuickItem *retry = nullptr;
        QTRY_VERIFY((retry = shown("text", qtTrId("player.retry"))));
        QVERIFY(!shown("text", connecting));
        saved(QStringLiteral("rtsp-offline"));

        // Back, and Retry plays it.
        rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/yard", "/yard_sub" }));
        tap(retry);
        QTRY_VERIFY_WITH_TIMEOUT(live && live->videoVisible() && !live->offline(), scaledMs(30000));
        QVERIFY(!shown("objectName", QStringLiteral("liveError")));
        shoot(viewport, QStringLiteral("rtsp-retried"));
        closePlayer();
        rtsp.reset();
        QVERIFY(m_h->world.rtspPort.take(m_h->server.address(), 8554));
    }

    // The live picture in full view draws straight into the window (one pixel pass a frame) though
    // its viewport clips: the clip cuts nothing of it. Zoomed in, the clip cuts it, and it goes
    // through its framebuffer, which the scene clips; back at normal size, one pass again. The
    // picture shows all along. On the page, a third of the window, it is not drawn under the scene:
    // the window's clears around it cost more there; on a software OpenGL mpv's software renderer
    // draws it, zoomed in too, and again once the page is back from the full view.
    void theLivePictureDrawsInOnePass()
    {
        const QString camera = QStringLiteral("yard");
        AppServices::installed()->preferences()->setValue(CameraPlayerPageState::modePrefKeyFor(cam(camera)),
            StreamMode::name(StreamMode::Main));
        const auto mjpegAgain = qScopeGuard([&] {
            AppServices::installed()->preferences()->setValue(CameraPlayerPageState::modePrefKeyFor(cam(camera)),
                QStringLiteral("mjpeg"));
        });
        const std::string address = m_h->server.address().toString().toStdString();
        m_h->world.rtspPort.release();
        auto rtsp = std::make_unique<RtspTestSource>();
        QVERIFY(rtsp->start(address, 8554, { "/yard", "/yard_sub" }));
        const auto portBack = qScopeGuard([&] {
            rtsp.reset();
            m_h->world.rtspPort.take(m_h->server.address(), 8554);
        });

        openPlayer(camera);
        QQuickItem *pageViewport = shownViewport(player(), "cameraPager");
        auto *pageVideo = pageViewport->findChild<MpvVideoItem *>();
        QVERIFY(pageVideo);
        QTRY_VERIFY_WITH_TIMEOUT(pageVideo->renderedFrames() > 5, scaledMs(30000));
        QVERIFY(!pageVideo->drawnUnderScene());
        const bool softwareGl = softwareOpenGl();
        if (softwareGl) {
            QTRY_VERIFY(pageVideo->drawnInSoftware());
            shoot(pageViewport, QStringLiteral("page-software"));
            const QPoint middle =
                pageViewport->mapToScene(QPointF(pageViewport->width() / 2, pageViewport->height() / 2)).toPoint();
            QTest::mouseDClick(m_h->window(), Qt::LeftButton, {}, middle);
            QTRY_COMPARE(zoomOf(pageViewport)->scale(), 2.2);
            const int before = pageVideo->renderedFrames();
            QTRY_VERIFY_WITH_TIMEOUT(pageVideo->renderedFrames() > before + 5, scaledMs(10000));
            QVERIFY(pageVideo->drawnInSoftware());
            shoot(pageViewport, QStringLiteral("page-software-zoomed"));
            QTest::mouseDClick(m_h->window(), Qt::LeftButton, {}, middle);
            QTRY_COMPARE(zoomOf(pageViewport)->scale(), 1.0);
        }

        tap(find(player(), "actionFullscreen"));
        QTRY_COMPARE(m_h->currentScreen()->objectName(), QStringLiteral("cameraFullscreenPage"));
        QTRY_VERIFY(settled());
        QQuickItem *viewport = nullptr;
        QTRY_VERIFY((viewport = shownViewport(m_h->currentScreen(), "fullscreenPager")));
        MpvVideoItem *video = nullptr;
        QTRY_VERIFY((video = viewport->findChild<MpvVideoItem *>()));
        QTRY_VERIFY_WITH_TIMEOUT(video->renderedFrames() > 5, scaledMs(30000));
        QTRY_VERIFY_WITH_TIMEOUT(video->drawnUnderScene(), scaledMs(10000));
        QVERIFY(!video->drawnInSoftware());
        shoot(viewport, QStringLiteral("one-pass"));

        const QPoint centre = viewport->mapToScene(QPointF(viewport->width() / 2, viewport->height() / 2)).toPoint();
        QTest::mouseDClick(m_h->window(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(zoomOf(viewport)->scale(), 2.2);
        QTRY_VERIFY_WITH_TIMEOUT(!video->drawnUnderScene(), scaledMs(10000));
        const int frames = video->renderedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(video->renderedFrames() > frames + 5, scaledMs(10000));
        shoot(viewport, QStringLiteral("one-pass-zoomed"));
        QTest::mouseDClick(m_h->window(), Qt::LeftButton, {}, centre);
        QTRY_COMPARE(zoomOf(viewport)->scale(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(video->drawnUnderScene(), scaledMs(10000));
        shoot(viewport, QStringLiteral("one-pass-again"));
        tap(find(m_h->currentScreen(), "exitFullscreenButton"));
        QTRY_VERIFY(player());
        if (softwareGl) {
            QTRY_VERIFY(settled());
            QTRY_VERIFY((pageViewport = shownViewport(player(), "cameraPager")));
            QTRY_VERIFY((pageVideo = pageViewport->findChild<MpvVideoItem *>()));
            QTRY_VERIFY_WITH_TIMEOUT(pageVideo->renderedFrames() > 5, scaledMs(30000));
            QVERIFY(pageVideo->drawnInSoftware());
            shoot(pageViewport, QStringLiteral("page-software-again"));
        }
        closePlayer();
    }

    // Last: the route stays. A manual recording still waiting for the server ends with the page.
    void closingThePageEndsItsStalledRequest()
    {
        const auto stalled = std::make_shared<QPointer<QTcpSocket>>();
        m_h->server.streamRoute("POST",
            QStringLiteral("/api/events/front/[^/]+/create"),
            [stalled](const FakeRequest &, QTcpSocket *socket) {
                *stalled = socket; // and never a word
            });
        openPlayer("front");
        QPointer<CameraPlayerPageState> s = state();
        tap(find(player(), "actionManual"));
        QTRY_VERIFY(*stalled);
        QVERIFY(s->manualBusy());
        QCOMPARE((*stalled)->state(), QAbstractSocket::ConnectedState);
        closePlayer();
        QTRY_VERIFY(!s);
        QTRY_VERIFY(!*stalled || (*stalled)->state() != QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(TestCameraPlayerPage)
#include "tst_cameraplayerpage.moc"
