#pragma once
// A grid tile whose mpv render context lives on a thread of its own with its own OpenGL context,
// sharing textures with the scene graph's: mpv draws into one of three textures there, and the
// scene graph only composites the newest finished one. The experiment behind the grid's figures:
// does spreading the per-tile passes over threads beat one render thread drawing them all?
#include "benchsupport.h"
#include "mpvapi.h"
#include "mpvcontroller.h"
#include "mpvframebatch.h"
#include "mpvhandle.h"

#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>
#include <mpv/render_gl.h>

class ThreadedTile;

/// Lives on the tile's thread: its GL context, the render context and three framebuffers.
class TileWorker : public QObject
{
public:
    struct Shared {
        QMutex mutex;
        int ready = -1; // newest finished buffer, not yet taken by the scene graph
        int shown = -1; // the buffer the scene graph draws
        std::array<GLuint, 3> textures {};
        QSize size;
    };

    TileWorker(std::shared_ptr<MpvHandle> handle,
        QOffscreenSurface *surface,
        QOpenGLContext *context,
        std::shared_ptr<Shared> shared,
        std::function<void()> onReady,
        std::function<void()> onContext)
        : m_handle(std::move(handle))
        , m_surface(surface)
        , m_context(context)
        , m_shared(std::move(shared))
        , m_onReady(std::move(onReady))
        , m_onContext(std::move(onContext))
    {
    }
    ~TileWorker() override
    {
        m_context->makeCurrent(m_surface);
        if (m_render)
            MpvApi::get()->renderContextFree(m_render);
        for (auto &f : m_fbos)
            f.reset();
        m_context->doneCurrent();
        delete m_context;
    }

    void start()
    {
        m_context->makeCurrent(m_surface);
        {
            QMutexLocker lock(&m_shared->mutex);
            for (size_t i = 0; i < m_fbos.size(); ++i) {
                m_fbos[i] = std::make_unique<QOpenGLFramebufferObject>(m_shared->size);
                m_shared->textures[i] = m_fbos[i]->texture();
            }
        }
        mpv_opengl_init_params init { [](void *, const char *name) -> void * {
                                         return reinterpret_cast<void *>(
                                             QOpenGLContext::currentContext()->getProcAddress(name));
                                     },
            nullptr };
        std::array<mpv_render_param, 3> params {
            { { MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL) },
                { MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init },
                { MPV_RENDER_PARAM_INVALID, nullptr } }
        };
        if (MpvApi::get()->renderContextCreate(&m_render, m_handle->get(), params.data()) < 0) {
            m_render = nullptr;
            return;
        }
        MpvApi::get()->renderContextSetUpdateCallback(
            m_render,
            [](void *self) {
                auto *w = static_cast<TileWorker *>(self);
                if (!w->m_queued.exchange(true))
                    QMetaObject::invokeMethod(
                        w,
                        [w] {
                            w->draw();
                        },
                        Qt::QueuedConnection);
            },
            this);
        m_onContext();
    }

private:
    void draw()
    {
        m_queued = false;
        if (!m_render || !(MpvApi::get()->renderContextUpdate(m_render) & MPV_RENDER_UPDATE_FRAME))
            return;
        int target = 0;
        {
            // A buffer neither shown nor the newest finished one; an unshown older frame is dropped.
            QMutexLocker lock(&m_shared->mutex);
            while (target == m_shared->shown || target == m_shared->ready)
                ++target;
        }
        m_context->makeCurrent(m_surface);
        QOpenGLFramebufferObject *fbo = m_fbos[size_t(target)].get();
        mpv_opengl_fbo out { static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0 };
        int flipY = 0;
        int block = 0;
        std::array<mpv_render_param, 4> params { { { MPV_RENDER_PARAM_OPENGL_FBO, &out },
            { MPV_RENDER_PARAM_FLIP_Y, &flipY },
            { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
            { MPV_RENDER_PARAM_INVALID, nullptr } } };
        MpvApi::get()->renderContextRender(m_render, params.data());
        // The scene graph's context samples it next: the picture must be complete before the handover.
        m_context->functions()->glFinish();
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->ready = target;
        }
        m_onReady();
    }

    std::shared_ptr<MpvHandle> m_handle;
    QOffscreenSurface *m_surface;
    QOpenGLContext *m_context;
    std::shared_ptr<Shared> m_shared;
    std::function<void()> m_onReady;
    std::function<void()> m_onContext;
    mpv_render_context *m_render = nullptr;
    std::array<std::unique_ptr<QOpenGLFramebufferObject>, 3> m_fbos;
    std::atomic<bool> m_queued { false };
};

/// The tile item: starts its worker at its first sync (where the scene graph's context is known)
/// and shows the newest finished texture.
class ThreadedTile : public QQuickItem
{
public:
    explicit ThreadedTile(QQuickItem *parent = nullptr)
        : QQuickItem(parent)
        , m_shared(std::make_shared<TileWorker::Shared>())
    {
        setFlag(ItemHasContents, true);
    }
    ~ThreadedTile() override { stopWorker(); }

    /// UI thread, with the item in a shown window.
    void setController(MpvController *controller)
    {
        m_controller = controller;
        m_handle = controller ? controller->handle() : nullptr;
        if (!m_surface) {
            m_surface = std::make_unique<QOffscreenSurface>();
            m_surface->setFormat(window()->format());
            m_surface->create();
        }
        update();
    }
    /// Stops the worker (UI thread) before the player goes.
    void stopWorker()
    {
        if (m_thread) {
            QMetaObject::invokeMethod(
                m_worker,
                [w = m_worker] {
                    delete w;
                },
                Qt::BlockingQueuedConnection);
            m_thread->quit();
            m_thread->wait();
            m_thread.reset();
            m_worker = nullptr;
        }
    }
    int renderedFrames() const { return m_frames.load(); }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<QSGSimpleTextureNode *>(old);
        if (!node) {
            node = new QSGSimpleTextureNode;
            node->setOwnsTexture(false);
        }
        if (!m_thread && m_handle) {
            // Render thread, UI blocked: the scene graph's context is current and can be shared.
            auto *sg = static_cast<QOpenGLContext *>(
                window()->rendererInterface()->getResource(window(), QSGRendererInterface::OpenGLContextResource));
            auto *gl = new QOpenGLContext;
            gl->setFormat(sg->format());
            gl->setShareContext(sg);
            gl->create();
            m_shared->size = (size() * window()->effectiveDevicePixelRatio()).toSize();
            m_thread = std::make_unique<QThread>();
            m_thread->start();
            gl->moveToThread(m_thread.get());
            MpvController *controller = m_controller;
            m_worker = new TileWorker(
                m_handle,
                m_surface.get(),
                gl,
                m_shared,
                [this] {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (window())
                                MpvFrameBatch::of(window())->request(this);
                        },
                        Qt::QueuedConnection);
                },
                [controller] {
                    QMetaObject::invokeMethod(controller, &MpvController::setVideoOutputReady, Qt::QueuedConnection);
                });
            m_worker->moveToThread(m_thread.get());
            QMetaObject::invokeMethod(
                m_worker,
                [w = m_worker] {
                    w->start();
                },
                Qt::QueuedConnection);
        }
        int take = -1;
        {
            QMutexLocker lock(&m_shared->mutex);
            if (m_shared->ready >= 0) {
                take = m_shared->ready;
                m_shared->shown = take; // the previous frame was swapped before this sync
                m_shared->ready = -1;
            }
        }
        if (take >= 0) {
            auto &texture = m_textures[size_t(take)];
            if (!texture)
                texture.reset(QNativeInterface::QSGOpenGLTexture::fromNative(m_shared->textures[size_t(take)],
                    window(),
                    m_shared->size));
            node->setTexture(texture.get());
            ++m_frames;
            Bench::wake();
        }
        node->setRect(boundingRect());
        return node->texture() ? node : (delete node, nullptr);
    }

private:
    MpvController *m_controller = nullptr;
    std::shared_ptr<MpvHandle> m_handle;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::shared_ptr<TileWorker::Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    TileWorker *m_worker = nullptr;
    std::array<std::unique_ptr<QSGTexture>, 3> m_textures;
    std::atomic<int> m_frames { 0 };
};
