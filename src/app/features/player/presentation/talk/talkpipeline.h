#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

/// The audio side of two-way talk: microphone (or another source) through Opus into a GStreamer
/// webrtcbin that offers to send and receive audio, and the camera's audio out to a sink. Every
/// GStreamer callback runs on a streaming thread and reaches this object only as a queued call, so
/// the signals are delivered on the thread that owns it. stop() (and the destructor) brings the
/// pipeline to NULL and drops it: the microphone is released at once.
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

    explicit TalkPipeline(Options options, QObject *parent = nullptr);
    ~TalkPipeline() override;

    /// Builds the pipeline and sets it playing; the offer follows as offerReady. False with the
    /// reason when it cannot be built.
    bool start(QString *error);
    void applyAnswer(const QString &sdp);
    void addRemoteCandidate(const QString &candidate);
    void setMuted(bool muted);
    bool muted() const { return m_muted; }
    void stop();
    bool running() const { return m_pipeline != nullptr; }
    bool processingAudio() const { return m_processing; }
    /// Whether the last failure came from the audio source: no microphone, or none that opens.
    bool microphoneMissing() const { return m_microphoneMissing; }
    /// The STUN server webrtcbin was given; empty for none.
    QString stunServer() const;
    /// Decoded buffers of the camera's audio that reached the sink.
    int receivedBuffers() const;

    /// Pipelines of this process not yet freed (a leak check for tests).
    static int livePipelines();
    /// Whether GStreamer has the element factory.
    static bool hasElement(const char *factory);

Q_SIGNALS:
    void offerReady(const QString &sdp);
    void localCandidate(const QString &candidate);
    void answerApplied();
    void answerFailed(const QString &error);
    void connectedChanged(bool connected);
    void audioReceived();
    void failed(const QString &error);

public:
    struct Bridge;

private:
    // Reached from GStreamer threads through queued calls only.
    Q_INVOKABLE void negotiate();
    Q_INVOKABLE void offerCreated(const QString &sdp, const QString &failure);
    Q_INVOKABLE void busError(const QString &error);

    Options m_options;
    void *m_pipeline = nullptr; // GstElement
    void *m_webrtc = nullptr; // GstElement, owned by the pipeline
    void *m_volume = nullptr;
    std::shared_ptr<Bridge> m_bridge;
    bool m_offered = false;
    bool m_muted = false;
    bool m_processing = false;
    bool m_microphoneMissing = false;
};
