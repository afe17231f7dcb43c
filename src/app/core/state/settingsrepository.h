#pragma once

#include "apierror.h"
#include "credentialstore.h"
#include "frigateserverconfig.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QSettings;

/// Stores the one server configuration: its JSON text, without passwords, in the preferences
/// store, and the two passwords in the credential store. Holds no state: every operation opens
/// the preferences store. Held by shared_ptr; a running operation keeps its repository alive.
class SettingsRepository : public std::enable_shared_from_this<SettingsRepository>
{
public:
    static const QString kServerConfigKey;
    static const QString kPasswordEntry;
    static const QString kMqttPasswordEntry;

    /// An empty `settingsFile` means the application's own preferences.
    explicit SettingsRepository(std::shared_ptr<CredentialStore> credentials, QString settingsFile = {});

    /// Fails with "No server configured" when nothing (or only blanks) is stored, and with the
    /// record's or the credential store's failure otherwise. Moves passwords still found in the
    /// stored text into the credential store.
    QCoro::Task<ApiResult<FrigateServerConfig>> loadServer();
    /// Writes the passwords first, so a credential store that fails leaves the preferences untouched.
    QCoro::Task<ApiStatus> saveServer(FrigateServerConfig config);
    /// The stored text is present and not blank; the credential store is not consulted.
    bool hasSavedServer() const;
    QCoro::Task<ApiStatus> deleteServer();
    /// No keyring is available and a password lives only in this run's memory.
    bool passwordsForThisRunOnly() const { return m_credentials->holdsSecretsForThisRunOnly(); }

private:
    std::unique_ptr<QSettings> openSettings() const;
    QString storedText() const;
    ApiStatus writeText(const QString &text) const;
    QCoro::Task<ApiStatus> writeSecret(QString entry, std::optional<QString> value);

    std::shared_ptr<CredentialStore> m_credentials;
    QString m_settingsFile;
};
