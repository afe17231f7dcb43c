#pragma once

#include "appservices.h"
#include "cameradeviceentity.h"
#include "providersubscription.h"
#include "requestscope.h"

#include <QJsonObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// Backs BirdseyeLocalGridPlayer: reads the server configuration once per API client, follows the
/// camera list of the services' cameras provider, chooses the cameras that take part in Birdseye in
/// their Birdseye order, and gives each cell its still-image URL.
class BirdseyeLocalGridPlayerState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED FINAL)
    Q_PROPERTY(bool thumbnail READ thumbnail WRITE setThumbnail NOTIFY thumbnailChanged FINAL)
    Q_PROPERTY(bool configLoaded READ configLoaded NOTIFY cellsChanged FINAL)
    Q_PROPERTY(View view READ view NOTIFY cellsChanged FINAL)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY cellsChanged FINAL)
    /// One map per cell: id, url, cacheKey, identity, interval.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged FINAL)
    Q_PROPERTY(int cellInterval READ cellInterval NOTIFY thumbnailChanged FINAL)

public:
    enum View { Loading, Failed, Grid };
    Q_ENUM(View)

    explicit BirdseyeLocalGridPlayerState(QObject *parent = nullptr);
    ~BirdseyeLocalGridPlayerState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    bool thumbnail() const { return m_thumbnail; }
    void setThumbnail(bool thumbnail);

    bool configLoaded() const { return m_config.has_value(); }
    View view() const;
    QString errorDetail() const;
    QVariantList cells() const;
    int cellInterval() const { return m_thumbnail ? 2000 : 900; }

    /// The cameras shown, in their order: taking part, sorted by Birdseye order, then list position.
    static QList<CameraDeviceEntity>
    visibleCameras(const QList<CameraDeviceEntity> &cameras, const QJsonObject &config, bool thumbnail);
    static bool takesPart(const QJsonObject &cameraConfig);
    static std::optional<int> birdseyeOrder(const QJsonObject &cameraConfig);
    /// Columns for `count` cells in an area `width` wide (a negative width is unbounded).
    Q_INVOKABLE static int columnCount(int count, qreal width);
    Q_INVOKABLE static int rowCount(int count, int columns);
    Q_INVOKABLE static qreal cellAspectRatio(qreal width, qreal height, int columns, int rows);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void servicesChanged();
    void thumbnailChanged();
    void cellsChanged();

private:
    void clientChanged();
    void loadConfig();
    void readCameras();
    QString cellUrl(const CameraDeviceEntity &camera) const;

    QPointer<AppServices> m_services;
    bool m_thumbnail = false;
    bool m_complete = false;
    QList<CameraDeviceEntity> m_cameras;
    bool m_camerasLoading = true;
    QString m_camerasError;
    std::optional<QJsonObject> m_config;
    ProviderSubscription m_camerasHold;
    std::unique_ptr<RequestScope> m_scope = std::make_unique<RequestScope>();
};
