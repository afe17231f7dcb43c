#pragma once

#include "cameradeviceentity.h"
#include "pagestate.h"
#include "ptzinfo.h"
#include "ptzsettings.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PtzPublisher;

/// Backs the camera player's PTZ tab: loads the camera's PTZ information (again on refresh) and
/// publishes the panel's commands on the camera's PTZ topic through one lazily connected MQTT
/// publisher, in issue order. A failed command is reported through sendFailed() with its message.
/// A panel inside the player's page: its information request ends with the tab.
class PtzTabState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CameraDeviceEntity camera READ camera WRITE setCamera NOTIFY cameraChanged FINAL)
    Q_PROPERTY(bool infoPresent READ infoPresent NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasPT READ hasPT NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasZ READ hasZ NOTIFY infoChanged FINAL)
    Q_PROPERTY(QStringList presets READ presets NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged FINAL)

public:
    explicit PtzTabState(QObject *parent = nullptr);
    ~PtzTabState() override;

    CameraDeviceEntity camera() const { return m_camera; }
    void setCamera(const CameraDeviceEntity &camera);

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
    void cameraChanged();
    void infoChanged();
    void sendingChanged();
    /// "PTZ send failed: " and the failure, in the user's language.
    void sendFailed(const QString &message);
    /// The tab is going away: a panel stops a running move through it now.
    void closing();

private:
    QCoro::Task<> load(LoadTicket ticket);
    MqttSettings readSettings() const;
    QString hostRoot() const;

    CameraDeviceEntity m_camera;
    bool m_hasCamera = false;
    bool m_sending = false;
    std::optional<PtzInfo> m_info;
    PtzPublisher *m_publisher = nullptr; // outlives the tab until its last command is out
};
