#include "medianetwork.h"

#include "frigateapiclient.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>

namespace
{
int g_openReplies = 0; // UI thread only

QNetworkAccessManager *makeManager()
{
    // Owned by the application, so it ends before the event loop's last objects.
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Credentials travel as explicit headers, decided per address by the client.
    manager->setCookieJar(nullptr);
    return manager;
}

struct StreamPool {
    QList<QPointer<QNetworkAccessManager>> managers;
    QHash<QNetworkAccessManager *, int> streams;
};

StreamPool &pool()
{
    static StreamPool p;
    return p;
}

QNetworkReply *track(QNetworkReply *reply, const FrigateApiClient *client)
{
    ++g_openReplies;
    QObject::connect(reply, &QObject::destroyed, [] {
        --g_openReplies;
    });
    if (client && client->config().allowBadCert)
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] {
            reply->ignoreSslErrors();
        });
    return reply;
}
} // namespace

namespace MediaNetwork
{

QNetworkRequest request(const FrigateApiClient *client, const QString &url)
{
    // The client decides which URL may carry credentials and keeps such requests on their origin.
    QNetworkRequest request = client ? client->mediaRequest(url) : QNetworkRequest { QUrl(url.trimmed()) };
    if (!client)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("cache-control", "no-cache");
    request.setRawHeader("pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

QNetworkAccessManager *shared()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = makeManager();
    return manager;
}

QNetworkReply *get(const FrigateApiClient *client, const QNetworkRequest &request)
{
    return track(shared()->get(request), client);
}

QNetworkReply *getStream(const FrigateApiClient *client, const QNetworkRequest &request)
{
    StreamPool &p = pool();
    p.managers.removeAll(nullptr);
    QNetworkAccessManager *manager = nullptr;
    for (const auto &m : std::as_const(p.managers)) {
        if (p.streams.value(m) < kStreamsPerManager) {
            manager = m;
            break;
        }
    }
    if (!manager) {
        manager = makeManager();
        p.managers << manager;
        QObject::connect(manager, &QObject::destroyed, [manager] {
            pool().streams.remove(manager);
        });
    }
    ++p.streams[manager];
    QNetworkReply *reply = manager->get(request);
    QObject::connect(reply, &QObject::destroyed, manager, [manager] {
        --pool().streams[manager];
    });
    return track(reply, client);
}

void closeAllConnections()
{
    shared()->clearConnectionCache();
    for (const auto &m : std::as_const(pool().managers)) {
        if (m)
            m->clearConnectionCache();
    }
}

QNetworkAccessManager *managerOf(const QNetworkReply *reply)
{
    return reply ? reply->manager() : nullptr;
}

int streamManagers()
{
    pool().managers.removeAll(nullptr);
    return int(pool().managers.size());
}

int openReplies()
{
    return g_openReplies;
}

int status(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

qint64 announcedLength(const QNetworkReply *reply)
{
    if (reply->hasRawHeader("Content-Encoding"))
        return -1;
    const QByteArray raw = reply->rawHeader("Content-Length");
    if (raw.isEmpty())
        return -1;
    // After a redirect Qt 6.4 keeps the redirect's headers and appends the next answer's to them
    // ("Content-Length: 0, 544"), so the last value is the answer's own.
    bool ok = false;
    const qint64 length = raw.split(',').constLast().trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

bool endedEarly(const QNetworkReply *reply, qint64 received)
{
    if (reply->operation() == QNetworkAccessManager::HeadOperation
        || reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray() == "HEAD")
        return false;
    const int code = status(reply);
    if (code == 204 || code == 304 || (code >= 100 && code < 200))
        return false;
    const qint64 announced = announcedLength(reply);
    return announced >= 0 && received < announced;
}

bool sessionRefused(const QNetworkReply *reply)
{
    const QNetworkRequest sent = reply->request();
    return status(reply) == 401 && (sent.hasRawHeader("Cookie") || sent.hasRawHeader("Authorization"));
}

void recoverSession(std::shared_ptr<FrigateApiClient> client,
    const QNetworkReply *reply,
    QObject *context,
    std::function<void(bool renewed)> done)
{
    if (!client || !reply) {
        done(false);
        return;
    }
    client->recoverSession(reply->request().rawHeader("Cookie"))
        .then([context = QPointer<QObject>(context), done = std::move(done)](bool renewed) {
            if (context)
                done(renewed);
        });
}

QCoro::Task<> ended(QNetworkReply *reply)
{
    if (reply->isFinished())
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto settle = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    QObject::connect(reply, &QNetworkReply::finished, reply, settle);
    QObject::connect(reply, &QObject::destroyed, settle);
    const QFuture<void> done = promise->future();
    co_await done;
}

} // namespace MediaNetwork
