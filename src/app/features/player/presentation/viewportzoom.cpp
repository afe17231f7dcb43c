/*
 * Keeps the scale and offset of a picture in a viewport and turns gestures into changes of the
 * two. Each such change ends in apply(), which limits the scale first, then the offset that
 * depends on it, and signals only real changes. A new view size passes through it too, because the
 * allowed offset follows from the size.
 */
#include "viewportzoom.h"

#include <QtMath>

#include <algorithm>

ViewportZoom::ViewportZoom(QObject *parent)
    : QObject(parent)
{
}

void ViewportZoom::setViewWidth(qreal width)
{
    if (qFuzzyCompare(m_width, width))
        return;
    m_width = width;
    Q_EMIT sizeChanged();
    apply(m_scale, m_offset);
}

void ViewportZoom::setViewHeight(qreal height)
{
    if (qFuzzyCompare(m_height, height))
        return;
    m_height = height;
    Q_EMIT sizeChanged();
    apply(m_scale, m_offset);
}

QPointF ViewportZoom::clamped(qreal scale, QPointF offset) const
{
    // The scaled picture may leave at most kMargin pixels uncovered on each side.
    const auto axis = [scale](qreal value, qreal extent) {
        // At width 400 and scale 2 the offset may run from 400 - 800 - 80 = -480 up to 80.
        const qreal low = extent - extent * scale - kMargin;
        return std::clamp(value, std::min(low, kMargin), kMargin);
    };
    return { axis(offset.x(), m_width), axis(offset.y(), m_height) };
}

void ViewportZoom::apply(qreal scale, QPointF offset)
{
    scale = std::clamp(scale, kMinScale, kMaxScale);
    offset = clamped(scale, offset);
    if (!qFuzzyCompare(scale, m_scale) || offset != m_offset) {
        m_scale = scale;
        m_offset = offset;
        Q_EMIT transformChanged();
    }
    // Redraw-worthy only past a thousandth, so dragging a zoomed picture does not flip this.
    const bool zoomed = m_scale > 1.0 + 0.001;
    if (zoomed != m_zoomed) {
        m_zoomed = zoomed;
        Q_EMIT zoomedChanged();
    }
}

void ViewportZoom::zoomBy(qreal factor, QPointF centre)
{
    if (factor <= 0)
        return;
    // Limited before the offset is worked out; otherwise zooming further at scale 4 would shift
    // the picture.
    const qreal next = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    // The point under the centre stays there.
    const QPointF picturePoint = (centre - m_offset) / m_scale;
    apply(next, centre - picturePoint * next);
}

void ViewportZoom::panBy(qreal dx, qreal dy)
{
    if (!m_zoomed)
        return;
    apply(m_scale, m_offset + QPointF(dx, dy));
}

void ViewportZoom::endGesture()
{
    if (m_scale < kSnapBelow)
        reset();
}

void ViewportZoom::doubleTap(QPointF at)
{
    if (m_scale > kDoubleTapResetAbove) {
        reset();
        return;
    }
    if (at.x() < 0 || at.y() < 0 || at.x() > m_width || at.y() > m_height)
        at = QPointF(m_width / 2, m_height / 2);
    // Replaces the transformation: the tapped point keeps its place.
    apply(kDoubleTapScale, -(kDoubleTapScale - 1.0) * at);
}

void ViewportZoom::wheel(qreal angleDelta, QPointF at)
{
    // 480 units double the scale, so 120 multiply it by about 1.19 and -120 undo that, within the
    // limits.
    zoomBy(qPow(2.0, angleDelta / 480.0), at);
    endGesture();
}

void ViewportZoom::reset()
{
    apply(1.0, {});
}
