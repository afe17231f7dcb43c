#include "mpvcontroller.h"
#include "mpvhandle.h"
#include "mpvvideoitem.h"
#include "quickwaits.h"
#include "rtsptestsource.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

/// Video items draw real frames under the scene graph this process runs (OpenGL by default; the
/// suite runs a second time with QT_QUICK_BACKEND=software), several in one window at once.
class TestMpvVideoItem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;
    QString m_longClip;

    static bool makeClip(const QString &path, int seconds)
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds),
                QStringLiteral("-c:v"),
                QStringLiteral("libx264"),
                QStringLiteral("-bf"),
                QStringLiteral("0"),
                QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"),
                path });
        return ffmpeg.waitForFinished(scaledMs(60000)) && ffmpeg.exitStatus() == QProcess::NormalExit
            && ffmpeg.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The platform's update request comes at once, so a window frame an item's update() asks for
        // is drawn before the checks below settle, whatever the machine's pace.
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(makeClip(m_clip, 20));
        // Long enough for the slowest machine to count the tiles' frames before it ends.
        m_longClip = m_dir.filePath(QStringLiteral("long.mp4"));
        QVERIFY(makeClip(m_longClip, 120));
    }

    void tilesOfOneWindowAllDraw()
    {
        QQuickWindow window;
        window.resize(640, 240);
        const bool software = qgetenv("QT_QUICK_BACKEND") == "software";
        const MpvController::StreamKind kinds[] = { MpvController::LiveTile, MpvController::Recording };
        std::vector<std::unique_ptr<MpvController>> players;
        std::vector<MpvVideoItem *> items;
        for (int i = 0; i < 2; ++i) {
            auto *item = new MpvVideoItem(window.contentItem());
            item->setPosition(QPointF(320 * i, 0));
            item->setSize(QSizeF(320, 240));
            item->setStreamKind(kinds[i]);
            players.push_back(std::make_unique<MpvController>(MpvController::Options { 0, false }));
            QVERIFY(players.back()->isValid());
            item->setController(players.back().get());
            QCOMPARE(players.back()->streamKind(), kinds[i]);
            players.back()->open(m_clip);
            items.push_back(item);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, scaledMs(5000)));
        QCOMPARE(window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software, software);
        for (MpvVideoItem *item : items)
            QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 10, scaledMs(20000));

        // testsrc is bright and colourful over most of the frame: a black tile drew nothing.
        const QImage shot = window.grabWindow();
        for (int i = 0; i < 2; ++i) {
            int lit = 0, total = 0;
            for (int y = 10; y < 230; y += 10) {
                for (int x = 320 * i + 10; x < 320 * (i + 1) - 10; x += 10) {
                    ++total;
                    lit += qGray(shot.pixel(x, y)) > 40;
                }
            }
            QVERIFY2(lit > total / 2, qPrintable(QStringLiteral("tile %1: %2 of %3 lit").arg(i).arg(lit).arg(total)));
        }

        for (MpvVideoItem *item : items)
            item->setController(nullptr);
        players.clear();
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(10000));
        QTRY_COMPARE_WITH_TIMEOUT(MpvVideoItem::liveRenderContexts(), 0, scaledMs(10000));
    }

    /// On a software OpenGL (what Xvfb and CI give) a tile is drawn by mpv's software renderer at the
    /// tile's size, not through OpenGL passes on the render thread: it shows its picture, and after a
    /// resize the picture fits the new shape (a stretched old picture would fill the black bars).
    void tilesOnASoftwareOpenGlDrawInSoftware()
    {
        if (qgetenv("QT_QUICK_BACKEND") == "software")
            QSKIP("the software scene graph draws every video in software");
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext probe;
        QVERIFY(probe.create() && probe.makeCurrent(&surface));
        const QByteArray renderer(reinterpret_cast<const char *>(probe.functions()->glGetString(GL_RENDERER)));
        probe.doneCurrent();
        if (!renderer.contains("llvmpipe") && !renderer.contains("softpipe"))
            QSKIP("a hardware OpenGL draws tiles with OpenGL");

        QQuickWindow window;
        window.resize(320, 240);
        auto *item = new MpvVideoItem(window.contentItem());
        item->setSize(QSizeF(320, 240));
        item->setStreamKind(MpvController::LiveTile);
        MpvController player(MpvController::Options { 0, false });
        item->setController(&player);
        player.open(m_clip);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, scaledMs(5000)));
        QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 5, scaledMs(20000));
        QVERIFY2(!item->glContext(), "the tile draws through an OpenGL render context");

        // Share of lit sample points in the columns [x0, x1) of the picture's rows.
        const auto lit = [&](int x0, int x1, int height) {
            const QImage shot = window.grabWindow();
            int on = 0, total = 0;
            for (int y = 10; y < height - 10; y += 10) {
                for (int x = x0; x < x1; x += 10) {
                    ++total;
                    on += qGray(shot.pixel(x, y)) > 40;
                }
            }
            return double(on) / total;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lit(10, 310, 240) > 0.5, scaledMs(10000));

        // Half as tall: the 4:3 picture is 160 wide in the middle, black at both sides.
        item->setHeight(120);
        const int before = item->renderedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > before + 3, scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(lit(90, 230, 120) > 0.5 && lit(0, 70, 120) == 0 && lit(250, 320, 120) == 0,
            scaledMs(10000));

        item->setController(nullptr);
    }

    void tilesShareOneWindowFramePerSourceFrame_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("file") << false;
        // mpv reports no frame rate for these: the window followed the display's 60 Hz.
        QTest::newRow("live RTSP at low latency") << true;
    }

    /// Tiles whose frames arrive at different moments share window frames: the window draws no more
    /// frames than the fastest tile shows, however many tiles (each of its own used to draw one), and
    /// no tile loses frames to the waiting: each shows about every frame its stream advanced by.
    void tilesShareOneWindowFramePerSourceFrame()
    {
        QFETCH(bool, live);
        // Each client gets a session of its own, started when it connects.
        RtspTestSource rtsp;
        QVERIFY(rtsp.start("127.0.0.1", 0, { "/tile" }, m_longClip.toStdString()));
        const QString url = live ? QStringLiteral("rtsp://127.0.0.1:%1/tile").arg(rtsp.port()) : m_longClip;

        QQuickWindow window;
        window.resize(320, 240);
        const FrameCount swaps(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, scaledMs(5000)));
        std::vector<std::unique_ptr<MpvController>> players;
        std::vector<MpvVideoItem *> items;
        for (int i = 0; i < 4; ++i) {
            auto *item = new MpvVideoItem(window.contentItem());
            item->setPosition(QPointF(160 * (i % 2), 120 * (i / 2)));
            item->setSize(QSizeF(160, 120));
            item->setStreamKind(MpvController::LiveTile);
            players.push_back(std::make_unique<MpvController>(MpvController::Options { 0, false }));
            players.back()->observeTimeline();
            item->setController(players.back().get());
            players.back()->open(url);
            items.push_back(item);
            // One after the other, so their frames arrive apart.
            QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 3, scaledMs(20000));
        }
        // Settled: every tile well past its first frames.
        for (MpvVideoItem *item : items)
            QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 30, scaledMs(30000));

        std::vector<int> first;
        std::vector<double> firstAt;
        for (size_t i = 0; i < items.size(); ++i) {
            first.push_back(items[i]->renderedFrames());
            firstAt.push_back(players[i]->position());
        }
        const int firstSwaps = swaps.value();
        const auto shown = [&](size_t i) {
            return items[i]->renderedFrames() - first[i];
        };
        const auto slowest = [&] {
            int least = INT_MAX;
            for (size_t i = 0; i < items.size(); ++i)
                least = std::min(least, shown(i));
            return least;
        };
        QTRY_VERIFY_WITH_TIMEOUT(slowest() >= 50, scaledMs(60000));
        const int drawn = swaps.value() - firstSwaps;
        int fastest = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            fastest = std::max(fastest, shown(i));
            // The stream's own times say how many frames it advanced by (25 a second). A file's frames
            // late on a slow machine are mpv's to drop; a live stream at low latency drops none.
            const int advanced = int(std::lround((players[i]->position() - firstAt[i]) * 25));
            QVERIFY2(!live || shown(i) >= advanced * 9 / 10 - 2,
                qPrintable(QStringLiteral("tile %1 showed %2 of %3 frames").arg(i).arg(shown(i)).arg(advanced)));
        }
        QVERIFY2(drawn <= fastest * 11 / 10 + 2,
            qPrintable(QStringLiteral("%1 window frames for at most %2 frames of a tile").arg(drawn).arg(fastest)));

        for (MpvVideoItem *item : items)
            item->setController(nullptr);
        players.clear();
        QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(10000));
    }

    /// Under OpenGL a lone video covering half its window or more draws into the window under the
    /// scene (a smaller one keeps its framebuffer: the clears around it would cost more): what lies
    /// under it must not cover it (an opaque backdrop batched with an item above the video did), what
    /// lies above still shows, the window keeps its colour around it, and a fade moves it to its
    /// framebuffer and back.
    void pictureUnderTheScene()
    {
        if (qgetenv("QT_QUICK_BACKEND") == "software")
            QSKIP("the software scene graph has its own node");
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import App
Window {
    width: 440; height: 330; visible: true; color: "#204060"
    Rectangle { x: 80; y: 40; width: 360; height: 280; color: "black" }
    Item {
        objectName: "holder"
        x: 100; y: 60; width: 320; height: 240
        MpvVideoItem { objectName: "video"; anchors.fill: parent }
    }
    Rectangle { x: 110; y: 70; width: 30; height: 30; color: "#00ff00" }
    Rectangle { x: 425; y: 312; width: 10; height: 10; color: "black" }
}
)",
            QUrl(QStringLiteral("underlay.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window, scaledMs(5000)));
        auto *item = window->findChild<MpvVideoItem *>(QStringLiteral("video"));
        auto *holder = window->findChild<QQuickItem *>(QStringLiteral("holder"));
        MpvController player(MpvController::Options { 0, false });
        item->setController(&player);
        player.open(m_clip);
        QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 10, scaledMs(20000));

        const auto litShare = [](const QImage &shot) {
            int lit = 0, total = 0;
            for (int y = 110; y < 290; y += 10) {
                for (int x = 150; x < 410; x += 10) {
                    ++total;
                    lit += qGray(shot.pixel(x, y)) > 40;
                }
            }
            return double(lit) / total;
        };
        const auto whole = [&] {
            const QImage shot = window->grabWindow();
            return litShare(shot) > 0.5 && shot.pixel(125, 85) == qRgb(0, 255, 0)
                && shot.pixel(430, 20) == qRgb(0x20, 0x40, 0x60) && shot.pixel(90, 50) == qRgb(0, 0, 0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(whole(), scaledMs(10000));
        QVERIFY(item->drawnUnderScene());

        // Faded, the picture goes through the item's framebuffer: still there, half as bright. A
        // paused picture has no frame that would update the item, and the fade of an ancestor does
        // not touch it: it sees its place at the window's next sync.
        player.setPaused(true);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPaused(), scaledMs(10000));
        holder->setOpacity(0.6);
        QTRY_VERIFY_WITH_TIMEOUT(!item->drawnUnderScene(), scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(litShare(window->grabWindow()) > 0.5, scaledMs(10000));
        player.setPaused(false);
        const int before = item->renderedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > before + 5, scaledMs(10000));
        QTRY_VERIFY_WITH_TIMEOUT(litShare(window->grabWindow()) > 0.5, scaledMs(10000));
        holder->setOpacity(1);
        QTRY_VERIFY_WITH_TIMEOUT(whole() && item->drawnUnderScene(), scaledMs(10000));
        QCOMPARE(MpvVideoItem::liveRenderContexts(), 1);

        item->setController(nullptr);
    }

    /// A paused player's seek costs one window frame: the picture under the scene is drawn in every
    /// frame, and the update of the item drew a second frame of the same picture right after it.
    void aPausedSeekDrawsOneWindowFrame_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<bool>("underScene");
        QTest::newRow("the whole window: drawn under the scene") << QSize(320, 240) << true;
        // A player on a page (the recordings page's is a third of the window) draws through its
        // framebuffer, which must not take a window frame of its own for the picture either.
        QTest::newRow("a quarter of the window: through the framebuffer") << QSize(640, 480) << false;
    }

    void aPausedSeekDrawsOneWindowFrame()
    {
        if (qgetenv("QT_QUICK_BACKEND") == "software")
            QSKIP("the software scene graph has its own node");
        QFETCH(QSize, windowSize);
        QFETCH(bool, underScene);
        QQuickWindow window;
        window.resize(windowSize);
        auto *item = new MpvVideoItem(window.contentItem());
        item->setSize(QSizeF(320, 240));
        item->setStreamKind(MpvController::Recording);
        MpvController player(MpvController::Options { 0, false });
        item->setController(&player);
        std::atomic<bool> renderThread { false };
        connect(
            &window,
            &QQuickWindow::frameSwapped,
            this,
            [&renderThread] {
                renderThread = QThread::currentThread() != qApp->thread();
            },
            Qt::DirectConnection);
        player.open(m_clip);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, scaledMs(5000)));
        QTRY_VERIFY_WITH_TIMEOUT(item->renderedFrames() > 5, scaledMs(20000));
        if (!renderThread)
            QSKIP("a window drawn on the UI thread draws no unchanged frame");
        QTRY_COMPARE_WITH_TIMEOUT(item->drawnUnderScene(), underScene, scaledMs(5000));
        player.setPaused(true);

        // Both signals come on the render thread, which swaps each frame before it syncs the next:
        // a swap ends the frame last synced.
        std::atomic<int> syncs { 0 };
        std::atomic<int> swaps { 0 };
        std::atomic<int> swappedThrough { 0 };
        connect(
            &window,
            &QQuickWindow::afterSynchronizing,
            this,
            [&syncs] {
                ++syncs;
            },
            Qt::DirectConnection);
        connect(
            &window,
            &QQuickWindow::frameSwapped,
            this,
            [&] {
                ++swaps;
                swappedThrough = syncs.load();
            },
            Qt::DirectConnection);
        // Nothing in flight: the last synced frame was swapped, and the frame counts it posted arrived.
        const auto settled = [&] {
            const bool done = swappedThrough == syncs;
            QCoreApplication::processEvents();
            return done && swappedThrough == syncs;
        };
        // Window frames that showed no new picture.
        const auto idle = [&] {
            return swaps - item->renderedFrames();
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), scaledMs(10000));
        const int before = idle();
        for (const double at : { 4.0, 9.0, 14.0 }) {
            const int frames = item->renderedFrames();
            player.seekTo(at);
            const auto counts = [&] {
                return QStringLiteral("seek to %1 s: %2 frames synced, %3 swapped, %4 new pictures")
                    .arg(at)
                    .arg(syncs.load())
                    .arg(swaps.load())
                    .arg(item->renderedFrames())
                    .toUtf8();
            };
            QTRY_VERIFY2_WITH_TIMEOUT(item->renderedFrames() > frames, counts().constData(), scaledMs(10000));
            QTRY_VERIFY2_WITH_TIMEOUT(settled(), counts().constData(), scaledMs(10000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(idle(), before, scaledMs(5000));
        item->setController(nullptr);
    }
};

QTEST_MAIN(TestMpvVideoItem)
#include "tst_mpvvideoitem.moc"
