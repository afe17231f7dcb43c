/*
 * Checks which requests and headers reach loopback servers when MpvController opens an address,
 * and whom MediaRelay answers. RecordingServer keeps every request head, so the tests judge by
 * what arrived and not by what the player reports. initTestCase first makes the certificate and
 * key for the TLS cases. The playback tests share one order: listen, create the controller, call
 * setVideoOutputReady(), open an address, then wait until mpv's request is seen or loadFailed
 * fires. A foreign origin is played by a second server on another loopback address or another
 * port.
 */
#include "frigateserverconfig.h"
#include "mediarelay.h"
#include "mpvcontroller.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

/// A loopback web server that records every request head it gets, over plain HTTP or over TLS with
/// a self-signed certificate. `routes` maps a path to the raw answer; anything else gets a 404.
class RecordingServer : public QTcpServer
{
public:
    // One parsed request head. A header sent twice keeps only its last value, since inserting into
    // the map replaces the earlier one.
    struct Request {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // lower-case names
    };

    QList<Request> requests;
    QMap<QByteArray, QByteArray> routes;
    QMap<QByteArray, QByteArray> mpvRoutes; // answers to mpv alone, before `routes`
    // Decides how the server speaks: null means plain HTTP, otherwise TLS. It must be set together
    // with `key` before a client connects, and base() derives its scheme from it.
    QSslCertificate certificate;
    QSslKey key;

    QString base() const
    {
        const QString scheme = certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https");
        return QStringLiteral("%1://%2:%3").arg(scheme, serverAddress().toString()).arg(serverPort());
    }
    /// Requests that mpv itself sent (its HTTP client names itself "libmpv").
    QList<Request> fromMpv() const
    {
        QList<Request> out;
        for (const Request &r : requests) {
            // A missing header reads as an empty value, so requests without a user agent are left
            // out.
            if (r.headers.value("user-agent").contains("libmpv"))
                out << r;
        }
        return out;
    }

protected:
    // Takes over the raw descriptor, so nothing is queued for nextPendingConnection(). The sockets
    // are children of the server and go with it if they are still open at the end of a test.
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = nullptr;
        if (certificate.isNull()) {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        } else {
            auto *tls = new QSslSocket(this);
            tls->setSocketDescriptor(descriptor);
            // The certificate and key have to be set before startServerEncryption(), which begins
            // the handshake with them.
            tls->setLocalCertificate(certificate);
            tls->setPrivateKey(key);
            tls->startServerEncryption();
            socket = tls;
        }
        // On a TLS socket readyRead reports decrypted data only. A client that breaks off the
        // handshake therefore never adds to `requests`, which selfSignedServer relies on.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request head may arrive in several pieces. The bytes so far are kept in a property
            // of the socket, and nothing is parsed until the empty line that ends the head is
            // there.
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            socket->setProperty("buffer", buffer);
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            Request request;
            // "GET /clip.mp4 HTTP/1.1" split at spaces gives "/clip.mp4" at index 1; a malformed
            // line gives an empty path.
            request.path = lines.value(0).split(' ').value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            requests << request;
            const bool mpv = request.headers.value("user-agent").contains("libmpv");
            // mpv's own answer comes first, and without one it gets the same as any other client.
            // This lets a test treat an earlier look at the address differently from mpv's
            // request.
            if (mpv && mpvRoutes.contains(request.path))
                socket->write(mpvRoutes.value(request.path));
            else
                socket->write(routes.value(request.path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
            // Closes only after the written answer has gone out, so each connection carries one
            // exchange and a later request has to connect again.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

QByteArray redirectTo(const QString &location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
}

QByteArray answer(const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

// Relies on the names having been stored in lower case. Either header alone counts, so a negated
// result means that neither was sent.
bool carriesCredentials(const QMap<QByteArray, QByteArray> &headers)
{
    return headers.contains("authorization") || headers.contains("cookie");
}

// Holds both kinds of header, so a test notices when just one of them is passed on or held back.
const QMap<QString, QString> kCredentials { { QStringLiteral("Cookie"), QStringLiteral("frigate_token=abc") },
    { QStringLiteral("Authorization"), QStringLiteral("Basic YWRtaW46c2VjcmV0") } };

} // namespace

/// What libmpv sends where: certificates are checked unless the user allowed a self-signed one for
/// the configured server, and credentials never follow a redirect to another origin.
class TestMpvController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails. It needs the openssl
    // command line tool.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        // "-nodes" leaves the key without a passphrase, so QSslKey can read it directly. The
        // alternative name matches the address the servers listen on, so a refused handshake is
        // due to the certificate being self-signed and not to a wrong name.
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"),
                QStringLiteral("-x509"),
                QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"),
                QStringLiteral("-days"),
                QStringLiteral("1"),
                QStringLiteral("-subj"),
                QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1"),
                QStringLiteral("-keyout"),
                key,
                QStringLiteral("-out"),
                cert });
        // Also returns false when the program could not be started, so a missing openssl ends the
        // run here.
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile c(cert), k(key);
        QVERIFY(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
        m_certificate = QSslCertificate(&c, QSsl::Pem);
        m_key = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
        QVERIFY(!m_certificate.isNull() && !m_key.isNull());
    }

    void certificateRule_data()
    {
        QTest::addColumn<bool>("allowBadCert");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("relaxed");
        QTest::newRow("allowed, own host over https") << true << "https://nvr.lan:8971/x.m3u8" << true;
        // This address has no port while the configured base uses 8971, and the rule still
        // applies: host and scheme count, the port and the case of the name do not.
        QTest::newRow("allowed, host differs in case") << true << "https://NVR.lan/x.m3u8" << true;
        QTest::newRow("allowed, another host") << true << "https://cdn.example/x.m3u8" << false;
        QTest::newRow("allowed, plain http") << true << "http://nvr.lan:5000/x.m3u8" << false;
        QTest::newRow("not allowed, own host") << false << "https://nvr.lan:8971/x.m3u8" << false;
    }

    void certificateRule()
    {
        QFETCH(bool, allowBadCert);
        QFETCH(QString, url);
        QFETCH(bool, relaxed);
        FrigateServerConfig config;
        config.httpsBase = QStringLiteral("https://nvr.lan:8971");
        config.preferHttps = true;
        config.allowBadCert = allowBadCert;
        // Turns the trust value into a bool to compare with the row: only the flag, https and the
        // configured host together give AllowSelfSigned.
        QCOMPARE(MpvController::trustFor(config, url) == MpvController::TlsTrust::AllowSelfSigned, relaxed);
    }

    void selfSignedServer_data()
    {
        // The rows cross both flags, so that carrying credentials cannot change whether the
        // certificate is checked.
        QTest::addColumn<bool>("withCredentials");
        QTest::addColumn<bool>("allowSelfSigned");
        QTest::newRow("no credentials, checked") << false << false;
        QTest::newRow("no credentials, self-signed allowed") << false << true;
        QTest::newRow("credentials, checked") << true << false;
        QTest::newRow("credentials, self-signed allowed") << true << true;
    }

    void selfSignedServer()
    {
        QFETCH(bool, withCredentials);
        QFETCH(bool, allowSelfSigned);
        RecordingServer server;
        server.certificate = m_certificate;
        server.key = m_key;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        MpvController player(MpvController::Options { 0, false });
        QVERIFY(player.isValid());
        // Attached before open(), so even an early failure is recorded.
        QSignalSpy failed(&player, &MpvController::loadFailed);
        player.setVideoOutputReady();
        QMap<QString, QString> headers = withCredentials ? kCredentials : QMap<QString, QString> {};
        // Sent in every row, so the arrival of caller headers can be checked even where no
        // credentials are given.
        headers.insert(QStringLiteral("X-Probe"), QStringLiteral("1"));
        player.open(server.base() + QStringLiteral("/clip.mp4"),
            headers,
            allowSelfSigned ? MpvController::TlsTrust::AllowSelfSigned : MpvController::TlsTrust::Verify);
        if (allowSelfSigned) {
            QTRY_VERIFY_WITH_TIMEOUT(!server.fromMpv().isEmpty(), scaledMs(20000));
            // Copies the headers, because the list returned by fromMpv() is a temporary that is
            // gone after this line.
            const auto seen = server.fromMpv().constFirst().headers;
            QCOMPARE(seen.value("x-probe"), QByteArray("1"));
            QCOMPARE(seen.contains("authorization"), withCredentials);
        } else {
            // The handshake fails before any request: the server sees nothing at all.
            QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), scaledMs(20000));
            QVERIFY(server.requests.isEmpty());
        }
    }

    void credentialsOnlyForTheServer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("sent");
        QTest::newRow("the server's host and scheme") << "http://127.0.0.1:1" << true;
        QTest::newRow("another host") << "http://127.0.0.3:1" << false;
        QTest::newRow("the server is https") << "https://127.0.0.1:1" << false;
    }

    void credentialsOnlyForTheServer()
    {
        QFETCH(QString, base);
        QFETCH(bool, sent);
        RecordingServer media;
        QVERIFY(media.listen(QHostAddress::LocalHost));
        FrigateServerConfig server;
        server.httpBase = base;
        server.httpsBase = base;
        server.preferHttps = base.startsWith(QLatin1String("https"));
        MpvController player(MpvController::Options { 0, false });
        QVERIFY(player.isValid());
        player.setVideoOutputReady();
        player.open(media.base() + QStringLiteral("/clip.mp4"), kCredentials, server);
        QTRY_VERIFY_WITH_TIMEOUT(!media.fromMpv().isEmpty(), scaledMs(20000));
        // Goes through all requests and not only mpv's, so anything the player asks by other means
        // has to follow the same rule.
        for (const auto &r : media.requests) {
            QCOMPARE(r.headers.contains("authorization"), sent);
            QCOMPARE(r.headers.contains("cookie"), sent);
        }
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("to another host") << false;
        QTest::newRow("on the same origin") << true;
    }

    void redirects()
    {
        QFETCH(bool, sameOrigin);
        RecordingServer origin;
        RecordingServer other;
        QVERIFY(origin.listen(QHostAddress::LocalHost));
        // The second address makes this a different host, although both servers run on the same
        // machine.
        QVERIFY(other.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        RecordingServer &target = sameOrigin ? origin : other;
        // Added after both servers listen, because base() needs the port. "/moved" has no route
        // and is answered with 404, which is enough: the request is recorded either way.
        origin.routes.insert("/stream", redirectTo(target.base() + QStringLiteral("/moved")));

        MpvController player(MpvController::Options { 0, false });
        QVERIFY(player.isValid());
        player.setVideoOutputReady();
        player.open(origin.base() + QStringLiteral("/stream"), kCredentials);
        // Looks for "/moved" by path, because on the same origin the list also holds the first
        // request for "/stream". An empty result keeps the wait going.
        const auto movedOne = [&] {
            for (const auto &r : target.fromMpv()) {
                if (r.path == "/moved")
                    return std::optional(r);
            }
            return std::optional<RecordingServer::Request>();
        };
        QTRY_VERIFY_WITH_TIMEOUT(movedOne().has_value(), scaledMs(20000));
        const auto moved = *movedOne();
        QCOMPARE(moved.headers.contains("authorization"), sameOrigin);
        QCOMPARE(moved.headers.contains("cookie"), sameOrigin);
        if (!sameOrigin) {
            // Nobody on the other host ever saw them, whoever asked.
            for (const auto &r : other.requests)
                QVERIFY(!r.headers.contains("authorization") && !r.headers.contains("cookie"));
        }
    }

    /// The server answers a first look at the address plainly and sends only mpv's own requests
    /// elsewhere: a redirect to another port, or an HLS playlist whose segments live on another port.
    void laterRequestsToAnotherOrigin_data()
    {
        QTest::addColumn<bool>("playlist");
        QTest::newRow("redirect of mpv's request") << false;
        QTest::newRow("playlist with segments elsewhere") << true;
    }

    void laterRequestsToAnotherOrigin()
    {
        QFETCH(bool, playlist);
        RecordingServer origin;
        RecordingServer other;
        QVERIFY(origin.listen(QHostAddress::LocalHost));
        QVERIFY(other.listen(QHostAddress::LocalHost)); // the same host, another port
        if (playlist) {
            // The segments are given as absolute addresses; relative ones would resolve to the
            // playlist's own server. "#EXT-X-ENDLIST" marks the list as complete, so a player has
            // no reason to fetch it again for new segments.
            const QByteArray list = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                    "#EXTINF:2.0,\n"
                + other.base().toUtf8() + "/seg0.ts\n#EXTINF:2.0,\n" + other.base().toUtf8()
                + "/seg1.ts\n#EXT-X-ENDLIST\n";
            origin.routes.insert("/vod/index.m3u8", answer("application/vnd.apple.mpegurl", list));
        } else {
            // A client other than mpv gets a plain 200 here, so the redirect shows up only once
            // mpv itself asks and cannot be resolved beforehand.
            origin.routes.insert("/vod/index.m3u8", answer("video/mp4", QByteArray(64, 'x')));
            origin.mpvRoutes.insert("/vod/index.m3u8", redirectTo(other.base() + QStringLiteral("/moved.mp4")));
        }
        FrigateServerConfig server;
        server.httpBase = origin.base();

        MpvController player(MpvController::Options { 0, false });
        QVERIFY(player.isValid());
        player.setVideoOutputReady();
        player.open(origin.base() + QStringLiteral("/vod/index.m3u8"), kCredentials, server);
        QTRY_VERIFY_WITH_TIMEOUT(!other.fromMpv().isEmpty(), scaledMs(20000));
        // Without this check an empty list would let the loop below pass without having compared
        // anything.
        QVERIFY(!origin.fromMpv().isEmpty());
        for (const auto &r : origin.fromMpv())
            QVERIFY2(carriesCredentials(r.headers), "the server itself gets them");
        // `other` differs from the configured server only by its port, and that is enough here to
        // withhold the credentials from a redirect or a segment.
        for (const auto &r : other.requests)
            QVERIFY2(!carriesCredentials(r.headers), r.path.constData());
    }

    /// mpv reaches the server through a loopback relay; nobody else can use it to send our
    /// credentials: a request without the player's token is refused before anything goes out.
    void relayAnswersOnlyItsPlayer()
    {
        RecordingServer origin;
        QVERIFY(origin.listen(QHostAddress::LocalHost));
        // The range 2-5 is inclusive, so it covers 4 of the 10 bytes, which matches the length and
        // "abcd".
        origin.routes.insert("/clip.mp4",
            "HTTP/1.1 206 Partial Content\r\nContent-Type: video/mp4\r\nContent-Range: bytes 2-5/10\r\n"
            "Content-Length: 4\r\n\r\nabcd");
        MediaRelay::Route route;
        route.origin = QUrl(origin.base());
        route.headers = { { "Cookie", "frigate_token=abc" } };
        const QByteArray token = MediaRelay::addRoute(route);
        QCOMPARE(token.size(), 32);
        const QUrl address(MediaRelay::addressFor(token, QUrl(origin.base() + QStringLiteral("/clip.mp4"))));
        QCOMPARE(address.host(), QStringLiteral("127.0.0.1"));

        QNetworkAccessManager network;
        // Returns only when the reply has finished or the time is up. The replies are destroyed
        // before `network`, which is declared first and owns them as their parent.
        const auto get = [&](const QUrl &url) {
            QNetworkRequest request(url);
            request.setRawHeader("Range", "bytes=2-5");
            std::unique_ptr<QNetworkReply> reply(network.get(request));
            // An unfinished reply reads as status 0 below.
            (void)QTest::qWaitFor(
                [&] {
                    return reply->isFinished();
                },
                scaledMs(10000));
            return reply;
        };
        QByteArray wrong = token;
        // Changes the first character into a different one: '0' becomes '1', anything else becomes
        // '0'. The length stays 32, so only the value of the token is wrong.
        wrong[0] = wrong[0] == '0' ? '1' : '0';
        const QString forged = address.toString().replace(QString::fromLatin1(token), QString::fromLatin1(wrong));
        // Uses the relay's real port but has no token in the path at all.
        const QString bare = QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(address.port());
        for (const QString &refused : { forged, bare }) {
            const auto reply = get(QUrl(refused));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
        }
        // The 403 must come from the relay itself: the origin has not seen either of the refused
        // requests.
        QVERIFY(origin.requests.isEmpty());

        // The player's own token: the range goes through, the cookie is added on the way.
        const auto reply = get(address);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(reply->rawHeader("Content-Range"), QByteArray("bytes 2-5/10"));
        QCOMPARE(reply->readAll(), QByteArray("abcd"));
        QCOMPARE(origin.requests.size(), 1);
        QCOMPARE(origin.requests[0].headers.value("range"), QByteArray("bytes=2-5"));
        QCOMPARE(origin.requests[0].headers.value("cookie"), QByteArray("frigate_token=abc"));

        // Once the route is removed, the address that worked a moment ago is refused as well, and
        // the origin's count stays at 1.
        MediaRelay::removeRoute(token);
        QCOMPARE(get(address)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
        QCOMPARE(origin.requests.size(), 1);
    }
};

QTEST_MAIN(TestMpvController)
#include "tst_mpvcontroller.moc"
