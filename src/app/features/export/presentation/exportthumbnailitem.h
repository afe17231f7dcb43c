#pragma once

#include "appservices.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

/// One export's thumbnail in a row: the memory cache first (so a known picture shows in the
/// first frame), else one shared load; drawn to cover its box with rounded corners.
class ExportThumbnailItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged FINAL)
    /// The export record as compact JSON.
    Q_PROPERTY(QString recordJson READ recordJson WRITE setRecordJson NOTIFY recordChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)

public:
    enum Status { NoThumbnail, Loading, Ready, Unsupported };
    Q_ENUM(Status)

    explicit ExportThumbnailItem(QQuickItem *parent = nullptr);
    ~ExportThumbnailItem() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    QString recordJson() const { return m_recordJson; }
    void setRecordJson(const QString &json);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Status status() const { return m_status; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void servicesChanged();
    void recordChanged();
    void radiusChanged();
    void statusChanged();

private:
    void look();
    void show(const QByteArray &bytes);
    void setStatus(Status status);

    QPointer<AppServices> m_services;
    QMetaObject::Connection m_stored;
    QString m_recordJson;
    QString m_id;
    qreal m_radius = 0;
    Status m_status = NoThumbnail;
    QImage m_image;
    bool m_requested = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
