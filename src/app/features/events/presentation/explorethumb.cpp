#include "explorethumb.h"

#include "eventsstate.h"
#include "frigateapiclient.h"
#include "thumbcache.h"

#include <QCoroFuture>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace
{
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

ExploreThumb::ExploreThumb(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

ExploreThumb::~ExploreThumb()
{
    *m_alive = false;
}

void ExploreThumb::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    if (isComponentComplete())
        start();
}

void ExploreThumb::setCandidates(const QStringList &candidates)
{
    if (m_candidates == candidates)
        return;
    m_candidates = candidates;
    m_index = 0;
    Q_EMIT candidatesChanged();
    if (isComponentComplete())
        start();
}

void ExploreThumb::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    start();
}

void ExploreThumb::setStatus(Status status)
{
    m_status = status;
    Q_EMIT statusChanged();
    update();
}

void ExploreThumb::start()
{
    const quint64 generation = ++m_generation;
    if (m_candidates.isEmpty() || !m_services) {
        m_image = {};
        setStatus(NoCandidates);
        return;
    }
    setStatus(Loading);
    fetch(generation, m_candidates.at(m_index));
}

QCoro::Task<> ExploreThumb::fetch(quint64 generation, QString url)
{
    const auto client = m_services->apiClient();
    if (!client) {
        failed(generation, false);
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const auto picture =
        co_await EventsState::of(m_services)->covers().getOrDownload(client, client->getAuthHeadersFor(url), url);
    if (!*alive || generation != m_generation)
        co_return;
    if (!picture) {
        failed(generation, false);
        co_return;
    }
    // Read and decoded off the UI thread: a page of cached covers must not hold up a frame.
    const ThumbCache::Picture &found = *picture;
    // Held in a named future: the awaiter keeps a reference to it.
    QFuture<QImage> decoding = QtConcurrent::run([found] {
        const QByteArray bytes = found.read();
        QImage decoded;
        if (complete(bytes))
            decoded.loadFromData(bytes);
        return decoded;
    });
    QImage image = co_await decoding;
    if (!*alive || generation != m_generation)
        co_return;
    if (image.isNull()) {
        // A broken file is fetched anew next time.
        if (!found.file.isEmpty())
            QFile::remove(found.file);
        failed(generation, true);
        co_return;
    }
    m_image = std::move(image);
    setStatus(Shown);
}

void ExploreThumb::failed(quint64 generation, bool decoding)
{
    const bool last = m_index >= m_candidates.size() - 1;
    if (last) {
        m_image = {};
        setStatus(decoding ? Undecodable : Broken);
        return;
    }
    // The next candidate after this frame, if the tile is still there and shows the same event.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation)
            return;
        ++m_index;
        start();
    });
}

void ExploreThumb::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QSizeF box = size();
    QSizeF drawn = m_image.size();
    if (drawn.width() > box.width() || drawn.height() > box.height())
        drawn.scale(box, Qt::KeepAspectRatio);
    const QRectF target((box.width() - drawn.width()) / 2,
        (box.height() - drawn.height()) / 2,
        drawn.width(),
        drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
