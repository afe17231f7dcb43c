#include "frigateauthimage.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "medianetwork.h"

#include <QNetworkReply>
#include <QPainter>
#include <QTimer>

FrigateAuthImage::FrigateAuthImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

FrigateAuthImage::~FrigateAuthImage() = default;

void FrigateAuthImage::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    // The client is read once per address; a later change of it does not reload the picture.
    if (isComponentComplete() && m_status != Ready)
        startLoad();
}

void FrigateAuthImage::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (isComponentComplete())
        startLoad();
}

void FrigateAuthImage::setBackgroundColor(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    Q_EMIT backgroundColorChanged();
    update();
}

void FrigateAuthImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    startLoad();
}

void FrigateAuthImage::startLoad()
{
    m_scope.cancel(); // the earlier address's answer is of no use any more
    setResult(Loading, {}, {});
    load(m_url);
}

void FrigateAuthImage::load(const QString &url, bool afterLogin)
{
    const auto generation = ++m_generation;
    const auto client = m_services ? m_services->apiClient() : nullptr;
    if (!client) {
        setResult(Error, {}, m_services ? m_services->frigateApiClientProvider()->errorText() : QString());
        return;
    }
    const QUrl target = client->resolve(url);
    // Encoded: the decoded form of a path with blanks or non-ASCII letters is no strict URL, and
    // would lose the session cookie.
    QNetworkRequest request = MediaNetwork::request(client.get(), target.toString(QUrl::FullyEncoded));
    // The session cookie is enough for images; a redirect is an answer of its own, never followed.
    request.setRawHeader("Authorization", QByteArray());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = MediaNetwork::get(client.get(), request);
    const auto scope = m_scope.handle();
    scope.track(reply);
    // One limit for the whole answer, connecting included.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    limit->start(kTimeLimitMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, scope, generation, client, url, afterLogin] {
        reply->deleteLater();
        if (scope.cancelled() || generation != m_generation)
            return; // the item went, or a newer address is loading
        if (reply->property("timedOut").toBool()) {
            setResult(Error, {}, QStringLiteral("Image load timed out"));
            return;
        }
        const int status = MediaNetwork::status(reply);
        if (!afterLogin && MediaNetwork::sessionRefused(reply)) {
            MediaNetwork::recoverSession(client, reply, this, [this, generation, url](bool renewed) {
                if (generation != m_generation)
                    return;
                if (renewed)
                    load(url, true);
                else
                    setResult(Error, {}, QStringLiteral("Image load failed: 401"));
            });
            return;
        }
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            setResult(Error, {}, reply->errorString());
            return;
        }
        const QByteArray body = reply->readAll();
        if (status != 200 || body.isEmpty()) {
            setResult(Error, {}, QStringLiteral("Image load failed: %1").arg(status));
            return;
        }
        QImage image = QImage::fromData(body);
        if (image.isNull()) {
            setResult(Error, {}, QStringLiteral("Image decode failed"));
            return;
        }
        setResult(Ready, std::move(image), {});
        Q_EMIT imageLoaded(body);
    });
}

void FrigateAuthImage::setResult(Status status, QImage image, QString errorText)
{
    m_image = std::move(image);
    const bool changed = m_status != status || m_errorText != errorText;
    m_status = status;
    m_errorText = std::move(errorText);
    if (changed)
        Q_EMIT statusChanged();
    update();
}

void FrigateAuthImage::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (m_status != Ready || m_image.isNull()) {
        painter->fillRect(box, m_background);
        if (m_status == Error) {
            // Runs on the render thread while the UI thread waits: only post.
            QMetaObject::invokeMethod(this, &FrigateAuthImage::errorShown, Qt::QueuedConnection);
        }
        return;
    }
    // Cover: keep the aspect ratio, fill the box, crop the overflow around the centre.
    const QSizeF source = m_image.size();
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF sourceRect((source.width() - shown.width()) / 2,
        (source.height() - shown.height()) / 2,
        shown.width(),
        shown.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(box, m_image, sourceRect);
}
