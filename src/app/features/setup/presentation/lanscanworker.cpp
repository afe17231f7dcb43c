/*
 * Scans a range of addresses by opening short-lived connections and judging what comes back. The
 * worker starts a batch of attempts, counts them down as they end and starts the next batch at
 * zero. An attempt may go through several connections in turn, from plain to TLS and on to the
 * login question, but reports one outcome and then deletes itself. It is all driven by socket and
 * timer signals, so the thread needs a running event loop.
 */
#include "lanscanworker.h"

#include "versionanswer.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

namespace
{

enum class Outcome { NotFrigate, Frigate, FrigateNeedsLogin };

/// One attempt on one address and port: connect, ask "/api/version", judge the answer. On
/// Frigate's HTTPS port a plain answer that is not Frigate's (nginx's "plain HTTP request was
/// sent to HTTPS port") is followed by the same question over TLS; a 401 that does not name
/// Frigate's login page is followed by one login request without credentials. Deletes itself
/// when done.
class ProbeAttempt : public QObject
{
    Q_OBJECT

public:
    ProbeAttempt(QHostAddress address, int port, bool tryTls, QObject *parent)
        : QObject(parent)
        , m_address(std::move(address))
        , m_port(port)
        , m_tryTls(tryTls)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            finish(Outcome::NotFrigate);
        });
    }

    void start() { open(false, false); }

Q_SIGNALS:
    void ended(Outcome outcome);

private:
    // Starts a fresh connection for one question, replacing the previous one. An attempt uses
    // three at most: plain, then TLS, then the login request over TLS.
    void open(bool tls, bool askLogin)
    {
        m_tls = tls;
        m_askLogin = askLogin;
        m_buffer.clear();
        if (m_socket) {
            // Disconnecting comes first because abort() can emit disconnected at once, which would
            // judge the emptied buffer as a finished answer. The old socket is deleted later since
            // this call may come from one of its own signals.
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
        }
        QTcpSocket *socket = nullptr;
        if (tls) {
            auto *ssl = new QSslSocket(this);
            // Nothing secret is sent: the answer only decides whether the address is listed.
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            // Over TLS the question waits for the end of the handshake, not merely for the TCP
            // connection.
            connect(ssl, &QSslSocket::encrypted, this, &ProbeAttempt::ask);
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            connect(socket, &QTcpSocket::connected, this, &ProbeAttempt::ask);
        }
        m_socket = socket;
        // Restarting the same timer replaces the 280 ms for connecting with 1200 ms for the
        // answer. Over TLS the handshake has to fit into those 1200 ms as well.
        connect(socket, &QTcpSocket::connected, this, [this] {
            m_timer.start(LanScanWorker::kAnswerTimeout);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            read(false);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            read(true);
        });
        // If the peer closed or the connection still stands, the bytes already received may hold a
        // full answer, so they are judged as final.
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError || m_socket->state() == QAbstractSocket::ConnectedState)
                read(true);
            else
                finish(Outcome::NotFrigate); // refused, unreachable
        });
        m_timer.start(LanScanWorker::kConnectTimeout);
        if (tls)
            static_cast<QSslSocket *>(socket)->connectToHostEncrypted(m_address.toString(), quint16(m_port));
        else
            socket->connectToHost(m_address, quint16(m_port));
    }

    void ask()
    {
        const QString host = m_address.toString();
        m_socket->write(m_askLogin ? VersionAnswer::loginRequest(host, m_port) : VersionAnswer::request(host, m_port));
    }

    void read(bool closed)
    {
        if (m_done)
            return;
        // Answers can arrive in pieces, so the buffer grows and is judged from its start each
        // time.
        m_buffer += m_socket->readAll();
        const auto verdict =
            m_askLogin ? VersionAnswer::judgeLogin(m_buffer, closed) : VersionAnswer::judge(m_buffer, closed);
        switch (verdict) {
        case VersionAnswer::Verdict::Incomplete:
            return;
        case VersionAnswer::Verdict::Frigate:
            finish(Outcome::Frigate);
            return;
        case VersionAnswer::Verdict::FrigateNeedsLogin:
            finish(Outcome::FrigateNeedsLogin);
            return;
        // The login question goes over the same transport that gave the 401. judgeLogin does not
        // return AskLogin, so this cannot loop.
        case VersionAnswer::Verdict::AskLogin:
            open(m_tls, true);
            return;
        case VersionAnswer::Verdict::NotFrigate:
            // TLS is tried once, after a plain version question on a port marked for it. A refused
            // connection or a time-out goes straight to finish() and does not get here.
            if (!m_askLogin && !m_tls && m_tryTls && QSslSocket::supportsSsl())
                open(true, false);
            else
                finish(Outcome::NotFrigate);
            return;
        }
    }

    // m_done makes this take effect once, so the worker's pending count drops by exactly one per
    // attempt.
    void finish(Outcome outcome)
    {
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        if (m_socket) {
            // Without this, abort() could call read() again through the disconnected signal.
            m_socket->disconnect(this);
            m_socket->abort();
        }
        Q_EMIT ended(outcome);
        deleteLater();
    }

    QHostAddress m_address;
    int m_port;
    bool m_tryTls;
    bool m_tls = false;
    bool m_askLogin = false;
    bool m_done = false;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_buffer;
    QTimer m_timer;
};

} // namespace

LanScanWorker::LanScanWorker(QObject *parent)
    : QObject(parent)
{
}

void LanScanWorker::run(const QString &prefix)
{
    m_prefix = prefix;
    m_next = 1;
    // Only numeric addresses are tried: a name would mean a DNS lookup for every row.
    if (QHostAddress(m_prefix + QLatin1Char('1')).protocol() != QAbstractSocket::IPv4Protocol) {
        Q_EMIT failed(QStringLiteral("Invalid IP: ") + m_prefix);
        return;
    }
    nextBatch();
}

void LanScanWorker::nextBatch()
{
    // Two attempts per address make 24 addresses a batch of 48. The 254 addresses therefore take
    // ten full batches and a last one of 14 addresses.
    while (m_next <= 254 && m_pending < kBatchSize) {
        const QString host = m_prefix + QString::number(m_next++);
        probeHost(host, 5000, false);
        probeHost(host, 8971, true);
    }
    // Nothing is pending once the addresses have run out, which ends the scan.
    if (m_pending == 0)
        Q_EMIT finished();
}

void LanScanWorker::probeHost(const QString &host, int port, bool ssl)
{
    ++m_pending;
    // As a child of the worker, an attempt still under way is destroyed along with it when the
    // scan is stopped.
    auto *attempt = new ProbeAttempt(QHostAddress(host), port, ssl, this);
    connect(attempt, &ProbeAttempt::ended, this, [this, host, port, ssl](Outcome outcome) {
        if (outcome != Outcome::NotFrigate)
            Q_EMIT found(FoundHost { host, ssl, port, outcome == Outcome::FrigateNeedsLogin });
        attemptEnded();
    });
    attempt->start();
}

void LanScanWorker::attemptEnded()
{
    // A batch finishes completely before the next one begins.
    if (--m_pending == 0)
        nextBatch();
}

#include "lanscanworker.moc"
