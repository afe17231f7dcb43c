#include "mpvcontroller.h"

#include "log.h"
#include "mediaurls.h"

#include <QByteArrayList>
#include <QMetaObject>

#include <vector>

namespace
{
enum Observed : quint64 { CoreIdle = 1, Pause, Width, Height };

void setOption(mpv_handle *mpv, const char *name, const QByteArray &value)
{
    mpv_set_option_string(mpv, name, value.constData());
}
} // namespace

MpvController::MpvController(Options options, QObject *parent)
    : QObject(parent)
    , m_handle(MpvHandle::create())
{
    if (!m_handle)
        return;
    mpv_handle *mpv = m_handle->get();
    setOption(mpv, "vo", "libmpv"); // the picture goes through a render context only
    setOption(mpv, "hwdec", "no");
    setOption(mpv, "ytdl", "no"); // else mpv runs its ytdl hook on every http URL
    setOption(mpv, "idle", "yes");
    setOption(mpv, "terminal", "no");
    setOption(mpv, "input-default-bindings", "no");
    setOption(mpv, "osc", "no");
    setOption(mpv, "rtsp-transport", "tcp");
    if (!options.audio)
        setOption(mpv, "ao", "null");
    if (options.demuxerBufferBytes > 0) {
        setOption(mpv, "demuxer-max-bytes", QByteArray::number(options.demuxerBufferBytes));
        setOption(mpv, "demuxer-max-back-bytes", QByteArray::number(options.demuxerBufferBytes));
    }
    if (mpv_initialize(mpv) < 0) {
        Log::w(lcMedia, QStringLiteral("mpv: initialisation failed"));
        m_handle.reset();
        return;
    }
    mpv_observe_property(mpv, CoreIdle, "core-idle", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, Pause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv, Width, "width", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, Height, "height", MPV_FORMAT_INT64);
    // Called on mpv's core thread: only post; the drain runs here on the UI thread.
    mpv_set_wakeup_callback(
        mpv,
        [](void *self) {
            QMetaObject::invokeMethod(static_cast<MpvController *>(self),
                &MpvController::drainEvents,
                Qt::QueuedConnection);
        },
        this);
}

MpvController::~MpvController()
{
    if (!m_handle)
        return;
    // After this returns mpv calls no more wakeups; queued drains die with this object.
    mpv_set_wakeup_callback(m_handle->get(), nullptr, nullptr);
    const char *cmd[] = { "stop", nullptr };
    mpv_command_async(m_handle->get(), 0, cmd);
}

void MpvController::setVideoOutputReady()
{
    if (m_outputReady)
        return;
    m_outputReady = true;
    if (auto pending = std::exchange(m_pendingOpen, std::nullopt))
        open(pending->first, pending->second);
}

void MpvController::open(const QString &url, const QMap<QString, QString> &headers)
{
    if (!m_handle)
        return;
    if (!m_outputReady) {
        m_pendingOpen = std::make_pair(url, headers);
        return;
    }
    mpv_handle *mpv = m_handle->get();
    // One node per header: a value with a comma would break mpv's comma-split string form.
    QByteArrayList lines;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        lines << (it.key() + QStringLiteral(": ") + it.value()).toUtf8();
    std::vector<mpv_node> items(static_cast<size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        items[static_cast<size_t>(i)].format = MPV_FORMAT_STRING;
        items[static_cast<size_t>(i)].u.string = lines[i].data();
    }
    mpv_node_list list { static_cast<int>(items.size()), items.data(), nullptr };
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    mpv_set_property(mpv, "http-header-fields", MPV_FORMAT_NODE, &node);

    setLoaded(false);
    const QByteArray target = url.toUtf8();
    const char *cmd[] = { "loadfile", target.constData(), nullptr };
    ++m_loadSerial;
    mpv_command_async(mpv, m_loadSerial, cmd);
    Q_EMIT openStarted();
    Log::d(lcMedia, QStringLiteral("mpv: open ") + MediaUrls::forDisplay(url));
}

void MpvController::stop()
{
    if (!m_handle)
        return;
    const char *cmd[] = { "stop", nullptr };
    mpv_command_async(m_handle->get(), 0, cmd);
}

void MpvController::setLoaded(bool loaded)
{
    const bool wasPlaying = playing();
    if (m_fileLoaded != loaded) {
        m_fileLoaded = loaded;
        Q_EMIT fileLoadedChanged();
    }
    if (wasPlaying != playing())
        Q_EMIT playingChanged();
}

void MpvController::drainEvents()
{
    if (!m_handle)
        return;
    for (;;) {
        mpv_event *event = mpv_wait_event(m_handle->get(), 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_FILE_LOADED:
            setLoaded(true);
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            setLoaded(false);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                Q_EMIT loadFailed(QString::fromUtf8(mpv_error_string(end->error)));
            else if (end->reason == MPV_END_FILE_REASON_EOF)
                Q_EMIT ended();
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE:
            handlePropertyChange(static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata == m_loadSerial && event->error < 0)
                Q_EMIT loadFailed(QString::fromUtf8(mpv_error_string(event->error)));
            break;
        case MPV_EVENT_SHUTDOWN:
            return;
        default:
            break;
        }
    }
}

void MpvController::handlePropertyChange(const mpv_event_property *property)
{
    const bool wasPlaying = playing();
    const bool available = property->format != MPV_FORMAT_NONE; // none before a load and after the end
    const bool isWidth = !qstrcmp(property->name, "width");
    if (!qstrcmp(property->name, "core-idle")) {
        m_coreIdle = !available || *static_cast<int *>(property->data) != 0;
    } else if (!qstrcmp(property->name, "pause")) {
        m_paused = available && *static_cast<int *>(property->data) != 0;
    } else if (isWidth || !qstrcmp(property->name, "height")) {
        const int value = available ? static_cast<int>(*static_cast<int64_t *>(property->data)) : 0;
        int &slot = isWidth ? m_width : m_height;
        if (slot != value) {
            slot = value;
            if (m_width > 0 && m_height > 0)
                Q_EMIT videoParamsChanged();
        }
    }
    if (wasPlaying != playing())
        Q_EMIT playingChanged();
}
