#pragma once

#include "apierror.h"

#include <QCoroTask>
#include <QString>

#include <optional>

/// The platform's credential store, where the application keeps its passwords (never in the
/// preferences store). Operations are asynchronous and report failures as values. UI thread only.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    /// The entry's text, or nothing when there is no entry. A store that cannot tell (unavailable,
    /// locked) fails instead of answering "no entry".
    virtual QCoro::Task<ApiResult<std::optional<QString>>> read(QString key) = 0;
    virtual QCoro::Task<ApiStatus> write(QString key, QString value) = 0;
    /// Removing an entry that does not exist succeeds.
    virtual QCoro::Task<ApiStatus> remove(QString key) = 0;
    /// True while a secret lives only in this run's memory because no keyring is available.
    virtual bool holdsSecretsForThisRunOnly() const { return false; }
};
