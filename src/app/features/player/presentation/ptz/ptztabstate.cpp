#include "ptztabstate.h"

#include "hostroot.h"
#include "ptzpublisher.h"
#include "ptzsettings.h"
#include "serverconfignotifier.h"

PtzTabState::PtzTabState(QObject *parent)
    : PageState(parent)
{
    // The controls wait for the first answer.
    setLoading(true);
    connect(this, &PageState::servicesChanged, this, &PtzTabState::refresh);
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
        Q_EMIT sendFailed(textFor("ptz.sendFailed") + failure);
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
    dropLoads();
    cancelRequests();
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
    if (!services() || !m_hasCamera)
        return;
    // The answer for an older camera is of no use any more; the ticket comes first, as an aborted
    // request resumes its load at once.
    const auto ticket = beginLoad();
    cancelRequests();
    setLoading(true);
    load(ticket);
}

QCoro::Task<> PtzTabState::load(LoadTicket ticket)
{
    auto loading = PtzInfoLoader::load(apiClient(), m_camera.frigateCamera, m_camera.name, scope());
    auto info = co_await std::move(loading);
    if (!ticket.current())
        co_return;
    m_info = std::move(info);
    Q_EMIT infoChanged();
    setLoading(false);
}

void PtzTabState::send(const QString &command)
{
    if (!m_publisher)
        return;
    std::optional<FrigateServerConfig> config;
    if (services()) {
        if (auto notifier = services()->serverConfigNotifier())
            config = notifier->config();
    }
    m_publisher->send(command, PtzSettings::topic(config, m_camera.frigateCamera));
}

MqttSettings PtzTabState::readSettings() const
{
    if (!services())
        return PtzSettings::read(std::nullopt);
    auto notifier = services()->serverConfigNotifier();
    return PtzSettings::read(notifier ? notifier->config() : std::nullopt);
}

QString PtzTabState::hostRoot() const
{
    auto client = apiClient();
    return client ? hostRootOf(client->config().preferredBase()) : QString();
}
