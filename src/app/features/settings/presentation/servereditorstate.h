#pragma once

#include "frigateserverconfig.h"
#include "hostinput.h"
#include "settingseditorstate.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

/// The server editor sheet of the settings screen: copies of the connection fields made anew at
/// each opening, the suggested port, Test and Import on a client of their own (never the shared
/// session), and Save. Nothing is stored until the sheet closes after a successful Save or Import;
/// then the record is stored, the server's providers are rebuilt, the notifications restart and
/// the banner reloads. Results that arrive after the sheet closed are dropped. UI thread only.
class ServerEditorState : public SettingsEditorState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sslEnabled READ sslEnabled WRITE setSslEnabled NOTIFY formChanged FINAL)
    Q_PROPERTY(bool domainMode READ domainMode WRITE setDomainMode NOTIFY formChanged FINAL)
    Q_PROPERTY(bool preferHttps READ preferHttps WRITE setPreferHttps NOTIFY formChanged FINAL)
    /// A login with SSL on goes over https whatever the switch says.
    Q_PROPERTY(bool preferHttpsForced READ preferHttpsForced NOTIFY formChanged FINAL)
    Q_PROPERTY(bool allowBadCert READ allowBadCert WRITE setAllowBadCert NOTIFY formChanged FINAL)
    Q_PROPERTY(bool enableAuth READ enableAuth WRITE setEnableAuth NOTIFY formChanged FINAL)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY formChanged FINAL)
    /// The base address the inputs give; "" while the host is empty.
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY formChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kStepLimit { 8000 };
    static constexpr std::chrono::milliseconds kRuntimeLimit { 8000 };

    explicit ServerEditorState(QObject *parent = nullptr);
    ~ServerEditorState() override;

    bool sslEnabled() const { return m_ssl; }
    void setSslEnabled(bool on);
    bool domainMode() const { return m_mode == HostInput::Mode::Domain; }
    void setDomainMode(bool on);
    bool preferHttps() const { return m_preferHttps; }
    void setPreferHttps(bool on);
    bool preferHttpsForced() const;
    bool allowBadCert() const { return m_allowBadCert; }
    void setAllowBadCert(bool on);
    bool enableAuth() const { return m_enableAuth; }
    void setEnableAuth(bool on);
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool on);
    QString previewUrl() const;

    Q_INVOKABLE void test();
    Q_INVOKABLE void importServer();
    Q_INVOKABLE void save();
    /// The sheet has closed; `accepted` when it closed after a successful Save or Import. Runs the
    /// follow-up and then releases the opening.
    Q_INVOKABLE void closed(bool accepted);

    /// The configuration the inputs describe; nothing when the host is empty.
    std::optional<FrigateServerConfig> buildConfig() const;
    /// Why the inputs describe no server that could be reached ("" when they do): no host, a
    /// port field out of range, or a host and port the address rules cannot make an address of.
    QString refusal() const;

Q_SIGNALS:
    /// The follow-up has run (stored or failed).
    void followUpFinished();

private:
    void loadFields(const HostInput::Fields &fields) override;
    void hostEdited() override { syncSuggestedPort(false); }
    void syncSuggestedPort(bool force);
    void change();
    QCoro::Task<> runCheck(bool thenSave);
    QCoro::Task<> runFollowUp(FrigateServerConfig config);

    bool m_ssl = false;
    HostInput::Mode m_mode = HostInput::Mode::Ip;
    bool m_preferHttps = false;
    bool m_allowBadCert = false;
    bool m_enableAuth = false;
    bool m_obscurePassword = true;
    std::optional<FrigateServerConfig> m_pending;
};

/// Applies the notification runtime again after a connection change: the poller that the
/// invalidation rebuilt starts unless push runs. Waits at most `limit`; never fails.
QCoro::Task<> restartNotificationRuntime(QPointer<AppServices> services, std::chrono::milliseconds limit);
