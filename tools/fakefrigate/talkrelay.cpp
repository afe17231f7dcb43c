#define GST_USE_UNSTABLE_API
#include "talkrelay.h"

#include "fakefrigateserver.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <mutex>
#include <nice/agent.h>

namespace
{

QByteArray frame(quint8 opcode, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(0x80 | opcode));
    const qsizetype n = payload.size();
    if (n < 126) {
        out.append(char(n));
    } else if (n < 65536) {
        out.append(char(126));
        out.append(char((n >> 8) & 0xff));
        out.append(char(n & 0xff));
    } else {
        out.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((quint64(n) >> shift) & 0xff));
    }
    return out + payload;
}

QByteArray message(const char *type, const QString &value)
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("type"), QLatin1String(type) }, { QStringLiteral("value"), value } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

/// One relay connection: the WebSocket framing on the raw socket, and the answering webrtcbin.
class FakeTalkRelay::Session : public QObject
{
public:
    // What GStreamer threads may reach: cleared before the pipeline stops.
    struct Bridge {
        std::mutex mutex;
        Session *owner = nullptr;
        std::shared_ptr<FakeTalkRelay::Counters> counters;
    };
    using BridgePtr = std::shared_ptr<Bridge>;

    Session(FakeTalkRelay *relay, QTcpSocket *socket)
        : QObject(relay)
        , m_relay(relay)
        , m_socket(socket)
    {
        m_bridge = std::make_shared<Bridge>();
        m_bridge->owner = this;
        m_bridge->counters = relay->m_counters;
        connect(socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &Session::end);
    }
    ~Session() override { stopPipeline(); }

    bool open() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

    void sendText(const QByteArray &text)
    {
        if (open())
            m_socket->write(frame(0x1, text));
    }

    void close()
    {
        if (!open())
            return;
        m_socket->write(frame(0x8, QByteArray("\x03\xe8", 2)));
        m_socket->flush();
        m_socket->disconnectFromHost();
    }

    void end()
    {
        stopPipeline();
        deleteLater();
    }

    void onReadyRead()
    {
        if (!m_socket)
            return;
        m_buffer += m_socket->readAll();
        while (m_buffer.size() >= 2) {
            const auto b0 = quint8(m_buffer.at(0));
            const auto b1 = quint8(m_buffer.at(1));
            qsizetype pos = 2;
            quint64 length = b1 & 0x7f;
            if (length == 126) {
                if (m_buffer.size() < 4)
                    return;
                length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
                pos = 4;
            } else if (length == 127) {
                if (m_buffer.size() < 10)
                    return;
                length = qFromBigEndian<quint64>(m_buffer.constData() + 2);
                pos = 10;
            }
            const bool masked = b1 & 0x80;
            const qsizetype need = pos + (masked ? 4 : 0) + qsizetype(length);
            if (m_buffer.size() < need)
                return;
            QByteArray payload = m_buffer.mid(pos + (masked ? 4 : 0), qsizetype(length));
            if (masked) {
                const QByteArray mask = m_buffer.mid(pos, 4);
                for (qsizetype i = 0; i < payload.size(); ++i)
                    payload[i] = char(payload[i] ^ mask[i % 4]);
            }
            m_buffer.remove(0, need);
            const int opcode = b0 & 0x0f;
            if (opcode == 0x8) {
                close();
                return;
            }
            if (opcode == 0x9 && m_socket)
                m_socket->write(frame(0xA, payload));
            if (opcode == 0x1)
                onMessage(payload);
        }
    }

    void onMessage(const QByteArray &text)
    {
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        const QString type = object.value(QLatin1String("type")).toString();
        const QString value = object.value(QLatin1String("value")).toString();
        if (type == QLatin1String("webrtc/offer")) {
            ++m_relay->m_offers;
            Q_EMIT m_relay->offerReceived();
            switch (m_relay->m_mode) {
            case Mode::CloseOnOffer:
                close();
                return;
            case Mode::NeverAnswer:
                return;
            case Mode::Garbage:
                sendText("}{ not json");
                sendText("[1, 2, 3]");
                sendText(R"({"type": 42, "value": {"sdp": 1}})");
                return;
            case Mode::BadAnswer:
                sendText(message("webrtc/answer", QStringLiteral("v=0\r\nthis is no session description\r\n")));
                return;
            default:
                answer(value);
                return;
            }
        }
        if (type == QLatin1String("webrtc/candidate") && m_webrtc && !value.trimmed().isEmpty())
            g_signal_emit_by_name(m_webrtc, "add-ice-candidate", 0u, value.toUtf8().constData());
    }

    void answer(const QString &offerSdp)
    {
        if (m_pipeline)
            return;
        // GStreamer starts with the first offer, so suites that never talk never load it.
        static std::once_flag once;
        std::call_once(once, [] {
            gst_init_check(nullptr, nullptr, nullptr);
        });
        GError *error = nullptr;
        m_pipeline =
            gst_parse_launch("audiotestsrc is-live=true wave=sine freq=660 volume=0.3 ! audioconvert ! audioresample "
                             "! opusenc ! rtpopuspay pt=111 "
                             "! application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 "
                             "! webrtcbin name=relay bundle-policy=max-bundle",
                &error);
        if (error || !m_pipeline) {
            g_clear_error(&error);
            close();
            return;
        }
        m_bridge->counters->pipelines.fetch_add(1);
        g_object_weak_ref(G_OBJECT(m_pipeline), pipelineFreed, new std::shared_ptr<Counters>(m_bridge->counters));
        m_webrtc = gst_bin_get_by_name(GST_BIN(m_pipeline), "relay");
        gst_object_unref(m_webrtc);
        restrictToLoopback(m_webrtc);
        g_signal_connect_data(m_webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), hold(), drop, GConnectFlags(0));
        g_signal_connect_data(m_webrtc, "pad-added", G_CALLBACK(onPadAdded), hold(), drop, GConnectFlags(0));
        GstBus *bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, dropMessage, nullptr, nullptr);
        gst_object_unref(bus);
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);

        GstSDPMessage *sdp = nullptr;
        gst_sdp_message_new_from_text(offerSdp.toUtf8().constData(), &sdp);
        GstWebRTCSessionDescription *offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
        GstPromise *promise = gst_promise_new_with_change_func(onRemoteSet, hold(), dropPlain);
        g_signal_emit_by_name(m_webrtc, "set-remote-description", offer, promise);
        gst_webrtc_session_description_free(offer);
    }

    void stopPipeline()
    {
        {
            std::lock_guard lock(m_bridge->mutex);
            m_bridge->owner = nullptr;
        }
        if (m_pipeline) {
            GstElement *pipeline = std::exchange(m_pipeline, nullptr);
            m_webrtc = nullptr;
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }

private:
    BridgePtr *hold() { return new BridgePtr(m_bridge); }
    static void drop(gpointer data, GClosure *) { delete static_cast<BridgePtr *>(data); }
    static void dropPlain(gpointer data) { delete static_cast<BridgePtr *>(data); }
    static const BridgePtr &bridge(gpointer data) { return *static_cast<BridgePtr *>(data); }

    template<typename F>
    static void post(const BridgePtr &b, F f)
    {
        std::lock_guard lock(b->mutex);
        if (!b->owner)
            return;
        QMetaObject::invokeMethod(
            b->owner,
            [b, f] {
                Session *owner = nullptr;
                {
                    std::lock_guard inner(b->mutex);
                    owner = b->owner;
                }
                if (owner)
                    f(owner);
            },
            Qt::QueuedConnection);
    }

    // Nothing reads the relay's bus; a queued message would keep the pipeline alive.
    static GstBusSyncReply dropMessage(GstBus *, GstMessage *message, gpointer)
    {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    static void pipelineFreed(gpointer data, GObject *)
    {
        auto *counters = static_cast<std::shared_ptr<Counters> *>(data);
        (*counters)->pipelines.fetch_sub(1);
        delete counters;
    }

    static void restrictToLoopback(GstElement *webrtc)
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

    static void onIceCandidate(GstElement *, guint, gchar *candidate, gpointer data)
    {
        const QString line = QString::fromUtf8(candidate);
        post(bridge(data), [line](Session *s) {
            s->sendText(message("webrtc/candidate", line));
        });
    }

    static GstPadProbeReturn countRtp(GstPad *, GstPadProbeInfo *, gpointer data)
    {
        bridge(data)->counters->rtp.fetch_add(1);
        return GST_PAD_PROBE_OK;
    }

    static void onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data)
    {
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
        if (!pipeline)
            return;
        GstCaps *caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
        const gchar *encoding = s ? gst_structure_get_string(s, "encoding-name") : nullptr;
        const bool opus = encoding && g_ascii_strcasecmp(encoding, "OPUS") == 0;
        if (caps)
            gst_caps_unref(caps);
        GstElement *sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        gst_bin_add(GST_BIN(pipeline), sink);
        GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        if (opus)
            gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, countRtp, new BridgePtr(bridge(data)), dropPlain);
        gst_object_unref(sinkPad);
        gst_element_sync_state_with_parent(sink);
        gst_object_unref(pipeline);
    }

    static void onRemoteSet(GstPromise *promise, gpointer data)
    {
        gst_promise_unref(promise);
        post(bridge(data), [](Session *s) {
            if (!s->m_webrtc)
                return;
            GstPromise *next = gst_promise_new_with_change_func(onAnswerCreated, s->hold(), dropPlain);
            g_signal_emit_by_name(s->m_webrtc, "create-answer", nullptr, next);
        });
    }

    static void onAnswerCreated(GstPromise *promise, gpointer data)
    {
        QString sdp;
        if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
            const GstStructure *reply = gst_promise_get_reply(promise);
            GstWebRTCSessionDescription *answer = nullptr;
            if (reply && gst_structure_has_field(reply, "answer"))
                gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
            if (answer) {
                gchar *text = gst_sdp_message_as_text(answer->sdp);
                sdp = QString::fromUtf8(text);
                g_free(text);
                gst_webrtc_session_description_free(answer);
            }
        }
        gst_promise_unref(promise);
        post(bridge(data), [sdp](Session *s) {
            if (!s->m_webrtc || sdp.isEmpty()) {
                s->close();
                return;
            }
            GstSDPMessage *message = nullptr;
            gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
            GstWebRTCSessionDescription *answer =
                gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
            g_signal_emit_by_name(s->m_webrtc, "set-local-description", answer, nullptr);
            gst_webrtc_session_description_free(answer);
            s->sendText(::message("webrtc/answer", sdp));
        });
    }

    FakeTalkRelay *m_relay;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    BridgePtr m_bridge;
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
};

FakeTalkRelay::FakeTalkRelay(FakeFrigateServer *server)
    : QObject(server)
    , m_server(server)
{
    setObjectName(QStringLiteral("fakeTalkRelay"));
    for (const QString &path : { QStringLiteral("/api/go2rtc/ws"), QStringLiteral("/api/ws") }) {
        server->streamRoute("GET", path, [this](const FakeRequest &request, QTcpSocket *socket) {
            accept(request, socket);
        });
    }
}

FakeTalkRelay *FakeTalkRelay::install(FakeFrigateServer *server)
{
    return new FakeTalkRelay(server);
}

FakeTalkRelay *FakeTalkRelay::of(const FakeFrigateServer *server)
{
    return server->findChild<FakeTalkRelay *>(QStringLiteral("fakeTalkRelay"), Qt::FindDirectChildrenOnly);
}

int FakeTalkRelay::openSessions() const
{
    int n = 0;
    for (const auto &s : m_sessions)
        n += s && s->open() ? 1 : 0;
    return n;
}

void FakeTalkRelay::closeAll()
{
    for (const auto &s : std::as_const(m_sessions)) {
        if (s)
            s->close();
    }
}

void FakeTalkRelay::accept(const FakeRequest &request, QTcpSocket *socket)
{
    m_lastStream = request.queryValue(QStringLiteral("src"));
    m_lastCookie = request.header("Cookie");
    m_lastAccept = request.header("Accept");
    const QByteArray key = request.header("Sec-WebSocket-Key");
    if (m_mode == Mode::RefuseUpgrade || key.isEmpty()
        || request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
        socket->write("HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                      "Connection: close\r\n\r\nForbidden");
        socket->disconnectFromHost();
        return;
    }
    // From here on the socket speaks WebSocket: the HTTP reader lets go of it.
    disconnect(socket, &QTcpSocket::readyRead, m_server, nullptr);
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: "
        + accept + "\r\n\r\n");
    auto *session = new Session(this, socket);
    m_sessions.removeAll(nullptr);
    m_sessions << session;
    if (m_mode == Mode::EarlyAnswer)
        session->sendText(message("webrtc/answer", QStringLiteral("v=0\r\nan answer to nothing\r\n")));
    if (socket->bytesAvailable() > 0)
        session->onReadyRead();
}
