#pragma once

#include "appservices.h"
#include "fakefrigateserver.h"
#include "frigateapiclient.h"
#include "memorycredentialstore.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/// A server record on `base`, with the fake server's login unless `withLogin` is false.
inline FrigateServerConfig configFor(const QString &base, bool withLogin = true)
{
    FrigateServerConfig c;
    c.httpBase = base;
    if (withLogin) {
        c.username = QStringLiteral("admin");
        c.password = QStringLiteral("secret");
    }
    return c;
}

/// A loopback address of the test's own, so fixed ports (5000, 8971, 8554) are free there.
/// `block` keeps suites that use several such addresses apart.
inline QHostAddress privateLoopback(quint32 block = 20)
{
    const quint32 pick = 2 + (static_cast<quint32>(getpid()) + QRandomGenerator::global()->bounded(1000u)) % 250;
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(block + pick % 200).arg(pick));
}

/// Holds a port on a loopback address without listening there: connections to it are refused as
/// if nothing were there, and no other suite running beside this one can listen on it meanwhile.
class PortHold
{
public:
    PortHold() = default;
    PortHold(const PortHold &) = delete;
    PortHold &operator=(const PortHold &) = delete;
    ~PortHold() { release(); }
    bool take(const QHostAddress &address, quint16 port)
    {
        release();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(address.toIPv4Address());
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
            return true;
        release();
        return false;
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

/// One test's world: a preferences file and an in-memory credential store of its own (no test
/// reaches the user's settings or keyring), the fake server (listening once asked), and the
/// services on those preferences, built on first use. Every test function builds its own.
class TestWorld
{
public:
    TestWorld() = default;
    TestWorld(const TestWorld &) = delete;
    TestWorld &operator=(const TestWorld &) = delete;
    ~TestWorld()
    {
        // The services read the preferences and the store until they go.
        m_services.reset();
    }

    QTemporaryDir dir;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    /// Set before the services are first used to run them on another store (the system keyring).
    std::shared_ptr<CredentialStore> otherStore;
    FakeFrigateServer server;
    /// RTSP's port on the server's address while a player world runs (see startPlayerWorld).
    PortHold rtspPort;

    // The preferences.
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }
    std::shared_ptr<SettingsRepository> repository() const
    {
        return std::make_shared<SettingsRepository>(otherStore ? otherStore
                                                               : std::static_pointer_cast<CredentialStore>(store),
            settingsFile());
    }
    AppServices::RepositoryFactory repositoryFactory() const
    {
        return [this] {
            return repository();
        };
    }
    void writeText(const QString &text) const
    {
        QSettings(settingsFile(), QSettings::IniFormat).setValue(SettingsRepository::kServerConfigKey, text);
    }
    QString storedText() const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(SettingsRepository::kServerConfigKey).toString();
    }

    // The fake server.
    /// Asks for the login that `config()` carries.
    TestWorld &withLogin()
    {
        server.setAuthEnabled(true);
        server.setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
        return *this;
    }
    bool listen(const QHostAddress &address = QHostAddress::LocalHost) { return server.listen(address); }
    QString url(const QString &path) const { return server.baseUrl().toString() + path; }
    /// A record pointing at the fake server.
    FrigateServerConfig config(bool withLogin = true) const
    {
        return configFor(server.baseUrl().toString(), withLogin);
    }

    // The services.
    AppServices &services()
    {
        if (!m_services)
            m_services = std::make_unique<AppServices>(repositoryFactory());
        return *m_services;
    }
    /// Saves `c` as the user's record; true once a client runs on it.
    bool useConfig(const FrigateServerConfig &c)
    {
        return bool(QCoro::waitFor(services().serverConfigNotifier()->save(c))) && services().apiClient() != nullptr;
    }
    std::shared_ptr<FrigateApiClient> client() { return services().apiClient(); }
    /// Listens on `address` and runs the services on the server's record.
    bool start(const QHostAddress &address = QHostAddress::LocalHost) { return listen(address) && useConfig(config()); }

private:
    std::unique_ptr<AppServices> m_services;
};

/// The players' world: the cameras "front", "garage" and "yard" on a loopback address of the test's
/// own (RTSP's fixed port held free there), the services on it; with `login` the server asks for the
/// login the record carries.
inline bool startPlayerWorld(TestWorld &w, bool login = false)
{
    w.server.setCameras({ QStringLiteral("front"), QStringLiteral("garage"), QStringLiteral("yard") });
    if (login)
        w.withLogin();
    // An address whose RTSP port no other suite's stream source holds: a player expecting the main
    // stream to fail must not find another test's stream there.
    for (int tries = 0; tries < 50; ++tries) {
        const QHostAddress address = privateLoopback();
        if (w.rtspPort.take(address, 8554))
            return w.start(address);
    }
    return false;
}
