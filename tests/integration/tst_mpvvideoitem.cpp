#include "mpvcontroller.h"
#include "mpvhandle.h"
#include "mpvvideoitem.h"
#include "waits.h"

#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QtTest>

/// Video items draw real frames under the scene graph this process runs (OpenGL by default; the
/// suite runs a second time with QT_QUICK_BACKEND=software), several in one window at once.
class TestMpvVideoItem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("testsrc=duration=20:size=320x240:rate=25"),
                QStringLiteral("-c:v"),
                QStringLiteral("libx264"),
                QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"),
                m_clip });
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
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
        QVERIFY(QTest::qWaitForWindowExposed(&window));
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
};

QTEST_MAIN(TestMpvVideoItem)
#include "tst_mpvvideoitem.moc"
