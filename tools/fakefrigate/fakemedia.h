#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

/// The fake server's media: JPEG frames and HLS segments that ffmpeg makes from its test pattern on
/// first use, endless MJPEG streams, and the faults a test scripts into them. Owned by the server.
class FakeMedia : public QObject
{
    Q_OBJECT

public:
    enum class MjpegFault {
        None,
        BrokenBoundary, // parts with a mangled boundary and no part headers
        TruncatedJpeg, // every other image loses its second half and its end marker
        NotFoundHtml, // 404 with an HTML page
        HtmlBody, // 200 with an HTML page, then the connection ends
        Stall, // `afterFrames` images, then silence on an open connection
        Disconnect, // `afterFrames` images, then the connection closes
    };

    explicit FakeMedia(QObject *parent = nullptr);
    ~FakeMedia() override;

    /// Applies to every camera without a fault of its own.
    void setMjpegFault(MjpegFault fault, int afterFrames = 3);
    void setMjpegFault(const QString &camera, MjpegFault fault, int afterFrames = 3);
    void setFrameIntervalMs(int ms) { m_frameIntervalMs = ms; }
    int frameIntervalMs() const { return m_frameIntervalMs; }
    /// Stream names (without "/hls/...") that answer 404; every other name plays the same clip.
    void setHlsMissing(const QStringList &streams) { m_hlsMissing = streams; }
    bool hlsAvailable(const QString &stream) const { return !m_hlsMissing.contains(stream); }

    int liveMjpegStreams() const;
    /// Drops every MJPEG connection at once, as a server restart would.
    void killMjpegStreams();

    /// One image of the moving test pattern (320x240), `index` modulo the clip length.
    QByteArray mjpegFrame(int index);
    int mjpegFrameCount();
    /// The camera's latest frame: the test pattern with a band in the camera's colour at the top,
    /// scaled to `height` (0 = 360).
    QByteArray latestFrame(int cameraIndex, int height);
    /// The colour of the top band of camera `index`'s latest frame.
    static QString cameraColour(int index);
    /// The HLS clip's folder (index.m3u8 + seg*.ts); empty when ffmpeg failed.
    QString hlsDir();
    /// An H.264 MP4 of the test pattern, `seconds` long, made once per length (empty when ffmpeg
    /// failed): what recordings and event clips serve.
    QByteArray recording(int seconds);
    /// An animated GIF of the test pattern, `seconds` long at a few pictures a second (empty when
    /// ffmpeg failed): what the GIF previews serve.
    QByteArray previewGif(int seconds);

    /// Serves one MJPEG stream on a socket whose request was already read.
    void serveMjpeg(const QString &camera, QTcpSocket *socket);

    /// What `make` returns for `key`, made once per process (again after an empty result) in a
    /// folder that lasts as long as the process. Every server of a suite shares the media: each
    /// start of ffmpeg costs about a second of CPU, on the thread that answers requests, and on a
    /// busy machine that stalled the tests' own waits. With APP_TEST_MEDIA_DIR set, each is made
    /// once in that folder and kept there for every later process.
    static QList<QByteArray> madeOnce(const QString &key,
        const std::function<QList<QByteArray>(const QString &dir)> &make);
    /// Makes the media most suites ask for, before any request, where they are shared by a test
    /// run: under load, a first request waited a minute for ffmpeg while the tests' waits ran.
    void prepare(int recordingSeconds);
    /// Runs ffmpeg quietly with `args`; true when it made its output.
    static bool runFfmpeg(const QStringList &args, int timeoutMs = 30000);

private:
    struct Fault {
        MjpegFault fault = MjpegFault::None;
        int afterFrames = 3;
    };
    Fault faultFor(const QString &camera) const;
    static QString sharedRoot();
    static QList<QByteArray> madeShared(const QString &root,
        const QString &key,
        const QString &ownDir,
        const std::function<QList<QByteArray>(const QString &dir)> &make);
    /// The test pattern at 640x360, then the 20 images of the MJPEG clip.
    static QList<QByteArray> stills();

    QList<QByteArray> m_frames;
    Fault m_defaultFault;
    QHash<QString, Fault> m_faults;
    QStringList m_hlsMissing;
    int m_frameIntervalMs = 100;
    QList<QPointer<QTcpSocket>> m_streams;
};
