/*
 * Makes still pictures, an HLS clip, MP4 recordings and GIFs, mostly by running ffmpeg, and writes
 * endless MJPEG streams to sockets. Each kind of media goes through madeOnce(), which looks in a
 * cache held for the process, then makes the media in a temporary folder or, through madeShared(),
 * in a folder that several processes use under a lock file. An empty list or byte array means
 * failure all the way up, and failures are not cached, so a later call tries again. serveMjpeg()
 * takes its pictures from stills() and sends one per timer tick, bending the output by the fault
 * that was set for the camera when the stream began.
 */
#include "fakemedia.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace
{

// There is no Content-Length because the body has no end. The boundary named here must match the
// "--frame" line that serveMjpeg() writes before each picture.
const QByteArray kStreamHead = "HTTP/1.1 200 OK\r\n"
                               "Content-Type: multipart/x-mixed-replace;boundary=frame\r\n"
                               "Cache-Control: no-cache\r\n"
                               "Connection: close\r\n\r\n";

// A file that can't be opened and an empty file both give an empty array, which the callers take
// as a failed make.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

FakeMedia::FakeMedia(QObject *parent)
    : QObject(parent)
{
}

FakeMedia::~FakeMedia()
{
    // The stream timers belong to the sockets, not to this object, yet their ticks use it. Once a
    // socket is aborted, a later tick sees it unconnected and stops before touching any member.
    killMjpegStreams();
}

void FakeMedia::setMjpegFault(MjpegFault fault, int afterFrames)
{
    // Streams already running keep the fault they copied when they started.
    m_defaultFault = { fault, afterFrames };
}

void FakeMedia::setMjpegFault(const QString &camera, MjpegFault fault, int afterFrames)
{
    m_faults.insert(camera, { fault, afterFrames });
}

FakeMedia::Fault FakeMedia::faultFor(const QString &camera) const
{
    // A camera set explicitly to None also has an entry, so it stays healthy under a faulty
    // default.
    return m_faults.value(camera, m_defaultFault);
}

int FakeMedia::liveMjpegStreams() const
{
    // Ended streams stay in the list until killMjpegStreams() clears it, so null pointers and
    // closed sockets have to be skipped here.
    return static_cast<int>(std::count_if(m_streams.cbegin(), m_streams.cend(), [](const QPointer<QTcpSocket> &s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    }));
}

void FakeMedia::killMjpegStreams()
{
    // Works on a copy because abort() emits signals at once, and a slot that reaches back into
    // this object must not change the list being walked.
    const auto streams = m_streams;
    m_streams.clear();
    for (const QPointer<QTcpSocket> &s : streams) {
        if (s)
            s->abort();
    }
}

QString FakeMedia::sharedRoot()
{
    return qEnvironmentVariable("APP_TEST_MEDIA_DIR");
}

QList<QByteArray> FakeMedia::madeOnce(const QString &key,
    const std::function<QList<QByteArray>(const QString &dir)> &make)
{
    struct Store {
        QRecursiveMutex mutex;
        QTemporaryDir dir;
        QHash<QString, QList<QByteArray>> made;
    };
    // Built on the first call and destroyed at process exit, which also removes the temporary
    // folder and the files in it.
    static Store store;
    // Held while making, so two servers on two threads never make the same file at once (and
    // recursive: a picture can be made from another one).
    const QMutexLocker lock(&store.mutex);
    if (const auto it = store.made.constFind(key); it != store.made.cend())
        return *it;
    const QString root = sharedRoot();
    QList<QByteArray> result = root.isEmpty() ? make(store.dir.path()) : madeShared(root, key, store.dir.path(), make);
    // An empty result is left out, so one failed run of ffmpeg doesn't spoil the key for the rest
    // of the process.
    if (!result.isEmpty())
        store.made.insert(key, result);
    return result;
}

QList<QByteArray> FakeMedia::madeShared(const QString &root,
    const QString &key,
    const QString &ownDir,
    const std::function<QList<QByteArray>(const QString &dir)> &make)
{
    // Every suite of a test run takes the media from one folder: made by the first suite that
    // needs them, under a lock that another process waits on, and read by the rest.
    const QString dir = root + QLatin1Char('/') + key;
    // Written last, so its presence says the folder is complete. For the key "recording_20.mp4"
    // the folder has that name and holds the video under the same name, with "made" beside it.
    const QString madePath = dir + QStringLiteral("/made");
    const auto read = [&madePath] {
        QList<QByteArray> list;
        QFile f(madePath);
        if (f.open(QIODevice::ReadOnly)) {
            QDataStream in(&f);
            in >> list;
            // A damaged or cut-off list counts as not made, and the media are made afresh.
            if (in.status() != QDataStream::Ok)
                list.clear();
        }
        return list;
    };
    QDir().mkpath(root);
    // The lock file sits next to the folder, not in it, because the folder is deleted below while
    // the lock is held. The root must exist before the lock can be created.
    QLockFile lock(dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // a maker that died leaves its lock behind; its process id tells
    // Without a lock, for example in a root that can't be written, the process makes its own copy
    // in its temporary folder.
    if (!lock.lock())
        return make(ownDir);
    // Checked after the lock is taken, since another process may have finished the work during the
    // wait.
    if (QList<QByteArray> list = read(); !list.isEmpty())
        return list;
    QDir(dir).removeRecursively(); // whatever a maker that died left half-made
    QDir().mkpath(dir);
    QList<QByteArray> result = make(dir);
    if (!result.isEmpty()) {
        // QSaveFile puts the file in place on commit, so a process that dies while writing leaves
        // no partial list. If saving fails, this caller still gets its result and the next process
        // makes the media again.
        QSaveFile f(madePath);
        if (f.open(QIODevice::WriteOnly)) {
            QDataStream out(&f);
            out << result;
            f.commit();
        }
    }
    return result;
}

void FakeMedia::prepare(int recordingSeconds)
{
    // Only where the media are shared: the demo makes each one when it is first asked for.
    if (sharedRoot().isEmpty())
        return;
    // The results are dropped: the calls are made to fill the cache. The recording's length is
    // part of its key, so this helps later requests for the same length.
    stills();
    hlsDir();
    recording(recordingSeconds);
}

bool FakeMedia::runFfmpeg(const QStringList &args, int timeoutMs)
{
    // Blocks the calling thread until ffmpeg ends. A failed start and a timeout both return false,
    // and the QProcess destructor then kills a process that is still running.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y") }
            + args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QList<QByteArray> FakeMedia::stills()
{
    // One start of ffmpeg for every still picture: the MJPEG clip and the pattern that every
    // camera's latest frame is drawn from.
    return madeOnce(QStringLiteral("stills"), [](const QString &dir) {
        // Two inputs feed two outputs, and each "-map" opens the options of the next output. The
        // exit result is not used here; the files are checked instead.
        runFfmpeg({ QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=640x360:rate=1"),
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=10"),
            QStringLiteral("-map"),
            QStringLiteral("0:v"),
            QStringLiteral("-frames:v"),
            QStringLiteral("1"),
            QStringLiteral("-q:v"),
            QStringLiteral("3"),
            dir + QStringLiteral("/pattern.jpg"),
            QStringLiteral("-map"),
            QStringLiteral("1:v"),
            QStringLiteral("-frames:v"),
            QStringLiteral("20"),
            QStringLiteral("-q:v"),
            QStringLiteral("5"),
            dir + QStringLiteral("/mjpeg%03d.jpg") });
        QList<QByteArray> pictures { readFile(dir + QStringLiteral("/pattern.jpg")) };
        for (int i = 1; i <= 20; ++i) {
            // Padded to three digits to match ffmpeg's %03d, which counts from 1: picture 7 is
            // "mjpeg007.jpg".
            const QByteArray jpeg = readFile(dir + QStringLiteral("/mjpeg%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            if (!jpeg.isEmpty())
                pictures << jpeg;
        }
        // The pattern must be there, with at least one clip picture after it. A shorter clip is
        // accepted, as its users go by the list's size.
        return pictures.first().isEmpty() || pictures.size() < 2 ? QList<QByteArray>() : pictures;
    });
}

int FakeMedia::mjpegFrameCount()
{
    // Skips entry 0, the large pattern that latestFrame() draws on.
    if (m_frames.isEmpty())
        m_frames = stills().mid(1);
    return static_cast<int>(m_frames.size());
}

QByteArray FakeMedia::mjpegFrame(int index)
{
    const int n = mjpegFrameCount();
    // With 20 pictures, index 23 gives picture 3. The zero check keeps the modulo from dividing by
    // zero; the index must not be negative.
    return n == 0 ? QByteArray() : m_frames.at(index % n);
}

QString FakeMedia::cameraColour(int index)
{
    static const QStringList colours = { QStringLiteral("red"),
        QStringLiteral("lime"),
        QStringLiteral("blue"),
        QStringLiteral("yellow"),
        QStringLiteral("magenta"),
        QStringLiteral("cyan"),
        QStringLiteral("white"),
        QStringLiteral("orange"),
        QStringLiteral("purple"),
        QStringLiteral("gray") };
    // Colours repeat after the tenth camera: index 12 is blue again, like index 2.
    return colours.at(index % colours.size());
}

QByteArray FakeMedia::latestFrame(int cameraIndex, int height)
{
    // Zero or less means 360; other heights are held to 16..2160 and made even, so 5 becomes 16
    // and 721 becomes 720. The key uses the adjusted height, so 720 and 721 share one picture.
    const int h = height > 0 ? qBound(16, height, 2160) & ~1 : 360;
    const auto made = madeOnce(QStringLiteral("latest-%1-%2").arg(cameraIndex).arg(h), [&](const QString &) {
        // Calls madeOnce() again while its mutex is held by this thread, which is why that mutex
        // is recursive.
        QImage picture = QImage::fromData(stills().value(0), "JPG");
        if (picture.isNull())
            return QList<QByteArray>();
        // The temporary painter ends with this statement, leaving the image free for scaling.
        // Painted before scaling, the band stays about a quarter of the picture at every height.
        QPainter(&picture).fillRect(0, 0, picture.width(), picture.height() / 4, QColor(cameraColour(cameraIndex)));
        // As ffmpeg's scale=-2:h: the width follows the height, rounded to an even number.
        const int w = qMax(2, static_cast<int>(std::lround(double(picture.width()) * h / picture.height() / 2)) * 2);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // The width already carries the aspect ratio, so Qt is told to ignore it and hit the even
        // size exactly. At height 240, 640 * 240 / 360 / 2 is 213.3, rounded to 213, which gives a
        // width of 426.
        picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPG", 85);
        return jpeg.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { jpeg };
    });
    return made.value(0);
}

QString FakeMedia::hlsDir()
{
    // The folder's path stands for the clip: its files are served from there.
    const auto made = madeOnce(QStringLiteral("hls"), [](const QString &root) {
        const QString dir = root + QStringLiteral("/hls");
        QDir().mkpath(dir);
        // A keyframe at least every 25 frames, one second at this rate, lets ffmpeg cut at the
        // 2-second marks, so 30 seconds give about 15 segments.
        const bool ok = runFfmpeg({ QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=25:duration=30"),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-g"),
            QStringLiteral("25"),
            QStringLiteral("-f"),
            QStringLiteral("hls"),
            QStringLiteral("-hls_time"),
            QStringLiteral("2"),
            QStringLiteral("-hls_playlist_type"),
            QStringLiteral("vod"),
            QStringLiteral("-hls_segment_filename"),
            dir + QStringLiteral("/seg%03d.ts"),
            dir + QStringLiteral("/index.m3u8") });
        return ok ? QList<QByteArray> { dir.toUtf8() } : QList<QByteArray>();
    });
    // What is cached is the path, not the data, so the folder must stay where it was made for as
    // long as the entry is used.
    return made.isEmpty() ? QString() : QString::fromUtf8(made.first());
}

QByteArray FakeMedia::recording(int seconds)
{
    const QString name = QStringLiteral("recording_%1.mp4").arg(seconds);
    const auto made = madeOnce(name, [&](const QString &dir) {
        const QString path = dir + QLatin1Char('/') + name;
        // Keyframes at most a second apart keep seeking fine-grained, and "+faststart" moves the
        // index to the front so playback can begin before the whole file has arrived. The timeout
        // is three minutes instead of the default 30 seconds, as encoding time grows with the
        // length.
        const bool ok = runFfmpeg({ QStringLiteral("-f"),
                                      QStringLiteral("lavfi"),
                                      QStringLiteral("-i"),
                                      QStringLiteral("testsrc=size=320x240:rate=10"),
                                      QStringLiteral("-t"),
                                      QString::number(seconds),
                                      QStringLiteral("-c:v"),
                                      QStringLiteral("libx264"),
                                      QStringLiteral("-preset"),
                                      QStringLiteral("ultrafast"),
                                      QStringLiteral("-g"),
                                      QStringLiteral("10"),
                                      QStringLiteral("-pix_fmt"),
                                      QStringLiteral("yuv420p"),
                                      QStringLiteral("-movflags"),
                                      QStringLiteral("+faststart"),
                                      path },
            180000);
        const QByteArray bytes = ok ? readFile(path) : QByteArray();
        return bytes.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { bytes };
    });
    return made.value(0);
}

QByteArray FakeMedia::previewGif(int seconds)
{
    const QString name = QStringLiteral("preview_%1.gif").arg(seconds);
    const auto made = madeOnce(name, [&](const QString &dir) {
        const QString path = dir + QLatin1Char('/') + name;
        // "-loop 0" makes the GIF repeat endlessly. Five seconds at this rate are 20 pictures.
        const bool ok = runFfmpeg({ QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("testsrc=size=320x240:rate=4"),
            QStringLiteral("-t"),
            QString::number(seconds),
            QStringLiteral("-loop"),
            QStringLiteral("0"),
            path });
        const QByteArray bytes = ok ? readFile(path) : QByteArray();
        return bytes.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { bytes };
    });
    return made.value(0);
}

void FakeMedia::serveMjpeg(const QString &camera, QTcpSocket *socket)
{
    // Copied once and captured by the timer below, so this stream's behaviour is fixed from here
    // on.
    const Fault fault = faultFor(camera);
    if (fault.fault == MjpegFault::NotFoundHtml) {
        const QByteArray html = "<html><body><h1>404 Not Found</h1></body></html>";
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: "
            + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
        // Closes after the pending bytes are written, so the page still reaches the client;
        // abort() would discard them.
        socket->disconnectFromHost();
        return;
    }
    if (fault.fault == MjpegFault::HtmlBody) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                      "<!doctype html><html><body>Frigate</body></html>");
        // With no Content-Length in the head, closing the connection is what marks the end of the
        // page.
        socket->disconnectFromHost();
        return;
    }
    mjpegFrameCount(); // make the clip before the first timer tick
    m_streams << QPointer<QTcpSocket>(socket);
    socket->write(kStreamHead);
    auto *timer = new QTimer(socket); // dies with the socket
    // The lambda captures by value and can't change its copies, so the count lives behind a
    // pointer.
    auto sent = std::make_shared<int>(0);
    QPointer<QTcpSocket> guard(socket);
    connect(timer, &QTimer::timeout, socket, [this, guard, timer, sent, fault] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        const bool limited = fault.fault == MjpegFault::Stall || fault.fault == MjpegFault::Disconnect;
        // With afterFrames at 3, three ticks send pictures 0, 1 and 2 and the fourth ends the
        // sending; at 0 the client gets just the head. A stalled socket stays connected and still
        // counts in liveMjpegStreams().
        if (limited && *sent >= fault.afterFrames) {
            timer->stop();
            if (fault.fault == MjpegFault::Disconnect)
                guard->disconnectFromHost();
            return;
        }
        QByteArray jpeg = mjpegFrame(*sent);
        QByteArray part;
        // No blank line ends the header, so the picture's bytes follow the mangled line directly
        // and a parser finds neither boundary nor length.
        if (fault.fault == MjpegFault::BrokenBoundary) {
            part = "--fr\xff\r\nContent-Tpye image/jp\r\n" + jpeg;
        } else {
            // Hits pictures 1, 3, 5 and so on. The length is taken after the cut, so the part
            // itself is well formed and just the JPEG is damaged.
            if (fault.fault == MjpegFault::TruncatedJpeg && *sent % 2 == 1)
                jpeg.truncate(jpeg.size() / 2);
            part = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(jpeg.size())
                + "\r\n\r\n" + jpeg + "\r\n";
        }
        ++*sent;
        guard->write(part);
    });
    // The interval is read here once, so a later change affects new streams only. The first
    // picture follows one interval after the head.
    timer->start(m_frameIntervalMs);
}
