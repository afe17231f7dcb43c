#include "mediarelay.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

namespace
{
constexpr qint64 kWindow = 1 << 20; // bytes buffered per connection on each side
constexpr qsizetype kHeadLimit = 16 * 1024;
constexpr qsizetype kTokenLength = 32;

// What mpv may pass on, and what of the server's answer it gets back.
const QList<QByteArray> kForwardedRequestHeaders = { "range", "if-range", "user-agent" };
const QList<QByteArray> kForwardedAnswerHeaders = { "content-type",
    "content-length",
    "content-range",
    "accept-ranges",
    "last-modified",
    "etag",
    "cache-control",
    "expires" };

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

struct Registry {
    QMutex mutex;
    QHash<QByteArray, MediaRelay::Route> routes;
    QHash<QByteArray, QString> failures; ///< why a route's last request got no answer
    quint16 port = 0;

    void noteFailure(const QByteArray &token, const QString &why)
    {
        QMutexLocker lock(&mutex);
        if (routes.contains(token))
            failures.insert(token, why);
    }

    std::optional<MediaRelay::Route> find(const QByteArray &token)
    {
        QMutexLocker lock(&mutex);
        const auto it = routes.constFind(token);
        if (it == routes.cend())
            return std::nullopt;
        return *it;
    }
};

QString relayAddress(quint16 port, const QByteArray &token, const QUrl &target)
{
    QString path = target.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QString address = QStringLiteral("http://127.0.0.1:%1/").arg(port) + QString::fromLatin1(token) + path;
    if (target.hasQuery())
        address += QLatin1Char('?') + target.query(QUrl::FullyEncoded);
    return address;
}

/// One connection from mpv: requests one after another (keep-alive), each relayed upstream.
class RelayConnection : public QObject
{
public:
    RelayConnection(qintptr descriptor, QNetworkAccessManager *network, Registry *registry, QObject *parent)
        : QObject(parent)
        , m_socket(new QTcpSocket(this))
        , m_network(network)
        , m_registry(registry)
    {
        m_socket->setSocketDescriptor(descriptor);
        connect(m_socket, &QTcpSocket::readyRead, this, &RelayConnection::readRequest);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &RelayConnection::pump);
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            dropReply();
            deleteLater();
        });
    }
    ~RelayConnection() override { dropReply(); }

private:
    void readRequest()
    {
        m_in += m_socket->readAll();
        if (m_reply || m_closing)
            return; // the next request waits for this answer
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_in.size() > kHeadLimit)
                answer(431, "Request Header Fields Too Large", true);
            return;
        }
        const QByteArray head = m_in.left(end);
        m_in.remove(0, end + 4);
        startRequest(head);
    }

    void startRequest(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3)
            return answer(400, "Bad Request", true);
        const QByteArray method = requestLine[0];
        const QByteArray target = requestLine[1];
        m_closeAfter = requestLine[2] == "HTTP/1.0";
        QList<QPair<QByteArray, QByteArray>> given;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "connection" && value.toLower() == "close")
                m_closeAfter = true;
            if (kForwardedRequestHeaders.contains(name))
                given.append({ name, value });
        }

        // "/<token>/<path on the origin>"
        const qsizetype slash = target.indexOf('/', 1);
        const QByteArray token = target.mid(1, slash < 0 ? -1 : slash - 1);
        const auto route = token.size() == kTokenLength ? m_registry->find(token) : std::nullopt;
        if (!target.startsWith('/') || !route)
            return answer(403, "Forbidden", true);
        if (method != "GET" && method != "HEAD")
            return answer(405, "Method Not Allowed", m_closeAfter);
        const QString rest = slash < 0 ? QStringLiteral("/") : QString::fromLatin1(target.mid(slash));
        QString origin = route->origin.toString(
            QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded);
        while (origin.endsWith(QLatin1Char('/')))
            origin.chop(1);
        const QUrl upstream(origin + rest, QUrl::TolerantMode);
        if (!upstream.isValid() || !sameOrigin(upstream, route->origin))
            return answer(400, "Bad Request", true);

        m_token = token;
        m_origin = route->origin;
        m_upstream = upstream;
        m_headOnly = method == "HEAD";
        QNetworkRequest request(upstream);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        // Bytes as the server sent them: lengths and ranges stay true.
        request.setRawHeader("Accept-Encoding", "identity");
        for (const auto &[name, value] : given)
            request.setRawHeader(name, value);
        for (const auto &[name, value] : route->headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = m_headOnly ? m_network->head(request) : m_network->get(request);
        reply->setReadBufferSize(kWindow);
        m_reply = reply;
        m_headSent = false;
        if (route->acceptAnyCertificate) {
            connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
                reply->ignoreSslErrors(errors);
            });
        }
        connect(reply, &QNetworkReply::metaDataChanged, this, &RelayConnection::sendHead);
        connect(reply, &QNetworkReply::readyRead, this, &RelayConnection::pump);
        connect(reply, &QNetworkReply::finished, this, &RelayConnection::upstreamFinished);
    }

    void sendHead()
    {
        QNetworkReply *reply = m_reply;
        if (!reply || m_headSent)
            return;
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttr.isValid())
            return;
        const int status = statusAttr.toInt();
        const QByteArray reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        m_headSent = true;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        const QByteArray location = reply->rawHeader("Location");
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            // A redirect on the origin stays in the relay; one elsewhere goes to mpv bare, and
            // mpv holds no credentials to send there.
            const QUrl next = m_upstream.resolved(QUrl::fromEncoded(location));
            const QString to = sameOrigin(next, m_origin) ? relayAddress(m_registry->port, m_token, next)
                                                          : next.toString(QUrl::FullyEncoded);
            head += "Location: " + to.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
            m_socket->write(head);
            dropReply();
            endResponse();
            return;
        }
        bool lengthKnown = false;
        for (const auto &[name, value] : reply->rawHeaderPairs()) {
            const QByteArray lower = name.toLower();
            if (!kForwardedAnswerHeaders.contains(lower))
                continue;
            lengthKnown = lengthKnown || lower == "content-length";
            head += name + ": " + value + "\r\n";
        }
        const bool bodyless = m_headOnly || status == 204 || status == 304;
        if (!lengthKnown && !bodyless) {
            m_closeAfter = true; // the end of the body is the end of the connection
        }
        if (m_closeAfter)
            head += "Connection: close\r\n";
        m_socket->write(head + "\r\n");
        pump();
    }

    void pump()
    {
        if (!m_reply || !m_headSent)
            return;
        while (m_socket->bytesToWrite() < kWindow && m_reply->bytesAvailable() > 0)
            m_socket->write(m_reply->read(kWindow - m_socket->bytesToWrite()));
    }

    void upstreamFinished()
    {
        QNetworkReply *reply = m_reply;
        if (!reply)
            return;
        sendHead();
        if (!m_headSent) {
            // No answer from the server: no connection, a refused certificate, a time limit.
            const bool certificate = reply->error() == QNetworkReply::SslHandshakeFailedError;
            m_registry->noteFailure(m_token,
                certificate ? QStringLiteral("the server's certificate was refused: %1").arg(reply->errorString())
                            : reply->errorString());
            dropReply();
            answer(502, "Bad Gateway", m_closeAfter);
            return;
        }
        if (!m_reply)
            return; // a redirect, already answered
        m_socket->write(reply->readAll());
        const bool broken =
            reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
        dropReply();
        if (broken) {
            m_socket->abort(); // a body cut short must not look complete
            return;
        }
        endResponse();
    }

    void answer(int status, const char *reason, bool close)
    {
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Length: 0\r\n"
            + (close ? "Connection: close\r\n" : "") + "\r\n");
        m_closeAfter = close;
        endResponse();
    }

    void endResponse()
    {
        m_headSent = false;
        if (m_closeAfter) {
            m_closing = true;
            m_socket->disconnectFromHost(); // after what is queued is written
            return;
        }
        if (!m_in.isEmpty())
            QMetaObject::invokeMethod(this, &RelayConnection::readRequest, Qt::QueuedConnection);
    }

    void dropReply()
    {
        if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
            reply->disconnect(this);
            // Not inside the reply's own signal: it ends once this emission is over.
            QMetaObject::invokeMethod(
                reply,
                [reply] {
                    reply->abort();
                    reply->deleteLater();
                },
                Qt::QueuedConnection);
        }
    }

    QTcpSocket *m_socket;
    QNetworkAccessManager *m_network;
    Registry *m_registry;
    QByteArray m_in;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_token;
    QUrl m_origin;
    QUrl m_upstream;
    bool m_headOnly = false;
    bool m_headSent = false;
    bool m_closeAfter = false;
    bool m_closing = false;
};

class RelayServer : public QTcpServer
{
public:
    explicit RelayServer(Registry *registry)
        : m_registry(registry)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_network) {
            m_network = new QNetworkAccessManager(this);
            m_network->setCookieJar(nullptr);
        }
        new RelayConnection(descriptor, m_network, m_registry, this);
    }

private:
    Registry *m_registry;
    QNetworkAccessManager *m_network = nullptr;
};

struct RelayHost {
    QThread thread;
    RelayServer *server = nullptr;
    Registry registry;
};

QMutex g_hostMutex;
RelayHost *g_host = nullptr;

void shutDown()
{
    QMutexLocker lock(&g_hostMutex);
    if (!g_host)
        return;
    RelayServer *server = g_host->server;
    QMetaObject::invokeMethod(
        server,
        [server] {
            delete server;
        },
        Qt::BlockingQueuedConnection);
    g_host->thread.quit();
    g_host->thread.wait();
    delete g_host;
    g_host = nullptr;
}

/// The running relay, started on first use; null when it cannot listen.
RelayHost *host()
{
    QMutexLocker lock(&g_hostMutex);
    if (!g_host) {
        g_host = new RelayHost;
        g_host->thread.setObjectName(QStringLiteral("media relay"));
        g_host->thread.start();
        auto *server = new RelayServer(&g_host->registry);
        server->moveToThread(&g_host->thread);
        g_host->server = server;
        quint16 port = 0;
        QMetaObject::invokeMethod(
            server,
            [server, &port] {
                if (server->listen(QHostAddress::LocalHost, 0))
                    port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        g_host->registry.port = port;
        qAddPostRoutine(shutDown);
    }
    return g_host->registry.port ? g_host : nullptr;
}
} // namespace

namespace MediaRelay
{

QByteArray addRoute(Route route)
{
    RelayHost *relay = host();
    if (!relay)
        return {};
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(bits), sizeof bits).toHex();
    Q_ASSERT(token.size() == kTokenLength);
    QMutexLocker lock(&relay->registry.mutex);
    relay->registry.routes.insert(token, std::move(route));
    return token;
}

void removeRoute(const QByteArray &token)
{
    QMutexLocker hostLock(&g_hostMutex);
    if (!g_host || token.isEmpty())
        return;
    QMutexLocker lock(&g_host->registry.mutex);
    g_host->registry.routes.remove(token);
    g_host->registry.failures.remove(token);
}

QString lastFailure(const QByteArray &token)
{
    QMutexLocker hostLock(&g_hostMutex);
    if (!g_host)
        return {};
    QMutexLocker lock(&g_host->registry.mutex);
    return g_host->registry.failures.value(token);
}

QString addressFor(const QByteArray &token, const QUrl &target)
{
    QMutexLocker lock(&g_hostMutex);
    return g_host ? relayAddress(g_host->registry.port, token, target) : QString();
}

int routes()
{
    QMutexLocker hostLock(&g_hostMutex);
    if (!g_host)
        return 0;
    QMutexLocker lock(&g_host->registry.mutex);
    return int(g_host->registry.routes.size());
}

} // namespace MediaRelay
