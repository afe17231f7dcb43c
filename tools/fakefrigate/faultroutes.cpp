#include "faultroutes.h"

#include "fakefrigateserver.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace FakeFaults
{

void cutShort(FakeFrigateServer &server,
    const QByteArray &method,
    const QString &path,
    const QByteArray &body,
    qsizetype declaredLength,
    const QByteArray &contentType,
    int status)
{
    server.streamRoute(method, QRegularExpression::escape(path), [=](const FakeRequest &, QTcpSocket *socket) {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(declaredLength) + "\r\n\r\n" + body);
        socket->flush();
        socket->disconnectFromHost();
    });
}

void droppedChunks(FakeFrigateServer &server,
    const QByteArray &method,
    const QString &path,
    const QByteArray &firstChunk,
    const QByteArray &contentType)
{
    server.streamRoute(method, QRegularExpression::escape(path), [=](const FakeRequest &, QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n"
            + QByteArray::number(firstChunk.size(), 16) + "\r\n" + firstChunk + "\r\n");
        socket->flush();
        socket->disconnectFromHost(); // no closing zero-length chunk
    });
}

} // namespace FakeFaults

FakeTlsFront::FakeTlsFront(QHostAddress backendAddress, quint16 backendPort, QObject *parent)
    : QObject(parent)
    , m_backendAddress(std::move(backendAddress))
    , m_backendPort(backendPort)
{
}

FakeTlsFront::~FakeTlsFront() = default;

bool FakeTlsFront::listen(const QHostAddress &address, quint16 port)
{
    Q_ASSERT(address.isLoopback()); // this server never leaves the machine
    if (m_certificate.isNull()) {
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"),
                QStringLiteral("-x509"),
                QStringLiteral("-newkey"),
                QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"),
                QStringLiteral("-nodes"),
                QStringLiteral("-days"),
                QStringLiteral("1"),
                QStringLiteral("-subj"),
                QStringLiteral("/CN=fake-frigate"),
                QStringLiteral("-keyout"),
                key,
                QStringLiteral("-out"),
                cert });
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return false;
        QFile certFile(cert);
        QFile keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return false;
        m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        if (m_certificate.isNull() || m_key.isNull())
            return false;
    }
    m_server = new QSslServer(this);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(m_key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(tls);
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, &FakeTlsFront::onConnection);
    return m_server->listen(address, port);
}

quint16 FakeTlsFront::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

void FakeTlsFront::onConnection()
{
    while (QTcpSocket *front = m_server->nextPendingConnection()) {
        ++m_handshakes;
        auto *back = new QTcpSocket(front);
        connect(front, &QTcpSocket::readyRead, back, [front, back] {
            back->write(front->readAll());
        });
        connect(back, &QTcpSocket::readyRead, front, [front, back] {
            front->write(back->readAll());
        });
        connect(back, &QTcpSocket::disconnected, front, [front] {
            front->disconnectFromHost();
        });
        connect(front, &QTcpSocket::disconnected, front, &QObject::deleteLater);
        back->connectToHost(m_backendAddress, m_backendPort);
    }
}
