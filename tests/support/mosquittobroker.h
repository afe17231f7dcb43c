#pragma once

#include "waits.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

/// A crashed or killed test must not leave its broker or subscriber running.
inline void dieWithParent(QProcess &process)
{
    process.setChildProcessModifier([] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

/// A real mosquitto on 127.0.0.1 and a free port, with a password file (user "frigate", password
/// "s3cret") and its full log in a file the test reads. Stopped with the object.
class MosquittoBroker
{
public:
    static constexpr const char *kUser = "frigate";
    static constexpr const char *kPassword = "s3cret";

    explicit MosquittoBroker(bool allowAnonymous = false)
        : m_allowAnonymous(allowAnonymous)
    {
    }
    ~MosquittoBroker() { stop(); }

    static QString binary()
    {
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        return onPath.isEmpty()
            ? QStandardPaths::findExecutable(QStringLiteral("mosquitto"), { QStringLiteral("/usr/sbin") })
            : onPath;
    }

    /// Starts on a free port, or on the port it had before (a restart). False when it did not come up.
    bool start()
    {
        // A probed port can be taken by another suite before the broker binds it; a fresh start
        // then tries another port.
        const bool restart = m_port != 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (startOnce())
                return true;
            if (restart)
                return false;
            m_port = 0;
        }
        return false;
    }

private:
    bool startOnce()
    {
        if (!m_dir.isValid() || binary().isEmpty())
            return false;
        if (m_port == 0) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
        }
        if (!QFile::exists(passwordFile())) {
            QProcess passwd;
            passwd.start(QStringLiteral("mosquitto_passwd"),
                { QStringLiteral("-c"),
                    QStringLiteral("-b"),
                    passwordFile(),
                    QLatin1String(kUser),
                    QLatin1String(kPassword) });
            if (!passwd.waitForFinished(10000) || passwd.exitCode() != 0)
                return false;
        }
        QFile conf(m_dir.filePath(QStringLiteral("mosquitto.conf")));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QTextStream out(&conf);
        out << "per_listener_settings false\n"
            << "listener " << m_port << " 127.0.0.1\n"
            << "allow_anonymous " << (m_allowAnonymous ? "true" : "false") << "\n"
            << "password_file " << passwordFile() << "\n"
            << "persistence false\n"
            << "log_dest file " << logFile() << "\n"
            << "log_type all\n"
            << "connection_messages true\n";
        // As root mosquitto would switch to its own user, which cannot read the test's folder.
        if (geteuid() == 0)
            out << "user root\n";
        out.flush();
        conf.close();

        const qsizetype logBefore = log().size();
        m_process.setProgram(binary());
        m_process.setArguments({ QStringLiteral("-c"), conf.fileName() });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dieWithParent(m_process);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const QByteArray ready = "Opening ipv4 listen socket on port " + QByteArray::number(m_port);
        if (!QTest::qWaitFor(
                [&] {
                    return log().mid(logBefore).contains(ready) || m_process.state() == QProcess::NotRunning;
                },
                scaledMs(10000))
            || m_process.state() != QProcess::Running)
            return false;
        // The line comes before the bind: the broker is up once a connection to it is accepted.
        const bool accepting = QTest::qWaitFor(
            [&] {
                if (m_process.state() != QProcess::Running)
                    return true;
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                const bool up = socket.waitForConnected(1000);
                socket.abort();
                return up;
            },
            scaledMs(10000));
        if (accepting && m_process.state() == QProcess::Running
            && !log().mid(logBefore).contains("Address already in use"))
            return true;
        stop();
        return false;
    }

public:
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    int port() const { return m_port; }
    QString passwordFile() const { return m_dir.filePath(QStringLiteral("passwords")); }
    QString logFile() const { return m_dir.filePath(QStringLiteral("broker.log")); }
    QByteArray log() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    /// The broker's "New client connected ..." lines for client ids starting with `idPrefix`.
    QList<QByteArray> connections(const QByteArray &idPrefix) const
    {
        QList<QByteArray> lines;
        for (const QByteArray &line : log().split('\n')) {
            if (line.contains("New client connected") && line.contains(" as " + idPrefix))
                lines.append(line);
        }
        return lines;
    }

private:
    bool m_allowAnonymous;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

/// mosquitto_sub speaking MQTT 3.1 with -v: every message as one "topic payload" line.
class MqttSubscriber
{
public:
    /// Subscribes to `topic` on `broker` and waits until the broker has acknowledged it.
    bool start(const MosquittoBroker &broker, const QString &topic)
    {
        static int serial = 0;
        const QString id = QStringLiteral("testsub%1x%2").arg(getpid()).arg(++serial);
        dieWithParent(m_process);
        m_process.start(QStringLiteral("mosquitto_sub"),
            { QStringLiteral("-V"),
                QStringLiteral("mqttv31"),
                QStringLiteral("-v"),
                QStringLiteral("-h"),
                QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"),
                QString::number(broker.port()),
                QStringLiteral("-u"),
                QLatin1String(MosquittoBroker::kUser),
                QStringLiteral("-P"),
                QLatin1String(MosquittoBroker::kPassword),
                QStringLiteral("-i"),
                id,
                QStringLiteral("-t"),
                topic });
        if (!m_process.waitForStarted(10000))
            return false;
        const QByteArray acked = "Sending SUBACK to " + id.toUtf8();
        return QTest::qWaitFor(
            [&] {
                return broker.log().contains(acked);
            },
            scaledMs(10000));
    }
    ~MqttSubscriber()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    /// The lines received so far.
    QList<QByteArray> lines()
    {
        m_received += m_process.readAllStandardOutput();
        QList<QByteArray> out = m_received.split('\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    QList<QByteArray> payloads()
    {
        QList<QByteArray> out;
        for (const QByteArray &line : lines())
            out.append(line.mid(line.indexOf(' ') + 1));
        return out;
    }

private:
    QProcess m_process;
    QByteArray m_received;
};
