#pragma once

#include "mpvcontroller.h"
#include "mpvframerelay.h"
#include "mpvglcontext.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

class MpvGlRenderer;

/// Shows the picture of an MpvController: OpenGL through a framebuffer object, or mpv's software
/// renderer where the scene graph is software, and for grid tiles and a live view smaller than half
/// the window where its OpenGL is a software one. Fits the video inside the item on black, without
/// controls. The controller belongs to whoever set it; the item only draws it.
class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvController *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    /// How the controller's next open tunes mpv: MpvController.Recording (the default),
    /// MpvController.Live for a full live view, MpvController.LiveTile for grid tiles and thumbnails.
    Q_PROPERTY(MpvController::StreamKind streamKind READ streamKind WRITE setStreamKind NOTIFY streamKindChanged FINAL)
    Q_PROPERTY(int renderedFrames READ renderedFrames NOTIFY renderedFramesChanged FINAL)
    /// Whether the picture is drawn straight into the window under the scene (one pixel pass per
    /// frame) rather than through the item's framebuffer.
    Q_PROPERTY(bool drawnUnderScene READ drawnUnderScene NOTIFY drawnUnderSceneChanged FINAL)
    /// Whether mpv's software renderer draws the picture into an image that the scene shows.
    Q_PROPERTY(bool drawnInSoftware READ drawnInSoftware NOTIFY drawnInSoftwareChanged FINAL)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    MpvController *controller() const { return m_controller; }
    void setController(MpvController *controller);
    MpvController::StreamKind streamKind() const { return m_kind; }
    void setStreamKind(MpvController::StreamKind kind);
    /// Video frames that reached the screen since the controller was set.
    int renderedFrames() const { return m_renderedFrames; }
    bool drawnUnderScene() const { return m_drawnUnderScene; }
    bool drawnInSoftware() const { return m_drawnInSoftware; }

    Renderer *createRenderer() const override;
    /// Render thread, UI thread blocked: the render context the framebuffer renderer should draw
    /// with (none while the video draws under the scene instead), and how often the framebuffer path
    /// was taken up again (its picture is then stale).
    std::shared_ptr<MpvGlContext> glContext() const { return m_underlayActive ? nullptr : m_glContext.lock(); }
    int framebufferGeneration() const { return m_framebufferGeneration; }
    /// Render contexts alive in the process, for leak checks.
    static int liveRenderContexts();

Q_SIGNALS:
    void controllerChanged();
    void renderedFramesChanged();
    void drawnUnderSceneChanged();
    void drawnInSoftwareChanged();
    void streamKindChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    /// Where mpv may draw straight into the window under the scene, in its pixels; empty where the
    /// item's place does not allow it (a tile, a hidden, turned, faded or cut item, no depth buffer).
    QRect underlayPixels() const;
    /// Sync, UI thread blocked: whether the item's place now calls for the other path.
    bool placeChanged() const;
    /// Sync: whether this item's kind and place call for mpv's software renderer on a software OpenGL.
    bool softwarePathWanted() const;
    void setUnderlayActive(bool active);

    QPointer<MpvController> m_controller;
    std::shared_ptr<MpvHandle> m_handle;
    std::shared_ptr<MpvFrameRelay> m_relay;
    int m_renderedFrames = 0;
    MpvController::StreamKind m_kind = MpvController::Recording;
    bool m_underlayAllowed = true;
    bool m_drawnUnderScene = false; // UI thread's copy of m_underlayActive
    bool m_softwareTilesAllowed = true;
    bool m_softwareLiveAllowed = true;
    bool m_drawnInSoftware = false; // UI thread's
    bool m_softwareNode = false; // render thread: this node is mpv's software renderer's
    // Render thread, or the UI thread while it is blocked.
    bool m_underlayActive = false;
    QRect m_underlayPixels;
    const void *m_underlayNode = nullptr; // the node that draws it, while there is one
    std::weak_ptr<MpvGlContext> m_glContext; // held by the item's node
    int m_framebufferGeneration = 0;
    mutable MpvGlRenderer *m_newRenderer = nullptr; // render thread: the last one made, for its node
    std::atomic<bool> m_nodeDraws { false }; // the framebuffer node can draw a picture before a pass
};
