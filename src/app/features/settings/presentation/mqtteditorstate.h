#pragma once

#include "frigateserverconfig.h"
#include "settingseditorstate.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The MQTT editor sheet of the settings screen: broker host (empty follows the server), port,
/// user name, password and topic prefix, copied anew at each opening. Test connects once through
/// PtzMqttClient; Save stores the record with only its MQTT values changed, closes the sheet and a
/// moment later applies the notification runtime again. UI thread only.
class MqttEditorState : public SettingsEditorState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY formChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kTestLimit { 8000 };
    static constexpr std::chrono::milliseconds kStoreLimit { 5000 };
    static constexpr std::chrono::milliseconds kSaveLimit { 8000 };
    static constexpr std::chrono::milliseconds kRuntimeDelay { 250 };
    static constexpr std::chrono::milliseconds kRuntimeLimit { 8000 };
    /// The start of every test connection's client id; a random part follows, so two tests (or two
    /// computers) never push each other off the broker.
    static const QString kClientIdPrefix;

    explicit MqttEditorState(QObject *parent = nullptr);
    ~MqttEditorState() override;

    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &text);

    Q_INVOKABLE void test();
    Q_INVOKABLE void save();
    Q_INVOKABLE void closed(bool accepted);

    /// The record Save stores: the stored one with the sheet's MQTT values; nothing when the port is
    /// outside 1..65535.
    std::optional<FrigateServerConfig> buildConfig() const;

Q_SIGNALS:
    /// The background runtime restart after a save has ended.
    void runtimeRestarted();

private:
    void loadFields(const HostInput::Fields &fields) override;
    QCoro::Task<> runTest();
    QCoro::Task<> runSave(FrigateServerConfig config);
    QCoro::Task<> runRuntimeRestart();

    QString m_prefix;
};
