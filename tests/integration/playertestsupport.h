#pragma once

#include "appservices.h"
#include "fakefrigateserver.h"
#include "fakemedia.h"
#include "frigateapiclient.h"
#include "memorycredentialstore.h"
#include "serverconfignotifier.h"
#include "settingsrepository.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

/// A loopback address of the test's own, so fixed ports (8554 for RTSP) are free there.
inline QHostAddress privateLoopback()
{
    const quint32 pick = 2 + (static_cast<quint32>(getpid()) + QRandomGenerator::global()->bounded(1000u)) % 250;
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(20 + pick % 200).arg(pick));
}

/// The fake server on a private loopback address and the services that point at it, on a
/// preferences file of its own and an in-memory credential store.
struct PlayerWorld {
    explicit PlayerWorld(bool auth = false)
        : services([this] {
            return std::make_shared<SettingsRepository>(store, dir.filePath(QStringLiteral("settings.ini")));
        })
    {
        fake.setCameras({ QStringLiteral("front"), QStringLiteral("garage"), QStringLiteral("yard") });
        if (auth) {
            fake.setAuthEnabled(true);
            fake.setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
        }
        address = privateLoopback();
        listening = fake.listen(address);
        useConfig(config());
    }
    bool useConfig(const FrigateServerConfig &c)
    {
        return bool(QCoro::waitFor(services.serverConfigNotifier()->save(c))) && services.apiClient() != nullptr;
    }
    FrigateServerConfig config() const
    {
        FrigateServerConfig c;
        c.httpBase = fake.baseUrl().toString();
        c.username = QStringLiteral("admin");
        c.password = QStringLiteral("secret");
        return c;
    }
    QString url(const QString &path) const { return fake.baseUrl().toString() + path; }
    /// Makes the fake server's media now, so that no player's time limit runs while ffmpeg works.
    bool makeMedia()
    {
        return !fake.media()->hlsDir().isEmpty() && !fake.media()->mjpegFrame(0).isEmpty()
            && !fake.media()->latestFrame(0, 0).isEmpty();
    }

    QTemporaryDir dir;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    FakeFrigateServer fake;
    QHostAddress address;
    bool listening = false;
    AppServices services;
};
