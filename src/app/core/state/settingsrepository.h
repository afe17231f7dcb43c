#pragma once

#include "apierror.h"
#include "credentialstore.h"
#include "frigateserverconfig.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QSettings;

/// Stores the one server configuration: its JSON text, without passwords, in the preferences
/// store (a file only its owner may read), and the two passwords in the credential store. Every
/// operation opens the preferences store. Held by shared_ptr; a running operation keeps its
/// repository alive.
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
    /// stored text into the credential store; one the store refuses is dropped from the text all
    /// the same and kept for this run only.
    QCoro::Task<ApiResult<FrigateServerConfig>> loadServer();
    /// Writes the passwords first, so a credential store that fails leaves the preferences untouched.
    QCoro::Task<ApiStatus> saveServer(FrigateServerConfig config);
    /// The stored text is present and not blank; the credential store is not consulted.
    bool hasSavedServer() const;
    QCoro::Task<ApiStatus> deleteServer();
    /// A password lives only in this run's memory: no keyring is available, or it refused a
    /// password moved out of the stored text.
    bool passwordsForThisRunOnly() const { return m_droppedFromText || m_credentials->holdsSecretsForThisRunOnly(); }
    /// Makes a preferences file readable and writable by its owner alone (later writes keep that).
    static void restrictToOwner(const QString &fileName);
    /// Empty for the application's own preferences.
    QString settingsFile() const { return m_settingsFile; }

private:
    std::unique_ptr<QSettings> openSettings() const;
    QString storedText() const;
    ApiStatus writeText(const QString &text) const;
    QCoro::Task<ApiStatus> writeSecret(QString entry, std::optional<QString> value);

    std::shared_ptr<CredentialStore> m_credentials;
    QString m_settingsFile;
    bool m_droppedFromText = false;
};
