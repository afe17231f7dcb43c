#pragma once

#include "mpvhandle.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// One libmpv player: the core, its options and commands, and the state it reports. Lives on the
/// UI thread; mpv's core thread only wakes it (the wakeup callback queues a drain of the event
/// queue here), and every getter reads a cached observed value, never mpv itself. The owner
/// (a player state) creates and deletes it; an MpvVideoItem shows its picture.
struct FrigateServerConfig;

class MpvController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by player states")
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged FINAL)
    Q_PROPERTY(bool fileLoaded READ isFileLoaded NOTIFY fileLoadedChanged FINAL)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoParamsChanged FINAL)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoParamsChanged FINAL)

public:
    /// What is played, which decides how mpv buffers and decodes it.
    enum StreamKind {
        Recording, ///< clips and recordings: mpv's defaults, seeking and smooth playback first
        Live, ///< a full-size live view: low-latency demuxing, the first frame as early as possible
        LiveTile, ///< a small live tile or thumbnail: low latency and a single decoder thread
    };
    Q_ENUM(StreamKind)

    /// Whether an HTTPS media server's certificate is checked.
    enum class TlsTrust { Verify, AllowSelfSigned };

    struct Options {
        qint64 demuxerBufferBytes = 0; // 0 keeps mpv's default
        bool audio = true;
        /// A file that plays to its end stays loaded, paused on its last frame (atEnd() turns
        /// true and ended() is emitted), so a seek bar can go on working and play can restart it.
        bool holdAtEnd = false;
        /// Web addresses go through the relay also without credentials, so that a failure tells
        /// whether the server answered at all (serverUnanswered()).
        bool relayWeb = false;
    };

    explicit MpvController(Options options, QObject *parent = nullptr);
    ~MpvController() override;

    bool isValid() const { return m_handle != nullptr; }
    /// Shared with the renderer of the item that shows this player.
    std::shared_ptr<MpvHandle> handle() const { return m_handle; }

    /// Opens `url` and starts playing. `headers` go with every HTTP request of this file
    /// (playlist and segments); the caller decides which URLs may carry credentials.
    /// mpv's video output needs its render context before a file starts, so an open waits until
    /// an item has attached one (setVideoOutputReady).
    /// When `headers` carry credentials (Cookie, Authorization), mpv gets the file through the
    /// loopback MediaRelay, which adds the headers only for `url`'s origin: a redirect or a segment
    /// elsewhere is fetched without them.
    /// HTTPS certificates are checked unless `trust` allows a self-signed one (see trustFor()).
    void open(const QString &url, const QMap<QString, QString> &headers = {}, TlsTrust trust = TlsTrust::Verify);
    /// Opens `url` of the configured `server`: the credentials in `headers` go along only when the
    /// URL has the server's scheme and host, and the certificate rule is trustFor()'s.
    void open(const QString &url, const QMap<QString, QString> &headers, const FrigateServerConfig &server);
    /// The HTTP client's certificate rule for a media URL: a self-signed certificate is accepted only
    /// when the user allowed it and `url` is on the configured server's host over https.
    static TlsTrust trustFor(const FrigateServerConfig &config, const QString &url);
    /// Applies to the next open().
    void setStreamKind(StreamKind kind) { m_kind = kind; }
    StreamKind streamKind() const { return m_kind; }
    /// The item that shows this player created its render context.
    void setVideoOutputReady();
    void stop();
    /// Ends `player` for its owner: it reports nothing more to `owner`, stops, and is deleted once
    /// the video item that may still hold it for a frame has let it go.
    static void releaseFrom(MpvController *player, QObject *owner);
    /// Pauses or resumes the loaded file.
    void setPaused(bool paused);
    /// Seeks to `seconds` from the start of the file, to the exact frame.
    void seekTo(double seconds);
    /// Reports position and duration from now on. Only screens with a seek bar ask: the position
    /// changes with every frame, which live tiles have no use for.
    void observeTimeline();
    /// Seconds into the loaded file and its length; 0 while unknown or not observed.
    double position() const { return m_position; }
    double duration() const { return m_duration; }

    bool playing() const { return m_fileLoaded && !m_coreIdle && !m_paused; }
    /// mpv's pause, as it last reported it.
    bool isPaused() const { return m_paused; }
    bool isFileLoaded() const { return m_fileLoaded; }
    /// The server gave no answer at all to the open file (no connection, a refused certificate).
    /// Known only where the relay carried the file: where it carries credentials, or everywhere
    /// with Options::relayWeb.
    bool serverUnanswered() const;
    /// A file held at its end (Options::holdAtEnd) waits there, paused.
    bool atEnd() const { return m_atEnd; }
    int videoWidth() const { return m_width; }
    int videoHeight() const { return m_height; }
    /// Frames per second of the playing video, from its frames' times; 0 while unknown. mpv's own
    /// estimate where it gives one; a live stream at low latency gets none, and then the spacing of
    /// the first frames' times tells it.
    double frameRate() const { return m_frameRate > 0 ? m_frameRate : m_sampledRate; }

Q_SIGNALS:
    void playingChanged();
    void fileLoadedChanged();
    /// The first decoded frame gave the video its size, or the size changed.
    void videoParamsChanged();
    /// The URL went to mpv (after the video output was ready).
    void openStarted();
    /// The file could not be opened or broke off with an error.
    void loadFailed(const QString &message);
    /// The file ended without an error (a live stream that closed, a clip at its end).
    void ended();
    void positionChanged();
    void durationChanged();

private:
    void drainEvents();
    /// mpv's own text, or what the relay knows better (a refused certificate, no connection).
    QString failureText(const QString &mpvText) const;
    void startLoad(const QString &url, const QMap<QString, QString> &headers, TlsTrust trust, const QString &shownUrl);
    void dropRelayRoute();
    void applyStreamKind(const QString &url);
    void handlePropertyChange(const struct mpv_event_property *property);
    void startFrameSampling();
    void sampleFrameTime(const struct mpv_event_property *property);
    void setLoaded(bool loaded);

    std::shared_ptr<MpvHandle> m_handle;
    bool m_fileLoaded = false;
    bool m_relayWeb = false;
    bool m_coreIdle = true;
    bool m_paused = false;
    int m_width = 0;
    int m_height = 0;
    double m_position = 0;
    double m_duration = 0;
    double m_frameRate = 0;
    double m_sampledRate = 0;
    std::vector<double> m_frameGaps; // seconds between the times of consecutive frames of this file
    double m_lastFrameTime = 0;
    bool m_sampling = false; // observing the frames' times
    bool m_timelineObserved = false;
    bool m_atEnd = false;
    quint64 m_loadSerial = 0; // reply id of the newest loadfile
    bool m_outputReady = false;
    struct PendingOpen {
        QString url;
        QMap<QString, QString> headers;
        TlsTrust trust;
    };
    std::optional<PendingOpen> m_pendingOpen;
    StreamKind m_kind = Recording;
    QByteArray m_relayToken; // the relay route of the open file, if it carries credentials
};
