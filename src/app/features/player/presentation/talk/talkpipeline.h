#pragma once

#include <QObject>
#include <QString>

/// The audio side of two-way talk: microphone (or another source) through Opus into a WebRTC
/// endpoint that offers to send and receive audio, and the camera's audio out to a sink. The signals
/// are delivered on the thread that owns the object. stop() (and the destructor) drops the
/// pipeline: the microphone is released at once.
///
/// The GStreamer side lives in the AppTalk library beside App, loaded by create() on first use, so
/// a start that never talks maps none of GStreamer, its WebRTC stack or libnice.
class TalkPipeline : public QObject
{
    Q_OBJECT

public:
    struct Options {
        /// A gst-launch fragment producing raw audio.
        QString source = QStringLiteral("autoaudiosrc");
        QString sink = QStringLiteral("autoaudiosink");
        /// "stun://host:port"; empty for none.
        QString stunServer;
        /// Gather host candidates on 127.0.0.1 only (tests).
        bool loopbackOnly = false;
        /// Echo cancellation, noise suppression and gain control when the plug-in exists.
        bool audioProcessing = true;
    };

    /// A new pipeline, not started; null with the reason when the talk library cannot be loaded.
    static TalkPipeline *create(const Options &options, QObject *parent, QString *error);

    /// Builds the pipeline and sets it playing; the offer follows as offerReady. False with the
    /// reason when it cannot be built.
    virtual bool start(QString *error) = 0;
    virtual void applyAnswer(const QString &sdp) = 0;
    virtual void addRemoteCandidate(const QString &candidate) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    virtual bool processingAudio() const = 0;
    /// Whether the last failure came from the audio source: no microphone, or none that opens.
    virtual bool microphoneMissing() const = 0;
    /// The STUN server the WebRTC endpoint was given; empty for none.
    virtual QString stunServer() const = 0;
    /// Decoded buffers of the camera's audio that reached the sink.
    virtual int receivedBuffers() const = 0;

    /// Pipelines of this process not yet freed (a leak check for tests); 0 before the library loads.
    static int livePipelines();
    /// Whether GStreamer has the element factory (loads the talk library).
    static bool hasElement(const char *factory);

Q_SIGNALS:
    void offerReady(const QString &sdp);
    void localCandidate(const QString &candidate);
    void answerApplied();
    void answerFailed(const QString &error);
    void connectedChanged(bool connected);
    void audioReceived();
    void failed(const QString &error);

protected:
    using QObject::QObject;
};

/// What AppTalk exports, through its one extern "C" entry point `appTalkModule`.
struct TalkModule {
    TalkPipeline *(*create)(const TalkPipeline::Options &options, QObject *parent);
    int (*livePipelines)();
    bool (*hasElement)(const char *factory);
};
