#include "mpvvideoitem.h"

#include "log.h"
#include "mpvframebatch.h"
#include "mpvglrenderer.h"
#include "mpvrendercontext.h"
#include "mpvswnode.h"
#include "mpvunderlaynode.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

namespace
{
std::atomic<int> g_liveContexts { 0 };

/// Render thread: the scene graph's OpenGL is a software rasterizer, where every pass of mpv's
/// OpenGL renderer is CPU time on the one render thread.
bool softwareOpenGl(QQuickWindow *window)
{
    static std::atomic<int> known { -1 };
    if (known.load() >= 0)
        return known.load() == 1;
    auto *context = static_cast<QOpenGLContext *>(
        window->rendererInterface()->getResource(window, QSGRendererInterface::OpenGLContextResource));
    if (!context || context != QOpenGLContext::currentContext())
        return false;
    const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    const QByteArray renderer(name ? name : "");
    known = renderer.contains("llvmpipe") || renderer.contains("softpipe") ? 1 : 0;
    return known.load() == 1;
}

/// Render thread: the UI thread's copy of one of the item's flags follows, with its signal.
template<typename Item>
void followOnUiThread(Item *item, bool Item::*copy, void (Item::*changed)(), bool value)
{
    QMetaObject::invokeMethod(
        item,
        [item, copy, changed, value] {
            if (item->*copy == value)
                return;
            item->*copy = value;
            Q_EMIT(item->*changed)();
        },
        Qt::QueuedConnection);
}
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
        auto *self = static_cast<MpvVideoItem *>(item);
        const MpvController *player = self->m_controller;
        const bool paused = player && player->isPaused();
        // A paused player's picture (a seek) is drawn in a window frame of its own, at once. Through
        // the framebuffer, update() would ask the window for a second frame 5 ms after that one, a
        // whole redraw of the page that the next seek then waits behind: the node draws the picture
        // into its framebuffer before that frame's pass instead. A hidden item, or a core its node
        // has not drawn yet (a new player), takes the item's update as before.
        const auto drawn = self->m_glContext.lock();
        const bool beforePass = paused && !self->m_underlayActive && self->m_nodeDraws && self->isVisible() && drawn
            && drawn->handle() == self->m_handle;
        if (beforePass)
            self->m_relay->drawBeforePass = true;
        if (QQuickWindow *window = item->window())
            MpvFrameBatch::of(window)->request(item,
                paused,
                self->m_underlayActive || beforePass,
                player ? player->frameRate() : 0.0);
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
    m_relay->onSync = [](QQuickItem *item) {
        auto *self = static_cast<MpvVideoItem *>(item);
        if (self->window() && self->placeChanged())
            self->update(); // handled in this very sync
    };
    setFlag(ItemHasContents, true);
    // Off only to measure or compare the framebuffer path.
    m_underlayAllowed = qEnvironmentVariable("APP_VIDEO_UNDERLAY") != QLatin1String("0");
    m_softwareTilesAllowed = qEnvironmentVariable("APP_VIDEO_SOFTWARE_TILES") != QLatin1String("0");
    m_softwareLiveAllowed = qEnvironmentVariable("APP_VIDEO_SOFTWARE_LIVE") != QLatin1String("0");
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
    if (change == ItemSceneChange)
        m_nodeDraws = false; // the node went with the old window
    // A controller set before the item reached a window still needs its first render, which
    // creates the render context that the player waits for.
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        update();
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    m_newRenderer = new MpvGlRenderer;
    return m_newRenderer;
}

namespace
{
/// The item's node under OpenGL: the framebuffer path's node or the underlay, whichever the item's
/// place in the scene allows. A framebuffer node set aside while the underlay draws stays alive
/// (QQuickFramebufferObject keeps a pointer to it) and goes with this node.
class MpvVideoNode : public QSGNode
{
public:
    MpvVideoNode(QQuickWindow *window, const std::shared_ptr<MpvFrameRelay> &relay)
    {
        // A move, fade or clip of an ancestor does not make the item dirty: it looks at its place
        // at each sync, where the underlay draws in every frame and the item is not updated.
        m_sync = QObject::connect(
            window,
            &QQuickWindow::beforeSynchronizing,
            window,
            [relay] {
                relay->beforeSync();
            },
            Qt::DirectConnection);
        // A picture asked for without an update of the item (a paused player's) goes into the
        // framebuffer before the pass that shows it.
        m_beforePass = QObject::connect(
            window,
            &QQuickWindow::beforeRendering,
            window,
            [this, relay, window] {
                if (relay->drawBeforePass.exchange(false) && renderer && fbo && fbo->parent())
                    renderer->drawNow(window);
            },
            Qt::DirectConnection);
        // The render thread swaps right after drawing: a frame counted there is on screen.
        m_swapped = QObject::connect(
            window,
            &QQuickWindow::frameSwapped,
            window,
            [this] {
                if (gl)
                    gl->windowSwapped();
            },
            Qt::DirectConnection);
    }
    ~MpvVideoNode() override
    {
        QObject::disconnect(m_swapped);
        QObject::disconnect(m_sync);
        QObject::disconnect(m_beforePass);
        if (fbo && !fbo->parent())
            delete fbo;
    }
    MpvVideoNode(const MpvVideoNode &) = delete;
    MpvVideoNode &operator=(const MpvVideoNode &) = delete;
    QSGNode *fbo = nullptr;
    MpvGlRenderer *renderer = nullptr; // fbo's, owned by it
    MpvUnderlayNode *underlay = nullptr;
    std::shared_ptr<MpvGlContext> gl; // the core's render context, whichever path draws

private:
    QMetaObject::Connection m_swapped;
    QMetaObject::Connection m_sync;
    QMetaObject::Connection m_beforePass;
};
} // namespace

QRect MpvVideoItem::underlayPixels() const
{
    // Tiles share their window: mpv clears the whole framebuffer, so only one video may draw under it.
    if (!m_underlayAllowed || (m_controller && m_controller->streamKind() == MpvController::LiveTile))
        return {};
    // The underlay draws whether or not the scene shows its node: a hidden item must not.
    if (!isVisible())
        return {};
    // Without a depth buffer nothing keeps what lies under the item from drawing over the picture.
    if (window()->format().depthBufferSize() <= 0 || qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER"))
        return {};
    // mpv draws an upright rectangle at full opacity into the window itself.
    const QTransform toScene = itemTransform(nullptr, nullptr);
    if (toScene.type() > QTransform::TxScale || toScene.m11() <= 0 || toScene.m22() <= 0)
        return {};
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const auto toPixels = [dpr](const QRectF &scene) {
        return QRect(QPoint(qRound(scene.left() * dpr), qRound(scene.top() * dpr)),
            QPoint(qRound(scene.right() * dpr) - 1, qRound(scene.bottom() * dpr) - 1));
    };
    const QRect pixels = toPixels(mapRectToScene(boundingRect()));
    for (const QQuickItem *item = this; item; item = item->parentItem()) {
        if (item->opacity() < 1.0)
            return {};
        // A clip that cuts nothing of the picture changes nothing (a full view at normal size in its
        // box); one that cuts (a zoomed picture) keeps the framebuffer path, which the scene clips.
        if (item != this && item->clip()
            && (item->itemTransform(nullptr, nullptr).type() > QTransform::TxScale
                || !toPixels(item->mapRectToScene(item->clipRect())).contains(pixels)))
            return {};
    }
    const QRect window(QPoint(0, 0), this->window()->size() * dpr);
    // mpv clears the whole window and the item clears the window's colour back around itself: on a
    // software renderer those clears cost more than the framebuffer's copy unless the item covers
    // about half the window or more (a full view; measured on the live player page at a third).
    if (qint64(pixels.width()) * pixels.height() * 2 < qint64(window.width()) * window.height())
        return {};
    return window.contains(pixels) ? pixels : QRect();
}

bool MpvVideoItem::softwarePathWanted() const
{
    if (m_kind == MpvController::LiveTile)
        return m_softwareTilesAllowed;
    // A live view smaller than half the window (the live player page) would take the framebuffer
    // path, whose OpenGL passes cost more on a software rasterizer than mpv's software scaler
    // (measured on that page); a full view draws under the scene instead.
    if (m_kind != MpvController::Live || !m_softwareLiveAllowed)
        return false;
    // Its own size, not its place: a page's transition or a zoom scales it for a while.
    const QSize all = window()->size();
    return width() * height() * 2 < qreal(all.width()) * all.height();
}

bool MpvVideoItem::placeChanged() const
{
    const QRect pixels = underlayPixels();
    const bool wanted = !pixels.isEmpty()
        && MpvUnderlayNode::windowFree(window(), static_cast<const MpvUnderlayNode *>(m_underlayNode));
    return wanted != m_underlayActive || (wanted && pixels != m_underlayPixels);
}

void MpvVideoItem::setUnderlayActive(bool active)
{
    m_underlayActive = active;
    followOnUiThread(this, &MpvVideoItem::m_drawnUnderScene, &MpvVideoItem::drawnUnderSceneChanged, active);
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    bool software = window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    // On a software OpenGL, tiles and a live view in a page: mpv's software renderer draws each at
    // its size in one pass, where its OpenGL passes queued on the one render thread's rasterizer.
    // Chosen with the node, before mpv's render context: the core's video stops for good when that
    // context goes while a file plays.
    if (!software && !node)
        m_softwareNode = softwarePathWanted() && softwareOpenGl(window());
    software = software || m_softwareNode;
    if (software != m_drawnInSoftware)
        followOnUiThread(this, &MpvVideoItem::m_drawnInSoftware, &MpvVideoItem::drawnInSoftwareChanged, software);
    if (!software) {
        auto *root = static_cast<MpvVideoNode *>(node);
        m_underlayNode = root ? root->underlay : nullptr; // a node the scene graph dropped went with its children
        if (width() <= 0 || height() <= 0) {
            if (m_underlayActive)
                setUnderlayActive(false);
            if (root && root->underlay) {
                delete root->underlay;
                root->underlay = nullptr;
                m_underlayNode = nullptr;
            }
            return root;
        }
        if (!root)
            root = new MpvVideoNode(window(), m_relay);
        if (!root->gl || root->gl->handle() != m_handle)
            root->gl = m_handle ? std::make_shared<MpvGlContext>(m_handle, m_relay) : nullptr;
        m_glContext = root->gl;
        const QRect pixels = underlayPixels();
        m_underlayPixels = pixels;
        const bool underlay = !pixels.isEmpty() && MpvUnderlayNode::windowFree(window(), root->underlay);
        if (underlay != m_underlayActive) {
            setUnderlayActive(underlay);
            if (underlay && root->fbo) {
                // Set aside: its renderer stops drawing (the render context goes on with the underlay).
                QQuickFramebufferObject::updatePaintNode(root->fbo, data);
                if (root->fbo->parent())
                    root->removeChildNode(root->fbo);
            } else if (!underlay) {
                ++m_framebufferGeneration;
                delete root->underlay;
                root->underlay = nullptr;
                m_underlayNode = nullptr;
            }
        }
        if (underlay) {
            if (!root->underlay) {
                root->underlay = new MpvUnderlayNode(window());
                root->appendChildNode(root->underlay);
                m_underlayNode = root->underlay;
            }
            root->underlay->sync(root->gl,
                boundingRect(),
                pixels,
                window()->size() * window()->effectiveDevicePixelRatio(),
                window()->color());
        } else {
            const QSGNode *before = root->fbo;
            root->fbo = QQuickFramebufferObject::updatePaintNode(root->fbo, data);
            if (root->fbo != before)
                root->renderer = root->fbo ? m_newRenderer : nullptr;
            if (root->fbo && !root->fbo->parent())
                root->appendChildNode(root->fbo);
        }
        m_nodeDraws = !underlay && root->renderer;
        return root;
    }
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
