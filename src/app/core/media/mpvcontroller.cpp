#include "mpvcontroller.h"

#include "frigateserverconfig.h"
#include "log.h"
#include "mediarelay.h"
#include "mediaurls.h"
#include "mpvapi.h"

#include <QByteArrayList>
#include <QMetaObject>
#include <QtNumeric>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
enum Observed : quint64 { CoreIdle = 1, Pause, Width, Height, TimePos, Duration, EofReached, FrameRate, FrameTime };

// Frames whose times tell a file's frame rate; after them its time is no longer observed: a tile
// gains nothing from an event on every frame.
constexpr size_t kSampledGaps = 16;

/// The frame interval from gaps between frames' times: the median of those near the shortest, so
/// that frames read two at a time by a busy reader (a gap of two intervals) do not lengthen it,
/// nor a camera's uneven stamps shorten it.
double frameInterval(std::vector<double> gaps)
{
    const double shortest = *std::min_element(gaps.begin(), gaps.end());
    std::erase_if(gaps, [shortest](double gap) {
        return gap > shortest * 1.5;
    });
    const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

void setOption(mpv_handle *mpv, const char *name, const QByteArray &value)
{
    MpvApi::get()->setOptionString(mpv, name, value.constData());
}

void setMpvProperty(mpv_handle *mpv, const char *name, const QByteArray &value)
{
    MpvApi::get()->setPropertyString(mpv, name, value.constData());
}

bool carriesCredentials(const QMap<QString, QString> &headers)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QMap<QString, QString> withoutCredentials(QMap<QString, QString> headers)
{
    headers.removeIf([](const auto &it) {
        return it.key().compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0;
    });
    return headers;
}
} // namespace

MpvController::MpvController(Options options, QObject *parent)
    : QObject(parent)
    , m_handle(MpvHandle::create())
    , m_relayWeb(options.relayWeb)
{
    if (!m_handle)
        return;
    const MpvApi *api = MpvApi::get();
    mpv_handle *mpv = m_handle->get();
    setOption(mpv, "vo", "libmpv"); // the picture goes through a render context only
    setOption(mpv, "hwdec", "no");
    setOption(mpv, "ytdl", "no"); // else mpv runs its ytdl hook on every http URL
    setOption(mpv, "load-scripts", "no"); // no built-in Lua scripts: two threads per player saved
    setOption(mpv, "idle", "yes");
    setOption(mpv, "terminal", "no");
    setOption(mpv, "input-default-bindings", "no");
    setOption(mpv, "osc", "no");
    setOption(mpv, "rtsp-transport", "tcp");
    setOption(mpv, "tls-verify", "yes"); // libmpv's default is off; open() relaxes it per URL
    if (!options.audio)
        setOption(mpv, "ao", "null");
    if (options.demuxerBufferBytes > 0) {
        setOption(mpv, "demuxer-max-bytes", QByteArray::number(options.demuxerBufferBytes));
        setOption(mpv, "demuxer-max-back-bytes", QByteArray::number(options.demuxerBufferBytes));
    }
    if (options.holdAtEnd)
        setOption(mpv, "keep-open", "yes");
    if (api->initialize(mpv) < 0) {
        Log::w(lcMedia, QStringLiteral("mpv: initialisation failed"));
        m_handle.reset();
        return;
    }
    api->observeProperty(mpv, CoreIdle, "core-idle", MPV_FORMAT_FLAG);
    api->observeProperty(mpv, Pause, "pause", MPV_FORMAT_FLAG);
    api->observeProperty(mpv, Width, "width", MPV_FORMAT_INT64);
    api->observeProperty(mpv, Height, "height", MPV_FORMAT_INT64);
    // From the frames' own times: the pace frames are drawn at must not feed back into the pace they
    // are asked for at. mpv leaves it unknown for a live stream at low latency (one frame queued, no
    // rate in the stream); the frames' times sampled after each load stand in (frameRate()).
    api->observeProperty(mpv, FrameRate, "estimated-vf-fps", MPV_FORMAT_DOUBLE);
    if (options.holdAtEnd)
        api->observeProperty(mpv, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    // Called on mpv's core thread: only post; the drain runs here on the UI thread.
    api->setWakeupCallback(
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
    dropRelayRoute();
    if (!m_handle)
        return;
    // After this returns mpv calls no more wakeups; queued drains die with this object.
    MpvApi::get()->setWakeupCallback(m_handle->get(), nullptr, nullptr);
    std::array<const char *, 2> cmd { "stop", nullptr };
    MpvApi::get()->commandAsync(m_handle->get(), 0, cmd.data());
}

MpvController::TlsTrust MpvController::trustFor(const FrigateServerConfig &config, const QString &url)
{
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    const auto base = config.baseUri();
    const bool ownHost = target.isValid() && base && !target.host().isEmpty()
        && target.host().compare(base->host(), Qt::CaseInsensitive) == 0;
    return config.allowBadCert && ownHost && target.scheme() == QLatin1String("https") ? TlsTrust::AllowSelfSigned
                                                                                       : TlsTrust::Verify;
}

void MpvController::open(const QString &url, const QMap<QString, QString> &headers, const FrigateServerConfig &server)
{
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    const auto base = server.baseUri();
    const bool ownServer = target.isValid() && base && !target.host().isEmpty() && target.scheme() == base->scheme()
        && target.host().compare(base->host(), Qt::CaseInsensitive) == 0;
    open(url, ownServer ? headers : withoutCredentials(headers), trustFor(server, url));
}

void MpvController::setVideoOutputReady()
{
    if (m_outputReady)
        return;
    m_outputReady = true;
    if (auto pending = std::exchange(m_pendingOpen, std::nullopt))
        open(pending->url, pending->headers, pending->trust);
}

void MpvController::open(const QString &url, const QMap<QString, QString> &headers, TlsTrust trust)
{
    if (!m_handle)
        return;
    if (!m_outputReady) {
        m_pendingOpen = PendingOpen { url, headers, trust };
        return;
    }
    ++m_loadSerial; // an answer of an earlier open is stale from here on
    dropRelayRoute();
    setLoaded(false);
    Q_EMIT openStarted();
    const QUrl parsed(url.trimmed());
    const bool web = parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https");
    if (!web || (!carriesCredentials(headers) && !m_relayWeb)) {
        startLoad(url, web ? headers : withoutCredentials(headers), trust, url);
        return;
    }
    // mpv would send these headers on every request of the file, wherever a redirect or a playlist
    // points: it asks the relay instead, which adds them for this origin alone.
    MediaRelay::Route route;
    route.origin = parsed.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        route.headers.append({ it.key().toUtf8(), it.value().toUtf8() });
    route.acceptAnyCertificate = trust == TlsTrust::AllowSelfSigned;
    m_relayToken = MediaRelay::addRoute(std::move(route));
    if (m_relayToken.isEmpty()) {
        Q_EMIT loadFailed(QStringLiteral("the media relay could not start"));
        return;
    }
    startLoad(MediaRelay::addressFor(m_relayToken, parsed), {}, TlsTrust::Verify, url);
}

void MpvController::dropRelayRoute()
{
    MediaRelay::removeRoute(std::exchange(m_relayToken, {}));
}

void MpvController::applyStreamKind(const QString &url)
{
    mpv_handle *mpv = m_handle->get();
    const bool live = m_kind != Recording;
    // One decoder thread for live video, as in mpv's low-latency profile: frame threading holds back
    // one frame per extra thread before the first picture.
    setMpvProperty(mpv, "vd-lavc-threads", live ? "1" : "0");
    // Dithering and linear-light scaling are extra full-size passes that change nothing visible on
    // 8-bit camera video, recorded or live; where OpenGL runs on the CPU they cost about as much as
    // the picture itself, and a new render context builds their shaders before its first frames.
    setMpvProperty(mpv, "dither-depth", "no");
    setMpvProperty(mpv, "linear-downscaling", "no");
    setMpvProperty(mpv, "cache-pause", live ? "no" : "yes");
    setMpvProperty(mpv, "video-latency-hacks", live ? "yes" : "no");
    setMpvProperty(mpv, "interpolation", "no");
    // Probing a live RTSP stream for seconds only delays the first frame; other live sources
    // (MJPEG, HLS) need the default probe to find their format.
    const bool rtsp = live && url.startsWith(QLatin1String("rtsp"), Qt::CaseInsensitive);
    setMpvProperty(mpv, "demuxer-lavf-o", rtsp ? "fflags=+nobuffer" : "");
    setMpvProperty(mpv, "demuxer-lavf-probe-info", rtsp ? "nostreams" : "auto");
    setMpvProperty(mpv, "demuxer-lavf-analyzeduration", rtsp ? "0.1" : "0");
}

void MpvController::startLoad(const QString &url,
    const QMap<QString, QString> &headers,
    TlsTrust trust,
    const QString &shownUrl)
{
    const MpvApi *api = MpvApi::get();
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
    api->setProperty(mpv, "http-header-fields", MPV_FORMAT_NODE, &node);
    setMpvProperty(mpv, "tls-verify", trust == TlsTrust::Verify ? "yes" : "no");
    applyStreamKind(shownUrl);

    const QByteArray target = url.toUtf8();
    std::array<const char *, 3> cmd { "loadfile", target.constData(), nullptr };
    api->commandAsync(mpv, m_loadSerial, cmd.data());
    Log::d(lcMedia, QStringLiteral("mpv: open ") + MediaUrls::forDisplay(shownUrl));
}

void MpvController::stop()
{
    if (!m_handle)
        return;
    ++m_loadSerial;
    dropRelayRoute();
    std::array<const char *, 2> cmd { "stop", nullptr };
    MpvApi::get()->commandAsync(m_handle->get(), 0, cmd.data());
}

void MpvController::releaseFrom(MpvController *player, QObject *owner)
{
    if (!player)
        return;
    player->disconnect(owner);
    player->stop();
    player->setParent(nullptr);
    player->deleteLater();
}

void MpvController::setPaused(bool paused)
{
    if (m_handle)
        setMpvProperty(m_handle->get(), "pause", paused ? "yes" : "no");
}

void MpvController::seekTo(double seconds)
{
    if (!m_handle)
        return;
    const QByteArray at = QByteArray::number(seconds, 'f', 3);
    std::array<const char *, 4> cmd { "seek", at.constData(), "absolute+exact", nullptr };
    MpvApi::get()->commandAsync(m_handle->get(), 0, cmd.data());
}

void MpvController::observeTimeline()
{
    if (!m_handle || m_timelineObserved)
        return;
    m_timelineObserved = true;
    const MpvApi *api = MpvApi::get();
    api->observeProperty(m_handle->get(), TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    api->observeProperty(m_handle->get(), Duration, "duration", MPV_FORMAT_DOUBLE);
}

void MpvController::setLoaded(bool loaded)
{
    const bool wasPlaying = playing();
    if (!loaded)
        m_atEnd = false;
    if (m_fileLoaded != loaded) {
        m_fileLoaded = loaded;
        Q_EMIT fileLoadedChanged();
    }
    if (wasPlaying != playing())
        Q_EMIT playingChanged();
}

QString MpvController::failureText(const QString &mpvText) const
{
    const QString relayed = m_relayToken.isEmpty() ? QString() : MediaRelay::lastFailure(m_relayToken);
    return relayed.isEmpty() ? mpvText : relayed;
}

bool MpvController::serverUnanswered() const
{
    return !m_relayToken.isEmpty() && !MediaRelay::lastFailure(m_relayToken).isEmpty();
}

void MpvController::drainEvents()
{
    if (!m_handle)
        return;
    const MpvApi *api = MpvApi::get();
    for (;;) {
        mpv_event *event = api->waitEvent(m_handle->get(), 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_FILE_LOADED:
            startFrameSampling();
            setLoaded(true);
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            setLoaded(false);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                Q_EMIT loadFailed(failureText(QString::fromUtf8(api->errorString(end->error))));
            else if (end->reason == MPV_END_FILE_REASON_EOF)
                Q_EMIT ended();
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE:
            if (event->reply_userdata == FrameTime)
                sampleFrameTime(static_cast<mpv_event_property *>(event->data));
            else
                handlePropertyChange(static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata == m_loadSerial && event->error < 0)
                Q_EMIT loadFailed(failureText(QString::fromUtf8(api->errorString(event->error))));
            break;
        case MPV_EVENT_SHUTDOWN:
            return;
        default:
            break;
        }
    }
}

void MpvController::startFrameSampling()
{
    m_sampledRate = 0;
    m_frameGaps.clear();
    m_lastFrameTime = qQNaN();
    if (!m_sampling)
        MpvApi::get()->observeProperty(m_handle->get(), FrameTime, "time-pos", MPV_FORMAT_DOUBLE);
    m_sampling = true;
}

void MpvController::sampleFrameTime(const mpv_event_property *property)
{
    if (!m_sampling)
        return; // an event queued before the observation ended
    const double at = property->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property->data) : qQNaN();
    const double gap = at - std::exchange(m_lastFrameTime, at);
    // Beyond 250 fps or below 1 fps: a seek, a stall or a restart, not the stream's pace.
    if (!(gap > 0.004 && gap <= 1.0))
        return;
    m_frameGaps.push_back(gap);
    if (m_frameGaps.size() >= 4)
        m_sampledRate = 1.0 / frameInterval(m_frameGaps);
    if (m_frameGaps.size() >= kSampledGaps) {
        MpvApi::get()->unobserveProperty(m_handle->get(), FrameTime);
        m_sampling = false;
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
    } else if (!qstrcmp(property->name, "time-pos") || !qstrcmp(property->name, "duration")) {
        const bool isPosition = property->name[0] == 't';
        const double value = available ? *static_cast<double *>(property->data) : 0.0;
        double &slot = isPosition ? m_position : m_duration;
        if (slot != value) {
            slot = value;
            if (isPosition)
                Q_EMIT positionChanged();
            else
                Q_EMIT durationChanged();
        }
    } else if (!qstrcmp(property->name, "estimated-vf-fps")) {
        m_frameRate = available ? *static_cast<double *>(property->data) : 0.0;
    } else if (!qstrcmp(property->name, "eof-reached")) {
        const bool atEnd = available && *static_cast<int *>(property->data) != 0;
        if (atEnd != m_atEnd) {
            m_atEnd = atEnd;
            if (atEnd)
                Q_EMIT ended();
        }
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
