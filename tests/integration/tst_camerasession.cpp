#include "camerapagestate.h"
#include "cameraplayerpagestate.h"
#include "fakemedia.h"
#include "httpsnapshotplayerstate.h"
#include "mjpegstreamplayerstate.h"
#include "shellharness.h"
#include "streammode.h"
#include "waits.h"

#include <QPointer>
#include <QtTest>

/// The camera page's live pictures when the server forgets its sessions (restarted with a new
/// secret, an expired token): the players log in again through the client and carry on.
class TestCameraSession : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;

    QQuickItem *cameraPageItem() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item;
        }
        return nullptr;
    }
    QQuickItem *playerPage() const
    {
        auto *screen = m_h->currentScreen();
        return screen && screen->objectName() == QLatin1String("cameraPlayerPage") ? screen : nullptr;
    }
    CameraPageState *pageState() const
    {
        for (auto *item : m_h->window()->findChildren<QQuickItem *>()) {
            if (QString::fromLatin1(item->metaObject()->className()).startsWith("CameraPage_"))
                return item->property("pageState").value<CameraPageState *>();
        }
        return nullptr;
    }
    /// QML objects hang from their items, not from the window: walk both trees.
    template<typename State>
    static void collect(QObject *o, QList<State *> &out, QSet<QObject *> &seen)
    {
        if (!o || seen.contains(o))
            return;
        seen.insert(o);
        if (auto *s = qobject_cast<State *>(o))
            out << s;
        for (auto *c : o->children())
            collect(c, out, seen);
        if (auto *item = qobject_cast<QQuickItem *>(o)) {
            for (auto *c : item->childItems())
                collect(c, out, seen);
        }
    }
    template<typename State>
    QList<State *> players(QObject *under = nullptr) const
    {
        QList<State *> out;
        QSet<QObject *> seen;
        collect<State>(under ? under : m_h->window()->contentItem(), out, seen);
        return out;
    }
    /// Pictures received so far by every live picture player on the page, keyed by player.
    QHash<QObject *, int> picturesSoFar() const
    {
        QHash<QObject *, int> out;
        for (auto *p : players<MjpegStreamPlayerState>())
            out.insert(p, p->receivedFrames());
        for (auto *p : players<HttpSnapshotPlayerState>())
            out.insert(p, p->hasPicture() ? p->fetches() : 0);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front", "garage" });
        m_h->server.setAuthEnabled(true);
        m_h->storeServer(QStringLiteral("admin"), QStringLiteral("secret"));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(pageState());
        QTRY_COMPARE(pageState()->body(), CameraPageState::Ready);
    }
    void cleanup()
    {
        delete m_h;
        m_h = nullptr;
    }

    void streamsLogInAgainAfterTheServerForgetsTheSession()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.media()->liveMjpegStreams() >= 2, scaledMs(20000));
        QTRY_VERIFY(!players<MjpegStreamPlayerState>().isEmpty());
        const int logins = m_h->server.count(QStringLiteral("/api/login"));

        // The server restarts: every session is gone and every stream breaks off.
        m_h->server.invalidateSessions();
        m_h->server.media()->killMjpegStreams();

        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.media()->liveMjpegStreams() >= 2, scaledMs(20000));
        const int after = m_h->server.count(QStringLiteral("/api/login"));
        QVERIFY2(after > logins, "no login after the session was refused");
        QVERIFY2(after - logins <= 2, "one shared login, not one per player");
        const auto before = picturesSoFar();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto now = picturesSoFar();
                for (auto it = now.cbegin(); it != now.cend(); ++it) {
                    if (qobject_cast<MjpegStreamPlayerState *>(it.key()) && it.value() <= before.value(it.key()))
                        return false;
                }
                return true;
            }(),
            scaledMs(20000));
        for (auto *p : players<MjpegStreamPlayerState>())
            QVERIFY2(p->error().isEmpty(), qPrintable(p->error()));
    }

    void stillFramesLogInAgainAfterTheServerForgetsTheSession()
    {
        // Still pictures as a user asks for them: one camera opened, its mode set to snapshots. (The
        // grid's own stills last only until its live pictures start, which on a busy machine can
        // come before the first still.)
        QQuickItem *grid = cameraPageItem();
        QVERIFY(grid);
        QVERIFY(QMetaObject::invokeMethod(grid,
            "openCamera",
            Q_ARG(CameraDeviceEntity, CameraDeviceEntity::fromServerName(QStringLiteral("front")))));
        QTRY_VERIFY_WITH_TIMEOUT(playerPage(), scaledMs(20000));
        auto *player = playerPage()->property("pageState").value<CameraPlayerPageState *>();
        QVERIFY(player);
        QTRY_COMPARE_WITH_TIMEOUT(player->body(), CameraPlayerPageState::Ready, scaledMs(20000));
        player->chooseMode(QStringLiteral("front"), StreamMode::Snapshot);

        // The page may replace its player meanwhile (a player found in the tree can be on its way
        // out), so the player is held weakly and another one taken when it has gone.
        QPointer<HttpSnapshotPlayerState> still;
        const auto showing = [&] {
            if (!still || !still->hasPicture()) {
                still = nullptr;
                for (auto *p : players<HttpSnapshotPlayerState>(playerPage())) {
                    if (p->active() && p->hasPicture() && p->url().contains(QLatin1String("/front/"))) {
                        still = p;
                        break;
                    }
                }
            }
            return !still.isNull();
        };
        QTRY_VERIFY_WITH_TIMEOUT(showing(), scaledMs(30000));
        const int logins = m_h->server.count(QStringLiteral("/api/login"));
        m_h->server.invalidateSessions();
        const int fetches = still->fetches();
        QMetaObject::invokeMethod(still, "fetchNow");
        // The refused fetch, a login, and the same picture asked for again at once.
        QTRY_VERIFY_WITH_TIMEOUT(!still || still->fetches() >= fetches + 2, scaledMs(20000));
        QTRY_VERIFY_WITH_TIMEOUT(m_h->server.count(QStringLiteral("/api/login")) > logins, scaledMs(20000));
        QTRY_VERIFY_WITH_TIMEOUT(showing() && still->error().isEmpty(), scaledMs(20000));
    }
};

QTEST_MAIN(TestCameraSession)
#include "tst_camerasession.moc"
