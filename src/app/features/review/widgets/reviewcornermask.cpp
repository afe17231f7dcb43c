/*
 * Paints the four corner pieces that a rounded rectangle leaves uncovered in the item's box. Both
 * setters ignore an unchanged value and otherwise signal and ask for a repaint.
 */
#include "reviewcornermask.h"

#include <QPainter>
#include <QPainterPath>

ReviewCornerMask::ReviewCornerMask(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ReviewCornerMask::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT changed();
    update();
}

void ReviewCornerMask::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT changed();
    update();
}

void ReviewCornerMask::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    QPainterPath outside;
    outside.addRect(box);
    QPainterPath inside;
    inside.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    // Box minus rounded box: the middle stays unpainted, and radius 0 leaves nothing to fill.
    painter->fillPath(outside.subtracted(inside), m_color);
}
