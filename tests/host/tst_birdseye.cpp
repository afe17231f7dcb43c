/*
 * Checks the Birdseye web view from its address and cookie handling up to moving pictures in a
 * window. A Scene asks the platform services for the view and puts it under a host item, while a
 * Relay on loopback stands in for the stream server. The page reports its state as JSON in its
 * title; probeOf() reads that, and the tests poll it because the page runs on its own time.
 */
#include "birdseyeloader.h"
#include "birdseyepage.h"
#include "hostplatform.h"
#include "waits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

namespace
{
/// A go2rtc-like Birdseye relay on loopback: every client gets the MPEG-TS that ffmpeg makes, or
/// a scripted misbehaviour.
class Relay : public QObject
{
public:
    // Stream keeps its clients and feeds them; CloseAtOnce completes the handshake and then hangs
    // up, so the page sees a connection that opens and ends, not a refused one.
    enum class Mode { Stream, CloseAtOnce };

    explicit Relay(Mode mode)
        : m_mode(mode)
        , m_server(QStringLiteral("relay"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system pick a free port, which url() reads back, so runs side by side do
        // not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // One signal may stand for several waiting sockets, so the queue is drained until it
            // gives null.
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                // The cookie and the count are taken before the mode is looked at, so connections
                // that are dropped at once are recorded too.
                cookies << QString::fromUtf8(socket->request().rawHeader("Cookie"));
                ++connections;
                if (m_mode == Mode::CloseAtOnce) {
                    socket->close();
                    socket->deleteLater();
                    continue;
                }
                m_clients << socket;
                // The socket leaves the list before it is deleted, or the ffmpeg handler would
                // send to a dead pointer. Deletion is deferred because the socket is the sender of
                // this very signal.
                connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                    m_clients.removeAll(socket);
                    socket->deleteLater();
                });
            }
        });
        if (m_mode == Mode::Stream) {
            m_ffmpeg.setProgram(QStringLiteral("ffmpeg"));
            // "-re" paces the synthetic source at its own frame rate, as a live camera would be,
            // and "-" sends the result to standard output. JSMpeg decodes MPEG-1 video without
            // B-frames, hence the codec and "-bf 0".
            m_ffmpeg.setArguments({ "-v",
                "error",
                "-re",
                "-f",
                "lavfi",
                "-i",
                "testsrc=size=320x240:rate=25",
                "-f",
                "mpegts",
                "-codec:v",
                "mpeg1video",
                "-b:v",
                "800k",
                "-bf",
                "0",
                "-" });
            connect(&m_ffmpeg, &QProcess::readyReadStandardOutput, this, [this] {
                // The output is read even with no client connected and is then dropped, so a
                // client joins the stream wherever it happens to be.
                const QByteArray chunk = m_ffmpeg.readAllStandardOutput();
                for (QWebSocket *client : std::as_const(m_clients))
                    client->sendBinaryMessage(chunk);
            });
            m_ffmpeg.start();
        }
    }
    ~Relay() override
    {
        // The server's sockets go with it and say so; nothing of ours may hear that any more.
        for (QWebSocket *client : std::as_const(m_clients))
            client->disconnect(this);
        m_clients.clear();
        // Disconnected before the kill, since waiting for the process can still deliver output to
        // the handler above.
        m_ffmpeg.disconnect(this);
        m_ffmpeg.kill();
        // A QProcess should not be destroyed while its program runs, so the end is awaited, for
        // three seconds at most.
        m_ffmpeg.waitForFinished(3000);
    }
    QString url(const QString &path = QStringLiteral("/live/birdseye")) const
    {
        return QStringLiteral("ws://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    QStringList cookies;
    int connections = 0;

private:
    Mode m_mode;
    QWebSocketServer m_server;
    QProcess m_ffmpeg;
    // Borrowed pointers: the sockets are children of m_server.
    QList<QWebSocket *> m_clients;
};

// The member order matters: the engine, with the window it owns, is destroyed before the platform
// services that made the views.
struct Scene {
    std::shared_ptr<PlatformServices> platform = makePlatformServices();
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    QQuickItem *host = nullptr;

    Scene()
    {
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Window
            Window { width: 480; height: 360; visible: true; color: "black"
                Item { objectName: "host"; anchors.fill: parent } })");
        // If the QML fails to load there is no root object, and both window and host stay null.
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        host = window ? window->findChild<QQuickItem *>(QStringLiteral("host")) : nullptr;
    }
    // The arguments go through unchecked, so a test can hand over a plain text where a map is
    // expected.
    QQuickItem *show(const QString &viewType, const QVariant &arguments)
    {
        return platform->createView(viewType, &engine, arguments, host);
    }
};

// The view's class lives in the library the host loads; the test reaches the web view inside as a
// property.
QJsonObject probeOf(QQuickItem *view)
{
    // A missing view, a missing web view and a title that is not JSON all end as an empty object,
    // so callers can poll from the first moment without checks of their own.
    auto *webView = view ? view->property("webView").value<QQuickItem *>() : nullptr;
    if (!webView)
        return {};
    return QJsonDocument::fromJson(webView->property("title").toString().toUtf8()).object();
}

// Linux lists every file mapped into the process here, so a library shows up however it was
// loaded. An unreadable list counts as not loaded.
bool mapsWebEngine()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Messages the web engine logs while it is loaded and set up after the application object.
QStringList g_messages;
// Set when recordMessage is installed, and needed by it: every message is passed on, so the test
// log stays complete.
QtMessageHandler g_previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << message;
    g_previousHandler(type, context, message);
}

// Tells a playing picture from the black window behind it. An empty grab has no pixels and counts
// as no picture.
bool showsPicture(QQuickWindow *window)
{
    const QImage image = window->grabWindow();
    // Each poll overwrites the file, so the last attempt remains to be looked at after a failure.
    image.save(QStringLiteral(TEST_BUILD_DIR "/birdseye-playing.png"));
    int lit = 0;
    // Every eighth pixel in both directions is enough: a 480x360 grab gives 60 x 45 = 2700
    // samples, of which more than 50 must be brighter than grey 60.
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            lit += qGray(image.pixel(x, y)) > 60;
    return lit > 50;
}
} // namespace

// Qt Test runs the slots in the order they are declared. A test that makes a view must therefore
// stay below theFirstViewLoadsTheWebEngineQuietly(); those above it use only the static functions
// of BirdseyePage.
class TestBirdseye : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseAndCookies_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QString>("base");
        QTest::newRow("origin path and query dropped") << "https://nvr.lan:8971/ui/x?y=1"
                                                       << "wss://nvr.lan:8971/live"
                                                       << "https://nvr.lan:8971/";
        QTest::newRow("wss without origin") << ""
                                            << "wss://nvr.lan:8971/live"
                                            << "https://nvr.lan:8971/";
        QTest::newRow("ws without origin") << ""
                                           << "ws://nvr.lan:5000/live"
                                           << "http://nvr.lan:5000/";
        QTest::newRow("nothing usable") << ""
                                        << "not a url"
                                        << "";
    }
    void baseAndCookies()
    {
        QFETCH(QString, origin);
        QFETCH(QString, stream);
        QFETCH(QString, base);
        QCOMPARE(BirdseyePage::baseUrl(origin, stream).toString(), base);
    }
    void cookiePairs()
    {
        const QUrl https(QStringLiteral("https://nvr.lan/"));
        // Of the six parts between semicolons three survive: a, b and t. The empty part, "c"
        // without an equals sign and "=x" without a name are dropped. Only the first equals sign
        // splits, so the value of t keeps its trailing "==".
        const auto cookies = BirdseyePage::cookies(QStringLiteral("a=1;; b = 2 ;c; =x; t=YWJj=="), https);
        QCOMPARE(cookies.size(), 3);
        QCOMPARE(cookies.at(0).name(), QByteArray("a"));
        QCOMPARE(cookies.at(1).value(), QByteArray("2"));
        QCOMPARE(cookies.at(2).value(), QByteArray("YWJj=="));
        QVERIFY(cookies.at(0).isSecure());
        QCOMPARE(cookies.at(0).domain(), QStringLiteral("nvr.lan"));
        QVERIFY(
            !BirdseyePage::cookies(QStringLiteral("a=1"), QUrl(QStringLiteral("http://nvr.lan/"))).at(0).isSecure());
        // Without a base address there is no host to set a cookie for, so none is made.
        QVERIFY(BirdseyePage::cookies(QStringLiteral("a=1"), QUrl()).isEmpty());
        // Arguments that are not a map, or values that are not texts, count as empty texts.
        QVERIFY(BirdseyePage::readArguments(QVariant(42)).url.isEmpty());
        QVERIFY(BirdseyePage::readArguments(QVariantMap { { "url", 5 } }).url.isEmpty());
    }
    void libraryCannotEndTheScript()
    {
        const QString library = BirdseyePage::libraryText();
        QVERIFY2(library.contains(QLatin1String("JSMpeg")), "the JSMpeg library is part of the build");
        // HTML ends an inline script at this text in any letter case, even inside a string. An
        // empty library would pass here, which is why its content is checked first.
        QVERIFY(!library.contains(QLatin1String("</script"), Qt::CaseInsensitive));
    }

    void theFirstViewLoadsTheWebEngineQuietly()
    {
        // Run first: no view was made before, so nothing has loaded the engine yet.
        QVERIFY(!mapsWebEngine());
        g_previousHandler = qInstallMessageHandler(recordMessage);
        // Declared before the scene, so the handler is put back after the scene is gone, and also
        // when a check returns early.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(g_previousHandler);
        });
        Scene scene;
        // No relay is needed: the page runs and fills its title even for an address it refuses.
        auto *view = scene.show("brzel/birdseye_jsmpeg", QVariantMap { { "url", "http://nvr/birdseye" } });
        QVERIFY(view);
        QVERIFY(mapsWebEngine());
        // The page has run: the engine's context and its OpenGL sharing were set up.
        QTRY_VERIFY_WITH_TIMEOUT(!probeOf(view).isEmpty(), scaledMs(20000));
        // What the engine says when it finds no shared OpenGL context (its "initialized from a
        // plugin" warning, or its context made without one).
        const QStringList engineMessages = g_messages.filter(
            QRegularExpression(QStringLiteral("AA_ShareOpenGLContexts|initialize\\(\\)|context creation failed")));
        QVERIFY2(engineMessages.isEmpty(), qPrintable(engineMessages.join('\n')));
    }
    void bothIdsMakeTheSameView()
    {
        Scene scene;
        QVERIFY(scene.window);
        QVERIFY(scene.platform->viewTypes().contains("brzel/birdseye_jsmpeg"));
        auto *a = scene.show("brzel/birdseye_jsmpeg", QVariantMap {});
        auto *b = scene.show("veveziz_iva/birdseye_jsmpeg", QVariantMap {});
        QVERIFY(a && b);
        // The classes are compared by name through the meta-object, as the test holds both views
        // only as plain items.
        QCOMPARE(QString::fromLatin1(a->metaObject()->className()), QString::fromLatin1(b->metaObject()->className()));
        QVERIFY(!scene.platform->createView("other/view", &scene.engine, {}, scene.host));
    }
    void playsTheRelayWithTheSessionCookie()
    {
        Relay relay(Relay::Mode::Stream);
        Scene scene;
        // The origin's port differs from the relay's, which does not matter to the cookie: cookies
        // belong to a host, not to a port.
        auto *view = scene.show("brzel/birdseye_jsmpeg",
            QVariantMap { { "url", relay.url() },
                { "originUrl", "http://127.0.0.1:5000" },
                { "cookieHeader", "frigate_token=abc123" } });
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(probeOf(view).value("frames").toInt() > 5, scaledMs(30000));
        // The page's own frame count comes first; the grab then proves that the frames also reach
        // the window.
        QTRY_VERIFY_WITH_TIMEOUT(showsPicture(scene.window), scaledMs(10000));
        // The first handshake is the one examined, so the cookie has to be in place before the
        // page connects at all.
        QVERIFY2(relay.cookies.value(0).contains("frigate_token=abc123"), qPrintable(relay.cookies.join("|")));
    }
    void hostileTextsStayInert()
    {
        Scene scene;
        // Pasted raw into a script, the quotes, line breaks, closing tag or final backslash could
        // each end the string or the script. Had the injected script run, the title would be
        // "owned", which is not JSON, and the wait below would time out.
        const QString url =
            QStringLiteral("ws://127.0.0.1:1/x'\"\n\u2028</script><script>document.title='owned'</script>\\");
        const QString cookie = QStringLiteral("a=1'\";</SCRIPT><b>\u2029");
        auto *view = scene.show("brzel/birdseye_jsmpeg", QVariantMap { { "url", url }, { "cookieHeader", cookie } });
        QTRY_VERIFY_WITH_TIMEOUT(!probeOf(view).isEmpty(), scaledMs(20000));
        // Compared character for character: escaping must be undone inside the page, and stripping
        // the awkward characters would fail too.
        QCOMPARE(probeOf(view).value("url").toString(), url);
        QCOMPARE(probeOf(view).value("cookieHeader").toString(), cookie);
    }
    void badAddressesSayWhy()
    {
        Scene scene;
        auto *view = scene.show("veveziz_iva/birdseye_jsmpeg", QVariantMap { { "url", "http://nvr/birdseye" } });
        QTRY_COMPARE_WITH_TIMEOUT(probeOf(view).value("message").toString(),
            QStringLiteral("Invalid Birdseye URL"),
            scaledMs(20000));
        auto *empty = scene.show("veveziz_iva/birdseye_jsmpeg", QStringLiteral("not a map"));
        QTRY_COMPARE_WITH_TIMEOUT(probeOf(empty).value("message").toString(),
            QStringLiteral("Invalid Birdseye URL"),
            scaledMs(20000));
    }
    void aFailingRelayIsRetriedWithGrowingDelays()
    {
        Relay relay(Relay::Mode::CloseAtOnce);
        Scene scene;
        auto *view = scene.show("brzel/birdseye_jsmpeg", QVariantMap { { "url", relay.url() } });
        // Each delay doubles the one before, from 700 ms up to a ceiling: after 5600 would come
        // 11200, which is cut to 8000. The first four alone add up to 10.5 s of real waiting,
        // hence the long limit below.
        const QList<int> expected { 700, 1400, 2800, 5600, 8000 };
        const auto delays = [view] {
            QList<int> out;
            for (const QJsonValue &v : probeOf(view).value("delays").toArray())
                out << v.toInt();
            return out;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(delays().size() >= 5, qPrintable(QString::number(delays().size())), scaledMs(60000));
        QCOMPARE(delays().mid(0, 5), expected);
        // A lower bound, since a further retry may have connected before this line runs.
        QVERIFY(relay.connections >= 5);
    }
};

// Written out in place of QTEST_MAIN so that the environment and prepareApplication() come before
// the application object.
int main(int argc, char *argv[])
{
    // Tests run as root in CI: Chromium's sandbox refuses that, and there is no GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    // As the product does: the engine is loaded with the first view, after the application object.
    BirdseyeView::prepareApplication();
    QGuiApplication app(argc, argv);
    TestBirdseye test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_birdseye.moc"
