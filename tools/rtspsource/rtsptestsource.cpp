#include "rtsptestsource.h"

#include <condition_variable>
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>
#include <mutex>
#include <thread>

struct RtspTestSource::Impl {
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GstRTSPServer *server = nullptr;
    guint sourceId = 0;
    std::thread thread;
    int port = 0;
};

RtspTestSource::RtspTestSource()
    : d(std::make_unique<Impl>())
{
}

RtspTestSource::~RtspTestSource()
{
    stop();
}

int RtspTestSource::port() const
{
    return d->port;
}

bool RtspTestSource::start(const std::string &address,
    int port,
    const std::vector<std::string> &mounts,
    const std::string &clip)
{
    if (d->server)
        return false;
    gst_init(nullptr, nullptr);
    d->context = g_main_context_new();
    d->loop = g_main_loop_new(d->context, FALSE);
    d->server = gst_rtsp_server_new();
    const std::string service = std::to_string(port);
    g_object_set(d->server, "address", address.c_str(), "service", service.c_str(), nullptr);
    std::string launch;
    if (clip.empty()) {
        launch =
            "( videotestsrc is-live=true pattern=smpte ! video/x-raw,width=320,height=240,framerate=25/1 "
            "! openh264enc bitrate=500000 gop-size=25 ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=1 )";
    } else {
        launch = "( filesrc location=\"" + clip
            + "\" ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=1 )";
    }
    GstRTSPMountPoints *points = gst_rtsp_server_get_mount_points(d->server);
    for (const std::string &mount : mounts) {
        GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(factory, launch.c_str());
        gst_rtsp_media_factory_set_shared(factory, clip.empty() ? TRUE : FALSE);
        gst_rtsp_mount_points_add_factory(points, mount.c_str(), factory);
    }
    g_object_unref(points);
    d->sourceId = gst_rtsp_server_attach(d->server, d->context);
    if (d->sourceId == 0) {
        stop();
        return false;
    }
    d->port = gst_rtsp_server_get_bound_port(d->server);
    d->thread = std::thread([loop = d->loop, context = d->context] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
        g_main_context_pop_thread_default(context);
    });
    return true;
}

void RtspTestSource::stop()
{
    // Connected players lose their stream now: the media of a connection outlives the server.
    if (d->server) {
        gst_rtsp_server_client_filter(
            d->server,
            [](GstRTSPServer *, GstRTSPClient *, gpointer) {
                return GST_RTSP_FILTER_REMOVE;
            },
            nullptr);
    }
    if (d->loop && d->thread.joinable()) {
        g_main_loop_quit(d->loop);
        d->thread.join();
    }
    if (d->sourceId != 0 && d->context) {
        if (GSource *source = g_main_context_find_source_by_id(d->context, d->sourceId))
            g_source_destroy(source);
        d->sourceId = 0;
    }
    if (d->server)
        g_object_unref(d->server);
    d->server = nullptr;
    if (d->loop)
        g_main_loop_unref(d->loop);
    d->loop = nullptr;
    if (d->context)
        g_main_context_unref(d->context);
    d->context = nullptr;
    d->port = 0;
}
