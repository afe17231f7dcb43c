#include "classifierloader.h"
#include "mpvhandle.h"
#include "mqttclient.h"
#include "talkpipeline.h"
#include "waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <initializer_list>
#include <memory>

namespace
{

QByteArray mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

bool mapsLibmpv(qint64 pid)
{
    return mapsOf(pid).contains("libmpv");
}

/// Which of `names` the process has mapped.
QList<QByteArray> mappedOf(qint64 pid, std::initializer_list<const char *> names)
{
    const QByteArray maps = mapsOf(pid);
    QList<QByteArray> found;
    for (const char *name : names) {
        if (maps.contains(name))
            found << name;
    }
    return found;
}

/// The talk stack's libraries the process has mapped: GStreamer, its WebRTC library and libnice.
QList<QByteArray> talkLibraries(qint64 pid)
{
    return mappedOf(pid, { "libgstreamer-1.0", "libgstwebrtc-1.0", "libnice" });
}

bool mapsWebEngine(qint64 pid)
{
    return mapsOf(pid).contains("libQt6WebEngine");
}

bool mapsMosquitto(qint64 pid)
{
    return mapsOf(pid).contains("libmosquitto");
}

/// The on-device engines' libraries the process has mapped.
QList<QByteArray> engineLibraries(qint64 pid)
{
    return mappedOf(pid, { "libAppInference", "libarmnn", "libXNNPACK" });
}

bool windowShown(const QString &title)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") });
    info.waitForFinished(5000);
    const QString tree = QString::fromUtf8(info.readAllStandardOutput());
    return tree.contains(QRegularExpression(QStringLiteral("\"%1\": \\(\"").arg(QRegularExpression::escape(title))));
}

} // namespace

/// libmpv, the talk stack, the web engine, libmosquitto and the on-device engines, and the libraries
/// they pull in, are loaded when the first video, two-way talk, Birdseye view, MQTT connection or
/// on-device description needs them, not at start.
class TestMpvLazyLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void videoFreeStartLoadsNoLibmpv()
    {
        QProcess app;
        app.setProgram(QStringLiteral(QUORVEL_NVR_BIN));
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start();
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(app.state() != QProcess::Running || windowShown(QStringLiteral("Quorvel Nvr")),
            scaledMs(20000));
        QCOMPARE(app.state(), QProcess::Running);
        QVERIFY2(!mapsLibmpv(app.processId()), "libmpv was loaded by a start that shows no video");
        const QList<QByteArray> talk = talkLibraries(app.processId());
        QVERIFY2(talk.isEmpty(), "loaded by a start that never talks: " + talk.join(' '));
        QVERIFY2(!mapsWebEngine(app.processId()), "the web engine was loaded by a start that shows no Birdseye");
        QVERIFY2(!mapsMosquitto(app.processId()), "libmosquitto was loaded by a start without MQTT");
        const QList<QByteArray> engines = engineLibraries(app.processId());
        QVERIFY2(engines.isEmpty(), "loaded by a start that runs no model: " + engines.join(' '));
        app.terminate();
        QVERIFY(app.waitForFinished(scaledMs(10000)));
    }

    void firstPlayerLoadsIt()
    {
        // The check above can see the library: here the first core maps it into this process.
        QVERIFY(!mapsLibmpv(QCoreApplication::applicationPid()));
        const auto core = MpvHandle::create();
        QVERIFY(core);
        QVERIFY(mapsLibmpv(QCoreApplication::applicationPid()));
    }

    void firstTalkPipelineLoadsTheTalkStack()
    {
        const qint64 self = QCoreApplication::applicationPid();
        QCOMPARE(talkLibraries(self), QList<QByteArray>());
        QCOMPARE(TalkPipeline::livePipelines(), 0); // asks nothing of a library not loaded yet
        QCOMPARE(talkLibraries(self), QList<QByteArray>());
        QString error;
        const std::unique_ptr<TalkPipeline> pipeline(TalkPipeline::create({}, nullptr, &error));
        QVERIFY2(pipeline, qPrintable(error));
        QCOMPARE(talkLibraries(self).size(), 3);
        QVERIFY(!pipeline->running());
    }

    void firstMqttConnectionLoadsLibmosquitto()
    {
        const qint64 self = QCoreApplication::applicationPid();
        MqttClient client;
        QVERIFY(!mapsMosquitto(self));
        // A port nobody listens on: the attempt is refused, after the library was loaded for it.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QSignalSpy finished(&client, &MqttClient::connectFinished);
        MqttClient::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port;
        client.connectToBroker(options);
        QVERIFY(mapsMosquitto(self));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, scaledMs(10000));
        QVERIFY(!finished.first().first().toString().isEmpty());
    }

    void firstModelLoadsTheEngines()
    {
        const qint64 self = QCoreApplication::applicationPid();
        QCOMPARE(engineLibraries(self), QList<QByteArray>());
        QString message;
        try {
            loadClassifierOnDemand("no such model.tflite");
        } catch (const inference::Error &error) {
            message = QString::fromStdString(error.what());
        }
        // The file's own fault comes from the engines, so they are there.
        QCOMPARE(message, QStringLiteral("The model file cannot be opened"));
        QCOMPARE(engineLibraries(self).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestMpvLazyLoad)
#include "tst_mpvlazyload.moc"
