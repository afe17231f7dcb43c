#include "ptztabstate.h"

#include "hostroot.h"
#include "ptzpublisher.h"
#include "ptzsettings.h"
#include "serverconfignotifier.h"

PtzTabState::PtzTabState(QObject *parent)
    : QObject(parent)
{
    // No parent: on the tab's end it finishes the commands already handed to it, then goes.
    m_publisher = new PtzPublisher(
        PtzSettings::uniqueClientId(),
        [this] {
            return readSettings();
        },
        [this] {
            return hostRoot();
        });
    connect(m_publisher, &PtzPublisher::sendFailed, this, [this](const QString &failure) {
        Q_EMIT sendFailed(AppLocalizations::text(m_localizations, QStringLiteral("ptz.sendFailed")) + failure);
    });
    connect(m_publisher, &PtzPublisher::sendingChanged, this, [this](bool sending) {
        if (m_sending == sending)
            return;
        m_sending = sending;
        Q_EMIT sendingChanged();
    });
}

PtzTabState::~PtzTabState()
{
    Q_EMIT closing();
    m_scope.reset();
    disconnect(m_publisher, nullptr, this, nullptr);
    // The readers point at this object: freeze what they would give now.
    const MqttSettings settings = readSettings();
    const QString root = hostRoot();
    auto *publisher = m_publisher;
    m_publisher = nullptr;
    publisher->finishThenDispose(
        [settings] {
            return settings;
        },
        [root] {
            return root;
        });
}

void PtzTabState::setServices(AppServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    refresh();
}

void PtzTabState::setLocalizations(AppLocalizations *localizations)
{
    if (m_localizations == localizations)
        return;
    m_localizations = localizations;
    Q_EMIT localizationsChanged();
}

void PtzTabState::setCamera(const CameraDeviceEntity &camera)
{
    if (m_hasCamera && m_camera.id == camera.id && m_camera.frigateCamera == camera.frigateCamera
        && m_camera.name == camera.name)
        return;
    m_camera = camera;
    // A camera without a server name (the page's binding before it knows its camera) is no
    // camera to ask about: the tab waits for the real one.
    m_hasCamera = !camera.frigateCamera.trimmed().isEmpty();
    Q_EMIT cameraChanged();
    refresh();
}

QString PtzTabState::clientId() const
{
    return m_publisher ? m_publisher->clientId() : QString();
}

void PtzTabState::refresh()
{
    if (!m_services || !m_hasCamera)
        return;
    m_scope->cancel();
    ++m_generation;
    if (!m_loading) {
        m_loading = true;
        Q_EMIT infoChanged();
    }
    load();
}

QCoro::Task<> PtzTabState::load()
{
    const quint64 generation = m_generation;
    const RequestScope::Handle scope = m_scope->handle();
    QPointer<PtzTabState> self(this);
    // Named first: GCC 12 mishandles temporaries of a conditional inside a co_await expression.
    std::shared_ptr<FrigateApiClient> client;
    if (m_services)
        client = m_services->apiClient();
    auto loading = PtzInfoLoader::load(std::move(client), m_camera.frigateCamera, m_camera.name, scope);
    auto info = co_await std::move(loading);
    if (!self || scope.cancelled() || generation != m_generation)
        co_return;
    m_info = std::move(info);
    m_loading = false;
    Q_EMIT infoChanged();
}

void PtzTabState::send(const QString &command)
{
    if (!m_publisher)
        return;
    std::optional<FrigateServerConfig> config;
    if (m_services) {
        if (auto notifier = m_services->serverConfigNotifier())
            config = notifier->config();
    }
    m_publisher->send(command, PtzSettings::topic(config, m_camera.frigateCamera));
}

MqttSettings PtzTabState::readSettings() const
{
    if (!m_services)
        return PtzSettings::read(std::nullopt);
    auto notifier = m_services->serverConfigNotifier();
    return PtzSettings::read(notifier ? notifier->config() : std::nullopt);
}

QString PtzTabState::hostRoot() const
{
    auto client = m_services ? m_services->apiClient() : nullptr;
    return client ? hostRootOf(client->config().preferredBase()) : QString();
}
