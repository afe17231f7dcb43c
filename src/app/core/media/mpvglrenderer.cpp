#include "mpvglrenderer.h"

#include "mpvrendercontext.h"
#include "mpvvideoitem.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <array>
#include <mpv/render_gl.h>

namespace
{
void *procAddress(void * /*context*/, const char *name)
{
    QOpenGLContext *gl = QOpenGLContext::currentContext();
    return gl ? reinterpret_cast<void *>(gl->getProcAddress(name)) : nullptr;
}
} // namespace

MpvGlRenderer::MpvGlRenderer(std::shared_ptr<MpvFrameRelay> relay)
    : m_relay(std::move(relay))
{
}

MpvGlRenderer::~MpvGlRenderer()
{
    freeContext();
}

void MpvGlRenderer::freeContext()
{
    if (m_context) {
        MpvApi::get()->renderContextFree(m_context);
        MpvRenderContext::freed();
        m_context = nullptr;
    }
    m_fresh = true; // the next core draws its own picture (black until its first frame)
    m_handle.reset(); // may destroy the core: its render context is gone by now
}

void MpvGlRenderer::synchronize(QQuickFramebufferObject *item)
{
    // The UI thread is blocked here, so reading the item is safe.
    const auto handle = static_cast<MpvVideoItem *>(item)->renderHandle();
    if (handle != m_handle) {
        freeContext();
        m_handle = handle;
    }
}

QOpenGLFramebufferObject *MpvGlRenderer::createFramebufferObject(const QSize &size)
{
    // mpv draws flat quads: a depth-stencil buffer would only cost memory and a clear per frame.
    m_fresh = true;
    return new QOpenGLFramebufferObject(size);
}

void MpvGlRenderer::render()
{
    QOpenGLFramebufferObject *fbo = framebufferObject();
    if (!m_handle) {
        QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
        QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (!m_context) {
        mpv_opengl_init_params init { procAddress, nullptr };
        int advanced = 0;
        std::array<mpv_render_param, 4> params {
            { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
                { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init },
                { MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced },
                { MPV_RENDER_PARAM_INVALID, nullptr } }
        };
        if (MpvApi::get()->renderContextCreate(&m_context, m_handle->get(), params.data()) < 0) {
            m_context = nullptr;
            m_handle.reset();
            return;
        }
        MpvRenderContext::created();
        MpvRenderContext::installUpdateCallback(m_context, m_relay.get());
        m_relay->contextCreated(m_handle.get());
    }
    const bool newFrame = (MpvApi::get()->renderContextUpdate(m_context) & MPV_RENDER_UPDATE_FRAME) != 0;
    // The texture keeps the last frame. Drawing without a new frame announced would take one that
    // arrives meanwhile uncounted (and cost a full redraw); a new framebuffer needs a picture.
    if (!newFrame && !m_fresh)
        return;
    m_fresh = false;
    mpv_opengl_fbo target { static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0 };
    int flipY = 0; // the item's texture is drawn upright as it is
    int block = 0; // never wait for the frame's display time on the render thread
    std::array<mpv_render_param, 4> params { { { MPV_RENDER_PARAM_OPENGL_FBO, &target },
        { MPV_RENDER_PARAM_FLIP_Y, &flipY },
        { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
        { MPV_RENDER_PARAM_INVALID, nullptr } } };
    MpvApi::get()->renderContextRender(m_context, params.data());
    QQuickOpenGLUtils::resetOpenGLState();
    if (newFrame)
        m_relay->frameRendered();
}
