#pragma once
// A bare libmpv player as its examples draw it, the anchor the benchmarks measure our item against.
#include "benchsupport.h"

#include <QOpenGLContext>
#include <QWindow>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <utility>
#include <vector>

/// A second client of a player's core, so that both sides of a benchmark hear mpv's own account
/// alike: mpv sends the restart (of a load or a seek) only after the VO gave the restart's first
/// frame to the render context and it was rendered, so "restarted" means the frame is the target's.
class MpvWatch
{
public:
    explicit MpvWatch(mpv_handle *core)
        : m_client(mpv_create_client(core, "bench"))
    {
        mpv_set_wakeup_callback(
            m_client,
            [](void *) {
                Bench::wake();
            },
            nullptr);
    }
    ~MpvWatch() { mpv_destroy(m_client); }
    MpvWatch(const MpvWatch &) = delete;
    MpvWatch &operator=(const MpvWatch &) = delete;

    /// Forgets what was heard so far; call right before the command that is timed.
    void arm()
    {
        drain();
        m_loaded = m_restarted = false;
        m_loadedMs = m_restartedMs = -1;
        m_restartPositions.clear();
        m_clock.start();
    }
    /// Whether a restart since arm() showed a frame within `tolerance` s of `target`: for an open
    /// followed by a seek, the seek's restart, not the open's.
    bool restartedNear(double target, double tolerance)
    {
        drain();
        return std::any_of(m_restartPositions.cbegin(), m_restartPositions.cend(), [&](double at) {
            return std::abs(at - target) <= tolerance;
        });
    }
    bool loaded() { return drain(), m_loaded; }
    bool restarted() { return drain(), m_restarted; }
    /// When the file's header was read and the first frame rendered, in ms since arm().
    double loadedMs() const { return m_loadedMs; }
    double restartedMs() const { return m_restartedMs; }
    /// mpv's playback time; after a restart it is the shown frame's.
    double position() const
    {
        double at = -1;
        mpv_get_property(m_client, "time-pos", MPV_FORMAT_DOUBLE, &at);
        return at;
    }

private:
    void drain()
    {
        for (;;) {
            const mpv_event *event = mpv_wait_event(m_client, 0);
            if (event->event_id == MPV_EVENT_NONE)
                return;
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            if (event->event_id == MPV_EVENT_FILE_LOADED && !m_loaded) {
                m_loaded = true;
                m_loadedMs = now;
            } else if (event->event_id == MPV_EVENT_PLAYBACK_RESTART) {
                m_restartPositions.push_back(position());
                if (!m_restarted) {
                    m_restarted = true;
                    m_restartedMs = now;
                }
            }
        }
    }

    mpv_handle *m_client;
    QElapsedTimer m_clock;
    bool m_loaded = false;
    bool m_restarted = false;
    double m_loadedMs = -1;
    double m_restartedMs = -1;
    std::vector<double> m_restartPositions;
};

/// Bare libmpv as its examples draw: a window, a GL context, render on each update. `start` shows
/// the window and starts the player; `createRenderContext` is its own step, so that a first-frame
/// span can hold it as the item's does (the item makes its render context at its first render).
class BareWindow : public QWindow
{
public:
    using Options = std::vector<std::pair<const char *, const char *>>;
    explicit BareWindow(QSize size, Options extra = {})
        : m_extra(std::move(extra))
    {
        setSurfaceType(QWindow::OpenGLSurface);
        resize(size);
    }
    ~BareWindow() override
    {
        if (m_render) {
            m_gl.makeCurrent(this);
            mpv_render_context_free(m_render);
        }
        if (m_mpv)
            mpv_terminate_destroy(m_mpv);
    }
    bool start()
    {
        show();
        m_gl.create();
        if (!Bench::waitFor(
                [this] {
                    return isExposed();
                },
                5000))
            return false;
        m_gl.makeCurrent(this);
        m_mpv = mpv_create();
        for (auto [k, v] : { std::pair { "vo", "libmpv" },
                 { "hwdec", "no" },
                 { "ytdl", "no" },
                 { "ao", "null" },
                 { "load-scripts", "no" } })
            mpv_set_option_string(m_mpv, k, v);
        for (auto [k, v] : m_extra)
            mpv_set_option_string(m_mpv, k, v);
        return mpv_initialize(m_mpv) >= 0;
    }
    bool createRenderContext()
    {
        m_gl.makeCurrent(this);
        mpv_opengl_init_params init { [](void *, const char *name) -> void * {
                                         return reinterpret_cast<void *>(
                                             QOpenGLContext::currentContext()->getProcAddress(name));
                                     },
            nullptr };
        std::array<mpv_render_param, 3> create {
            { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
                { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init },
                { MPV_RENDER_PARAM_INVALID, nullptr } }
        };
        if (mpv_render_context_create(&m_render, m_mpv, create.data()) < 0)
            return false;
        mpv_render_context_set_update_callback(
            m_render,
            [](void *self) {
                auto *w = static_cast<BareWindow *>(self);
                if (!w->m_queued.exchange(true))
                    QMetaObject::invokeMethod(
                        w,
                        [w] {
                            w->draw();
                        },
                        Qt::QueuedConnection);
            },
            this);
        return true;
    }
    void command(std::initializer_list<const char *> args)
    {
        std::vector<const char *> cmd(args);
        cmd.push_back(nullptr);
        mpv_command_async(m_mpv, 0, cmd.data());
    }
    void setPaused() { mpv_set_property_string(m_mpv, "pause", "yes"); }
    mpv_handle *mpv() const { return m_mpv; }
    int frames() const { return m_frames; }
    /// When the first frame was on screen (Bench::nowNs()), 0 before.
    qint64 firstFrameNs() const { return m_firstFrameNs; }
    /// When the last draw of a new frame began (Bench::nowNs()).
    qint64 lastDrawNs() const { return m_lastDrawNs; }

private:
    void draw()
    {
        m_queued = false;
        if (!(mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
            return;
        m_lastDrawNs = Bench::nowNs();
        m_gl.makeCurrent(this);
        mpv_opengl_fbo target { 0, width(), height(), 0 };
        int flipY = 1;
        int block = 0;
        std::array<mpv_render_param, 4> params { { { MPV_RENDER_PARAM_OPENGL_FBO, &target },
            { MPV_RENDER_PARAM_FLIP_Y, &flipY },
            { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
            { MPV_RENDER_PARAM_INVALID, nullptr } } };
        mpv_render_context_render(m_render, params.data());
        m_gl.swapBuffers(this);
        if (++m_frames == 1)
            m_firstFrameNs = Bench::nowNs();
    }

    Options m_extra;
    QOpenGLContext m_gl;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    std::atomic<bool> m_queued { false };
    int m_frames = 0;
    qint64 m_lastDrawNs = 0;
    qint64 m_firstFrameNs = 0;
};
