/*
 * Creates mpv's OpenGL render context on demand and draws the core's frames through it. A
 * successful get() must come before render(), which uses the context unchecked. Creation and
 * swapped frames are reported through the relay, which queues them to the item's thread.
 */
#include "mpvglcontext.h"

#include "log.h"
#include "mpvrendercontext.h"

#include <QOpenGLContext>

#include <array>
#include <mpv/render_gl.h>
#include <utility>

namespace
{
void *procAddress(void * /*context*/, const char *name)
{
    // The lookup goes through whichever context is current on the calling thread; with none
    // current, every name resolves to null.
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}
} // namespace

MpvGlContext::MpvGlContext(std::shared_ptr<MpvHandle> handle, std::shared_ptr<MpvFrameRelay> relay)
    : m_handle(std::move(handle))
    , m_relay(std::move(relay))
{
}

MpvGlContext::~MpvGlContext()
{
    // Before the core may go with m_handle.
    if (m_context) {
        MpvApi::get()->renderContextFree(m_context);
        // Runs only for a context that get() counted with created(), so the two calls stay paired.
        MpvRenderContext::freed();
    }
}

mpv_render_context *MpvGlContext::get()
{
    // A failed creation is remembered: later calls return null at once instead of asking mpv and
    // logging again.
    if (m_context || m_failed || !m_handle)
        return m_context;
    mpv_opengl_init_params init { procAddress, nullptr };
    int advanced = 0;
    std::array<mpv_render_param, 4> params {
        { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
            { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init },
            { MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced },
            { MPV_RENDER_PARAM_INVALID, nullptr } }
    };
    if (const int rc = MpvApi::get()->renderContextCreate(&m_context, m_handle->get(), params.data()); rc < 0) {
        // The player waits for this context before it opens anything: say why it never will.
        Log::w(lcMedia, QStringLiteral("video: mpv could not create its render context (%1)").arg(rc));
        m_context = nullptr;
        m_failed = true;
        return nullptr;
    }
    MpvRenderContext::created();
    // The callback gets a bare pointer; m_relay keeps its target alive until the destructor's body
    // has freed the context.
    MpvRenderContext::installUpdateCallback(m_context, m_relay.get());
    m_relay->contextCreated(m_handle.get());
    return m_context;
}

void MpvGlContext::windowSwapped()
{
    // Clearing the flag while reading it makes a swap without a new frame report nothing, and two
    // frames drawn before one swap count once.
    if (std::exchange(m_frameDrawn, false))
        m_relay->frameRendered();
}

void MpvGlContext::render(int fbo, QSize size, bool flipY)
{
    mpv_opengl_fbo target { fbo, size.width(), size.height(), 0 };
    int flip = flipY ? 1 : 0;
    int block = 0; // the render thread must not sleep until the frame is due
    std::array<mpv_render_param, 4> params { { { MPV_RENDER_PARAM_OPENGL_FBO, &target },
        { MPV_RENDER_PARAM_FLIP_Y, &flip },
        { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
        { MPV_RENDER_PARAM_INVALID, nullptr } } };
    MpvApi::get()->renderContextRender(m_context, params.data());
}
