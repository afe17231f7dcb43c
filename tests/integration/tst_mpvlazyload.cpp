#include "mpvhandle.h"
#include "waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace
{

bool mapsLibmpv(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libmpv");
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

/// libmpv and the libraries it pulls in are loaded when the first video needs them, not at start.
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
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }

    void firstPlayerLoadsIt()
    {
        // The check above can see the library: here the first core maps it into this process.
        QVERIFY(!mapsLibmpv(QCoreApplication::applicationPid()));
        const auto core = MpvHandle::create();
        QVERIFY(core);
        QVERIFY(mapsLibmpv(QCoreApplication::applicationPid()));
    }
};

QTEST_GUILESS_MAIN(TestMpvLazyLoad)
#include "tst_mpvlazyload.moc"
