#include "serverconfignotifier.h"

#include "log.h"
#include "settingsrepository.h"

namespace
{
const QString kLoadTrace = QStringLiteral("at SettingsRepository.loadServer\nat ServerConfigNotifier._load");
const QString kSaveTrace = QStringLiteral("at SettingsRepository.saveServer\nat ServerConfigNotifier.save");
} // namespace

std::shared_ptr<ServerConfigNotifier> ServerConfigNotifier::create(std::shared_ptr<SettingsRepository> repository)
{
    std::shared_ptr<ServerConfigNotifier> notifier(new ServerConfigNotifier(std::move(repository)));
    notifier->load();
    return notifier;
}

ServerConfigNotifier::ServerConfigNotifier(std::shared_ptr<SettingsRepository> repository)
    : m_repository(std::move(repository))
{
}

ServerConfigNotifier::~ServerConfigNotifier() = default;

bool ServerConfigNotifier::passwordsForThisRunOnly() const
{
    return m_repository && m_repository->passwordsForThisRunOnly();
}

void ServerConfigNotifier::setLoading()
{
    m_status = Status::Loading;
    m_config.reset();
    m_error = {};
    Q_EMIT stateChanged();
}

void ServerConfigNotifier::setData(FrigateServerConfig config)
{
    m_status = Status::Data;
    m_config = std::move(config);
    m_error = {};
    Q_EMIT stateChanged();
}

void ServerConfigNotifier::setError(StateError error)
{
    m_status = Status::Error;
    m_config.reset();
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

QCoro::Task<> ServerConfigNotifier::load()
{
    auto self = shared_from_this();
    auto result = co_await m_repository->loadServer();
    if (!result) {
        setError({ result.error().message, kLoadTrace });
        co_return;
    }
    m_lastConfig = *result;
    setData(std::move(*result));
}

QCoro::Task<> ServerConfigNotifier::reload()
{
    auto self = shared_from_this();
    setLoading();
    co_await load();
}

QCoro::Task<ApiStatus> ServerConfigNotifier::save(FrigateServerConfig config)
{
    auto self = shared_from_this();
    Log::d(lcState, QStringLiteral("[ServerConfig] save start"));
    const auto previous = m_lastConfig;
    const auto stored = co_await m_repository->saveServer(config);
    if (stored) {
        Log::d(lcState, QStringLiteral("[ServerConfig] repo save done"));
        m_lastConfig = config;
        setData(std::move(config));
        Log::d(lcState, QStringLiteral("[ServerConfig] state updated"));
        co_return stored;
    }
    Log::e(lcState,
        QStringLiteral("[ServerConfig] save failed: ") + stored.error().message + QLatin1Char('\n') + kSaveTrace);
    if (previous) {
        m_lastConfig = previous;
        setData(*previous);
    } else {
        setError({ stored.error().message, kSaveTrace });
    }
    co_return stored;
}

QCoro::Task<> ServerConfigNotifier::clear()
{
    auto self = shared_from_this();
    const auto deleted = co_await m_repository->deleteServer();
    if (!deleted)
        Log::w(lcState, QStringLiteral("[ServerConfig] clear: ") + deleted.error().message);
    m_lastConfig.reset();
    setLoading();
}
