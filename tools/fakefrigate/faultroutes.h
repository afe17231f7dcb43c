#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class FakeFrigateServer;
class QSslServer;
class QTcpSocket;

/// Answers that break off: the ways a network or a failing proxy cuts a reply short.
namespace FakeFaults
{
/// METHOD `path` answers `status` announcing `declaredLength` bytes, sends `body` (fewer) and drops
/// the connection.
void cutShort(FakeFrigateServer &server,
    const QByteArray &method,
    const QString &path,
    const QByteArray &body,
    qsizetype declaredLength,
    const QByteArray &contentType = "application/json",
    int status = 200);
/// METHOD `path` answers a chunked body of which only the first chunk arrives before the drop.
void droppedChunks(FakeFrigateServer &server,
    const QByteArray &method,
    const QString &path,
    const QByteArray &firstChunk,
    const QByteArray &contentType = "application/json");
} // namespace FakeFaults

/// A TLS front for the fake server: accepts https on its own address and port with a fresh
/// self-signed certificate and passes the plain bytes to the server behind it.
class FakeTlsFront : public QObject
{
    Q_OBJECT

public:
    FakeTlsFront(QHostAddress backendAddress, quint16 backendPort, QObject *parent = nullptr);
    ~FakeTlsFront() override;

    /// Loopback only. False when the port is taken or no certificate could be made.
    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 port() const;
    /// Connections whose TLS handshake completed.
    int handshakes() const { return m_handshakes; }

private:
    void onConnection();

    QHostAddress m_backendAddress;
    quint16 m_backendPort;
    QSslServer *m_server = nullptr;
    QSslCertificate m_certificate;
    QSslKey m_key;
    int m_handshakes = 0;
};
