#pragma once

#include "mpvglcontext.h"

#include <QQuickFramebufferObject>

#include <memory>

/// Draws an mpv core into the item's framebuffer through mpv's OpenGL render API. Lives on the
/// render thread, with the render context it shares with the item's underlay (MpvGlContext).
class MpvGlRenderer : public QQuickFramebufferObject::Renderer
{
public:
    MpvGlRenderer() = default;

    void synchronize(QQuickFramebufferObject *item) override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void render() override;
    /// Render thread, before the window's pass: draws mpv's new picture, if any, into the framebuffer
    /// outside the item's own update (which would cost a window frame of its own).
    void drawNow(QQuickWindow *window);

private:
    std::shared_ptr<MpvGlContext> m_gl;
    int m_generation = -1; // the item's framebuffer path it last drew for
    bool m_fresh = true; // the framebuffer holds no picture of this core yet
};
