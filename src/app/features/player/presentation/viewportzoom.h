#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

/// The zoom of one camera viewport: a uniform scale from 1 to 4 and an offset, so that a point p
/// of the picture is drawn at scale * p + offset. The picture may be dragged up to kMargin pixels
/// beyond each edge; it pans only while zoomed in, so at normal size a drag belongs to the pager.
class ViewportZoom : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal scale READ scale NOTIFY transformChanged FINAL)
    Q_PROPERTY(qreal offsetX READ offsetX NOTIFY transformChanged FINAL)
    Q_PROPERTY(qreal offsetY READ offsetY NOTIFY transformChanged FINAL)
    /// Panning belongs to the picture (not the pager) while this holds.
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomedChanged FINAL)

public:
    static constexpr qreal kMinScale = 1.0;
    static constexpr qreal kMaxScale = 4.0;
    static constexpr qreal kMargin = 80.0;
    /// A gesture that ends below this goes back to normal size.
    static constexpr qreal kSnapBelow = 1.02;
    /// A double tap above this zoom goes back to normal size, otherwise it zooms in.
    static constexpr qreal kDoubleTapResetAbove = 1.05;
    static constexpr qreal kDoubleTapScale = 2.2;

    explicit ViewportZoom(QObject *parent = nullptr);

    qreal viewWidth() const { return m_width; }
    void setViewWidth(qreal width);
    qreal viewHeight() const { return m_height; }
    void setViewHeight(qreal height);
    qreal scale() const { return m_scale; }
    qreal offsetX() const { return m_offset.x(); }
    qreal offsetY() const { return m_offset.y(); }
    bool zoomed() const { return m_zoomed; }

    /// Multiplies the zoom by `factor` around `centre` (viewport coordinates), within the limits.
    Q_INVOKABLE void zoomBy(qreal factor, QPointF centre);
    /// Moves the zoomed picture; nothing at normal size.
    Q_INVOKABLE void panBy(qreal dx, qreal dy);
    /// The end of a pinch, drag or wheel step: snaps back to normal size below kSnapBelow.
    Q_INVOKABLE void endGesture();
    /// Zooms to kDoubleTapScale keeping `at` in place, or back to normal size when zoomed in.
    /// A point outside the viewport stands for its centre.
    Q_INVOKABLE void doubleTap(QPointF at);
    /// A mouse wheel step of `angleDelta` eighths of a degree around `at`.
    Q_INVOKABLE void wheel(qreal angleDelta, QPointF at);
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void sizeChanged();
    void transformChanged();
    void zoomedChanged();

private:
    void apply(qreal scale, QPointF offset);
    QPointF clamped(qreal scale, QPointF offset) const;

    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_scale = 1.0;
    QPointF m_offset;
    bool m_zoomed = false;
};
