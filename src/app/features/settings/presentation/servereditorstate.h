#pragma once

#include "frigateserverconfig.h"
#include "hostinput.h"
#include "pagestate.h"
#include "settingspagestate.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The server editor sheet of the settings screen: copies of the connection fields made anew at
/// each opening, the suggested port, Test and Import on a client of their own (never the shared
/// session), and Save. Nothing is stored until the sheet closes after a successful Save or Import;
/// then the record is stored, the server's providers are rebuilt, the notifications restart and
/// the banner reloads. Results that arrive after the sheet closed are dropped. UI thread only.
class ServerEditorState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsPageState *settings READ settings WRITE setSettings NOTIFY settingsChanged REQUIRED FINAL)
    Q_PROPERTY(bool sslEnabled READ sslEnabled WRITE setSslEnabled NOTIFY formChanged FINAL)
    Q_PROPERTY(bool domainMode READ domainMode WRITE setDomainMode NOTIFY formChanged FINAL)
    Q_PROPERTY(bool preferHttps READ preferHttps WRITE setPreferHttps NOTIFY formChanged FINAL)
    /// A login with SSL on goes over https whatever the switch says.
    Q_PROPERTY(bool preferHttpsForced READ preferHttpsForced NOTIFY formChanged FINAL)
    Q_PROPERTY(bool allowBadCert READ allowBadCert WRITE setAllowBadCert NOTIFY formChanged FINAL)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY formChanged FINAL)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY formChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged FINAL)
    Q_PROPERTY(bool enableAuth READ enableAuth WRITE setEnableAuth NOTIFY formChanged FINAL)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY formChanged FINAL)
    /// The base address the inputs give; "" while the host is empty.
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY formChanged FINAL)
    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    /// The inline result; "" while none is shown.
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kStepLimit { 8000 };
    static constexpr std::chrono::milliseconds kRuntimeLimit { 8000 };
    static constexpr std::chrono::milliseconds kResultLife { 3000 };

    explicit ServerEditorState(QObject *parent = nullptr);
    ~ServerEditorState() override;

    SettingsPageState *settings() const { return m_settings; }
    void setSettings(SettingsPageState *settings);

    bool sslEnabled() const { return m_ssl; }
    void setSslEnabled(bool on);
    bool domainMode() const { return m_mode == HostInput::Mode::Domain; }
    void setDomainMode(bool on);
    bool preferHttps() const { return m_preferHttps; }
    void setPreferHttps(bool on);
    bool preferHttpsForced() const;
    bool allowBadCert() const { return m_allowBadCert; }
    void setAllowBadCert(bool on);
    QString host() const { return m_host; }
    void setHost(const QString &text);
    QString port() const { return m_port; }
    void setPort(const QString &text);
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool enableAuth() const { return m_enableAuth; }
    void setEnableAuth(bool on);
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool on);
    QString previewUrl() const;
    bool testing() const { return m_testing; }
    bool saving() const { return m_saving; }
    bool busy() const { return m_testing || m_saving; }
    QString resultText() const { return m_resultText; }

    /// A new opening: the copies start from the settings screen's fields.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void test();
    Q_INVOKABLE void importServer();
    Q_INVOKABLE void save();
    /// The sheet has closed; `accepted` when it closed after a successful Save or Import. Runs the
    /// follow-up and then releases the opening.
    Q_INVOKABLE void closed(bool accepted);

    /// The configuration the inputs describe; nothing when the host is empty.
    std::optional<FrigateServerConfig> buildConfig() const;

Q_SIGNALS:
    void settingsChanged();
    void formChanged();
    void busyChanged();
    void resultTextChanged();
    /// Save or Import succeeded: the sheet closes with true.
    void closeRequested();
    /// The follow-up has run (stored or failed).
    void followUpFinished();

private:
    QString t(const char *key) const { return textFor(QStringLiteral("settingsEditor.") + QLatin1String(key)); }
    bool open() const { return !m_disposed; }
    void syncSuggestedPort(bool force);
    void showResult(const QString &text);
    void setFlags(bool testing, bool saving);
    void change();
    QCoro::Task<> runCheck(bool thenSave);
    QCoro::Task<> runFollowUp(FrigateServerConfig config);

    QPointer<SettingsPageState> m_settings;
    quint64 m_opening = 0;
    bool m_disposed = true;
    bool m_ssl = false;
    HostInput::Mode m_mode = HostInput::Mode::Ip;
    bool m_preferHttps = false;
    bool m_allowBadCert = false;
    QString m_host;
    QString m_port;
    QString m_username;
    QString m_password;
    bool m_enableAuth = false;
    bool m_obscurePassword = true;
    bool m_testing = false;
    bool m_saving = false;
    bool m_saved = false;
    std::optional<FrigateServerConfig> m_pending;
    QString m_resultText;
    QTimer m_resultTimer;
};

/// Applies the notification runtime again after a connection change: the poller that the
/// invalidation rebuilt starts unless push runs. Waits at most `limit`; never fails.
QCoro::Task<> restartNotificationRuntime(QPointer<AppServices> services, std::chrono::milliseconds limit);
