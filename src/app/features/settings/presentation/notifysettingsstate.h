#pragma once

#include "notificationcontroller.h"
#include "pagestate.h"
#include "settingspagestate.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The notification cards of the settings screen: the mode, the push token and the local
/// options, read from the preferences and written back one change at a time, each change handed
/// to the shell's notification controller to apply. Results after the screen went change nothing.
class NotifySettingsState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsPageState *settings READ settings WRITE setSettings NOTIFY settingsChanged REQUIRED FINAL)
    Q_PROPERTY(bool notifyLoading READ notifyLoading NOTIFY valuesChanged FINAL)
    Q_PROPERTY(Mode mode READ mode NOTIFY valuesChanged FINAL)
    /// "" while no token is known.
    Q_PROPERTY(QString token READ token NOTIFY valuesChanged FINAL)
    Q_PROPERTY(bool enabled READ enabled NOTIFY valuesChanged FINAL)
    Q_PROPERTY(bool events READ events NOTIFY valuesChanged FINAL)
    Q_PROPERTY(bool alerts READ alerts NOTIFY valuesChanged FINAL)
    Q_PROPERTY(bool detections READ detections NOTIFY valuesChanged FINAL)
    Q_PROPERTY(int intervalSec READ intervalSec NOTIFY valuesChanged FINAL)
    /// Push mode is saved but push cannot run here: the poller stands in.
    Q_PROPERTY(bool pushUnavailable READ pushUnavailable NOTIFY runtimeChanged FINAL)
    Q_PROPERTY(QList<int> intervalChoices READ intervalChoices CONSTANT FINAL)

public:
    enum class Mode { Local, Fcm };
    Q_ENUM(Mode)

    explicit NotifySettingsState(QObject *parent = nullptr);
    ~NotifySettingsState() override;

    SettingsPageState *settings() const { return m_settings; }
    void setSettings(SettingsPageState *settings);

    bool notifyLoading() const { return m_loading; }
    Mode mode() const { return m_mode; }
    QString token() const { return m_token.value_or(QString()); }
    bool enabled() const { return m_values.enabled; }
    bool events() const { return m_values.events; }
    bool alerts() const { return m_values.alerts; }
    bool detections() const { return m_values.detections; }
    int intervalSec() const { return m_values.intervalSec; }
    bool pushUnavailable() const;
    static QList<int> intervalChoices() { return { 10, 15, 20, 30, 45, 60, 90, 120 }; }

    /// Reads the values again (also by pull-to-refresh).
    Q_INVOKABLE void load();
    /// Stores the mode (and the local switch with it) and applies it.
    Q_INVOKABLE void saveMode(NotifySettingsState::Mode mode);
    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setEvents(bool on);
    Q_INVOKABLE void setAlerts(bool on);
    Q_INVOKABLE void setDetections(bool on);
    Q_INVOKABLE void setIntervalSec(int seconds);
    Q_INVOKABLE void requestPermission();
    Q_INVOKABLE void sendTest();
    Q_INVOKABLE void copyToken();
    Q_INVOKABLE void refreshToken();
    /// "Sync Token to Frigate": push mode only; fetches a token first when none is known.
    Q_INVOKABLE void syncToken();
    Q_INVOKABLE void resetFirebase();

Q_SIGNALS:
    void settingsChanged();
    void valuesChanged();
    void runtimeChanged();
    /// A message that reports a failure, for the page's snack bar.
    void failure(const QString &text);

protected:
    void pageReady() override;

private:
    struct Change {
        std::optional<bool> enabled, events, alerts, detections;
        std::optional<int> intervalSec;
        template<typename T, typename V>
        static Change of(std::optional<T> Change::*field, V value)
        {
            Change change;
            change.*field = value;
            return change;
        }
    };
    QCoro::Task<> runLoad();
    QCoro::Task<> runSaveMode(Mode mode);
    QCoro::Task<> runSaveLocal(Change change);
    QCoro::Task<> runEnable(bool on);
    QCoro::Task<> runPermission();
    QCoro::Task<> runTest();
    QCoro::Task<> runRefresh();
    QCoro::Task<> runSync(bool silent);
    QCoro::Task<> runSyncAction();
    QCoro::Task<> runReset();
    QCoro::Task<NotificationController::Outcome> apply();
    NotificationController *runtime() const;
    void watchRuntime();
    void setToken(const std::optional<QString> &token);

    QPointer<SettingsPageState> m_settings;
    QPointer<NotificationController> m_watched;
    bool m_loading = true;
    Mode m_mode = Mode::Local;
    std::optional<QString> m_token;
    NotifyPrefValues m_values;
};
