#pragma once

#include "applocalizations.h"
#include "appservices.h"
#include "cameradeviceentity.h"
#include "ptzinfo.h"
#include "ptzsettings.h"
#include "requestscope.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class PtzPublisher;

/// Backs the camera player's PTZ tab: loads the camera's PTZ information (again on refresh) and
/// publishes the panel's commands on the camera's PTZ topic through one lazily connected MQTT
/// publisher, in issue order. A failed command is reported through sendFailed() with its message.
class PtzTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(
        AppLocalizations *localizations READ localizations WRITE setLocalizations NOTIFY localizationsChanged FINAL)
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool infoPresent READ infoPresent NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasPT READ hasPT NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasZ READ hasZ NOTIFY infoChanged FINAL)
    Q_PROPERTY(QStringList presets READ presets NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged FINAL)

public:
    explicit PtzTabState(QObject *parent = nullptr);
    ~PtzTabState() override;

    AppServices *services() const { return m_services; }
    void setServices(AppServices *services);
    AppLocalizations *localizations() const { return m_localizations; }
    void setLocalizations(AppLocalizations *localizations);
    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);

    bool loading() const { return m_loading; }
    bool infoPresent() const { return m_info.has_value(); }
    bool hasPT() const { return m_info && m_info->hasPT(); }
    bool hasZ() const { return m_info && m_info->hasZ(); }
    QStringList presets() const { return m_info ? m_info->presets : QStringList(); }
    std::optional<PtzInfo> info() const { return m_info; }
    bool sending() const { return m_sending; }

    /// Loads the PTZ information again; the controls wait for it.
    Q_INVOKABLE void refresh();
    /// Publishes `command` on the current camera's topic (fixed now); returns at once.
    Q_INVOKABLE void send(const QString &command);

    /// The publisher's MQTT client id.
    QString clientId() const;

Q_SIGNALS:
    void servicesChanged();
    void localizationsChanged();
    void cameraChanged();
    void infoChanged();
    void sendingChanged();
    /// "PTZ send failed: " and the failure, in the user's language.
    void sendFailed(const QString &message);
    /// The tab is going away: a panel stops a running move through it now.
    void closing();

private:
    QCoro::Task<> load();
    MqttSettings readSettings() const;
    QString hostRoot() const;

    QPointer<AppServices> m_services;
    QPointer<AppLocalizations> m_localizations;
    CameraDeviceEntity m_camera;
    bool m_hasCamera = false;
    bool m_loading = true;
    bool m_sending = false;
    std::optional<PtzInfo> m_info;
    quint64 m_generation = 0;
    std::unique_ptr<RequestScope> m_scope = std::make_unique<RequestScope>();
    PtzPublisher *m_publisher = nullptr; // outlives the tab until its last command is out
};
