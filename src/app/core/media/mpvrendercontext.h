#pragma once

#include "mpvapi.h"
#include "mpvframerelay.h"

#include <memory>

/// mpv's update callback, shared by both renderers: it runs on an mpv thread and only posts.
namespace MpvRenderContext
{
inline void installUpdateCallback(mpv_render_context *context, MpvFrameRelay *relay)
{
    MpvApi::get()->renderContextSetUpdateCallback(
        context,
        [](void *r) {
            static_cast<MpvFrameRelay *>(r)->requestUpdate();
        },
        relay);
}
int liveCount();
void created();
void freed();
} // namespace MpvRenderContext
