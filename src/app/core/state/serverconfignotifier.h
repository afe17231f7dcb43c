#pragma once

#include "apierror.h"
#include "frigateserverconfig.h"
#include "stateerror.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class SettingsRepository;

/// Holds the server configuration in memory as loading, data or an error, loads and saves it
/// through the repository and keeps the last good record through later loading and error
/// states. Made by serverConfigProvider; held by shared_ptr, and a running operation keeps its
/// notifier alive. UI thread only; overlapping reloads each publish, the last to finish wins.
class ServerConfigNotifier : public QObject, public std::enable_shared_from_this<ServerConfigNotifier>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read it from AppServices.serverConfig.")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool passwordsForThisRunOnly READ passwordsForThisRunOnly NOTIFY stateChanged FINAL)

public:
    enum class Status { Loading, Data, Error };

    /// Starts loading at once.
    static std::shared_ptr<ServerConfigNotifier> create(std::shared_ptr<SettingsRepository> repository);
    ~ServerConfigNotifier() override;

    Status status() const { return m_status; }
    bool loading() const { return m_status == Status::Loading; }
    bool hasError() const { return m_status == Status::Error; }
    QString errorText() const { return m_error.message; }
    const StateError &error() const { return m_error; }
    /// No keyring is available: the saved password is kept for this run only.
    bool passwordsForThisRunOnly() const;
    /// The record of the data state.
    const std::optional<FrigateServerConfig> &config() const { return m_config; }
    /// The last record loaded or saved successfully; only clear() forgets it.
    const std::optional<FrigateServerConfig> &lastConfig() const { return m_lastConfig; }

    /// Sets the loading state and loads; a failure becomes the error state, never the result.
    QCoro::Task<> reload();
    /// Stores and publishes the record; on failure restores the previous state and returns it.
    QCoro::Task<ApiStatus> save(FrigateServerConfig config);
    /// Deletes the stored server and forgets the last record; the state stays loading until
    /// the next reload.
    QCoro::Task<> clear();

Q_SIGNALS:
    void stateChanged();

private:
    explicit ServerConfigNotifier(std::shared_ptr<SettingsRepository> repository);

    QCoro::Task<> load();
    void setLoading();
    void setData(FrigateServerConfig config);
    void setError(StateError error);

    std::shared_ptr<SettingsRepository> m_repository;
    Status m_status = Status::Loading;
    std::optional<FrigateServerConfig> m_config;
    StateError m_error;
    std::optional<FrigateServerConfig> m_lastConfig;
};
