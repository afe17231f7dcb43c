#pragma once

#include "frigateserverconfig.h"
#include "pagestate.h"
#include "settingspagestate.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The MQTT editor sheet of the settings screen: broker host (empty follows the server), port,
/// user name, password and topic prefix, copied anew at each opening. Test connects once through
/// PtzMqttClient; Save stores the record with only its MQTT values changed, closes the sheet and a
/// moment later applies the notification runtime again. UI thread only.
class MqttEditorState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsPageState *settings READ settings WRITE setSettings NOTIFY settingsChanged REQUIRED FINAL)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY formChanged FINAL)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY formChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged FINAL)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY formChanged FINAL)
    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kTestLimit { 8000 };
    static constexpr std::chrono::milliseconds kStoreLimit { 5000 };
    static constexpr std::chrono::milliseconds kSaveLimit { 8000 };
    static constexpr std::chrono::milliseconds kResultLife { 3000 };
    static constexpr std::chrono::milliseconds kRuntimeDelay { 250 };
    static constexpr std::chrono::milliseconds kRuntimeLimit { 8000 };
    /// The start of every test connection's client id; a random part follows, so two tests (or two
    /// computers) never push each other off the broker.
    static const QString kClientIdPrefix;

    explicit MqttEditorState(QObject *parent = nullptr);
    ~MqttEditorState() override;

    SettingsPageState *settings() const { return m_settings; }
    void setSettings(SettingsPageState *settings);

    QString host() const { return m_host; }
    void setHost(const QString &text);
    QString port() const { return m_port; }
    void setPort(const QString &text);
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &text);
    bool testing() const { return m_testing; }
    bool saving() const { return m_saving; }
    bool busy() const { return m_testing || m_saving; }
    QString resultText() const { return m_resultText; }

    Q_INVOKABLE void begin();
    Q_INVOKABLE void test();
    Q_INVOKABLE void save();
    Q_INVOKABLE void closed(bool accepted);

    /// The record Save stores: the stored one with the sheet's MQTT values; nothing when the port is
    /// outside 1..65535.
    std::optional<FrigateServerConfig> buildConfig() const;

Q_SIGNALS:
    void settingsChanged();
    void formChanged();
    void busyChanged();
    void resultTextChanged();
    void closeRequested();
    /// The background runtime restart after a save has ended.
    void runtimeRestarted();

private:
    QString t(const char *key) const { return textFor(QStringLiteral("settingsEditor.") + QLatin1String(key)); }
    bool open() const { return !m_disposed; }
    void showResult(const QString &text);
    void setFlags(bool testing, bool saving);
    QCoro::Task<> runTest();
    QCoro::Task<> runSave(FrigateServerConfig config);
    QCoro::Task<> runRuntimeRestart();

    QPointer<SettingsPageState> m_settings;
    quint64 m_opening = 0;
    bool m_disposed = true;
    QString m_host;
    QString m_port;
    QString m_username;
    QString m_password;
    QString m_prefix;
    bool m_testing = false;
    bool m_saving = false;
    bool m_saved = false;
    QString m_resultText;
    QTimer m_resultTimer;
};
