/*
 * Runs a two-way WebRTC audio call on GStreamer: captured sound is encoded as Opus and sent
 * through webrtcbin, and the camera's stream is decoded and played once its pad appears. start()
 * builds and plays the pipeline; webrtcbin then asks for negotiation, the offer becomes the local
 * description and is emitted, and applyAnswer() and addRemoteCandidate() feed in the remote side.
 * Callbacks on GStreamer threads share a Bridge and post their work to the owner's thread. stop()
 * detaches the Bridge before it tears the pipeline down, so calls still queued do nothing.
 */
#include "log.h"
#include "talkpipeline.h"

#define GST_USE_UNSTABLE_API
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <mutex>
#include <nice/agent.h>

namespace
{

/// The GStreamer pipeline behind TalkPipeline: a webrtcbin that offers to send and receive audio.
/// Every GStreamer callback runs on a streaming thread and reaches this object only as a queued
/// call.
class GstTalkPipeline : public TalkPipeline
{
    Q_OBJECT

public:
    GstTalkPipeline(TalkPipeline::Options options, QObject *parent);
    ~GstTalkPipeline() override;

    bool start(QString *error) override;
    void applyAnswer(const QString &sdp) override;
    void addRemoteCandidate(const QString &candidate) override;
    void setMuted(bool muted) override;
    bool muted() const override { return m_muted; }
    void stop() override;
    bool running() const override { return m_pipeline != nullptr; }
    bool processingAudio() const override { return m_processing; }
    bool microphoneMissing() const override { return m_microphoneMissing; }
    QString stunServer() const override;
    int receivedBuffers() const override;

    static bool hasFactory(const char *factory);

    struct Bridge;

private:
    // Reached from GStreamer threads through queued calls only.
    Q_INVOKABLE void negotiate();
    Q_INVOKABLE void offerCreated(const QString &sdp, const QString &failure);
    Q_INVOKABLE void busError(const QString &error);

    Options m_options;
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr; // owned by the pipeline
    GstElement *m_volume = nullptr; // owned by the pipeline
    // Replaced by each start() and kept after stop(), so receivedBuffers() still answers for the
    // last run.
    std::shared_ptr<Bridge> m_bridge;
    // Allows one offer per start(): negotiate() ignores further requests from webrtcbin.
    bool m_offered = false;
    // Outlives a run: start() applies it to the new volume element, so muting before a start
    // holds.
    bool m_muted = false;
    bool m_processing = false;
    bool m_microphoneMissing = false;
};

} // namespace

// Everything a GStreamer thread may touch: the owner is cleared (under the lock) when the
// pipeline stops, so a late callback of an old pipeline reaches nobody.
struct GstTalkPipeline::Bridge {
    // Guards owner. The two atomics need no lock, and the strings are written in start() before a
    // callback is connected and are only read after that.
    std::mutex mutex;
    GstTalkPipeline *owner = nullptr;
    std::atomic<int> received { 0 };
    std::atomic<bool> microphoneFailed { false };
    QString probeName;
    QString sink;
};

namespace
{

std::atomic<int> g_livePipelines { 0 };
// Numbers the echo probes, so a new pipeline's webrtcdsp cannot pair with the probe of an earlier
// pipeline that is still being freed.
std::atomic<int> g_probeSerial { 0 };

using BridgePtr = std::shared_ptr<GstTalkPipeline::Bridge>;

// Initialises once however many callers arrive; hasFactory() needs it too, as it can be called
// before a pipeline exists.
void ensureGst()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init_check(nullptr, nullptr, nullptr);
    });
}

// Gives a C callback its own heap-allocated shared_ptr as user data. Each one needs exactly one
// dropBridge(), made by the destroy notify registered beside it, so the Bridge lives as long as
// that callback can fire.
BridgePtr *holdBridge(const BridgePtr &bridge)
{
    return new BridgePtr(bridge);
}

void dropBridge(gpointer data)
{
    delete static_cast<BridgePtr *>(data);
}

void dropBridgeClosure(gpointer data, GClosure *)
{
    dropBridge(data);
}

const BridgePtr &bridgeOf(gpointer data)
{
    return *static_cast<BridgePtr *>(data);
}

/// Runs `f(owner)` on the owner's thread, unless the pipeline has stopped by then.
template<typename F>
void post(const BridgePtr &bridge, F f)
{
    // Held across invokeMethod: stop(), which the destructor calls, needs this lock to clear
    // owner, so the object cannot be destroyed while the call is being queued.
    std::lock_guard lock(bridge->mutex);
    if (!bridge->owner)
        return;
    QMetaObject::invokeMethod(
        bridge->owner,
        [bridge, f] {
            // Looked up again on delivery, because stop() may have run while the call waited. The
            // inner lock ends before f runs: f may emit a signal whose slot calls stop(), which
            // takes the same non-recursive mutex and would deadlock.
            GstTalkPipeline *owner = nullptr;
            {
                std::lock_guard inner(bridge->mutex);
                owner = bridge->owner;
            }
            if (owner)
                f(owner);
        },
        Qt::QueuedConnection);
}

QString errorText(GError *error)
{
    return error ? QString::fromUtf8(error->message) : QString();
}

void onNegotiationNeeded(GstElement *, gpointer data)
{
    // negotiate() is private, so this free function reaches it by name through the meta-object.
    // The connection is direct because post() has already moved to the owner's thread.
    post(bridgeOf(data), [](GstTalkPipeline *p) {
        QMetaObject::invokeMethod(p, "negotiate", Qt::DirectConnection);
    });
}

void onIceCandidate(GstElement *, guint, gchar *candidate, gpointer data)
{
    const QString line = QString::fromUtf8(candidate);
    post(bridgeOf(data), [line](GstTalkPipeline *p) {
        Q_EMIT p->localCandidate(line);
    });
}

// CONNECTED and COMPLETED both count as connected, so moving from one to the other emits
// connectedChanged(true) twice; other states, CHECKING included, emit false.
void onIceStateChanged(GstElement *webrtc, GParamSpec *, gpointer data)
{
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    const bool connected =
        state == GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED || state == GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED;
    post(bridgeOf(data), [connected](GstTalkPipeline *p) {
        Q_EMIT p->connectedChanged(connected);
    });
}

// Runs on a streaming thread for each buffer that leaves the decoder, hence an atomic add instead
// of a queued call.
GstPadProbeReturn countBuffer(GstPad *, GstPadProbeInfo *, gpointer data)
{
    bridgeOf(data)->received.fetch_add(1);
    return GST_PAD_PROBE_OK;
}

void onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data)
{
    // Received media comes out of webrtcbin's source pads; its sink pads are inputs.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    const BridgePtr &bridge = bridgeOf(data);
    // Returns a reference, which both the failure path and the normal end release.
    GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
    if (!pipeline)
        return;
    GError *error = nullptr;
    const QByteArray decode = "rtpopusdepay ! opusdec ! audioconvert ! audioresample "
                              "! audio/x-raw,format=S16LE,rate=48000,channels=1 ! queue";
    // TRUE exposes the unlinked ends as ghost pads, which gives the bin the "sink" and "src" pads
    // fetched by name below.
    GstElement *decoder = gst_parse_bin_from_description(decode.constData(), TRUE, &error);
    GstElement *sink =
        error ? nullptr : gst_parse_bin_from_description(bridge->sink.toUtf8().constData(), TRUE, &error);
    if (!decoder || !sink) {
        const QString text = errorText(error);
        g_clear_error(&error);
        if (decoder)
            gst_object_unref(decoder);
        gst_object_unref(pipeline);
        post(bridge, [text](GstTalkPipeline *p) {
            QMetaObject::invokeMethod(p, "busError", Qt::DirectConnection, Q_ARG(QString, text));
        });
        return;
    }
    // The pipeline takes over the floating references, so decoder and sink need no unref from here
    // on.
    gst_bin_add_many(GST_BIN(pipeline), decoder, sink, nullptr);
    // start() put the probe into the pipeline under this name; an empty name means that processing
    // is off and the decoder feeds the sink directly.
    GstElement *probe = bridge->probeName.isEmpty()
        ? nullptr
        : gst_bin_get_by_name(GST_BIN(pipeline), bridge->probeName.toUtf8().constData());
    GstPad *decoderSink = gst_element_get_static_pad(decoder, "sink");
    gst_pad_link(pad, decoderSink);
    gst_object_unref(decoderSink);
    if (probe) {
        gst_element_link_many(decoder, probe, sink, nullptr);
        gst_object_unref(probe);
    } else {
        gst_element_link(decoder, sink);
    }
    GstPad *decoded = gst_element_get_static_pad(decoder, "src");
    gst_pad_add_probe(decoded, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, holdBridge(bridge), dropBridge);
    gst_object_unref(decoded);
    // Elements added to a playing pipeline do not take on its state by themselves. The sink goes
    // first, so it can accept data when the decoder starts pushing.
    gst_element_sync_state_with_parent(sink);
    gst_element_sync_state_with_parent(decoder);
    gst_object_unref(pipeline);
    // Tells that the playback branch is linked, not that a buffer has been decoded;
    // receivedBuffers() shows that.
    post(bridge, [](GstTalkPipeline *p) {
        Q_EMIT p->audioReceived();
    });
}

// Whether an error is the audio source's own (no device, or one that cannot be opened): then
// there is no usable microphone. The pipeline and webrtcbin count as sources too (they hold
// source elements), so the walk stops below the pipeline and leaves webrtcbin's errors alone.
bool fromMicrophone(GstMessage *message, const GError *error)
{
    if (!error || error->domain != GST_RESOURCE_ERROR || !GST_MESSAGE_SRC(message))
        return false;
    bool source = false;
    auto *object = static_cast<GstObject *>(gst_object_ref(GST_MESSAGE_SRC(message)));
    // Each step tests the object and moves to its parent; the pipeline has no parent, so the loop
    // ends before testing it. For a device element inside autoaudiosrc, the element sets source,
    // the outer bin keeps it and the result is true. For a source inside webrtcbin, reaching
    // talkwebrtc resets it to false and ends the walk.
    for (GstObject *parent = gst_object_get_parent(object); parent; parent = gst_object_get_parent(object)) {
        const bool webrtc = g_strcmp0(GST_OBJECT_NAME(object), "talkwebrtc") == 0;
        source =
            !webrtc && (source || (GST_IS_ELEMENT(object) && GST_OBJECT_FLAG_IS_SET(object, GST_ELEMENT_FLAG_SOURCE)));
        gst_object_unref(object);
        object = parent;
        if (webrtc)
            break;
    }
    gst_object_unref(object);
    return source;
}

// A sync handler runs on the thread that posts the message, not through an event loop. That is how
// start() can read microphoneFailed right after a failed state change.
GstBusSyncReply onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        if (fromMicrophone(message, error))
            bridgeOf(data)->microphoneFailed = true;
        const QString text = errorText(error);
        g_clear_error(&error);
        post(bridgeOf(data), [text](GstTalkPipeline *p) {
            QMetaObject::invokeMethod(p, "busError", Qt::DirectConnection, Q_ARG(QString, text));
        });
    }
    // No bus watch reads the queue: everything is dropped once seen, and a dropped message is the
    // handler's to free.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Runs once the promise is settled, so the wait returns at once. Without an offer, the error
// inside the reply is preferred to the generic text.
void onOfferCreated(GstPromise *promise, gpointer data)
{
    QString sdp;
    QString failure;
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        const GstStructure *reply = gst_promise_get_reply(promise);
        GstWebRTCSessionDescription *offer = nullptr;
        if (reply && gst_structure_has_field(reply, "offer"))
            gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
        if (offer) {
            gchar *text = gst_sdp_message_as_text(offer->sdp);
            sdp = QString::fromUtf8(text);
            g_free(text);
            gst_webrtc_session_description_free(offer);
        } else {
            GError *error = nullptr;
            if (reply && gst_structure_has_field(reply, "error"))
                gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
            failure = error ? errorText(error) : QStringLiteral("WebRTC offer failed");
            g_clear_error(&error);
        }
    } else {
        failure = QStringLiteral("WebRTC offer failed");
    }
    gst_promise_unref(promise);
    post(bridgeOf(data), [sdp, failure](GstTalkPipeline *p) {
        QMetaObject::invokeMethod(p,
            "offerCreated",
            Qt::DirectConnection,
            Q_ARG(QString, sdp),
            Q_ARG(QString, failure));
    });
}

// A reply without an "error" field means success; the queued call tells the two outcomes apart by
// whether failure is empty.
void onAnswerSet(GstPromise *promise, gpointer data)
{
    QString failure;
    const GstPromiseResult result = gst_promise_wait(promise);
    if (result != GST_PROMISE_RESULT_REPLIED) {
        failure = QStringLiteral("WebRTC answer was not applied");
    } else if (const GstStructure *reply = gst_promise_get_reply(promise);
               reply && gst_structure_has_field(reply, "error")) {
        GError *error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        failure = error ? errorText(error) : QStringLiteral("WebRTC answer was not applied");
        g_clear_error(&error);
    }
    gst_promise_unref(promise);
    post(bridgeOf(data), [failure](GstTalkPipeline *p) {
        if (failure.isEmpty())
            Q_EMIT p->answerApplied();
        else
            Q_EMIT p->answerFailed(failure);
    });
}

// Weak notify, called as the pipeline is finalised. That can happen on another thread and after
// the owner has gone, so it touches nothing but the atomic count.
void pipelineFreed(gpointer, GObject *)
{
    g_livePipelines.fetch_sub(1);
}

// Has to run before the pipeline plays, ahead of candidate gathering. An explicit local address
// stops libnice from using every interface it finds; UPnP and TCP candidates are switched off as
// well.
void restrictToLoopback(GstElement *webrtc)
{
    GObject *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    NiceAgent *agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    if (agent) {
        NiceAddress *address = nice_address_new();
        nice_address_set_from_string(address, "127.0.0.1");
        nice_agent_add_local_address(agent, address);
        nice_address_free(address);
        g_object_set(agent, "upnp", FALSE, nullptr);
        g_object_unref(agent);
    }
    g_object_set(ice, "ice-tcp", FALSE, nullptr);
    g_object_unref(ice);
}

} // namespace

GstTalkPipeline::GstTalkPipeline(TalkPipeline::Options options, QObject *parent)
    : TalkPipeline(parent)
    , m_options(std::move(options))
{
    ensureGst();
}

GstTalkPipeline::~GstTalkPipeline()
{
    stop();
}

bool GstTalkPipeline::hasFactory(const char *factory)
{
    ensureGst();
    GstElementFactory *f = gst_element_factory_find(factory);
    if (!f)
        return false;
    gst_object_unref(f);
    return true;
}

QString GstTalkPipeline::stunServer() const
{
    if (!m_webrtc)
        return {};
    gchar *server = nullptr;
    g_object_get(m_webrtc, "stun-server", &server, nullptr);
    QString out = QString::fromUtf8(server);
    g_free(server);
    return out;
}

int GstTalkPipeline::receivedBuffers() const
{
    return m_bridge ? m_bridge->received.load() : 0;
}

bool GstTalkPipeline::start(QString *error)
{
    // A restart begins from nothing: the old Bridge loses its owner and the new run gets its own,
    // so late callbacks cannot mix the two runs.
    stop();
    m_bridge = std::make_shared<Bridge>();
    m_bridge->owner = this;
    m_bridge->sink = m_options.sink;
    m_offered = false;
    m_microphoneMissing = false;

    // webrtcdsp cancels echo against the playback that its probe sees, so both factories are
    // needed; without them the sound goes out unprocessed.
    m_processing = m_options.audioProcessing && hasFactory("webrtcdsp") && hasFactory("webrtcechoprobe");
    QString processing;
    if (m_processing) {
        m_bridge->probeName = QStringLiteral("talkprobe%1").arg(g_probeSerial.fetch_add(1));
        // The echo probe sits unlinked until the camera's audio arrives; it then joins the playback side.
        processing = QStringLiteral("webrtcdsp probe=%1 echo-cancel=true noise-suppression=true "
                                    "gain-control=true ! audioconvert ! ")
                         .arg(m_bridge->probeName);
    }
    // The source is converted to 48 kHz mono before the optional processing and Opus. Payload type
    // 111 appears twice and must agree: rtpopuspay stamps it on the packets, and the caps tell
    // webrtcbin what to offer.
    const QString description = m_options.source
        + QStringLiteral(" ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=48000,channels=1 ! ")
        + processing
        + QStringLiteral("volume name=talkvolume ! opusenc ! rtpopuspay pt=111 "
                         "! application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 "
                         "! webrtcbin name=talkwebrtc bundle-policy=max-bundle")
        + (m_processing ? QStringLiteral(" webrtcechoprobe name=") + m_bridge->probeName : QString());

    GError *parseError = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &parseError);
    // gst_parse_launch can return a partly built pipeline together with an error, so both are
    // released. The live count has not been raised yet and stays correct.
    if (parseError || !pipeline) {
        if (error)
            *error = errorText(parseError);
        g_clear_error(&parseError);
        if (pipeline)
            gst_object_unref(pipeline);
        m_bridge->owner = nullptr;
        m_bridge.reset();
        return false;
    }
    g_livePipelines.fetch_add(1);
    g_object_weak_ref(G_OBJECT(pipeline), pipelineFreed, nullptr);
    m_pipeline = pipeline;
    m_webrtc = gst_bin_get_by_name(GST_BIN(pipeline), "talkwebrtc");
    m_volume = gst_bin_get_by_name(GST_BIN(pipeline), "talkvolume");
    gst_object_unref(m_webrtc); // the pipeline keeps them
    gst_object_unref(m_volume);
    g_object_set(m_volume, "mute", m_muted ? TRUE : FALSE, nullptr);

    GstElement *webrtc = m_webrtc;
    if (!m_options.stunServer.isEmpty())
        g_object_set(webrtc, "stun-server", m_options.stunServer.toUtf8().constData(), nullptr);
    if (m_options.loopbackOnly)
        restrictToLoopback(webrtc);
    auto connectSignal = [&](const char *name, GCallback callback) {
        g_signal_connect_data(webrtc, name, callback, holdBridge(m_bridge), dropBridgeClosure, GConnectFlags(0));
    };
    // Connected before the pipeline plays, because the request for negotiation can come during
    // that state change.
    connectSignal("on-negotiation-needed", G_CALLBACK(onNegotiationNeeded));
    connectSignal("on-ice-candidate", G_CALLBACK(onIceCandidate));
    connectSignal("notify::ice-connection-state", G_CALLBACK(onIceStateChanged));
    connectSignal("pad-added", G_CALLBACK(onPadAdded));

    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, onBusMessage, holdBridge(m_bridge), dropBridge);
    gst_object_unref(bus);

    // Only an immediate failure ends here; a later one arrives through failed(). The stop() below
    // also cancels a busError() queued by this attempt, so the caller learns of the failure from
    // the return value alone.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        m_microphoneMissing = m_bridge->microphoneFailed.load();
        if (error)
            *error = QStringLiteral("Audio pipeline could not start");
        stop();
        return false;
    }
    return true;
}

void GstTalkPipeline::negotiate()
{
    if (!m_webrtc || m_offered)
        return;
    m_offered = true;
    GstPromise *promise = gst_promise_new_with_change_func(onOfferCreated, holdBridge(m_bridge), dropBridge);
    g_signal_emit_by_name(m_webrtc, "create-offer", nullptr, promise);
}

void GstTalkPipeline::offerCreated(const QString &sdp, const QString &failure)
{
    if (!m_webrtc)
        return;
    if (!failure.isEmpty()) {
        Q_EMIT failed(failure);
        return;
    }
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
    GstWebRTCSessionDescription *offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
    // Setting the local description starts candidate gathering. Candidates come back as queued
    // calls, so they are delivered after the offerReady() below has been emitted.
    g_signal_emit_by_name(m_webrtc, "set-local-description", offer, nullptr);
    gst_webrtc_session_description_free(offer);
    Q_EMIT offerReady(sdp);
}

void GstTalkPipeline::applyAnswer(const QString &sdp)
{
    if (!m_webrtc)
        return;
    GstSDPMessage *message = nullptr;
    // Unreadable text fails within this call; a parsed answer is judged by webrtcbin and reported
    // later through onAnswerSet().
    if (gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message) != GST_SDP_OK || !message) {
        Q_EMIT answerFailed(QStringLiteral("Unreadable WebRTC answer"));
        return;
    }
    GstWebRTCSessionDescription *answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
    GstPromise *promise = gst_promise_new_with_change_func(onAnswerSet, holdBridge(m_bridge), dropBridge);
    g_signal_emit_by_name(m_webrtc, "set-remote-description", answer, promise);
    gst_webrtc_session_description_free(answer);
}

void GstTalkPipeline::addRemoteCandidate(const QString &candidate)
{
    // A candidate that arrives before start() or after stop() is dropped, not kept for a later
    // run.
    if (!m_webrtc)
        return;
    // The 0 is the m-line index: the pipeline carries a single audio stream, which is also why
    // onIceCandidate() passes no index on.
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", 0u, candidate.toUtf8().constData());
}

void GstTalkPipeline::setMuted(bool muted)
{
    m_muted = muted;
    // Muting turns the samples into silence while the stream keeps flowing, so the connection
    // stays up.
    if (m_volume)
        g_object_set(m_volume, "mute", muted ? TRUE : FALSE, nullptr);
}

void GstTalkPipeline::busError(const QString &error)
{
    Log::w(lcMedia, QStringLiteral("two-way talk audio failed: ") + error);
    // Updated before failed() is emitted, so that a slot can ask microphoneMissing() for the
    // cause.
    m_microphoneMissing = m_bridge && m_bridge->microphoneFailed.load();
    Q_EMIT failed(error);
}

void GstTalkPipeline::stop()
{
    // Cleared first, so callbacks set off by the teardown find no owner. The lock must be free
    // again before the state change: going to NULL waits for the streaming threads, and one of
    // them may be blocked on this mutex in post().
    if (m_bridge) {
        std::lock_guard lock(m_bridge->mutex);
        m_bridge->owner = nullptr;
    }
    if (m_pipeline) {
        GstElement *pipeline = m_pipeline;
        m_pipeline = nullptr;
        m_webrtc = nullptr;
        m_volume = nullptr;
        // GStreamer requires the NULL state before the last reference goes; reaching it also
        // closes the capture device.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        GstBus *bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
    }
}

// C linkage gives the plain symbol name that the application looks up. The table is static because
// the caller keeps the pointer, and its lambdas capture nothing so that they convert to function
// pointers.
extern "C" Q_DECL_EXPORT const TalkModule *appTalkModule()
{
    static const TalkModule module {
        [](const TalkPipeline::Options &options, QObject *parent) -> TalkPipeline * {
            return new GstTalkPipeline(options, parent);
        },
        [] {
            return g_livePipelines.load();
        },
        &GstTalkPipeline::hasFactory,
    };
    return &module;
}

#include "gsttalkpipeline.moc"
