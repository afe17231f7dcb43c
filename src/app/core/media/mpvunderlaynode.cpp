#include "mpvunderlaynode.h"

#include "mpvapi.h"

#include <QHash>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGMaterial>
#include <QSGMaterialShader>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
QMutex g_ownersMutex;
QHash<const QQuickWindow *, const MpvUnderlayNode *> g_owners; // windows' render threads share it

/// Writes depth and no colour: the scene graph draws opaque nodes front to back with a depth test and
/// translucent ones after them with the test still on, so nothing under the video's node reaches
/// the pixels mpv drew.
class DepthOnlyShader : public QSGMaterialShader
{
public:
    DepthOnlyShader()
    {
        // The scene graph's own stencil clip shaders: a matrix in, any colour out (it is masked).
        setShaderFileName(VertexStage, QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/stencilclip.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/stencilclip.frag.qsb"));
        setFlag(UpdatesGraphicsPipelineState);
    }
    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial * /*oldMaterial*/) override;
    bool updateGraphicsPipelineState(RenderState & /*state*/,
        GraphicsPipelineState *ps,
        QSGMaterial * /*newMaterial*/,
        QSGMaterial * /*oldMaterial*/) override
    {
        ps->colorWrite = {};
        ps->blendEnable = false;
        return true;
    }
};

class DepthOnlyMaterial : public QSGMaterial
{
public:
    // Unbatched: its depth comes from the node's own matrix, which the shader applies as it is.
    explicit DepthOnlyMaterial(QMatrix4x4 *sink)
        : sink(sink)
    {
        setFlag(NoBatching);
    }
    QMatrix4x4 *sink; // where the node keeps the matrix, depth included, that placed it last
    QSGMaterialType *type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode /*mode*/) const override
    {
        return new DepthOnlyShader;
    }
};
bool DepthOnlyShader::updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial * /*oldMaterial*/)
{
    if (!state.isMatrixDirty())
        return false;
    const QMatrix4x4 m = state.combinedMatrix();
    *static_cast<DepthOnlyMaterial *>(newMaterial)->sink = m;
    std::memcpy(state.uniformData()->data(), m.constData(), 64);
    return true;
}
} // namespace

MpvUnderlayNode::MpvUnderlayNode(QQuickWindow *window)
    : m_window(window)
{
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4);
    setGeometry(geometry);
    setFlag(OwnsGeometry);
    setMaterial(new DepthOnlyMaterial(&m_matrix));
    setFlag(OwnsMaterial);
    {
        QMutexLocker lock(&g_ownersMutex);
        g_owners.insert(window, this);
    }
    m_connection = QObject::connect(
        window,
        &QQuickWindow::beforeRenderPassRecording,
        window,
        [this] {
            render();
        },
        Qt::DirectConnection);
}

MpvUnderlayNode::~MpvUnderlayNode()
{
    QObject::disconnect(m_connection);
    QObject::disconnect(m_syncConnection);
    resetMargins();
    QMutexLocker lock(&g_ownersMutex);
    if (g_owners.value(m_window) == this)
        g_owners.remove(m_window);
}

void MpvUnderlayNode::resetMargins()
{
    // The core goes on drawing through the item's framebuffer, which it fills.
    if (m_gl && m_marginsSent) {
        for (const char *name : { "video-margin-ratio-left",
                 "video-margin-ratio-right",
                 "video-margin-ratio-top",
                 "video-margin-ratio-bottom" }) {
            std::array<const char *, 4> cmd { "set", name, "0", nullptr };
            MpvApi::get()->commandAsync(m_gl->handle()->get(), 0, cmd.data());
        }
    }
    m_marginsSent = false;
}

bool MpvUnderlayNode::windowFree(QQuickWindow *window, const MpvUnderlayNode *self)
{
    QMutexLocker lock(&g_ownersMutex);
    const MpvUnderlayNode *owner = g_owners.value(window);
    return !owner || owner == self;
}

void MpvUnderlayNode::sync(const std::shared_ptr<MpvGlContext> &gl,
    const QRectF &local,
    const QRect &devicePixels,
    const QSize &framebuffer,
    const QColor &background)
{
    if (gl != m_gl) {
        resetMargins();
        m_gl = gl;
    }
    if (local != m_local) {
        m_local = local;
        QSGGeometry::updateRectGeometry(geometry(), local);
        markDirty(DirtyGeometry);
    }
    if (m_gl && (!m_marginsSent || devicePixels != m_target || framebuffer != m_framebuffer)) {
        // mpv fits the video into the window's framebuffer less these margins and clears the rest
        // with its background, black: the bars of the item; render() gives the window back its colour.
        const double w = std::max(1, framebuffer.width());
        const double h = std::max(1, framebuffer.height());
        const std::array<std::pair<const char *, double>, 4> margins { {
            { "video-margin-ratio-left", devicePixels.left() / w },
            { "video-margin-ratio-right", (w - devicePixels.left() - devicePixels.width()) / w },
            { "video-margin-ratio-top", devicePixels.top() / h },
            { "video-margin-ratio-bottom", (h - devicePixels.top() - devicePixels.height()) / h },
        } };
        for (const auto &[name, value] : margins) {
            const QByteArray text = QByteArray::number(std::clamp(value, 0.0, 1.0), 'f', 6);
            std::array<const char *, 4> cmd { "set", name, text.constData(), nullptr };
            MpvApi::get()->commandAsync(m_gl->handle()->get(), 0, cmd.data());
        }
        m_marginsSent = true;
    }
    m_target = devicePixels;
    m_framebuffer = framebuffer;
    m_background = background;
}

void MpvUnderlayNode::writeDepth(QOpenGLFunctions *gl)
{
    // The node's depth, written before the scene graph draws anything: it draws opaque items front
    // to back by batch, and a batch that holds an item under the video and one above it would draw
    // before the node and cover the picture. The matrix is the one that placed the node last frame;
    // the scene's depth order stays the same until its nodes change.
    if (m_matrix.isIdentity())
        return;
    if (!m_depthProgram) {
        m_depthProgram = std::make_unique<QOpenGLShaderProgram>();
        m_depthProgram->addShaderFromSourceCode(QOpenGLShader::Vertex,
            "attribute highp vec4 position;\n"
            "uniform highp mat4 matrix;\n"
            "void main() { gl_Position = matrix * position; }\n");
        m_depthProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, "void main() { gl_FragColor = vec4(0.0); }\n");
        m_depthProgram->bindAttributeLocation("position", 0);
        if (!m_depthProgram->link()) {
            m_depthProgram.reset();
            return;
        }
    }
    const std::array<GLfloat, 8> corners { float(m_local.left()),
        float(m_local.top()),
        float(m_local.right()),
        float(m_local.top()),
        float(m_local.left()),
        float(m_local.bottom()),
        float(m_local.right()),
        float(m_local.bottom()) };
    m_depthProgram->bind();
    m_depthProgram->setUniformValue("matrix", m_matrix);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners.data());
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_ALWAYS);
    gl->glDepthMask(GL_TRUE);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glDisableVertexAttribArray(0);
    m_depthProgram->release();
}

void MpvUnderlayNode::render()
{
    if (m_target.isEmpty())
        return;
    m_window->beginExternalCommands();
    // The scene graph's last pipeline state is still set (a colour mask, the depth test): mpv expects
    // OpenGL's defaults.
    QQuickOpenGLUtils::resetOpenGLState();
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    GLint bound = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    mpv_render_context *context = m_gl ? m_gl->get() : nullptr;
    if (!context) {
        // No player: black, as the framebuffer path shows.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(m_target.x(),
            m_framebuffer.height() - m_target.bottom() - 1,
            m_target.width(),
            m_target.height());
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glDisable(GL_SCISSOR_TEST);
        writeDepth(gl);
        QQuickOpenGLUtils::resetOpenGLState();
        m_window->endExternalCommands();
        return;
    }
    // The window is drawn afresh each frame: the picture is drawn again whether or not it is new.
    const bool newFrame = (MpvApi::get()->renderContextUpdate(context) & MPV_RENDER_UPDATE_FRAME) != 0;
    m_gl->render(bound, m_framebuffer, true);
    // mpv cleared the whole framebuffer: around the item the window's colour comes back (what lies
    // there in the scene is drawn after this anyway).
    const int fbH = m_framebuffer.height();
    const std::array<QRect, 4> around { {
        QRect(0, 0, m_framebuffer.width(), m_target.top()),
        QRect(0, m_target.bottom() + 1, m_framebuffer.width(), fbH - m_target.bottom() - 1),
        QRect(0, m_target.top(), m_target.left(), m_target.height()),
        QRect(m_target.right() + 1, m_target.top(), m_framebuffer.width() - m_target.right() - 1, m_target.height()),
    } };
    gl->glClearColor(float(m_background.redF()),
        float(m_background.greenF()),
        float(m_background.blueF()),
        float(m_background.alphaF()));
    gl->glEnable(GL_SCISSOR_TEST);
    for (const QRect &r : around) {
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        gl->glScissor(r.x(), fbH - r.bottom() - 1, r.width(), r.height());
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    gl->glDisable(GL_SCISSOR_TEST);
    writeDepth(gl);
    QQuickOpenGLUtils::resetOpenGLState();
    m_window->endExternalCommands();
    if (newFrame)
        m_gl->frameDrawn();
}
