#pragma once

#include "mpvframerelay.h"
#include "mpvhandle.h"

#include <QSize>

#include <memory>

struct mpv_render_context;

/// A core's render context on the scene graph's OpenGL context, shared by the video item's two
/// OpenGL paths (its framebuffer and the underlay): mpv allows one per core, and freeing it while a
/// file plays switches the core's video off for good. Render thread only; the last holder frees it.
class MpvGlContext
{
public:
    MpvGlContext(std::shared_ptr<MpvHandle> handle, std::shared_ptr<MpvFrameRelay> relay);
    ~MpvGlContext();
    MpvGlContext(const MpvGlContext &) = delete;
    MpvGlContext &operator=(const MpvGlContext &) = delete;

    /// The render context, made on first use with the OpenGL context current; null when mpv refused.
    mpv_render_context *get();
    /// Draws the core's newest frame into OpenGL framebuffer `fbo` of `size` (get() made the render
    /// context), upside down for a window's own framebuffer. Never waits for the frame's display time.
    void render(int fbo, QSize size, bool flipY);
    /// A new frame went into the window's next picture: it is counted once the window swaps it in,
    /// when the user sees it (windowSwapped).
    void frameDrawn() { m_frameDrawn = true; }
    void windowSwapped();
    const std::shared_ptr<MpvHandle> &handle() const { return m_handle; }
    MpvFrameRelay &relay() const { return *m_relay; }

private:
    std::shared_ptr<MpvHandle> m_handle;
    std::shared_ptr<MpvFrameRelay> m_relay;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    bool m_frameDrawn = false;
};
