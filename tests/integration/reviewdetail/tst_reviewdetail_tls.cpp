/*
 * Places a TLS front before the fake server and takes one review item from opening its page to
 * leaving it. initTestCase does the one-time setup: server, front and stored configuration come
 * first, and the application starts last. The test then works on that running shell through a
 * driver, reading the player state on one side and the fake server's request log on the other.
 */
#include "faultroutes.h"
#include "reviewdetailharness.h"
#include "waits.h"

#include <QStandardPaths>
#include <QtTest>

/// The review detail player on an https server with a self-signed certificate the user allowed:
/// the video plays from a copy in the cache folder, without a dialog, and the copy goes with the page.
class TestReviewDetailTls : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    std::unique_ptr<FakeTlsFront> m_tls;

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        m_h->server.setCameras({ "front" });
        m_h->server.setAuthEnabled(true);
        m_h->server.setCredentials("admin", "secret");
        m_h->server.setRecordingLength(4);
        m_tls = std::make_unique<FakeTlsFront>(m_h->server.address(), m_h->server.port());
        // The front must be listening before the configuration is built, since httpsBase takes its
        // port from m_tls->port().
        QVERIFY(m_tls->listen(m_h->server.address()));
        auto config = m_h->world.config(true);
        config.httpsBase = QStringLiteral("https://%1:%2").arg(m_h->server.address().toString()).arg(m_tls->port());
        config.preferHttps = true;
        config.allowBadCert = true;
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        m_h->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }
    void cleanupTestCase()
    {
        delete m_h;
        m_tls.reset();
    }

    void playsACacheCopyAndRemovesItOnClose()
    {
        // The item runs from 100.4 to 102.2 while the clip requested below spans 99 to 104: whole
        // seconds, with a margin on both sides.
        m_h->server.script("GET",
            "/api/review/R",
            FakeResponse::json(
                QJsonObject { { "id", "R" }, { "camera", "front" }, { "start_time", 100.4 }, { "end_time", 102.2 } }));
        ReviewDetailDriver d { *m_h };
        QVERIFY(d.open("R"));
        auto *s = d.state();
        QVERIFY(d.settled(30000));
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        QVERIFY2(s->errorText().isEmpty(), qPrintable(s->errorText()));
        // Kept as a string of its own, because the file is looked up again after the page has
        // closed.
        const QString copy = s->localFilePath();
        QVERIFY(!copy.isEmpty());
        QVERIFY(QFileInfo(copy).size() > 0);
        QCOMPARE(QFileInfo(copy).absolutePath(),
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).absolutePath());
        // The request log belongs to the server behind the front; the handshake count is what
        // shows that TLS was used.
        QVERIFY(m_tls->handshakes() > 0);
        QCOMPARE(m_h->server.requestsTo("/api/front/start/99/end/104/clip.mp4").size(), 1);
        QVERIFY(s->canSave());

        // A refresh plays the same copy again; nothing is fetched twice.
        d.click("refreshButton");
        // Waits for the reload to begin, so that settled() cannot be satisfied by the state from
        // before the click.
        QTRY_VERIFY(s->loading());
        QVERIFY(d.settled(30000));
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->isFileLoaded(), scaledMs(20000));
        QCOMPARE(s->localFilePath(), copy);
        QCOMPARE(m_h->server.requestsTo("/api/front/start/99/end/104/clip.mp4").size(), 1);

        d.click("backButton");
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        QTRY_VERIFY(!QFileInfo::exists(copy));
    }
};

QTEST_MAIN(TestReviewDetailTls)
#include "tst_reviewdetail_tls.moc"
