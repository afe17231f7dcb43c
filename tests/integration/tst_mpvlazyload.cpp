#include "mpvhandle.h"
#include "talkpipeline.h"
#include "waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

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

/// The talk stack's libraries the process has mapped: GStreamer, its WebRTC library and libnice.
QList<QByteArray> talkLibraries(qint64 pid)
{
    const QByteArray maps = mapsOf(pid);
    QList<QByteArray> found;
    for (const char *name : { "libgstreamer-1.0", "libgstwebrtc-1.0", "libnice" }) {
        if (maps.contains(name))
            found << name;
    }
    return found;
}

bool mapsWebEngine(qint64 pid)
{
    return mapsOf(pid).contains("libQt6WebEngine");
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

/// libmpv, the talk stack and the web engine, and the libraries they pull in, are loaded when the
/// first video, the first two-way talk or the first Birdseye view needs them, not at start.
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
};

QTEST_GUILESS_MAIN(TestMpvLazyLoad)
#include "tst_mpvlazyload.moc"
