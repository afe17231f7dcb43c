#pragma once

#include "credentialstore.h"

#include <QHash>

/// The credential store of the desktop through QtKeychain: the Secret Service on Linux, the
/// Keychain on macOS. Never falls back to storing secrets in a plain file: without a keyring a
/// secret is kept in memory for this run only.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service);

    QCoro::Task<ApiResult<std::optional<QString>>> read(QString key) override;
    QCoro::Task<ApiStatus> write(QString key, QString value) override;
    QCoro::Task<ApiStatus> remove(QString key) override;
    bool holdsSecretsForThisRunOnly() const override { return !m_thisRunOnly.isEmpty(); }

private:
    QString m_service;
    QHash<QString, QString> m_thisRunOnly;
};
