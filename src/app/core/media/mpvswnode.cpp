/*
 * Has mpv draw frames on the CPU into a QImage, which then becomes the node's texture. Each update
 * follows the given core, fits the image to the size, creates a render context if none exists,
 * then draws. Image and context persist between updates, so one with nothing new returns early and
 * keeps the previous texture.
 */
#include "mpvswnode.h"

#include "mpvrendercontext.h"

#include <QQuickWindow>
#include <QSGTexture>

#include <array>

MpvSwNode::MpvSwNode(QQuickWindow *window, std::shared_ptr<MpvFrameRelay> relay)
    : m_window(window)
    , m_relay(std::move(relay))
{
    // Each drawn update makes a new texture; owning it lets setTexture() delete the one it
    // replaces.
    setOwnsTexture(true);
    setFiltering(QSGTexture::Linear);
}

MpvSwNode::~MpvSwNode()
{
    freeContext();
}

void MpvSwNode::freeContext()
{
    // The context goes before the handle: dropping the last reference destroys the core, which
    // must outlive its render context.
    if (m_context) {
        MpvApi::get()->renderContextFree(m_context);
        MpvRenderContext::freed();
        m_context = nullptr;
    }
    m_handle.reset();
}

void MpvSwNode::update(const std::shared_ptr<MpvHandle> &handle, const QSize &pixelSize)
{
    if (handle != m_handle) {
        freeContext();
        m_handle = handle;
    }
    // A tiny item can round to 0 pixels; 0x3 becomes 1x3, so the image is never null.
    const QSize size = pixelSize.expandedTo(QSize(1, 1));
    bool fresh = false; // the image holds no picture of this core yet
    if (m_image.size() != size) {
        fresh = true;
        m_image = QImage(size, QImage::Format_RGBX8888);
        m_image.fill(Qt::black);
    }
    if (m_handle && !m_context) {
        std::array<mpv_render_param, 2> params {
            { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW) },
                { MPV_RENDER_PARAM_INVALID, nullptr } }
        };
        if (MpvApi::get()->renderContextCreate(&m_context, m_handle->get(), params.data()) < 0) {
            m_context = nullptr;
            // Forgetting the core makes the next update see a different handle and try again;
            // until then the picture is black.
            m_handle.reset();
        } else {
            MpvRenderContext::created();
            MpvRenderContext::installUpdateCallback(m_context, m_relay.get());
            m_relay->contextCreated(m_handle.get());
            fresh = true;
        }
    }
    if (m_context) {
        const bool newFrame = (MpvApi::get()->renderContextUpdate(m_context) & MPV_RENDER_UPDATE_FRAME) != 0;
        // As the OpenGL renderer: no drawing without a new frame, which would take one uncounted.
        if (!newFrame && !fresh)
            return;
        std::array<int, 2> sizeParam { size.width(), size.height() };
        // Bytes per row at four per pixel: 640 pixels give 2560.
        auto stride = static_cast<size_t>(m_image.bytesPerLine());
        std::array<char, 5> format { 'r', 'g', 'b', '0', '\0' };
        int block = 0; // never sleep until the frame's display time on the render thread
        std::array<mpv_render_param, 6> params { { { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
            { MPV_RENDER_PARAM_SW_SIZE, sizeParam.data() },
            { MPV_RENDER_PARAM_SW_FORMAT, format.data() },
            { MPV_RENDER_PARAM_SW_STRIDE, &stride },
            { MPV_RENDER_PARAM_SW_POINTER, m_image.bits() },
            { MPV_RENDER_PARAM_INVALID, nullptr } } };
        MpvApi::get()->renderContextRender(m_context, params.data());
        if (newFrame)
            m_relay->frameRendered();
    } else {
        m_image.fill(Qt::black);
    }
    setTexture(m_window->createTextureFromImage(m_image));
}
