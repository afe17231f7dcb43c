#pragma once

#include "frigateserverconfig.h"
#include "hostinput.h"
#include "pagestate.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

/// Backs ServerSetupPage: the connection form (address in IP or domain mode, port, SSL,
/// certificate policy, credentials), the test, import and login actions, and the one automatic
/// login. A successful login saves the server, invalidates the connection state and asks for the
/// shell with `enterShell`. Everything runs on the UI thread.
class ServerSetupPageState : public PageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sslEnabled READ sslEnabled WRITE setSslEnabled NOTIFY formChanged FINAL)
    Q_PROPERTY(bool authEnabled READ authEnabled WRITE setAuthEnabled NOTIFY formChanged FINAL)
    Q_PROPERTY(bool preferHttps READ preferHttps WRITE setPreferHttps NOTIFY formChanged FINAL)
    /// SSL on with a login: https is used whatever Prefer HTTPS says.
    Q_PROPERTY(bool preferHttpsForced READ preferHttpsForced NOTIFY formChanged FINAL)
    Q_PROPERTY(bool allowBadCert READ allowBadCert WRITE setAllowBadCert NOTIFY formChanged FINAL)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY formChanged FINAL)
    Q_PROPERTY(bool domainMode READ domainMode WRITE setDomainMode NOTIFY formChanged FINAL)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY formChanged FINAL)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY formChanged FINAL)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged FINAL)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)

public:
    static constexpr std::chrono::milliseconds kLoginLimit { 8000 };
    static constexpr std::chrono::milliseconds kImportLimit { 10000 };

    explicit ServerSetupPageState(QObject *parent = nullptr);
    ~ServerSetupPageState() override;

    bool sslEnabled() const { return m_sslEnabled; }
    void setSslEnabled(bool on);
    bool authEnabled() const { return m_authEnabled; }
    void setAuthEnabled(bool on);
    bool preferHttps() const { return m_preferHttps; }
    void setPreferHttps(bool on);
    bool preferHttpsForced() const;
    bool allowBadCert() const { return m_allowBadCert; }
    void setAllowBadCert(bool on);
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool on);
    HostInput::Mode addressMode() const { return m_mode; }
    void setAddressMode(HostInput::Mode mode);
    bool domainMode() const { return m_mode == HostInput::Mode::Domain; }
    void setDomainMode(bool on) { setAddressMode(on ? HostInput::Mode::Domain : HostInput::Mode::Ip); }
    QString host() const { return m_host; }
    void setHost(const QString &text);
    QString port() const { return m_port; }
    void setPort(const QString &text);
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool busy() const { return m_busy; }

    /// The configuration the form describes, on top of the stored MQTT settings and media port.
    FrigateServerConfig buildConfig() const;

    Q_INVOKABLE void login() { loginAndEnter(false); }
    Q_INVOKABLE void testConnection() { runTest(); }
    Q_INVOKABLE void importCameras() { runImport(); }
    /// A server chosen in the discovery sheet: fills address, port, SSL and mode only.
    Q_INVOKABLE void applyFoundHost(const QString &host, int port, bool ssl);

Q_SIGNALS:
    void formChanged();
    void busyChanged();
    /// Replace the whole navigation stack with the home shell.
    void enterShell();

protected:
    /// Fills the form from the saved server and schedules the one automatic login.
    void pageReady() override;

private:
    QString t(const char *key) const { return textFor(QStringLiteral("setup.") + QString::fromLatin1(key)); }
    void prefill();
    void syncSuggestedPort();
    void maybeAutoAuthenticate();
    void setBusy(bool busy);
    QCoro::Task<> loginAndEnter(bool autoTriggered);
    QCoro::Task<> runTest();
    QCoro::Task<> runImport();

    bool m_sslEnabled = false;
    bool m_authEnabled = false;
    bool m_preferHttps = false;
    bool m_allowBadCert = false;
    bool m_obscurePassword = true;
    bool m_busy = false;
    bool m_autoAuthTried = false;
    HostInput::Mode m_mode = HostInput::Mode::Ip;
    QString m_host;
    QString m_port = QStringLiteral("5000");
    QString m_username;
    QString m_password;
};
