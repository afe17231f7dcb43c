#include "candidatewalk.h"
#include "fakemedia.h"
#include "mpvcontroller.h"
#include "mpvhandle.h"
#include "mpvvideoitem.h"
#include "waits.h"

#include <QCoroTask>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace
{
/// A loopback web server: /clip.mp4 answers with the clip, /stall.mp4 takes the request and never
/// answers, /drop.mp4 drops the connection without a word, anything else is a 404. It counts the requests per path.
class MediaServer : public QTcpServer
{
public:
    QByteArray clip;
    QMap<QByteArray, int> hits;

    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            socket->setProperty("buffer", buffer);
            if (!buffer.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            const QByteArray path = buffer.left(buffer.indexOf('\n')).split(' ').value(1);
            ++hits[path];
            if (path == "/stall.mp4")
                return;
            if (path == "/drop.mp4") {
                socket->abort();
                return;
            }
            if (path == "/clip.mp4") {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                    + QByteArray::number(clip.size()) + "\r\nConnection: close\r\n\r\n" + clip);
            } else {
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            }
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

/// A player that can show pictures: its video item sits in a shown window.
struct Screen {
    QQuickWindow window;
    MpvController player;
    MpvVideoItem *item = nullptr;

    explicit Screen(MpvController::Options options = { 0, false })
        : player(options)
    {
    }

    bool show()
    {
        window.resize(320, 240);
        item = new MpvVideoItem(window.contentItem());
        item->setSize(QSizeF(320, 240));
        item->setController(&player);
        window.show();
        return player.isValid() && QTest::qWaitForWindowExposed(&window, scaledMs(5000));
    }
    ~Screen()
    {
        if (item)
            item->setController(nullptr);
    }
};

void openPlain(MpvController *player, const QString &url)
{
    player->open(url);
}

QCoro::Task<> runInto(CandidateWalk *walk, QStringList urls, std::optional<CandidateWalk::Outcome> *out)
{
    // Built before the await: GCC 12 destroys converted temporaries there twice.
    CandidateWalk::Opener open = openPlain;
    *out = co_await walk->run(std::move(urls), open);
}
} // namespace

/// Plays the first address that plays, against real media over a real socket: an address that is
/// missing or that never answers is passed over for the next.
class TestCandidateWalk : public QObject
{
    Q_OBJECT

    FakeMedia m_media;
    MediaServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // The H.264 clip the fake server's recordings serve, made by ffmpeg.
        m_server.clip = m_media.recording(5);
        QVERIFY(!m_server.clip.isEmpty());
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
    }

    void init() { m_server.hits.clear(); }

    void firstThatPlays_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("playedIndex"); // -1: none played
        QTest::addColumn<QStringList>("failedPaths");
        QTest::addColumn<QString>("lastFailure"); // when none played; empty: any text
        const QStringList none;
        QTest::newRow("first plays, the rest untried")
            << QStringList { "/clip.mp4", "/gone.mp4" } << false << 0 << none << QString();
        QTest::newRow("missing, then plays")
            << QStringList { "/gone.mp4", "/clip.mp4" } << false << 1 << QStringList { "/gone.mp4" } << QString();
        QTest::newRow("stalls, then plays with a picture")
            << QStringList { "/stall.mp4", "/clip.mp4" } << true << 1 << QStringList { "/stall.mp4" } << QString();
        QTest::newRow("missing and stalled: nothing played")
            << QStringList { "/gone.mp4", "/stall.mp4" } << false << -1 << QStringList { "/gone.mp4", "/stall.mp4" }
            << QStringLiteral("not ready in time");
        QTest::newRow("no address") << QStringList {} << false << -1 << none << QString();
    }

    void firstThatPlays()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, picture);
        QFETCH(int, playedIndex);
        QFETCH(QStringList, failedPaths);
        QFETCH(QString, lastFailure);
        Screen screen;
        QVERIFY(screen.show());
        CandidateWalk candidates(&screen.player);
        candidates.setReady(picture ? CandidateWalk::Ready::Picture : CandidateWalk::Ready::Loaded);
        // A stalled address must meet this limit before mpv's own network timeout (60 s) ends it.
        candidates.setTimeLimit(std::chrono::milliseconds(std::min(scaledMs(10000), 40000)));
        candidates.setTimeoutText(QStringLiteral("not ready in time"));
        QSignalSpy failed(&candidates, &CandidateWalk::attemptFailed);
        QSignalSpy finished(&candidates, &CandidateWalk::finished);
        QStringList urls;
        for (const QString &path : paths)
            urls << m_server.url(path.toLatin1().constData());

        std::optional<CandidateWalk::Outcome> outcome;
        runInto(&candidates, urls, &outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), scaledMs(30000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!candidates.running());
        QCOMPARE(outcome->played, playedIndex >= 0);
        QCOMPARE(outcome->index, playedIndex);
        QStringList failedSeen;
        for (const auto &args : std::as_const(failed)) {
            failedSeen << QUrl(args.at(0).toString()).path();
            QVERIFY(!args.at(1).toString().isEmpty());
        }
        QCOMPARE(failedSeen, failedPaths);
        if (outcome->played) {
            QCOMPARE(outcome->url, urls.at(playedIndex));
            QVERIFY(outcome->failure.isEmpty());
            QVERIFY(screen.player.isFileLoaded());
            if (picture)
                QVERIFY(screen.player.videoWidth() > 0 && screen.player.videoHeight() > 0);
            // An address after the one that played is never asked for.
            for (qsizetype i = playedIndex + 1; i < paths.size(); ++i)
                QCOMPARE(m_server.hits.value(paths.at(i).toLatin1()), 0);
        } else if (!lastFailure.isEmpty()) {
            QCOMPARE(outcome->failure, lastFailure);
        } else {
            QVERIFY(outcome->failure.isEmpty());
        }
    }

    // A page that closes mid-walk: its waiting caller learns the walk was cancelled, and no later
    // address is opened.
    void deletedMidWalk()
    {
        Screen screen;
        QVERIFY(screen.show());
        auto walk = std::make_unique<CandidateWalk>(&screen.player);
        walk->setTimeLimit(std::chrono::milliseconds(scaledMs(1000)));
        std::optional<CandidateWalk::Outcome> outcome;
        runInto(walk.get(), { m_server.url("/stall.mp4"), m_server.url("/clip.mp4") }, &outcome);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.hits.value("/stall.mp4"), 1, scaledMs(20000));
        walk.reset();
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), scaledMs(5000));
        QVERIFY(!outcome->played);
        QCOMPARE(outcome->failure, QStringLiteral("cancelled"));
        // Past the time limit the walk would have had: the next address was never asked for.
        QVERIFY(staysFalse(
            [this] {
                return m_server.hits.value("/clip.mp4") > 0;
            },
            scaledMs(3000)));
    }

    // A newer start ends the walk under way: the old caller is told it was cancelled, the new one
    // gets its own outcome.
    void restartCancelsTheWalkUnderWay()
    {
        Screen screen;
        QVERIFY(screen.show());
        CandidateWalk walk(&screen.player);
        walk.setTimeLimit(std::chrono::milliseconds(scaledMs(20000)));
        std::optional<CandidateWalk::Outcome> first;
        std::optional<CandidateWalk::Outcome> second;
        runInto(&walk, { m_server.url("/stall.mp4") }, &first);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.hits.value("/stall.mp4"), 1, scaledMs(20000));
        runInto(&walk, { m_server.url("/clip.mp4") }, &second);
        QTRY_VERIFY_WITH_TIMEOUT(first.has_value() && second.has_value(), scaledMs(30000));
        QCOMPARE(first->failure, QStringLiteral("cancelled"));
        QVERIFY(second->played);
        QCOMPARE(second->url, m_server.url("/clip.mp4"));
    }

    // Through the relay, an address whose server drops the connection without a word passes
    // over that server's later addresses, which would fail the same way, not another server's.
    void aSilentServerIsAskedOnce()
    {
        Screen screen({ .audio = false, .relayWeb = true });
        QVERIFY(screen.show());
        CandidateWalk walk(&screen.player);
        walk.setTimeLimit(std::chrono::milliseconds(scaledMs(20000)));
        QString other = m_server.url("/clip.mp4");
        other.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        std::optional<CandidateWalk::Outcome> outcome;
        runInto(&walk, { m_server.url("/drop.mp4"), m_server.url("/gone.mp4"), other }, &outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), scaledMs(30000));
        QVERIFY(outcome->played);
        QCOMPARE(outcome->url, other);
        QVERIFY(m_server.hits.value("/drop.mp4") > 0);
        QCOMPARE(m_server.hits.value("/gone.mp4"), 0);
    }

    void cleanupTestCase() { QTRY_COMPARE_WITH_TIMEOUT(MpvHandle::liveCount(), 0, scaledMs(10000)); }
};

QTEST_MAIN(TestCandidateWalk)
#include "tst_candidatewalk.moc"
