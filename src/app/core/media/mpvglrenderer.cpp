#include "mpvglrenderer.h"

#include "mpvapi.h"
#include "mpvvideoitem.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

void MpvGlRenderer::synchronize(QQuickFramebufferObject *item)
{
    // The UI thread is blocked here, so reading the item is safe.
    const auto *video = static_cast<MpvVideoItem *>(item);
    auto gl = video->glContext();
    // Another core, or back from the underlay: the framebuffer holds none of its pictures.
    if (gl != m_gl || video->framebufferGeneration() != m_generation) {
        m_gl = std::move(gl);
        m_generation = video->framebufferGeneration();
        m_fresh = true;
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
    mpv_render_context *context = m_gl ? m_gl->get() : nullptr;
    if (!context) {
        QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
        QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const bool newFrame = (MpvApi::get()->renderContextUpdate(context) & MPV_RENDER_UPDATE_FRAME) != 0;
    // The texture keeps the last frame. Drawing without a new frame announced would take one that
    // arrives meanwhile uncounted (and cost a full redraw); a new framebuffer needs a picture.
    if (!newFrame && !m_fresh)
        return;
    m_fresh = false;
    m_gl->render(static_cast<int>(fbo->handle()), fbo->size(), false); // the texture is drawn upright as it is
    QQuickOpenGLUtils::resetOpenGLState();
    if (newFrame)
        m_gl->frameDrawn();
}

void MpvGlRenderer::drawNow(QQuickWindow *window)
{
    if (!m_gl || !framebufferObject())
        return;
    // As the framebuffer node draws its renderer: the scene's state (a scissor, a blend) must not
    // reach mpv's passes.
    window->beginExternalCommands();
    QQuickOpenGLUtils::resetOpenGLState();
    QOpenGLFramebufferObject *fbo = framebufferObject();
    fbo->bind();
    QOpenGLContext::currentContext()->functions()->glViewport(0, 0, fbo->width(), fbo->height());
    render();
    fbo->bindDefault();
    window->endExternalCommands();
}
