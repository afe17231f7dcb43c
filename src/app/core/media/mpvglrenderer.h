#pragma once

#include "mpvframerelay.h"
#include "mpvhandle.h"

#include <QQuickFramebufferObject>

#include <memory>

struct mpv_render_context;

/// Draws an mpv core into the item's framebuffer through mpv's OpenGL render API. Lives on the
/// render thread: the render context is created in the first render() and freed in the destructor
/// or when the item switches to another core, both on that thread.
class MpvGlRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvGlRenderer(std::shared_ptr<MpvFrameRelay> relay);
    ~MpvGlRenderer() override;

    void synchronize(QQuickFramebufferObject *item) override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void render() override;

private:
    void freeContext();

    std::shared_ptr<MpvFrameRelay> m_relay;
    std::shared_ptr<MpvHandle> m_handle;
    mpv_render_context *m_context = nullptr;
    bool m_fresh = true; // the framebuffer holds no picture of this core yet
};
