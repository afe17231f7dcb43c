#pragma once

#include "frigateserverconfig.h"
#include "hostinput.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class ServerConfigNotifier;

/// What the settings screen edits and shows: the connection fields read from the stored
/// configuration (and read again when it changes elsewhere), the server banner, the language
/// choice and the restart block. Rows of later screens read and change it through this one object.
class SettingsPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY configChanged FINAL)
    Q_PROPERTY(QString configError READ configError NOTIFY configChanged FINAL)
    Q_PROPERTY(bool sslEnabled READ sslEnabled NOTIFY fieldsChanged FINAL)
    /// The base address of the fields; "" while no host is entered.
    Q_PROPERTY(QString displayAddress READ displayAddress NOTIFY fieldsChanged FINAL)
    /// "" when the MQTT host follows the server.
    Q_PROPERTY(QString mqttHost READ mqttHost NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(int mqttPort READ mqttPort NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(QString mqttPrefix READ mqttPrefix NOTIFY fieldsChanged FINAL)
    Q_PROPERTY(bool bannerLoading READ bannerLoading NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString serverVersion READ serverVersion NOTIFY bannerChanged FINAL)
    /// "" while no uptime is known.
    Q_PROPERTY(QString uptimeText READ uptimeText NOTIFY bannerChanged FINAL)
    Q_PROPERTY(QString bannerError READ bannerError NOTIFY bannerChanged FINAL)
    Q_PROPERTY(bool classificationSupported READ classificationSupported NOTIFY bannerChanged FINAL)
    Q_PROPERTY(bool restartBlocking READ restartBlocking NOTIFY restartBlockingChanged FINAL)

public:
    enum class Status { Loading, Ready, Failed };
    Q_ENUM(Status)
    enum class Lang { System, ZhHans, ZhHant, En };
    Q_ENUM(Lang)

    explicit SettingsPageState(QObject *parent = nullptr);
    ~SettingsPageState() override;

    Status status() const { return m_status; }
    QString configError() const { return m_configError; }
    bool sslEnabled() const { return m_fields.address.ssl; }
    QString displayAddress() const;
    QString mqttHost() const { return m_fields.mqttHost.trimmed(); }
    int mqttPort() const;
    QString mqttPrefix() const;
    bool bannerLoading() const { return m_bannerLoading; }
    QString serverVersion() const { return m_serverVersion.value_or(QString()); }
    QString uptimeText() const;
    QString bannerError() const { return m_bannerError; }
    bool classificationSupported() const;
    bool restartBlocking() const { return m_restartBlocking; }
    /// Set by the restart's countdown (SettingsActions): while it runs nothing on the screen reacts.
    void setRestartBlocking(bool blocking);

    const HostInput::Fields &fields() const { return m_fields; }
    /// The configuration the fields describe now, for the clients of the banner and the pages.
    FrigateServerConfig currentConfig() const;

    /// Reads the server's version and uptime with a client of its own, on the page's requests;
    /// only the newest of overlapping loads applies. A silent load keeps the banner as it is until
    /// its answer.
    Q_INVOKABLE void loadBanner(bool silent);
    /// Pull-to-refresh: true when a refresh started (none while a restart blocks the screen).
    Q_INVOKABLE bool refresh();
    /// Whether a screen of this name ships with the application.
    Q_INVOKABLE static bool pageExists(const QString &name);
    Q_INVOKABLE static SettingsPageState::Lang langFromCode(const QString &code);
    Q_INVOKABLE static QString localeNameOf(SettingsPageState::Lang lang);
    Q_INVOKABLE static QString formatBytes(qint64 bytes);

Q_SIGNALS:
    void configChanged();
    void fieldsChanged();
    void bannerChanged();
    void restartBlockingChanged();
    void refreshFinished();

protected:
    void pageReady() override;

private:
    void readConfig();
    QCoro::Task<> runBanner(bool silent);
    QCoro::Task<> runRefresh();

    std::shared_ptr<ServerConfigNotifier> m_notifier;
    Status m_status = Status::Loading;
    QString m_configError;
    std::optional<FrigateServerConfig> m_stored;
    HostInput::Fields m_fields;
    bool m_bannerLoading = true;
    bool m_bannerStarted = false;
    std::optional<QString> m_serverVersion;
    std::optional<qint64> m_serverUptimeSec;
    QString m_bannerError;
    bool m_restartBlocking = false;
};
