#pragma once

#include "mpvframerelay.h"
#include "mpvhandle.h"

#include <QImage>
#include <QSGSimpleTextureNode>

#include <memory>

class QQuickWindow;
struct mpv_render_context;

/// The software scene graph's video node, and a tile's on a software OpenGL: mpv's "sw" render API
/// draws into an image of the item's size that becomes the node's texture. Created, used and
/// destroyed on the render thread, with its render context.
class MpvSwNode : public QSGSimpleTextureNode
{
public:
    MpvSwNode(QQuickWindow *window, std::shared_ptr<MpvFrameRelay> relay);
    ~MpvSwNode() override;

    /// Follows the item's current core and draws the newest frame at `pixelSize`.
    void update(const std::shared_ptr<MpvHandle> &handle, const QSize &pixelSize);

private:
    void freeContext();

    QQuickWindow *m_window;
    std::shared_ptr<MpvFrameRelay> m_relay;
    std::shared_ptr<MpvHandle> m_handle;
    mpv_render_context *m_context = nullptr;
    QImage m_image;
};
