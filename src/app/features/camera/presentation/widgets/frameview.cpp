#include "frameview.h"

#include "log.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

namespace
{

// Called in the sync that took the first picture: the swap that follows has it on screen.
void logFirstSwap(QQuickWindow *window)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        window,
        &QQuickWindow::frameSwapped,
        window,
        [connection] {
            QObject::disconnect(*connection);
            qCDebug(lcFrames) << "picture: first frame drawn";
        },
        Qt::DirectConnection);
}
} // namespace

FrameView::FrameView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void FrameView::setSource(FrameSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &FrameSource::imageChanged, this, [this] {
            m_imageDirty = true;
            update();
        });
    }
    m_imageDirty = true;
    Q_EMIT sourceChanged();
    update();
}

QSGNode *FrameView::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *background = static_cast<QSGRectangleNode *>(node);
    if (!background) {
        background = window()->createRectangleNode();
        background->setColor(Qt::black);
        m_imageDirty = true;
    }
    background->setRect(boundingRect());
    auto *picture = static_cast<QSGImageNode *>(background->firstChild());
    const QImage image = m_source ? m_source->image() : QImage();
    if (image.isNull()) {
        delete picture;
        return background;
    }
    if (!picture) {
        picture = window()->createImageNode();
        picture->setOwnsTexture(true);
        picture->setFiltering(QSGTexture::Linear);
        m_imageDirty = true;
    }
    if (m_imageDirty) {
        picture->setTexture(window()->createTextureFromImage(image));
        m_imageDirty = false;
        if (!std::exchange(m_pictureDrawn, true) && lcFrames().isDebugEnabled())
            logFirstSwap(window());
    }
    QSizeF fitted = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
    picture->setRect(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    // Added only once complete: the software renderer reads the texture when the node joins the tree.
    if (!picture->parent())
        background->appendChildNode(picture);
    return background;
}
