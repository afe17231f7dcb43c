/*
 * Draws an export's picture in a list row, cropped to fill a box with rounded corners. A new
 * record, new services or a picture arriving in the shared cache all lead to look(), which shows
 * cached bytes or asks for them once. show() decodes the bytes and sets the status, and paint()
 * draws whatever image is held. m_requested prevents repeated requests, and m_alive tells a late
 * answer whether the item still exists.
 */
#include "exportthumbnailitem.h"

#include "exportcaches.h"
#include "exportrecords.h"
#include "exportstate.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

ExportThumbnailItem::ExportThumbnailItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// A waiting load holds its own reference to this flag, so it can still read it after the item is
// gone.
ExportThumbnailItem::~ExportThumbnailItem()
{
    *m_alive = false;
}

void ExportThumbnailItem::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    disconnect(m_stored);
    // A picture another load brought in (the page's look-ahead, a later refresh) reaches this row.
    if (services) {
        m_stored =
            connect(ExportState::of(services)->thumbs(), &ExportThumbCache::stored, this, [this](const QString &key) {
                // Cache keys are compared with the trimmed id, and the empty check keeps a row
                // without an id from matching.
                if (m_status != Ready && !key.isEmpty() && key == m_id.trimmed())
                    look();
            });
    }
    Q_EMIT servicesChanged();
    look();
}

void ExportThumbnailItem::setRecordJson(const QString &json)
{
    if (m_recordJson == json)
        return;
    m_recordJson = json;
    const QString id = ExportRecords::text(QJsonDocument::fromJson(json.toUtf8()).object(), QStringLiteral("id"));
    // Delegates are reused by position: another export starts its own look-up.
    if (id != m_id) {
        m_id = id;
        // Drops the old picture at once, so a reused row does not show it under the new export
        // while loading.
        m_image = QImage();
        setStatus(NoThumbnail);
    }
    // A record that changed (its thumbnail made since) is worth another look unless one is shown.
    if (m_status != Ready)
        m_requested = false;
    Q_EMIT recordChanged();
    look();
}

void ExportThumbnailItem::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void ExportThumbnailItem::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

// Tries memory before looking at m_requested, so a picture stored by another load is shown even
// while this item's own request is pending.
void ExportThumbnailItem::look()
{
    const QJsonObject record = QJsonDocument::fromJson(m_recordJson.toUtf8()).object();
    const QString key = ExportThumbCache::keyOf(record);
    if (key.isEmpty()) {
        m_image = QImage();
        setStatus(NoThumbnail);
        update();
        return;
    }
    // The status stays as it is; setServices() looks again once there are services.
    if (!m_services)
        return;
    ExportThumbCache *thumbs = ExportState::of(m_services)->thumbs();
    if (const auto bytes = thumbs->memGet(key)) {
        show(*bytes);
        return;
    }
    if (m_requested)
        return;
    m_requested = true;
    setStatus(Loading);
    [](ExportThumbnailItem *self, std::shared_ptr<bool> alive, QFuture<QByteArray> load, QString key) -> QCoro::Task<> {
        const QByteArray bytes = co_await load;
        // The flag must be tested first, since self may be dangling. The key test covers reuse: if
        // the row asked for "a" and now shows "b", the bytes of "a" are dropped.
        if (!*alive || ExportThumbCache::keyOf(QJsonDocument::fromJson(self->m_recordJson.toUtf8()).object()) != key)
            co_return;
        if (!bytes.isEmpty()) {
            // Only a row still loading falls back; one that got its picture through the stored
            // signal meanwhile keeps it.
            self->show(bytes);
        } else if (self->m_status == Loading) {
            // None yet (the export may still be running): the next change of the record looks again.
            self->m_requested = false;
            self->setStatus(NoThumbnail);
        }
    }(this, m_alive, thumbs->prewarm(m_services->apiClient(), record), key);
}

void ExportThumbnailItem::show(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    // Bytes that do not decode give Unsupported, a state distinct from having no picture.
    if (image.isNull()) {
        m_image = QImage();
        setStatus(Unsupported);
    } else {
        m_image = image;
        setStatus(Ready);
    }
    update();
}

void ExportThumbnailItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    // Cover the box: scale to fill and crop the overflow around the centre.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 400x200 image in a 100x100 box scales to 200x100, so the left edge is (100 - 200) / 2 =
    // -50 and the clip cuts 50 from either side.
    const QRectF target((box.width() - scaled.width()) / 2,
        (box.height() - scaled.height()) / 2,
        scaled.width(),
        scaled.height());
    painter->drawImage(target, m_image);
}
