#include "frigateauthimage.h"

#include "appservices.h"
#include "frigateapiclient.h"
#include "medianetwork.h"
#include "timelimit.h"

#include <QFile>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace
{
struct Decoded {
    QByteArray bytes;
    QImage image;
    QByteArray stored; // the bytes as the cache folder keeps them
};

/// False for a JPEG or PNG cut short: decoders would draw its first part and grey below.
bool complete(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8"))
        return bytes.right(64).contains("\xFF\xD9");
    if (bytes.startsWith("\x89PNG"))
        return bytes.right(64).contains("IEND");
    return true;
}
} // namespace

FrigateAuthImage::FrigateAuthImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &FrigateAuthImage::attempt);
}

FrigateAuthImage::~FrigateAuthImage()
{
    // A picture scrolled away often has its answer (a 404 of a candidate) already reported by Qt's
    // network thread and queued here; aborting the reply then makes Qt report a second error
    // ("this method must only be called once"). Deleted, the reply stops its transfer and drops
    // what was queued for it.
    if (m_reply && !m_reply->isFinished())
        delete m_reply.data();
}

void FrigateAuthImage::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    // The client is read once per attempt; a later change of it does not reload a shown picture.
    if (isComponentComplete() && m_status != Ready)
        restart();
}

void FrigateAuthImage::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    setCandidates(url.isEmpty() ? QStringList() : QStringList { url });
}

void FrigateAuthImage::setCandidates(const QStringList &candidates)
{
    // The same list keeps its place and its picture: a list refresh rebuilds rows with equal lists.
    if (m_candidates == candidates)
        return;
    m_candidates = candidates;
    Q_EMIT candidatesChanged();
    if (isComponentComplete())
        restart();
}

void FrigateAuthImage::setCacheFolder(ImageCache::Folder folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    Q_EMIT cacheFolderChanged();
}

void FrigateAuthImage::setCacheKey(const QString &key)
{
    if (m_cacheKey == key)
        return;
    m_cacheKey = key;
    Q_EMIT cacheKeyChanged();
}

void FrigateAuthImage::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    update();
}

void FrigateAuthImage::setRetryOnce(bool retry)
{
    if (m_retryOnce == retry)
        return;
    m_retryOnce = retry;
    Q_EMIT retryOnceChanged();
}

void FrigateAuthImage::setBackgroundColor(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    Q_EMIT backgroundColorChanged();
    update();
}

void FrigateAuthImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void FrigateAuthImage::reload()
{
    if (!isComponentComplete())
        return;
    if (m_walking)
        m_reloadPending = true; // the walk under way may have passed the candidate made since
    else if (m_status == Error)
        restart(true);
}

void FrigateAuthImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    restart();
}

QString FrigateAuthImage::attemptUrl(const QString &candidate, int index, int retry)
{
    const QLatin1Char separator(candidate.contains(QLatin1Char('?')) ? '&' : '?');
    return candidate + separator + QStringLiteral("t=%1-%2").arg(index).arg(retry);
}

ImageCache *FrigateAuthImage::cache() const
{
    return m_services && m_folder != ImageCache::NoFolder ? ImageCache::of(m_services) : nullptr;
}

QString FrigateAuthImage::keyOf(const QString &candidate) const
{
    return m_cacheKey.isEmpty() ? candidate : m_cacheKey;
}

void FrigateAuthImage::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void FrigateAuthImage::restart(bool keepError)
{
    m_scope.cancel(); // the earlier candidates' answers are of no use any more
    m_retryTimer.stop();
    m_reloadPending = false;
    ++m_generation;
    m_retry = 0;
    m_walkError.clear();
    m_walking = true;
    setIndex(0);
    if (!keepError)
        setResult(Loading, {}, {});
    attempt();
}

void FrigateAuthImage::attempt()
{
    ++m_generation;
    if (m_index >= m_candidates.size()) {
        giveUp(m_walkError);
        return;
    }
    const QString candidate = m_candidates.at(m_index);
    if (ImageCache *images = cache()) {
        // At once, so a row made again shows its picture in its first frame.
        if (auto image = images->recall(m_folder, keyOf(candidate))) {
            setResult(Ready, std::move(*image), {});
            return;
        }
        if (const auto file = images->find(m_folder, keyOf(candidate))) {
            decode({}, *file);
            return;
        }
    }
    load(m_retryOnce ? attemptUrl(candidate, m_index, m_retry) : candidate);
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
    m_reply = reply;
    const auto scope = m_scope.handle();
    scope.track(reply);
    // One limit for the whole answer, connecting included.
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    limit->start(TimeLimit::stretchedMs(kTimeLimitMs));
    connect(reply, &QNetworkReply::finished, this, [this, reply, scope, generation, client, url, afterLogin] {
        reply->deleteLater();
        if (scope.cancelled() || generation != m_generation)
            return; // the item went, or newer candidates are loading
        if (reply->property("timedOut").toBool()) {
            failed(QStringLiteral("Image load timed out"));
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
                    failed(QStringLiteral("Image load failed: 401"));
            });
            return;
        }
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            failed(reply->errorString());
            return;
        }
        const QByteArray body = reply->readAll();
        if (status != 200 || body.isEmpty()) {
            failed(QStringLiteral("Image load failed: %1").arg(status));
            return;
        }
        decode(body, {});
    });
}

void FrigateAuthImage::decode(QByteArray bytes, QString file)
{
    const auto generation = ++m_generation;
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, generation, file] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        Decoded decoded = watcher->result();
        const QString candidate = m_candidates.value(m_index);
        if (decoded.image.isNull()) {
            if (file.isEmpty()) {
                failed(QStringLiteral("Image decode failed"));
                return;
            }
            // A broken file on disk: fetched anew.
            QFile::remove(file);
            load(m_retryOnce ? attemptUrl(candidate, m_index, m_retry) : candidate);
            return;
        }
        if (ImageCache *images = cache()) {
            const QString key = keyOf(candidate);
            // A file under an older name is kept again under the folder's own.
            if (file.isEmpty() || file != images->fileFor(m_folder, key))
                images->store(m_folder, key, decoded.stored);
            images->remember(m_folder, key, decoded.image);
        }
        setResult(Ready, std::move(decoded.image), {});
        Q_EMIT imageLoaded(decoded.bytes);
    });
    const ImageCache::Folder folder = m_folder;
    watcher->setFuture(QtConcurrent::run([bytes = std::move(bytes), file = std::move(file), folder]() mutable {
        if (!file.isEmpty()) {
            QFile in(file);
            bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }
        Decoded decoded { std::move(bytes), {}, {} };
        if (complete(decoded.bytes))
            decoded.image.loadFromData(decoded.bytes);
        decoded.stored = ImageCache::storedForm(folder, decoded.bytes, decoded.image);
        return decoded;
    }));
}

void FrigateAuthImage::failed(const QString &errorText)
{
    m_walkError = errorText;
    if (m_retryOnce && m_retry == 0) {
        m_retry = 1;
        m_retryTimer.start();
        return;
    }
    if (m_index + 1 >= m_candidates.size()) {
        giveUp(errorText);
        return;
    }
    m_retry = 0;
    setIndex(m_index + 1);
    attempt();
}

void FrigateAuthImage::giveUp(const QString &errorText)
{
    if (m_reloadPending) {
        restart(m_status == Error);
        return;
    }
    setResult(Error, {}, errorText);
}

void FrigateAuthImage::setResult(Status status, QImage image, QString errorText)
{
    const bool changed = m_status != status || (status == Error && m_errorText != errorText);
    // Without a picture before and after, the same box is drawn: a walk that ends as it began
    // (still no picture) draws no frame.
    const bool redraw = changed || !m_image.isNull() || !image.isNull();
    m_walking = status == Loading;
    m_image = std::move(image);
    m_status = status;
    m_errorText = std::move(errorText);
    if (changed)
        Q_EMIT statusChanged();
    if (redraw)
        update();
}

void FrigateAuthImage::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (m_radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(rounded);
    }
    if (m_status != Ready || m_image.isNull()) {
        painter->fillRect(box, m_background);
        if (m_status == Error) {
            // Runs on the render thread while the UI thread waits: only post.
            QMetaObject::invokeMethod(this, &FrigateAuthImage::errorShown, Qt::QueuedConnection);
        }
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF source = m_image.size();
    if (m_fillMode == ShrinkToFit) {
        QSizeF drawn = source;
        if (drawn.width() > box.width() || drawn.height() > box.height())
            drawn.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target((box.width() - drawn.width()) / 2,
            (box.height() - drawn.height()) / 2,
            drawn.width(),
            drawn.height());
        painter->drawImage(target, m_image);
        return;
    }
    // Cover: keep the aspect ratio, fill the box, crop the overflow around the centre.
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF sourceRect((source.width() - shown.width()) / 2,
        (source.height() - shown.height()) / 2,
        shown.width(),
        shown.height());
    painter->drawImage(box, m_image, sourceRect);
}
