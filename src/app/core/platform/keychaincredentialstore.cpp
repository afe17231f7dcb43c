/*
 * Stores secrets in the desktop keyring through QtKeychain jobs, with a hash in memory taking over
 * when no keyring exists. Each operation builds a job with makeJob, awaits run and then sorts the
 * outcome by the job's error. On Unix other than macOS, two D-Bus probes refine that error:
 * keyringUnavailable tells a missing keyring from a failing one, and defaultCollectionLocked
 * decides whether "not found" can be believed. The hash is filled only by a write that found no
 * keyring, and a later write that reaches the keyring drops its copy.
 */
#include "keychaincredentialstore.h"

#include "log.h"

#include <QCoroDBus>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMetaObject>
#include <qt6keychain/keychain.h>

#include <memory>

namespace
{

// Deletion is deferred because a coroutine can resume from within the job's own `finished` signal.
// The job is then still on the call stack when its pointer goes out of scope, and a direct delete
// would pull it away under the emitting code.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename JobT>
using JobPtr = std::unique_ptr<JobT, DeleteLater>;

template<typename JobT>
JobPtr<JobT> makeJob(const QString &service, const QString &key)
{
    JobPtr<JobT> job(new JobT(service));
    // The coroutine owns the job: it is still read after `finished`.
    job->setAutoDelete(false);
    // With the fallback off, a job that finds no backend ends in an error instead of writing plain
    // text settings. That error is what leads read, write and remove to the in-memory path.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Started from the event loop, so `finished` cannot fire before the caller awaits it.
QCoro::Task<> run(QKeychain::Job *job)
{
    QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}

ApiError storeError(const QString &what, const QKeychain::Job &job)
{
    return ApiError { ApiError::Kind::Unknown, 0, what + QStringLiteral(": ") + job.errorString(), {} };
}

ApiError lockedError()
{
    return ApiError { ApiError::Kind::Unknown, 0, QStringLiteral("The system keyring is locked"), {} };
}

// A locked Secret Service collection answers a read with "entry not found" even when the entry
// exists, so "not found" is only believed once the default collection is known to be unlocked.
QCoro::Task<bool> defaultCollectionLocked()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString service = QStringLiteral("org.freedesktop.secrets");
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    auto alias = QDBusMessage::createMethodCall(service,
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusPendingReply<QDBusObjectPath> path = co_await bus.asyncCall(alias);
    // The Secret Service answers "/" for an alias that points to no collection. A failed call is
    // also treated as "not locked", so the caller then reports the entry as absent.
    if (path.isError() || path.value().path() == QLatin1String("/"))
        co_return false; // no default collection: nothing can be stored in it either
    auto locked = QDBusMessage::createMethodCall(service,
        path.value().path(),
        QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusPendingReply<QDBusVariant> reply = co_await bus.asyncCall(locked);
    // True only when the service positively reports the collection as locked; a failed property
    // read counts as unlocked.
    co_return !reply.isError() && reply.value().variant().toBool();
#else
    co_return false;
#endif
}

// No keyring at all (no backend, no session bus, or no Secret Service on it), as opposed to a
// keyring that refused or failed.
bool keyringUnavailable(const QKeychain::Job &job)
{
    if (job.error() == QKeychain::NoBackendAvailable)
        return true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return true;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    // A running service means a keyring exists, so the job's error stands as a real failure and
    // must not be hidden by the in-memory copy.
    if (bus.interface()->isServiceRegistered(service))
        return false;
    // A service that is not running may still be started by D-Bus on demand, so being listed as
    // activatable also counts as having a keyring. If the list cannot be read, the keyring counts
    // as missing.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return !activatable.isValid() || !activatable.value().contains(service);
#else
    return false;
#endif
}

void warnThisRunOnly()
{
    Log::w(lcState, QStringLiteral("No keyring is available: the password is kept for this run only"));
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

// Ends in one of three ways: the stored text, an empty optional when the entry is known to be
// absent, or an error. Callers can therefore tell "no password saved" from "could not look".
QCoro::Task<ApiResult<std::optional<QString>>> KeychainCredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return std::optional<QString>(job->textData());
    if (job->error() != QKeychain::EntryNotFound) {
        if (keyringUnavailable(*job)) {
            // Gives back what write kept during this run. A key that was never written yields an
            // empty optional, not an error, just like an absent keyring entry.
            const auto it = m_thisRunOnly.constFind(key);
            co_return it == m_thisRunOnly.cend() ? std::optional<QString>() : std::optional<QString>(*it);
        }
        co_return storeError(QStringLiteral("Cannot read the password from the system keyring"), *job);
    }
    if (co_await defaultCollectionLocked())
        co_return lockedError();
    co_return std::optional<QString>();
}

QCoro::Task<ApiStatus> KeychainCredentialStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        if (!keyringUnavailable(*job))
            co_return storeError(QStringLiteral("Cannot store the password in the system keyring"), *job);
        warnThisRunOnly();
        // Reported as success, since read finds the value here for as long as the keyring stays
        // missing. holdsSecretsForThisRunOnly turns true from this point.
        m_thisRunOnly.insert(key, value);
        co_return Done {};
    }
    // The keyring now holds the current value. A copy left from an earlier write without a keyring
    // would be outdated, and would keep holdsSecretsForThisRunOnly true.
    m_thisRunOnly.remove(key);
    co_return Done {};
}

QCoro::Task<ApiStatus> KeychainCredentialStore::remove(QString key)
{
    // Dropped before the job runs, so the in-memory copy is gone even when the keyring part ends
    // in an error.
    m_thisRunOnly.remove(key);
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return Done {};
    if (job->error() != QKeychain::EntryNotFound && keyringUnavailable(*job))
        co_return Done {}; // nothing can be stored there, so nothing is left behind
    if (job->error() != QKeychain::EntryNotFound)
        co_return storeError(QStringLiteral("Cannot remove the password from the system keyring"), *job);
    // Removing an absent entry is a success, but a locked collection may still hold it, and the
    // secret would reappear after unlocking. That case is reported as an error.
    if (co_await defaultCollectionLocked())
        co_return lockedError();
    co_return Done {};
}
