#pragma once

#include "mpvglcontext.h"

#include <QColor>
#include <QMatrix4x4>
#include <QMetaObject>
#include <QRect>
#include <QSGGeometryNode>

#include <memory>

class QOpenGLFunctions;
class QOpenGLShaderProgram;
class QQuickWindow;

/// The OpenGL video drawn straight into the window's framebuffer under the scene: mpv renders at the
/// start of the window's render pass, within the item's rectangle (its video margins), and the node
/// writes only depth over that rectangle, so what lies under the item in the scene cannot cover the
/// picture while what lies above still blends over it. One pixel pass per frame instead of two
/// (a framebuffer object, then its texture into the window). Render thread only.
class MpvUnderlayNode : public QSGGeometryNode
{
public:
    explicit MpvUnderlayNode(QQuickWindow *window);
    ~MpvUnderlayNode() override;
    MpvUnderlayNode(const MpvUnderlayNode &) = delete;
    MpvUnderlayNode &operator=(const MpvUnderlayNode &) = delete;

    /// Whether an underlay may draw in `window`: mpv clears the whole framebuffer, so one per window.
    static bool windowFree(QQuickWindow *window, const MpvUnderlayNode *self);

    /// Sync (UI thread blocked): follows the item's core, its rectangle in item and window pixels.
    void sync(const std::shared_ptr<MpvGlContext> &gl,
        const QRectF &local,
        const QRect &devicePixels,
        const QSize &framebuffer,
        const QColor &background);

private:
    void render();
    void writeDepth(QOpenGLFunctions *gl);
    void resetMargins();

    QQuickWindow *m_window;
    std::shared_ptr<MpvGlContext> m_gl;
    QRectF m_local; // the item's rectangle, where the node writes depth
    QRect m_target; // device pixels, top-left origin
    QSize m_framebuffer; // the window's, in device pixels
    bool m_marginsSent = false;
    QColor m_background; // the window's clear colour
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_syncConnection;
    QMatrix4x4 m_matrix; // the scene graph's last for this node (depth included); identity before
    std::unique_ptr<QOpenGLShaderProgram> m_depthProgram;
};
