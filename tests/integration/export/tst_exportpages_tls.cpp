// The export player on an https server whose self-signed certificate the user allowed: the export
// is cached locally first ("Caching 0%" while it downloads), then plays from the cached copy.
#include "exportcaches.h"
#include "exportplayerpagestate.h"
#include "exportroutes.h"
#include "exportspagestate.h"
#include "exportstate.h"
#include "faultroutes.h"
#include "homeshellstate.h"
#include "quickwaits.h"
#include "shellharness.h"

#include <QtTest>

// Starts a fake camera server behind a TLS front, saves it as an https server that accepts a bad
// certificate, and drives the real window through the export list into the player. The helpers
// look the pages up afresh on each call, so the polling macros see pages come and go. Setup leaves
// the shell on the exports section, which the single test relies on. Teardown leaves that section
// and waits for running downloads before the harness and then the front are destroyed.
class TestExportPagesTls : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    std::unique_ptr<FakeTlsFront> m_tls;

    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    QQuickItem *exportsPage() const { return m_h->window()->findChild<QQuickItem *>(QStringLiteral("exportsPage")); }
    // Walks the visual tree depth first, a match coming before its own descendants, and never
    // tests the root itself. Going through childItems also reaches list rows that findChild can
    // miss, because it follows QObject ownership. Hidden items are left out, so a row that exists
    // but is not shown does not count.
    static QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                out << child;
            out += itemsNamed(child, name);
        }
        return out;
    }
    QQuickItem *playerPage() const
    {
        const auto pages = itemsNamed(m_h->window()->contentItem(), QStringLiteral("exportPlayerPage"));
        return pages.isEmpty() ? nullptr : pages.first();
    }
    ExportPlayerPageState *playerState() const
    {
        auto *page = playerPage();
        return page ? page->property("pageState").value<ExportPlayerPageState *>() : nullptr;
    }
    // Gives an empty string when there is no player page or no visible item of that name, so it
    // can be polled before the page opens.
    QString visibleText(const QString &name) const
    {
        auto *page = playerPage();
        const auto items = page ? itemsNamed(page, name) : QList<QQuickItem *>();
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ QStringLiteral("front") });
        m_h->server.setAuthEnabled(true);
        m_h->server.setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
        // Six exports: the list warms the four newest itself, the oldest is fetched by the player.
        QList<QJsonObject> exports;
        // Rounded down to the full hour. Each export is ten minutes older than the one before, so
        // front_e5 is dated 3000 seconds before front_e0 and is the oldest.
        const qint64 end = QDateTime::currentSecsSinceEpoch() / 3600 * 3600;
        for (int i = 0; i < 6; ++i) {
            const QString id = QStringLiteral("front_e%1").arg(i);
            exports << QJsonObject { { "id", id },
                { "camera", "front" },
                { "name", QStringLiteral("Export %1").arg(i) },
                { "date", double(end - i * 600) },
                { "video_path", QStringLiteral("/media/frigate/exports/%1.mp4").arg(id) },
                { "thumb_path", QStringLiteral("/media/frigate/clips/export/%1.jpg").arg(id) },
                { "in_progress", false } };
        }
        FakeExports::of(m_h->server)->setExports(exports);
        // The oldest export's file comes slowly, so the caching state can be seen.
        m_h->server.script("GET",
            QStringLiteral("/exports/front_e5.mp4"),
            FakeResponse::bytes(FakeExports::of(m_h->server)->mp4(), "video/mp4").withDelay(1500));

        m_tls = std::make_unique<FakeTlsFront>(m_h->server.address(), m_h->server.port());
        // Must listen before the address is built below, since that takes the port from the front.
        QVERIFY(m_tls->listen(m_h->server.address()));
        auto config = m_h->world.config(true);
        config.httpsBase = QStringLiteral("https://%1:%2").arg(m_h->server.address().toString()).arg(m_tls->port());
        config.preferHttps = true;
        config.allowBadCert = true;
        // Saved before the harness starts, so that the shell comes up with this server already
        // configured.
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1100, 760);
        shell()->select(3);
        QTRY_VERIFY(exportsPage());
    }
    void cleanupTestCase()
    {
        if (auto *home = shell()) {
            home->select(0);
            QTRY_VERIFY(!exportsPage());
        }
        // Downloads begun by the list can outlive its page, and they still need the server and the
        // front.
        QTRY_COMPARE_WITH_TIMEOUT(ExportState::of(AppServices::installed())->warmup()->downloadsRunning(),
            0,
            scaledMs(30000));
        delete m_h;
        m_tls.reset();
    }

    void uncachedExportCachesThenPlays()
    {
        const QString id = QStringLiteral("front_e5");
        QTRY_VERIFY_WITH_TIMEOUT(!itemsNamed(exportsPage(), QStringLiteral("exportRow_") + id).isEmpty(),
            scaledMs(15000));
        // The test needs a cold cache: with a copy already on disk there would be no caching state
        // to see.
        QVERIFY(!ExportPlaybackWarmup::getCachedFileIfExists(id).has_value());
        QTRY_COMPARE(exportsPage()->parentItem()->opacity(), 1.0);
        // Scrolled to the end, as the user would to reach the oldest export, once the section has
        // stopped sliding in.
        auto *list = exportsPage()->findChild<QQuickItem *>(QStringLiteral("exportsList"));
        QVERIFY(list);
        // The lambda runs again on every poll and passes once the list keeps the same scene
        // position across rendered frames. A click point worked out during the slide would miss
        // the row.
        QTRY_VERIFY([&] {
            const QPointF before = list->mapToScene(QPointF());
            return waitForFrames(m_h->window()) && list->mapToScene(QPointF()) == before;
        }());
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QVERIFY(waitForFrames(m_h->window()));
        auto *row = itemsNamed(exportsPage(), QStringLiteral("exportRow_") + id).first();
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        // A tap that lands while the list still settles after the jump can go to the flick: a user
        // taps again.
        for (int tries = 0; tries < 5 && !playerState(); ++tries) {
            QTest::mouseClick(m_h->window(), Qt::LeftButton, {}, at);
            std::ignore = QTest::qWaitFor(
                [&] {
                    return playerState() != nullptr;
                },
                scaledMs(1000));
        }
        QTRY_VERIFY(playerState());
        auto *player = playerState();
        // The 1.5 second delay on the scripted reply holds the text at 0% long enough for polling
        // to catch it.
        QTRY_COMPARE_WITH_TIMEOUT(visibleText(QStringLiteral("exportPlayerCachingText")),
            QStringLiteral("Caching 0%"),
            scaledMs(10000));
        QVERIFY(player->caching());
        QTRY_COMPARE_WITH_TIMEOUT(player->sourceLabel(), QStringLiteral("Cached local file"), scaledMs(30000));
        QVERIFY(!player->caching());
        QVERIFY(player->errorText().isEmpty());
        const auto cached = ExportPlaybackWarmup::getCachedFileIfExists(id);
        QVERIFY(cached.has_value());
        QCOMPARE(player->source(), *cached);
        // A width above zero shows that the video was really opened, not just that the source was
        // set.
        QTRY_VERIFY_WITH_TIMEOUT(player->controller()->videoWidth() > 0, scaledMs(15000));
        QVERIFY(m_tls->handshakes() > 0);
        // Exactly one request means the download alone fetched the file: neither the list's
        // warming nor playback asked the server for it again.
        QCOMPARE(m_h->server.requestsTo(QStringLiteral("/exports/front_e5.mp4")).size(), 1);

        // Searched from the window's root, as other pages may have a back button too; the last
        // match is the one latest in the tree walk.
        const auto back = itemsNamed(m_h->window()->contentItem(), QStringLiteral("backButton"));
        QVERIFY(!back.isEmpty());
        QMetaObject::invokeMethod(back.last(), "clicked");
        QTRY_VERIFY(!playerState());
    }
};

QTEST_MAIN(TestExportPagesTls)
#include "tst_exportpages_tls.moc"
