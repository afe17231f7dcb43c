#pragma once
// Shared by the benchmarks: the RTSP source on a free port, the 1280x720 clip it serves, process
// figures read from /proc, and min/median/max of samples.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace Bench
{

/// Wakes the UI thread's event loop, so that a `waitFor` there checks its condition again. Call it
/// from any other thread (a render thread, an mpv callback) right after changing what it waits on.
inline void wake()
{
    if (QAbstractEventDispatcher *dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        dispatcher->wakeUp();
}

/// A monotonic time in ns that every thread reads alike, for marks taken on different threads.
inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Counts the frames `window` swaps; the render thread counts, so `count` is atomic.
inline void countSwaps(QQuickWindow *window, std::atomic<int> &count)
{
    QObject::connect(
        window,
        &QQuickWindow::frameSwapped,
        window,
        [&count] {
            ++count;
            wake();
        },
        Qt::DirectConnection);
}

/// Runs the event loop until `done` holds or `limitMs` passes. `done` is checked each time the loop
/// is about to sleep, i.e. after every batch of events, so it is seen as soon as it holds; there is
/// no poll. A condition that another thread changes must wake the loop (`wake`, or a queued call).
inline bool waitFor(const std::function<bool()> &done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    loop.exec();
    return done();
}

/// Lets the event loop run for `ms` without waking except for real events.
inline void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// CPU seconds (user + system) of a process, all its threads.
inline double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const auto ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

inline double pssMb(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("Pss:\\s+(\\d+) kB")).match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

inline int threads(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("Threads:\\s+(\\d+)")).match(QString::fromLatin1(file.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

/// CPU seconds of each thread of this process, summed by thread name with its trailing number
/// dropped (llvmpipe-0..N count as one), for where-does-it-go breakdowns.
inline std::map<QString, double> threadCpu()
{
    std::map<QString, double> out;
    const auto ticks = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        QString name = QString::fromUtf8(text.mid(open + 1, close - open - 1));
        name.remove(QRegularExpression(QStringLiteral("[-:]?\\d+$")));
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        out[name] += (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
    }
    return out;
}

/// An item by name under `root` in the visual tree (a Repeater's items are not QObject children).
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (auto *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

/// The first item among `root`'s descendants whose QML type name starts with `typePrefix` (a
/// page's "Name_" type).
inline QQuickItem *findByType(QObject *root, const char *typePrefix)
{
    for (auto *item : root->findChildren<QQuickItem *>()) {
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(typePrefix)))
            return item;
    }
    return nullptr;
}

/// The visible items of type `T` under `root` in the visual tree (a delegate's items are not QObject
/// children of the page that shows them).
template<typename T>
std::vector<T *> visibleItems(QQuickItem *root)
{
    std::vector<T *> out;
    std::vector<QQuickItem *> pending { root };
    while (!pending.empty()) {
        QQuickItem *item = pending.back();
        pending.pop_back();
        if (auto *hit = qobject_cast<T *>(item); hit && hit->isVisible())
            out.push_back(hit);
        const auto children = item->childItems();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return out;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return { v.front(), median, v.back() };
}

inline QString show(const Spread &s, int decimals = 3)
{
    return QStringLiteral("%1 / %2 / %3")
        .arg(s.min, 0, 'f', decimals)
        .arg(s.median, 0, 'f', decimals)
        .arg(s.max, 0, 'f', decimals);
}

/// A 1280x720 H.264 clip (moving test pattern, 25 fps, 2 Mbit/s, key frame every second) made once
/// in the cache folder, and an RTSP server that plays it in real time to each client.
class Source
{
public:
    bool start(int seconds, QString *error)
    {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        m_clip = QDir(cache).filePath(QStringLiteral("bench-720p-%1s.mp4").arg(seconds));
        if (!QFile::exists(m_clip)) {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                { QStringLiteral("-loglevel"),
                    QStringLiteral("error"),
                    QStringLiteral("-y"),
                    QStringLiteral("-f"),
                    QStringLiteral("lavfi"),
                    QStringLiteral("-i"),
                    QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1").arg(seconds),
                    QStringLiteral("-c:v"),
                    QStringLiteral("libx264"),
                    QStringLiteral("-preset"),
                    QStringLiteral("veryfast"),
                    QStringLiteral("-b:v"),
                    QStringLiteral("2M"),
                    QStringLiteral("-maxrate"),
                    QStringLiteral("2M"),
                    QStringLiteral("-bufsize"),
                    QStringLiteral("2M"),
                    QStringLiteral("-g"),
                    QStringLiteral("25"),
                    QStringLiteral("-bf"),
                    QStringLiteral("0"),
                    QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p"),
                    QStringLiteral("-movflags"),
                    QStringLiteral("+faststart"),
                    m_clip + QStringLiteral(".part.mp4") });
            if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
                *error = QStringLiteral("ffmpeg could not make the clip");
                return false;
            }
            QFile::rename(m_clip + QStringLiteral(".part.mp4"), m_clip);
        }
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral(RTSPSOURCE_BIN),
            { QStringLiteral("--address"),
                QStringLiteral("127.0.0.1"),
                QStringLiteral("--port"),
                QStringLiteral("0"),
                QStringLiteral("--clip"),
                m_clip,
                QStringLiteral("/bench") });
        if (!m_server.waitForReadyRead(10000)) {
            *error = QStringLiteral("the RTSP source did not start");
            return false;
        }
        const auto m =
            QRegularExpression(QStringLiteral("rtsp://[0-9.]+:(\\d+)")).match(QString::fromUtf8(m_server.readAll()));
        if (!m.hasMatch()) {
            *error = QStringLiteral("the RTSP source named no port");
            return false;
        }
        m_url = QStringLiteral("rtsp://127.0.0.1:%1/bench").arg(m.captured(1));
        return true;
    }
    ~Source()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString url() const { return m_url; }
    QString clip() const { return m_clip; }

private:
    QString m_clip;
    QString m_url;
    QProcess m_server;
};

/// The RTSP source again, at port 8554 of its own loopback address, where the fake server's camera
/// stream URLs point (the server listens on the same address), with the given paths.
struct CameraSource {
    QString address;
    QProcess server;
    bool start(const QString &clip, const QStringList &paths)
    {
        address = QStringLiteral("127.0.%1.%2")
                      .arg(QRandomGenerator::global()->bounded(1, 250))
                      .arg(QRandomGenerator::global()->bounded(2, 250));
        QStringList args { QStringLiteral("--address"),
            address,
            QStringLiteral("--port"),
            QStringLiteral("8554"),
            QStringLiteral("--clip"),
            clip };
        args << paths;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(RTSPSOURCE_BIN), args);
        return server.waitForReadyRead(10000) && server.readAll().contains("rtsp://");
    }
    ~CameraSource()
    {
        server.terminate();
        server.waitForFinished(3000);
    }
};

} // namespace Bench
