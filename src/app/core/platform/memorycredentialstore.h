#pragma once

#include "credentialstore.h"

#include <QHash>

#include <chrono>

/// A credential store that lives in memory: for tests, which must never reach a user's keyring.
/// It can be switched to fail like an unavailable store.
class MemoryCredentialStore : public CredentialStore
{
public:
    QCoro::Task<ApiResult<std::optional<QString>>> read(QString key) override;
    QCoro::Task<ApiStatus> write(QString key, QString value) override;
    QCoro::Task<ApiStatus> remove(QString key) override;

    /// While set, every operation fails with this text; an empty text makes the store work again.
    void setFailure(const QString &message) { m_failure = message; }
    /// Every operation first waits this long, like a slow keyring.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
    QString m_failure;
    std::chrono::milliseconds m_delay { 0 };
};
