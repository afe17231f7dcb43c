#include "mpvvideoitem.h"

#include "log.h"
#include "mpvframebatch.h"
#include "mpvglrenderer.h"
#include "mpvrendercontext.h"
#include "mpvswnode.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

namespace
{
std::atomic<int> g_liveContexts { 0 };
// Off unless asked for (QT_LOGGING_RULES="app.frames.debug=true"): the start-up benchmark reads it.
Q_LOGGING_CATEGORY(lcFrames, "app.frames", QtInfoMsg)
} // namespace

namespace MpvRenderContext
{
int liveCount()
{
    return g_liveContexts.load();
}
void created()
{
    ++g_liveContexts;
}
void freed()
{
    --g_liveContexts;
}
} // namespace MpvRenderContext

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_relay(std::make_shared<MpvFrameRelay>())
{
    m_relay->item = this;
    m_relay->onUpdate = [](QQuickItem *item) {
        if (QQuickWindow *window = item->window())
            MpvFrameBatch::of(window)->request(item);
        else
            item->update();
    };
    m_relay->onFrame = [](QQuickItem *item) {
        auto *self = static_cast<MpvVideoItem *>(item);
        if (++self->m_renderedFrames == 1)
            Log::d(lcFrames, QStringLiteral("video: first frame shown"));
        Q_EMIT self->renderedFramesChanged();
    };
    m_relay->onContext = [](QQuickItem *item, const void *core) {
        auto *self = static_cast<MpvVideoItem *>(item);
        if (self->m_controller && self->m_controller->handle().get() == core)
            self->m_controller->setVideoOutputReady();
    };
    setFlag(ItemHasContents, true);
    setSmooth(false); // the texture follows the item size: pixels map 1:1, nearest sampling is exact and cheaper
}

MpvVideoItem::~MpvVideoItem()
{
    m_relay->detach();
}

int MpvVideoItem::liveRenderContexts()
{
    return MpvRenderContext::liveCount();
}

void MpvVideoItem::setController(MpvController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    m_handle = controller ? controller->handle() : nullptr;
    if (controller) {
        controller->setStreamKind(m_kind);
        // The renderer lets go of the core at its next sync once the player is gone.
        connect(controller, &QObject::destroyed, this, [this] {
            m_handle.reset();
            update();
        });
    }
    m_renderedFrames = 0;
    Q_EMIT renderedFramesChanged();
    Q_EMIT controllerChanged();
    update();
}

void MpvVideoItem::setStreamKind(MpvController::StreamKind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    if (m_controller)
        m_controller->setStreamKind(kind);
    Q_EMIT streamKindChanged();
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    // A controller set before the item reached a window still needs its first render, which
    // creates the render context that the player waits for.
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        update();
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvGlRenderer(m_relay);
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    if (!window() || window()->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return QQuickFramebufferObject::updatePaintNode(node, data);
    auto *swNode = static_cast<MpvSwNode *>(node);
    if (width() <= 0 || height() <= 0) {
        delete swNode;
        return nullptr;
    }
    if (!swNode)
        swNode = new MpvSwNode(window(), m_relay);
    const qreal dpr = window()->effectiveDevicePixelRatio();
    swNode->update(m_handle, (size() * dpr).toSize());
    swNode->setRect(boundingRect());
    return swNode;
}
